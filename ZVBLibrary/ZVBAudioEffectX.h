#pragma once
// The framework's VST 2.x effect: the one object a host (or the Audio Unit adaptor) talks
// to. Over the effect base it keeps a status word, the program bank and the current
// program, the processing object, the editor, a memory stream for chunks, the MIDI
// assignment table and the host's identity. ZVBNativePlugin (ZVBNativePlugin.h) makes the
// processing object through the product's creator when the effect opens.
//
// Threads. Requests come on the host's main thread, except processReplacing, process and
// processEvents (audio thread) and setParameter (any thread). The audio thread never waits
// and takes no lock: the status word, the current-program and processing-object pointers
// and the oversized-block count are atomics; each process call marks itself in flight
// through a gate that suspend and ReleaseAlgorithm close, and wait for, before they change
// or free what processing uses. Nothing is thrown out of a request.

#include <atomic>
#include <cstdint>
#include <memory>

#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/ZVBProcessGate.h"
#include "ZVBLibrary/ZVBStaticParameters.h"
#include "common/CommonFileSpec.h"
#include "common/CommonMemStream.h"
#include "common/CommonResult.h"
#include "platform/vst/VstEffectBase.h"

class ICommonStream;

namespace ZVBLibrary
{

class IZVBEditor;
class ZVBPluginAlgorithm;

// Bits of the status word.
enum ZVBEffectFlag : uint32_t
{
    kZVBFlagRunning = 0x01,  // resumed, processes audio
    kZVBFlagBypassed = 0x02, // output is the input; the processing runs on into scratch outputs
    kZVBFlagHalted = 0x04,   // the processing cannot work at this rate: audio passes through
    kZVBFlagEditorOpen = 0x08,
    kZVBFlagProgramsAreChunks = 0x10,
    kZVBFlagSupportMenu = 0x20,
    kZVBFlagProgramLoad = 0x40, // between beginSetProgram and endSetProgram
    kZVBFlagOpened = 0x80,
    kZVBFlagBypassSupported = 0x1000,
    kZVBFlagHandlerRegistered = 0x2000,
    kZVBFlagHandlerExtra = 0x4000,
};

// Host codes of DetectHost.
enum ZVBHostCode : int32_t
{
    kZVBHostOther = 0,
    kZVBHostWaveLab3 = 0x100,
    kZVBHostWaveLab4 = 0x110,
    kZVBHostWaveLab5 = 0x120,
    kZVBHostNuendo = 0x200,
    kZVBHostCubase5 = 0x300,
    kZVBHostCubase6 = 0x310,
    kZVBHostCubase7 = 0x320,
    kZVBHostLive = 0x700,
};

// What the freeze request keeps of a released processing object.
struct ZVBFreezeRecord
{
    int32_t released = 0;
    float sampleRate = 0.0f;
    int32_t blockSize = 0;
    int32_t inputs = 0;
    int32_t outputs = 0;
};

class ZVBAudioEffectX : public platform::vst::VstEffectBase
{
public:
    using VstEvents = platform::vst::VstEvents;

    // Throws 0x80000002 (as CommonResult) when the chunk stream cannot be made.
    explicit ZVBAudioEffectX(platform::vst::VstHostCallback host);
    // Frees the processing object, the bank and the stream; the base deletes the editor.
    ~ZVBAudioEffectX() override;

    // ---- Effect base operations ----
    void open() override;
    void close() override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    // Sizes below 1 are refused.
    void setBlockSize(int32_t frames) override;
    void setBlockSizeAndSampleRate(int32_t frames, float rate) override;
    // Audio thread. Null buffer arrays or frame counts below 1 process nothing.
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    // Any thread. NaN and infinite values keep the old value.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setProgram(int32_t program) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t size, bool isPreset) override;
    void programsAreChunks(bool state = true) override;
    bool setBypass(bool on) override;

