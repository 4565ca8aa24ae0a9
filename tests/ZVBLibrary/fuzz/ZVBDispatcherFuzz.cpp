// Fuzz target of the effect as a host reaches it: a sequence of calls on the effect record
// of the test product, made through its VSTPluginMain. Each call takes one byte for its
// kind and then the bytes it needs:
//   dispatcher: opcode, index (4), value (8), option (4), pointer choice (1)
//   processReplacing: frames (2, signed), then the input samples come from the data
//   setParameter: index (4), value (4, any float, NaN included)
//   getParameter: index (4)
// The pointer choice gives null or a buffer owned by the fuzzer; requests that read
// pointers out of their arguments (speaker arrangements, event lists, chunk sizes) get
// records that are well formed as far as a host vouches for them (sizes, counts) and
// fuzzed inside. effClose always comes last; it is never taken from the data.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/vst/VstInterface.h"
#include "tools/vst-host/VstHost.h"

using namespace platform::vst;

extern "C" AEffect* VSTPluginMain(VstHostCallback host);

namespace
{

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    template <class T> T Take()
    {
        T value{};
        const size_t n = std::min(sizeof(T), m_size - m_at);
        std::memcpy(&value, m_data + m_at, n);
        m_at += n;
        return value;
    }
    void Fill(void* target, size_t size)
    {
        const size_t n = std::min(size, m_size - m_at);
        std::memcpy(target, m_data + m_at, n);
        m_at += n;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

constexpr size_t kBufferBytes = 1024;
constexpr int32_t kMaxFrames = 4096;
constexpr int32_t kChannels = 4;
constexpr int32_t kMaxEvents = 8;

// The opcodes a host sends, effClose left out (it deletes the effect).
int32_t Opcode(uint8_t byte)
{
    const int32_t opcode = byte % (effGetNumMidiOutputChannels + 1);
    return opcode == effClose ? effOpen : opcode;
}

struct Buffers
{
    alignas(16) unsigned char bytes[kBufferBytes + 1] = {};
    VstSpeakerArrangement input{}, output{};
    VstMidiEvent midi[kMaxEvents]{};
    struct
    {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[kMaxEvents];
    } events{};
    std::vector<float> audio = std::vector<float>(static_cast<size_t>(kChannels * 2 * kMaxFrames));
    float* inputs[kChannels] = {};
    float* outputs[kChannels] = {};
};

void Dispatch(zvb::vsthost::VstHost& host, Reader& in, Buffers& b)
{
    const int32_t opcode = Opcode(in.Take<uint8_t>());
    const int32_t index = in.Take<int32_t>();
    intptr_t value = in.Take<int64_t>();
    const float opt = in.Take<float>();
    const uint8_t choice = in.Take<uint8_t>();
    void* ptr = nullptr;
    if (choice % 2 == 1)
    {
        in.Fill(b.bytes, kBufferBytes);
        b.bytes[kBufferBytes] = 0; // a text the host hands in ends inside its buffer
        ptr = b.bytes;
    }
    switch (opcode)
    {
    case effSetChunk:
        // A host passes the size of the bytes it passes.
        value =
            ptr != nullptr ? static_cast<intptr_t>(static_cast<uint64_t>(value) % (kBufferBytes + 1)) : value;
        break;
    case effSetSpeakerArrangement:
        b.input.numChannels = static_cast<int32_t>(in.Take<uint8_t>() % 9);
        b.output.numChannels = static_cast<int32_t>(in.Take<uint8_t>() % 9);
        b.input.type = in.Take<int32_t>();
        b.output.type = in.Take<int32_t>();
        value = (choice & 2) != 0 ? reinterpret_cast<intptr_t>(&b.input) : 0;
        ptr = (choice & 4) != 0 ? &b.output : nullptr;
        break;
    case effGetSpeakerArrangement:
        value = (choice & 2) != 0 ? reinterpret_cast<intptr_t>(b.bytes) : 0;
        break;
    case effProcessEvents:
    {
        if ((choice & 2) == 0)
            break;
        b.events.numEvents = static_cast<int32_t>(in.Take<int8_t>() % (kMaxEvents + 1));
        for (int32_t i = 0; i < kMaxEvents; ++i)
        {
            in.Fill(&b.midi[i], sizeof(VstMidiEvent));
            const uint8_t which = in.Take<uint8_t>();
            b.events.events[i] = which % 5 == 0 ? nullptr : reinterpret_cast<VstEvent*>(&b.midi[i]);
        }
        ptr = &b.events;
        break;
    }
    case effVendorSpecific:
        // The adaptor handshake hands in a pointer the effect keeps; never one into our buffers
        // that outlive this call.
        if (index == VstFourCC('A', 'U', 'I', 'F'))
            ptr = nullptr;
        break;
    case effEditOpen:
        // A parent window id would be a real X11 window; the test product's editor has none.
        ptr = nullptr;
        break;
    default:
        break;
    }
    host.Dispatch(opcode, index, value, ptr, opt);
}

void Process(zvb::vsthost::VstHost& host, Reader& in, Buffers& b)
{
    int32_t frames = in.Take<int16_t>();
    frames = frames > kMaxFrames ? kMaxFrames : frames;
    const uint8_t nulls = in.Take<uint8_t>();
    for (int32_t c = 0; c < kChannels; ++c)
    {
        float* input = b.audio.data() + static_cast<size_t>(c) * kMaxFrames;
        float* output = b.audio.data() + static_cast<size_t>(kChannels + c) * kMaxFrames;
        in.Fill(input, 64 * sizeof(float));
        b.inputs[c] = (nulls & (1 << c)) != 0 ? nullptr : input;
        b.outputs[c] = (nulls & (16 << c)) != 0 ? nullptr : output;
    }
    host.ProcessReplacing(b.inputs, b.outputs, frames);
}

// Opening and closing read and write the preferences file: keep it in a folder of the run's
// own, removed at exit.
struct PreferencesInTemp
{
    PreferencesInTemp() : folder("/tmp/zvb-dispatcher-fuzz-" + std::to_string(::getpid()))
    {
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (folder + "/machine").c_str(), 1);
    }
    ~PreferencesInTemp()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
} g_preferences;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    zvb::vsthost::HostIdentity identity;
    identity.vstVersion = 2400;
    std::string error;
    auto host = zvb::vsthost::VstHost::Start(&VSTPluginMain, identity, error);
    if (host == nullptr)
        return 0;
    Buffers buffers;
    while (!in.Empty())
    {
        switch (in.Take<uint8_t>() % 4)
        {
        case 0:
            Dispatch(*host, in, buffers);
            break;
        case 1:
            Process(*host, in, buffers);
            break;
        case 2:
        {
            const int32_t index = in.Take<int32_t>();
            host->SetParameter(index, in.Take<float>());
            break;
        }
        default:
            host->GetParameter(in.Take<int32_t>());
            break;
        }
    }
    host->Close();
    return 0;
}
