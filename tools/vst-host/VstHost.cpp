/*
 * Loads a VST 2.x plug-in, calls it through its effect record and answers what it asks in return.
 * Load or Start builds the host and Enter runs the plug-in's entry, then stores the host in the
 * record's user field, by which Callback finds its way back to Answer. Calls go out through
 * Dispatch or the record's own function pointers, and turn into no-ops once Close has dropped the
 * record. The rate, block size and pin counts that Answer reads are atomics, while the logs of
 * requests and text faults share one mutex.
 */
#include "tools/vst-host/VstHost.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace zvb::vsthost
{

using namespace platform::vst;

namespace
{

// The host whose plug-in is inside its entry call on this thread: the effect has no user
// field to lead back to us yet.
thread_local VstHost* t_loading = nullptr;

// GetText fills the guard area and the text area with different bytes, so it can tell an overrun
// from a buffer the plug-in left alone.
constexpr size_t kGuardBytes = 32;
constexpr unsigned char kGuard = 0xA5;
constexpr unsigned char kUnwritten = 0xCC;

// Cuts the text to fit; size includes the NUL. With size 8, "vst-host" is copied as its first 7
// characters and a NUL.
void CopyText(void* ptr, const std::string& text, size_t size)
{
    if (ptr == nullptr || size == 0)
        return;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(ptr, text.data(), n);
    static_cast<char*>(ptr)[n] = '\0';
}

} // namespace

VstHost::VstHost(void* library, const HostIdentity& identity) : m_library(library), m_identity(identity) {}

std::unique_ptr<VstHost> VstHost::Load(const std::string& path, const HostIdentity& identity,
                                       std::string& error)
{
    // RTLD_NOW resolves the functions at load, so a missing one fails here with a message instead
    // of during a later call.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        // Read once into a variable, because dlerror clears its message when called.
        const char* text = ::dlerror();
        error = text != nullptr ? text : "dlopen failed";
        return nullptr;
    }
    void* entry = ::dlsym(library, "VSTPluginMain");
    if (entry == nullptr)
        entry = ::dlsym(library, "main");
    if (entry == nullptr)
    {
        error = path + " has neither VSTPluginMain nor main";
        ::dlclose(library);
        return nullptr;
    }
    // From here the host owns the library, so a failing Enter unloads it through the destructor.
    std::unique_ptr<VstHost> host(new VstHost(library, identity));
    if (!host->Enter(reinterpret_cast<EntryProc>(entry), error))
    {
        error = path + ": " + error;
        return nullptr;
    }
    return host;
}

// The null library tells the destructor that there is nothing to unload.
std::unique_ptr<VstHost> VstHost::Start(EntryProc entry, const HostIdentity& identity, std::string& error)
{
    std::unique_ptr<VstHost> host(new VstHost(nullptr, identity));
    if (entry == nullptr || !host->Enter(entry, error))
        return nullptr;
    return host;
}

bool VstHost::Enter(EntryProc entry, std::string& error)
{
    // Set just around the entry call, during which the plug-in may already call back, for example
    // to ask the version.
    t_loading = this;
    AEffect* effect = entry(&VstHost::Callback);
    t_loading = nullptr;
    if (effect == nullptr || effect->magic != kEffectMagic)
    {
        error = effect == nullptr ? "the entry made no effect" : "the entry's record is not an effect record";
        return false;
    }
    // Reached only with a valid record; after a failure m_effect stays null and the destructor
    // sends no effClose.
    effect->user = this;
    m_effect = effect;
    return true;
}

VstHost::~VstHost()
{
    // The effect is closed before the unload, because its dispatcher is code inside the library.
    if (m_effect != nullptr)
        Close();
    if (m_library != nullptr)
        ::dlclose(m_library);
}

intptr_t VstHost::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return m_effect != nullptr ? m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt) : 0;
}

intptr_t VstHost::Close()
{
    const intptr_t answer = Dispatch(effClose);
    // Cleared after the dispatch, which needs the record; a second Close then just answers 0.
    m_effect = nullptr;
    return answer;
}

void VstHost::SetSampleRate(float rateHz)
{
    // Stored before the plug-in is told, so a plug-in that asks for the rate from within
    // effSetSampleRate gets the new one.
    m_sampleRateHz.store(rateHz);
    Dispatch(effSetSampleRate, 0, 0, nullptr, rateHz);
}

void VstHost::SetBlockSize(int32_t frames)
{
    m_blockFrames.store(frames);
    Dispatch(effSetBlockSize, 0, frames);
}

void VstHost::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    if (m_effect != nullptr)
        m_effect->processReplacing(m_effect, inputs, outputs, frames);
}

void VstHost::SetParameter(int32_t index, float value)
{
    if (m_effect != nullptr)
        m_effect->setParameter(m_effect, index, value);
}

float VstHost::GetParameter(int32_t index)
{
    return m_effect != nullptr ? m_effect->getParameter(m_effect, index) : 0.0f;
}