    // ---- The framework's own operations ----
    // Attaches a processing object (taken over): 0; 0x80000003 for null, 0x80000001 without
    // programs, 0x80160008 when one is attached already. A current program stays current.
    virtual CommonResult SetAlgorithm(ZVBPluginAlgorithm* algorithm);
    // Output channel c gets input c (later outputs the last input); see ZVBPassThroughChannels.
    virtual void PassThrough(float** inputs, float** outputs, int32_t frames, bool replacing);
    // Stores the host code for the host's vendor, product and version; 0.
    virtual CommonResult DetectHost(const char* vendor, const char* product, int32_t version);
    virtual int32_t UnregisterHandler(uint32_t flags);
    virtual CommonResult ClosePlugin();
    // Program content at the stream's position against program index, counted as bank
    // programs are written: 1 matches, 0 does not, negative when it cannot be read.
    virtual int32_t PresetMatchesChunk(ICommonStream* stream, int32_t index, uint32_t include,
                                       uint32_t exclude);
    // An outer bank chunk (the caller's bytes, read in place) against all programs.
    virtual int32_t ChunkMatchesBank(const void* data, int32_t size, uint32_t include, uint32_t exclude);
    // Closes the gate, waits for processing in flight, frees and forgets the processing
    // object; 0, or 0x80000003 without one.
    virtual CommonResult ReleaseAlgorithm();
    virtual int32_t QueryAlgorithmHook();
    virtual int32_t QueryEditorHook();
    virtual void* GetRegisteredHandler() const { return m_registeredHandler; }
    virtual int32_t GetNumInputs() const;
    virtual uint32_t GetLastChunkVersion() const { return m_lastChunkVersionRead; }
    virtual int32_t GetParameterCount() const;
    virtual int32_t GetAutomatableCount() const;
    virtual int32_t GetNumOutputs() const;
    // Main thread (editor idle): the peaks since the last call, which are then 0.
    virtual void GetMeterLevels(float* inputLevels, int32_t inputCount, float* outputLevels,
                                int32_t outputCount);
    virtual int32_t TestFlag(uint32_t mask) const;
    virtual int32_t RedrawRequest(int32_t reason) { return 0; }
    virtual CommonResult InitPlugin();
    virtual int32_t WasInputMetered() const;
    virtual void SetBypassSupported(bool state) { SetFlag(kZVBFlagBypassSupported, state); }
    virtual CommonResult OnResume() { return kCommonOK; }
    virtual CommonResult OnSuspend() { return kCommonOK; }
    virtual CommonResult OpenPlugin();
    virtual void SetChunkVersion(uint32_t version) { m_chunkVersionWritten = version; }
    // Keeps the editor (null detaches it); the base owns the host's side of it.
    virtual void AttachEditor(IZVBEditor* editor);
    virtual void RegisterHandler(void* value, uint32_t flags);
    virtual void SetMaxChunkVersion(uint32_t version) { m_maxChunkVersion = version; }
    virtual void SetMinChunkVersion(uint32_t version) { m_minChunkVersion = version; }
    virtual void SetParameterAssignment(int32_t parameterID, uint32_t word, int32_t colour);
    // Sets (on) or clears every bit of the mask; answers the new status word. Any thread.
    virtual uint32_t SetFlag(uint32_t mask, bool on);
    virtual void RefreshAllParameters();
    virtual void SetGainStageActive(int32_t state);
    // Nothing during a program load or while halted; ID -1 sends all; a parameter with flag
    // 0x200 is only marked pending for the audio thread.
    virtual void NotifyParameterChanged(int32_t parameterID, ZVBVstPreset* program, int32_t extra);
    virtual CommonResult SetupChannels();
    virtual void SetProgramAndParameterCounts(int32_t programs, int32_t parameters);
    // Audio thread: sends the parameters marked pending, then clears their marks.
    virtual void ApplyPendingParameters();
    // The host's old idle request: adopts the largest oversized block as block size.
    virtual int32_t fxIdle();

