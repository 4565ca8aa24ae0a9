#pragma once
// A small VST 2.x host for tests and for the vst-host command line: loads a plug-in .so
// with dlopen (RTLD_LOCAL, so two plug-ins never see each other's symbols), calls its
// VSTPluginMain (or, for old plug-ins, main) with our callback and drives the effect
// record as a host does.
//
// The callback answers the interface version (2400 unless a test sets another), the
// vendor, product and version texts a test sets, every pin as connected, no time
// information (audioMasterGetTime answers 0), and the sample rate and block size last
// given. It records automation, begin/end edit, display-update and MIDI-out requests.
// Every text the host asks of the plug-in goes into a buffer of the interface's size
// followed by guard bytes; a text that runs past its size or is left unterminated is
// recorded as a fault.
//
// Threads: Dispatch, ProcessReplacing and the parameter calls may come from any thread, as
// a host makes them; the records are guarded by a mutex (this is the host, not the
// plug-in: its audio thread may wait).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vst/VstInterface.h"

namespace zvb::vsthost
{

// What the callback tells the plug-in about the host.
struct HostIdentity
{
    std::string vendor = "ZVB Test";
    std::string product = "vst-host";
    int32_t vendorVersion = 1000;
    intptr_t vstVersion = platform::vst::kVstVersion;
};

// One request of the plug-in to the host that the host keeps.
struct HostRequest
{
    int32_t opcode = 0;
    int32_t index = 0;
    intptr_t value = 0;
    float opt = 0.0f;
    std::vector<platform::vst::VstMidiEvent> midi; // audioMasterProcessEvents only
};

class VstHost
{
public:
    // Loads the plug-in and calls its entry; null with error set when the file does not
    // load, has no entry or the entry answers null.
    static std::unique_ptr<VstHost> Load(const std::string& path, const HostIdentity& identity,
                                         std::string& error);
    // The same over an entry linked into the program (nothing is loaded or unloaded).
    using EntryProc = platform::vst::AEffect* (*)(platform::vst::VstHostCallback);
    static std::unique_ptr<VstHost> Start(EntryProc entry, const HostIdentity& identity, std::string& error);
    // Closes the effect (effClose) unless Close was called, then unloads the file.
    ~VstHost();
    VstHost(const VstHost&) = delete;
    VstHost& operator=(const VstHost&) = delete;

    platform::vst::AEffect* Effect() const { return m_effect; }
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    // The usual sequences.
    intptr_t Open() { return Dispatch(platform::vst::effOpen); }
    // effClose; the effect record is gone afterwards.
    intptr_t Close();
    void SetSampleRate(float rateHz);
    void SetBlockSize(int32_t frames);
    void Resume() { Dispatch(platform::vst::effMainsChanged, 0, 1); }
    void Suspend() { Dispatch(platform::vst::effMainsChanged, 0, 0); }
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames);
    void SetParameter(int32_t index, float value);
    float GetParameter(int32_t index);

    // A text request (effGetParamName, effGetEffectName, ...) with a buffer of size bytes
    // and guard bytes behind it; the text up to its NUL.
    std::string GetText(int32_t opcode, int32_t index, size_t size);
    // The parameter whose name is name, or -1.
    int32_t FindParameter(const std::string& name);
    // effGetChunk (isPreset selects one program) copied out; empty when the plug-in gives none.
    std::vector<unsigned char> GetChunk(bool isPreset);
    intptr_t SetChunk(const std::vector<unsigned char>& bytes, bool isPreset);

    // Pins that the callback reports connected (all by default).
    void SetConnectedPins(int32_t inputs, int32_t outputs);

    std::vector<HostRequest> Requests() const;
    std::vector<HostRequest> Requests(int32_t opcode) const;
    void ClearRequests();
    std::vector<std::string> TextFaults() const;

    // The host callback; reaches the host through the effect record's user field, or
    // during the entry call through the host being loaded on this thread.
    static intptr_t Callback(platform::vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt);

private:
    VstHost(void* library, const HostIdentity& identity);
    // Calls the entry; false with error when it makes no effect.
    bool Enter(EntryProc entry, std::string& error);
    intptr_t Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void Record(HostRequest request);

    void* m_library = nullptr;
    platform::vst::AEffect* m_effect = nullptr;
    HostIdentity m_identity;
    std::atomic<float> m_sampleRateHz{44100.0f};
    std::atomic<int32_t> m_blockFrames{1024};
    std::atomic<int32_t> m_connectedInputs{1 << 30};
    std::atomic<int32_t> m_connectedOutputs{1 << 30};

    mutable std::mutex m_mutex;
    std::vector<HostRequest> m_requests;
    std::vector<std::string> m_textFaults;
};

} // namespace zvb::vsthost