// For size 8 the buffer has 40 bytes: 8 marked unwritten, then 32 guard bytes. After the call, a
// changed guard byte means an overrun, and a text area without NUL means an unterminated text. An
// untouched first byte counts as no answer and gives an empty string.
std::string VstHost::GetText(int32_t opcode, int32_t index, size_t size)
{
    std::vector<unsigned char> buffer(size + kGuardBytes, kGuard);
    std::fill_n(buffer.begin(), size, kUnwritten);
    Dispatch(opcode, index, 0, buffer.data());
    const bool guardKept = std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(size), buffer.end(),
                                       [](unsigned char b) { return b == kGuard; });
    const auto nul = std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size), 0);
    const bool written = buffer[0] != kUnwritten;
    if (!guardKept || (written && nul == buffer.begin() + static_cast<std::ptrdiff_t>(size)))
    {
        // Locked only for the logging. Holding this non-recursive mutex across Dispatch would
        // deadlock if the plug-in made a recorded request from inside the call.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_textFaults.push_back(
            "opcode " + std::to_string(opcode) + " index " + std::to_string(index) +
            (guardKept ? ": text without NUL" : ": wrote past " + std::to_string(size) + " bytes"));
    }
    if (!written)
        return std::string();
    // Without a NUL, nul is the end of the text area, so the result is size characters and never
    // includes guard bytes.
    return std::string(buffer.begin(), nul);
}

// Asks for the names one by one, so the lowest index wins among duplicates, and a faulty name met
// on the way is logged by GetText.
int32_t VstHost::FindParameter(const std::string& name)
{
    const int32_t count = m_effect != nullptr ? m_effect->numParams : 0;
    for (int32_t i = 0; i < count; ++i)
        if (GetText(effGetParamName, i, kVstMaxParamStrLen) == name)
            return i;
    return -1;
}

std::vector<unsigned char> VstHost::GetChunk(bool isPreset)
{
    // The plug-in writes the address of its own memory here; the bytes are copied out so that the
    // result does not depend on how long that memory lives.
    void* data = nullptr;
    const intptr_t size = Dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

intptr_t VstHost::SetChunk(const std::vector<unsigned char>& bytes, bool isPreset)
{
    // The dispatcher takes a non-const pointer, so the plug-in gets a copy and cannot alter the
    // caller's bytes.
    std::vector<unsigned char> copy(bytes);
    return Dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<intptr_t>(copy.size()), copy.data());
}

void VstHost::SetConnectedPins(int32_t inputs, int32_t outputs)
{
    m_connectedInputs.store(inputs);
    m_connectedOutputs.store(outputs);
}

// Returns a copy made under the lock, so the caller can walk it while other threads add requests.
std::vector<HostRequest> VstHost::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<HostRequest> VstHost::Requests(int32_t opcode) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<HostRequest> found;
    std::copy_if(m_requests.begin(), m_requests.end(), std::back_inserter(found),
                 [opcode](const HostRequest& r) { return r.opcode == opcode; });
    return found;
}

void VstHost::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

std::vector<std::string> VstHost::TextFaults() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_textFaults;
}

void VstHost::Record(HostRequest request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(std::move(request));
}

intptr_t VstHost::Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                           float opt)
{
    VstHost* host =
        effect != nullptr && effect->user != nullptr ? static_cast<VstHost*>(effect->user) : t_loading;
    // No host can be found before user is set on a thread that is not inside Enter; only the
    // version question gets a real answer then.
    if (host == nullptr)
        return opcode == audioMasterVersion ? kVstVersion : 0;
    return host->Answer(opcode, index, value, ptr, opt);
}

intptr_t VstHost::Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return m_identity.vstVersion;
    case audioMasterGetVendorString:
        CopyText(ptr, m_identity.vendor, kVstMaxVendorStrLen);
        return 1;
    case audioMasterGetProductString:
        CopyText(ptr, m_identity.product, kVstMaxProductStrLen);
        return 1;
    case audioMasterGetVendorVersion:
        return m_identity.vendorVersion;
    // With 2 inputs connected, input index 1 answers 0 and index 2 answers 1.
    case audioMasterPinConnected:
        // 0 means connected; value 0 asks about an input, otherwise an output.
        return index < (value == 0 ? m_connectedInputs.load() : m_connectedOutputs.load()) ? 0 : 1;
    case audioMasterGetTime:
        return 0;
    case audioMasterGetSampleRate:
    {
        // Whole hertz; a rate below 1 Hz or beyond 32 bits (NaN and infinities too) answers 0,
        // as a host without one would, since converting it would be undefined.
        const float rateHz = m_sampleRateHz.load();
        return rateHz >= 1.0f && rateHz < 2147483648.0f ? static_cast<intptr_t>(rateHz) : 0;
    }
    case audioMasterGetBlockSize:
        return m_blockFrames.load();
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterUpdateDisplay:
        Record(HostRequest{opcode, index, value, opt, {}});
        return 1;
    case audioMasterProcessEvents:
    {
        // MIDI events are copied by value, so the record outlives the plug-in's event list. Null
        // entries and other event types are skipped, and the type is checked before the cast.
        HostRequest request{opcode, index, value, opt, {}};
        const auto* events = static_cast<const VstEvents*>(ptr);
        if (events != nullptr)
            for (int32_t i = 0; i < events->numEvents; ++i)
            {
                const VstEvent* event = EventsOf(events)[i];
                if (event != nullptr && event->type == kVstMidiType)
                    request.midi.push_back(*reinterpret_cast<const VstMidiEvent*>(event));
            }
        Record(std::move(request));
        return 1;
    }
    // Acknowledged without being recorded or acted on; a size request, for one, changes no window
    // here.
    case audioMasterIdle:
    case audioMasterNeedIdle:
    case audioMasterIOChanged:
    case audioMasterSizeWindow:
        return 1;
    default:
        return 0;
    }
}

} // namespace zvb::vsthost