    // ---- Chunk records of the bank, its programs and parameters (ZVBChunkCodec.h) ----
    virtual CommonResult WriteBank(ICommonStream* stream);
    virtual CommonResult WriteBankContent(ICommonStream* stream);
    virtual CommonResult WritePreset(ICommonStream* stream, int32_t index, int32_t mode);
    virtual CommonResult WritePresetContent(ICommonStream* stream, int32_t index, int32_t mode);
    virtual CommonResult ReadBank(ICommonStream* stream);
    virtual CommonResult ReadBankContent(ICommonStream* stream);
    virtual CommonResult ReadPreset(ICommonStream* stream, int32_t index, int32_t mode);
    virtual CommonResult ReadPresetContent(ICommonStream* stream, int32_t index, int32_t mode);
    virtual CommonResult SkipParameters(ICommonStream* stream, uint32_t count);
    // 0 when the ID is the effect's unique ID, else 0x80000001.
    virtual CommonResult CheckUniqueID(uint32_t id) const;
    // Global parameters (flag 8) of the current program into every program; of program
    // oldIndex into newIndex.
    virtual void SyncGlobalParameters();
    virtual void CarryGlobalParameters(int32_t oldIndex, int32_t newIndex);
    // The bank's tool-bar parameter ID k; -1 without a bank.
    virtual int32_t GetToolbarParameterID(int32_t k) const;

    // ---- Preset files (ZVBPresetFile.h) ----
    // The name of the product's preset folders: the configuration's
    // effectNameForPresetHandling, else the effect name; 1.
    virtual int32_t GetPresetFolderName(char* text, size_t size);
    // Reads the file into the current program (its path relative to root), then refreshes
    // every parameter and the displays; 0, else the failure's code (nothing refreshed).
    virtual CommonResult LoadPresetFile(const CommonFileSpec& file, const CommonFileSpec& root);
    // Writes the current program as the file (its path relative to root first); 0, else the
    // failure's code, the old file then whole.
    virtual CommonResult SavePresetFile(const CommonFileSpec& file, const CommonFileSpec& root);

    // ---- State ----
    ZVBVstPreset* GetCurrentProgram() const { return m_currentProgramObject.load(std::memory_order_acquire); }
    ZVBPluginAlgorithm* GetAlgorithm() const { return m_algorithm.load(std::memory_order_acquire); }
    IZVBEditor* GetZVBEditor() const { return m_zvbEditor; }
    ZVBVstPresetBank* GetBank() const { return m_bank.get(); }
    uint32_t GetStatus() const { return m_status.load(std::memory_order_acquire); }
    int32_t GetHostCode() const { return m_hostCode; }
    int32_t GetLargestOversizedCount() const { return m_largestOversized.load(std::memory_order_relaxed); }
    int32_t GetAppliedBlockSize() const { return m_appliedBlockSize; }
    float GetAppliedSampleRate() const { return m_appliedSampleRate; }
    const ZVBFreezeRecord& GetFreezeRecord() const { return m_freeze; }
    uint32_t GetChunkVersion() const { return m_chunkVersionWritten; }

    static constexpr int32_t kMidiSources = 134;
    static constexpr int32_t kMidiTargets = 10;

    // ---- Dispatcher extensions and host requests ----
    // The effect's own dispatcher: the vendor requests 'KVAU' (short vendor name into the
    // buffer), 'stCA'/'Whee' (editor wheel) and 'Zelm'/'frez' (freeze), then the base's.
    // Codes and pointers keep their full width. The host's editor idle always reaches the
    // editor: no host wrapper embeds it on this platform.
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
    // 'AUIF' with 'SETI' keeps ptr as the Audio Unit adaptor (1), with 'GETI' answers it.
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t getPlugCategory() override;
    int32_t canDo(char* text) override;
    bool getParameterProperties(int32_t index, platform::vst::VstParameterProperties* properties) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    bool string2parameter(int32_t index, char* text) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool copyProgram(int32_t destination) override;
    bool beginSetProgram() override;
    bool endSetProgram() override;
    // The host's display-update request, then the editor shows the program anew.
    bool updateDisplay() override;
    // Accepted by the configuration's channel pairs: 1in1out, 1in2out, 2in2out, and more
    // than two on both sides up to the configured maximums.
    bool setSpeakerArrangement(platform::vst::VstSpeakerArrangement* input,
                               platform::vst::VstSpeakerArrangement* output) override;
    // Audio thread: MIDI events drive the parameters assigned to their sources, then MIDI
    // learn. Null events and other types are passed over, a negative count is 0. Answers 1.
    int32_t processEvents(VstEvents* events) override;

