#pragma once
// The effect side of the VST 2.x interface: an object that holds the effect record the host
// sees, C entry points that lead from the record back to the object, the dispatcher that
// turns host requests into virtual operations, the setters that fill the record, and the
// requests an effect makes of its host.
//
// The record lives inside the object; its `object` field points back at it. Until the
// host says otherwise the sample rate is 44100 Hz and the block size 1024 frames.
//
// Bad input from the host is stopped here: parameter indices and program numbers are
// checked against the counts on their whole width, text requests with a null buffer
// answer 0 and every text copied to the host is cut to the interface's size and
// terminated, chunk sizes outside 1..INT32_MAX and block sizes below 1 are refused.
//
// Threads: processReplacing, process, processDoubleReplacing and processEvents come on the
// host's audio thread; setParameter and getParameter on any thread; everything else on
// the host's main thread. Nothing is thrown out of the entry points: an exception that
// reaches one is swallowed and the request answers 0.

#include <atomic>
#include <cstdint>

#include "platform/vst/VstInterface.h"

namespace platform::vst
{

class VstEditorBase;

class VstEffectBase
{
public:
    VstEffectBase(VstHostCallback host, int32_t programCount, int32_t parameterCount);
    VstEffectBase(const VstEffectBase&) = delete;
    VstEffectBase& operator=(const VstEffectBase&) = delete;
    // Deletes the editor.
    virtual ~VstEffectBase();

    // The record handed to the host.
    AEffect* getAeffect() { return &m_record; }
    // The effect object behind a record made by this class; null for null.
    static VstEffectBase* FromRecord(AEffect* effect);

