#pragma once
// ZVBAU: the plug-in's one VST effect presented to Audio Unit hosts. It makes the effect
// through the plug-in's VST entry with its own host callback and turns every Audio Unit
// call into a dispatcher request, a process call or a parameter call on the effect record.
// Nothing of the effect is duplicated here.
//
// Threads: construction, properties, presets, state, Initialize, Reset and Cleanup on the
// host's main thread; Render on the render thread; HandleMidiEvent on the render thread or
// the thread that schedules MIDI; SetParameter and the host callback on any thread.

#include "au/ZVBAUIdentity.h"
#include "platform/au/AuPlatform.h"
#include "platform/vst/VstInterface.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace zvbau
{

using platform::au::OSStatus;
namespace au = platform::au;
namespace cf = platform::cf;
namespace vst = platform::vst;

using VstEntry = vst::AEffect* (*)(vst::VstHostCallback host);

// Custom properties of the view's road to the adaptor.
inline constexpr au::PropertyId kPropertyAdaptor = 64000;        // ZVBAU*, read-only
inline constexpr au::PropertyId kPropertyRegisteredView = 64001; // au::ViewBase*, null or a live view
inline constexpr au::PropertyId kPropertyViewFlag = 64002;       // one byte

// Four-character selectors of the adaptor handshake (effVendorSpecific index, value).
inline constexpr int32_t kHandshakeIndex = vst::VstFourCC('A', 'U', 'I', 'F');
inline constexpr int32_t kHandshakeSet = vst::VstFourCC('S', 'E', 'T', 'I');
inline constexpr int32_t kHandshakeGet = vst::VstFourCC('G', 'E', 'T', 'I');

// The IDs that depend on parameter id of count parameters (the product's dependency list).
std::vector<int32_t> DependentsOf(int32_t id, int32_t count);

// The output element of an effect whose outputs are the 5.1 arrangement.
class OutputElement_5dot1 final : public au::OutputElement
{
public:
    using au::OutputElement::OutputElement;
    uint32_t GetChannelLayoutTags(uint32_t* tags, uint32_t capacity) const override;
    uint32_t GetAudioChannelLayout(au::ChannelLayout* layout) const override;
};

class ZVBAU : public au::MidiEffectBase
{
public:
    static constexpr au::ComponentDescription kDescription = kZVBAUDescription;
    static constexpr size_t kChannelPairCount = 30;
    static constexpr size_t kMidiQueueCapacity = 4096;

    // Makes the effect through the entry; a refused load throws au::kErrFailedInitialization.
    ZVBAU(au::ComponentInstance* instance, VstEntry entry);
    ~ZVBAU() override;

    // The effect's host callback (the adaptor is found through the effect's 'GETI' answer).
    static intptr_t HostCallback(vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                 void* ptr, float option);

    vst::AEffect* GetEffect() const { return m_effect; }
    au::ViewBase* GetRegisteredView() const { return m_view.load(std::memory_order_acquire); }
    // Main thread: the view that shows the editor, also answered as the registered view;
    // ForgetView clears each only when it is view. The host may set the registered view, so the
    // showing view is kept apart: it is the one the unit's close detaches.
    void RegisterView(au::ViewBase* view)
    {
        m_shownView = view;
        m_view.store(view, std::memory_order_release);
    }
    void ForgetView(const au::ViewBase* view);
    au::ViewBase* GetShowingView() const { return m_shownView; }
    // Whether the pointer is an adaptor of this library that exists now: what a unit answers
    // for its adaptor is checked before a view keeps it.
    static bool IsLive(const void* adaptor);
    // Set by the effect's display-update request, read and cleared by the view's idle.
    std::atomic<bool>& DisplayChanged() { return m_displayChanged; }

    // Unit operations.
    uint32_t Version() const override { return 0x10002; }
    OSStatus Initialize() override;
    void Cleanup() override;
    OSStatus Reset(au::Scope scope, au::Element element) override;
    OSStatus GetPropertyInfo(au::PropertyId id, au::Scope scope, au::Element element, uint32_t& size,
                             bool& writable) override;
    OSStatus GetProperty(au::PropertyId id, au::Scope scope, au::Element element, void* data) override;
    OSStatus SetProperty(au::PropertyId id, au::Scope scope, au::Element element, const void* data,
                         uint32_t size) override;
    OSStatus GetParameter(au::ParameterId id, au::Scope scope, au::Element element, float& value) override;
    OSStatus SetParameter(au::ParameterId id, au::Scope scope, au::Element element, float value,
                          uint32_t offset) override;
    OSStatus Render(uint32_t& actionFlags, const au::TimeStamp& timeStamp, uint32_t frames) override;
    OSStatus SetConnection(const au::Connection& connection) override;
    OSStatus GetParameterInfo(au::Scope scope, au::ParameterId id, au::ParameterInfo& info) override;
    OSStatus SaveState(cf::Object** state) override;
    OSStatus RestoreState(const cf::Object* state) override;
    OSStatus GetPresets(const au::PresetList** presets) const override;
    OSStatus NewFactoryPresetSet(const au::Preset& preset) override;
    uint32_t GetNumCustomUIComponents() const override { return 1; }
    void GetUIComponentDescs(au::ComponentDescription* descriptions) const override;
    double GetLatency() const override { return m_latencySeconds.load(std::memory_order_relaxed); }
    double GetTailTime() const override { return m_tailSeconds.load(std::memory_order_relaxed); }
    bool SupportsTail() const override { return true; }
    uint32_t SupportedNumChannels(const au::ChannelInfo** pairs) const override;
    bool ValidFormat(au::Scope scope, au::Element element, const au::StreamFormat& format) const override;
    au::UnitElement* CreateElement(au::Scope scope, au::Element element) override;
    void SetMaxFramesPerSlice(uint32_t frames) override;
    OSStatus HandleMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2,
                             uint32_t offset) override;

    // MIDI events dropped: refused by a full queue, or beyond a slice's frame count. Any thread.
    uint64_t DroppedMidiEvents() const
    {
        return m_midiQueue.Dropped() + m_midiDroppedInRender.load(std::memory_order_relaxed);
    }

    // Whether the effect admits only some sample rates.
    bool IsRateRestricted() const { return m_rateRestricted; }

private:
    struct MidiRecord
    {
        uint8_t bytes[3];
        uint32_t offset;
    };

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float option = 0.0f) const;
    void Open();
    void ReadCapabilities();
    void SetStreamFormats(uint32_t inputs, uint32_t outputs);
    bool RatePasses(double rate) const;
    void Restart();
    void TakeFactoryPresets();
    void AllocateBuffers();
    void FreeBuffers();
    void UpdateTimeInfo();
    int32_t ParameterCount() const { return m_effect ? m_effect->numParams : 0; }
    void TellGesture(int32_t index, au::ViewEventId event);

    friend intptr_t AnswerHostRequest(ZVBAU* adaptor, vst::AEffect* effect, int32_t opcode, int32_t index,
                                      intptr_t value, void* ptr, float option);

    vst::AEffect* m_effect = nullptr;
    // Capabilities.
    std::array<bool, kChannelPairCount> m_pairSupported{};
    std::vector<au::ChannelInfo> m_channels;
    uint32_t m_maxInputs = 0;
    uint32_t m_maxOutputs = 0;
    uint32_t m_currentInputs = 0;
    uint32_t m_currentOutputs = 0;
    bool m_rateRestricted = false;
    bool m_rateContinuous = false;
    double m_minRate = 0.0;
    double m_maxRate = 0.0;
    std::vector<double> m_allowedRates;
    bool m_canMono = false;
    uint32_t m_pluginInputs = 0;
    uint32_t m_pluginOutputs = 0;
    vst::VstSpeakerArrangement* m_inputArrangement = nullptr;
    vst::VstSpeakerArrangement* m_outputArrangement = nullptr;
    // Processing state.
    double m_rate = 44100.0;
    uint32_t m_renderQuality = 127;
    bool m_restartPending = true;
    bool m_started = false;
    bool m_everInitialized = false;
    std::vector<float*> m_inputPointers;
    std::vector<float*> m_outputPointers;
    std::vector<float*> m_ownInputs;
    std::vector<float*> m_ownOutputs;
    uint32_t m_bufferFrames = 0;
    std::unique_ptr<std::atomic<uint8_t>[]> m_inputConnected;
    std::unique_ptr<std::atomic<uint8_t>[]> m_outputConnected;
    std::unique_ptr<std::atomic<uint8_t>[]> m_gestureOpen;
    // Set on the main thread, read by Render.
    std::atomic<uint32_t> m_bypass{0};
    std::atomic<bool> m_bypassAccepted{false};
    // MIDI: any thread pushes; Render drains into the event list it hands the effect.
    au::BoundedQueue<MidiRecord> m_midiQueue{kMidiQueueCapacity};
    std::atomic<bool> m_midiAccepting{false};
    std::atomic<uint64_t> m_midiDroppedInRender{0};
    std::vector<vst::VstMidiEvent> m_midiEvents;
    std::vector<uint8_t> m_midiListStorage; // a VstEvents record with room for the events
    // Time.
    au::TimeStamp m_renderTime{};
    vst::VstTimeInfo m_timeInfo{};
    // Presets and names, taken right after the effect opened.
    cf::Ref<au::PresetList> m_factoryPresets;
    std::vector<uint8_t> m_factoryBank;
    std::vector<cf::Ref<cf::String>> m_parameterNames;
    std::vector<float> m_parameterDefaults;
    // Reported values.
    std::atomic<double> m_tailSeconds{0.0};
    std::atomic<double> m_latencySeconds{0.0}; // the effect may announce a change from any thread
    std::atomic<bool> m_displayChanged{false};
    std::atomic<au::ViewBase*> m_view{nullptr};
    au::ViewBase* m_shownView = nullptr; // main thread
    uint8_t m_viewFlag = 0;
};

} // namespace zvbau