    // Freeze request: releases the processing object keeping its set-up (value > 0), or
    // rebuilds it as opening does and starts it at the host's rate and block size.
    virtual CommonResult ReleaseProcessing();
    virtual CommonResult RecreateProcessing(const ZVBFreezeRecord& record);
    virtual CommonResult LoadSupportMenuFlag(IKVRegistry* store);
    // Static parameters and shortcuts in the preferences store (ZVBStaticParameters.h).
    virtual CommonResult GetRegistryPath(IKVRegistry* store, ZVBString& path);
    virtual int32_t MakeStaticParameterKey(ZVBString& text, const ZVBParameterBase* parameter);
    virtual CommonResult LoadStaticParameters(IKVRegistry* store);
    virtual CommonResult SaveStaticParameters(IKVRegistry* store);
    virtual CommonResult LoadShortcuts(IKVRegistry* store);
    virtual CommonResult SaveShortcuts(IKVRegistry* store);
    // MIDI: one assignment (status and data byte give the source; IDs without a parameter
    // are refused with 0x80000003), a list of (ID, source) pairs ended by a negative ID,
    // MIDI learn over an event list, one event, and the count of MIDI events in a list.
    // Main thread; waits while MIDI learn writes the table.
    virtual CommonResult AssignMidiController(int32_t parameterID, int32_t status, int32_t data);
    virtual void AssignMidiControllers(const int32_t* pairs);
    virtual void HandleMidiLearn(VstEvents* events);
    virtual void ApplyMidiEvent(const platform::vst::VstMidiEvent& event);
    virtual int32_t CountMidiEvents(const VstEvents* events) const;
    // The assignment itself, with the writer flag held.
    CommonResult WriteMidiAssignment(int32_t parameterID, int32_t status, int32_t data);
    // The MIDI source (ZVBMidiAssignments) slot of the assignment table.
    int32_t GetMidiAssignment(int32_t source, int32_t slot) const;
    // Whether the last open read the preferences file (or found none); only then does
    // closing write it.
    bool PreferencesWereRead() const { return m_preferencesRead; }

private:
    ZVBPreferencesOwner PreferencesOwner();
    bool m_preferencesRead = false;

public:
protected:
    // The processing of one call, both forms.
    void ProcessBlock(float** inputs, float** outputs, int32_t frames, bool replacing);

    uint32_t m_chunkVersionWritten = 0x100;
    int32_t m_hostCode = kZVBHostOther;
    ZVBFreezeRecord m_freeze;
    uint32_t m_lastChunkVersionRead = 0;
    uint32_t m_maxChunkVersion = 0x199;
    uint32_t m_minChunkVersion = 0x100;
    std::atomic<int32_t> m_largestOversized{0};
    int32_t m_appliedBlockSize = 0;
    float m_appliedSampleRate = 0.0f;
    std::atomic<uint32_t> m_status{0};
    void* m_registeredHandler = nullptr;
    std::atomic<ZVBVstPreset*> m_currentProgramObject{nullptr};
    std::atomic<ZVBPluginAlgorithm*> m_algorithm{nullptr};
    IZVBEditor* m_zvbEditor = nullptr;
    std::unique_ptr<CommonMemStreamWrapper> m_chunkStream;
    std::unique_ptr<ZVBVstPresetBank> m_bank;
    void* m_adaptor = nullptr;
    int32_t m_midiAssignments[kMidiSources][kMidiTargets];
    // Held by whoever writes the assignment table: the main thread waits for it, MIDI learn
    // on the audio thread only tries it and skips the event when it is held.
    std::atomic_flag m_midiAssignWriter;
    ZVBProcessGate m_processGate;
};

} // namespace ZVBLibrary