    // ---- Requests of the host, dispatched onto the operations below ----
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { m_sampleRate.store(rate, std::memory_order_relaxed); }
    virtual void setBlockSize(int32_t frames) { m_blockSize.store(frames, std::memory_order_relaxed); }
    virtual void setBlockSizeAndSampleRate(int32_t frames, float rate)
    {
        setBlockSize(frames);
        setSampleRate(rate);
    }

    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) {}
    virtual void process(float** inputs, float** outputs, int32_t frames) {}
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t frames) {}
    virtual int32_t processEvents(VstEvents* events) { return 0; }

    virtual void setParameter(int32_t index, float value) {}
    virtual float getParameter(int32_t index) { return 0.0f; }
    virtual void getParameterLabel(int32_t index, char* text) {}
    virtual void getParameterDisplay(int32_t index, char* text) {}
    virtual void getParameterName(int32_t index, char* text) {}
    virtual bool canParameterBeAutomated(int32_t index) { return true; }
    virtual bool string2parameter(int32_t index, char* text) { return false; }
    virtual bool getParameterProperties(int32_t index, VstParameterProperties* properties) { return false; }

    virtual void setProgram(int32_t program) { m_currentProgram = program; }
    virtual int32_t getProgram() { return m_currentProgram; }
    virtual void setProgramName(char* name) {}
    virtual void getProgramName(char* name) { name[0] = '\0'; }
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text) { return false; }
    virtual bool copyProgram(int32_t destination) { return false; }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }

    // Chunks: getChunk answers the size and points *data at bytes the effect keeps.
    virtual int32_t getChunk(void** data, bool isPreset) { return 0; }
    virtual int32_t setChunk(void* data, int32_t size, bool isPreset) { return 0; }

    virtual bool getInputProperties(int32_t index, VstPinProperties* properties) { return false; }
    virtual bool getOutputProperties(int32_t index, VstPinProperties* properties) { return false; }
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
    {
        return false;
    }
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
    {
        return false;
    }
    virtual bool setBypass(bool on) { return false; }
    virtual bool setProcessPrecision(int32_t precision) { return false; }
    virtual int32_t startProcess() { return 0; }
    virtual int32_t stopProcess() { return 0; }

    virtual bool getEffectName(char* text) { return false; }
    virtual bool getVendorString(char* text) { return false; }
    virtual bool getProductString(char* text) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) { return 0; }
    virtual int32_t canDo(char* text) { return 0; }
    virtual int32_t getGetTailSize() { return 0; }
    virtual int32_t getPlugCategory() { return kPlugCategUnknown; }
    virtual int32_t getVstVersion() { return kVstVersion; }
    virtual int32_t getNumMidiInputChannels() { return 0; }
    virtual int32_t getNumMidiOutputChannels() { return 0; }

    // ---- Setters of the record ----
    virtual void setEditor(VstEditorBase* editor);
    VstEditorBase* getEditor() const { return m_editor; }
    void setUniqueID(int32_t id) { m_record.uniqueID = id; }
    void setNumInputs(int32_t inputs) { m_record.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { m_record.numOutputs = outputs; }
    void setInitialDelay(int32_t samples) { m_record.initialDelay = samples; }
    void setVersion(int32_t version) { m_record.version = version; }
    void setProgramAndParameterCounts(int32_t programs, int32_t parameters);
    void canProcessReplacing(bool state = true) { SetRecordFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { SetRecordFlag(effFlagsCanDoubleReplacing, state); }
    void canMono(bool state = true) { SetRecordFlag(effFlagsCanMono, state); }
    void noTail(bool state = true) { SetRecordFlag(effFlagsNoSoundInStop, state); }
    void isSynth(bool state = true) { SetRecordFlag(effFlagsIsSynth, state); }
    virtual void programsAreChunks(bool state = true) { SetRecordFlag(effFlagsProgramChunks, state); }

    // Any thread: a host may change them while the audio thread reads them.
    float getSampleRate() const { return m_sampleRate.load(std::memory_order_relaxed); }
    int32_t getBlockSize() const { return m_blockSize.load(std::memory_order_relaxed); }
    int32_t getNumPrograms() const { return m_record.numPrograms; }
    int32_t getNumParams() const { return m_record.numParams; }
    int32_t getNumInputs() const { return m_record.numInputs; }
    int32_t getNumOutputs() const { return m_record.numOutputs; }
    VstHostCallback getHostCallback() const { return m_host; }

    // ---- Requests to the host (0 or false without a host) ----
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    int32_t getMasterVersion();
    int32_t getCurrentUniqueId();
    void masterIdle();
    // The host's text answers are read into buffers of the interface's size and terminated.
    bool getHostVendorString(char* text);
    bool getHostProductString(char* text);
    int32_t getHostVendorVersion();
    int32_t canHostDo(const char* text);
    // Pins: hosts answer 0 for a connected pin to the old pin request.
    bool isInputConnected(int32_t input);
    bool isOutputConnected(int32_t output);
    bool needIdle();
    bool ioChanged();
    bool sizeWindow(int32_t width, int32_t height);
    virtual bool updateDisplay();
    virtual bool beginEdit(int32_t index);
    virtual bool endEdit(int32_t index);
    // setParameter, then tells the host that the user changed the value.
    virtual void setParameterAutomated(int32_t index, float value);
    VstTimeInfo* getTimeInfo(int32_t filter);
    int32_t getCurrentProcessLevel();
    // Audio thread: MIDI output of the block.
    bool sendVstEventsToHost(VstEvents* events);

protected:
    void SetRecordFlag(int32_t flag, bool state);

    AEffect m_record;
    VstHostCallback m_host;
    VstEditorBase* m_editor = nullptr;
    std::atomic<float> m_sampleRate{44100.0f};
    std::atomic<int32_t> m_blockSize{1024};
    int32_t m_currentProgram = 0;

private:
    bool IsParameterIndex(int64_t index) const { return index >= 0 && index < m_record.numParams; }
    bool IsProgramIndex(int64_t index) const { return index >= 0 && index < m_record.numPrograms; }
    intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    static intptr_t DispatcherEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt);
    static void ProcessEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void ProcessDoubleEntry(AEffect* effect, double** inputs, double** outputs, int32_t frames);
    static void SetParameterEntry(AEffect* effect, int32_t index, float value);
    static float GetParameterEntry(AEffect* effect, int32_t index);
};

// Copies text into a host buffer of capacity bytes (at most capacity - 1 characters and a
// NUL). Nothing for a null buffer or a capacity below 1; a null text gives "".
void CopyHostText(char* buffer, const char* text, int32_t capacity);

} // namespace platform::vst
