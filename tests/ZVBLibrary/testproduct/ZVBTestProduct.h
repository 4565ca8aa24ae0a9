#pragma once
// A small product on the framework, so that the effect is tested as a host meets it before
// the real product exists: its own unique ID ('ZvTs'), four programs, a creator, six
// parameters with the flags the effect acts on, an algorithm that picks graph and mode by
// sample rate over the real reverb graphs, and a windowless editor that records its calls.
// Also a host callback and a loader that does what the plug-in's entry does.
//
// Parameters (ID: name, block parameter of "CoeffComput", flags):
//   0 "Decay" decay, automatable      1 "Color" hiColor, automatable
//   2 "Pre Delay" preDelay, automatable and sent by the audio thread (flag 0x200)
//   3 "Wet" reverb, plain              4 "Dry" dry, plain
//   5 "Link", a global parameter (flag 8) of no block
//   with Options::editorParameters also 6 "Mode" and 7 "Fixed" (below)

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ZVBLibrary/IZVBCreator.h"
#include "ZVBLibrary/IZVBEditor.h"
#include "ZVBLibrary/ZVBNativePlugin.h"
#include "ZVBLibrary/ZVBVexilAlgorithm.h"
#include "platform/vst/VstEditorBase.h"

namespace ZVBTestProduct
{

constexpr int32_t kUniqueID = platform::vst::VstFourCC('Z', 'v', 'T', 's');
constexpr int32_t kPrograms = 4;
constexpr int32_t kAutomatable = 3;
constexpr int32_t kParameters = 6;
constexpr int32_t kDecay = 0;
constexpr int32_t kColor = 1;
constexpr int32_t kPreDelay = 2;
constexpr int32_t kWet = 3;
constexpr int32_t kDry = 4;
constexpr int32_t kLink = 5;

// Puts the product's configuration text in place (before an effect is made).
void UseConfiguration();

// Makes the reverb graphs and their modes what every algorithm manager knows, as the
// product's entry point does; before an effect opens (only in zvb_test_product, which links
// the graphs).
void RegisterGraphs();

// Choices a test makes before it loads an effect.
struct Options
{
    // The editor's answers.
    CommonResult setupAnswer = 0;
    CommonResult channelsAnswer = 0;
    int32_t learnParameter = -1;
    // The creator makes no processing object.
    bool noAlgorithm = false;
    // The product declares bypass support.
    bool bypassSupported = true;
    // Two more plain parameters for editor tests: 6 "Mode" (0..3, never reset to its
    // default, flag 256) and 7 "Fixed" (4..4, an empty range).
    bool editorParameters = false;
};
constexpr int32_t kMode = 6;
constexpr int32_t kFixed = 7;
Options& GetOptions();

class Plugin : public ZVBLibrary::ZVBNativePlugin
{
public:
    explicit Plugin(platform::vst::VstHostCallback host) : ZVBNativePlugin(host) {}
    CommonResult InitPlugin() override;
};

// Picks "H6KAlgorithm44100" for 44.1 and 48 kHz and "H6KAlgorithm88200" for 88.2 and 96 kHz
// with the mode of the rate; other rates, and refused changes, set the effect's halted flag.
class Algorithm : public ZVBLibrary::ZVBVexilAlgorithm
{
public:
    Algorithm(ZVBLibrary::ZVBAudioEffectX* owner, float sampleRate, int32_t inputs, int32_t outputs)
        : ZVBVexilAlgorithm(owner, sampleRate, inputs, outputs)
    {
    }
    CommonResult Open() override;
    int32_t SetSampleRate(float rate) override;
    int32_t ParameterChanged(int32_t parameterID, ZVBLibrary::ZVBVstPreset* program, int32_t extra) override;

    // Sends per parameter ID (index kParameters counts "all"); any thread.
    int32_t GetSendCount(int32_t parameterID) const { return m_sends[parameterID].load(); }

private:
    std::atomic<int32_t> m_sends[kParameters + 1] = {};
};

// Records what the effect asks of it.
class Editor : public platform::vst::VstEditorBase, public ZVBLibrary::IZVBEditor
{
public:
    explicit Editor(ZVBLibrary::ZVBAudioEffectX* effect);

    platform::vst::VstEditorBase* GetVstEditor() override { return this; }
    CommonResult SetupEditor() override;
    void OnProgramChanged() override { ++programChanges; }
    CommonResult OnChannelsChanged(int32_t inputs, int32_t outputs) override;
    void setParameter(int32_t index, float value) override { ++parameterUpdates; }
    void postUpdate() override { ++postUpdates; }
    bool onWheel(float distance) override { return false; }
    int32_t QueryHook() override { return 0; }
    int32_t GetMidiLearnParameter() override { return GetOptions().learnParameter; }
    void OnMidiLearnEvent(int32_t status, int32_t controller) override {}

    std::atomic<int32_t> programChanges{0};
    std::atomic<int32_t> channelChanges{0};
    std::atomic<int32_t> parameterUpdates{0};
    std::atomic<int32_t> postUpdates{0};
    int32_t lastInputs = -1;
    int32_t lastOutputs = -1;
};

class Creator : public ZVBLibrary::IZVBCreator
{
public:
    ZVBLibrary::ZVBNativePlugin* CreatePlugin(platform::vst::VstHostCallback host, void* reserved) override;
    ZVBLibrary::IZVBEditor* CreateEditor(ZVBLibrary::ZVBAudioEffectX* effect, void* reserved) override;
    ZVBLibrary::ZVBPluginAlgorithm* CreateAlgorithm(ZVBLibrary::ZVBAudioEffectX* effect, float sampleRate,
                                                    int32_t inputs, int32_t outputs) override;
};

// The host side: answers as a plain host does (version 2400, every pin connected), with
// the vendor, product and version a test sets; counts automation and MIDI output.
struct Host
{
    std::string vendor = "Test Vendor";
    std::string product = "Test Host";
    int32_t version = 1;
    // Pins below these counts are connected; -1: all.
    int32_t connectedInputs = -1;
    int32_t connectedOutputs = -1;
    std::atomic<int32_t> automations{0};
    std::atomic<int32_t> midiOutputs{0};
    // "begin <index>", "automate <index>", "end <index>" in the order they came.
    std::mutex logMutex;
    std::vector<std::string> log;
    std::vector<std::string> TakeLog()
    {
        std::lock_guard<std::mutex> lock(logMutex);
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
};
Host& GetHost();
intptr_t HostCallback(platform::vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                      void* ptr, float opt);

// Builds the effect and its editor as the plug-in's entry does (creator, effect, InitPlugin,
// editor, SetupEditor) and answers its record, or null (everything made is freed).
platform::vst::AEffect* LoadEffect();

// The effect object behind a record made by LoadEffect.
Plugin* EffectOf(platform::vst::AEffect* effect);
Editor* EditorOf(platform::vst::AEffect* effect);
Algorithm* AlgorithmOf(platform::vst::AEffect* effect);

} // namespace ZVBTestProduct
