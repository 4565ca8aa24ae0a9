// Fuzz target over host calls on an opened reverb effect: the input is a list of calls
// (sample rate with a restart, parameter, program, chunk, chunk round trip, start/stop,
// the editor's open (on a headless window or none), idle and close, a 64-frame block),
// each with its operands taken from the bytes that follow. Every output sample must be
// finite; effClose ends every run, with the editor open or not.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "ZVBLibrary/gui/ZVBEditorWrapper.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "platform/vst/VstInterface.h"
#include "tests/support/FuzzReader.h"

extern "C" platform::vst::AEffect* VSTPluginMain(platform::vst::VstHostCallback host);

using namespace platform::vst;

namespace
{

constexpr int32_t kFrames = 64;

// The host's window for the editor; its pointer wanders where the input says.
platform::gui::headless::HeadlessWindow& EditorWindow()
{
    static platform::gui::headless::HeadlessWindow window(300, 450);
    return window;
}

intptr_t Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void Block(AEffect* e, fuzz::Reader& in)
{
    std::vector<float> l(kFrames), r(kFrames), ol(kFrames, 7.0f), orr(kFrames, 7.0f);
    const float scale = static_cast<float>(in.Byte()) / 64.0f;
    for (int32_t i = 0; i < kFrames; ++i)
    {
        l[i] = scale * std::sin(0.05f * static_cast<float>(i));
        r[i] = i == 0 ? scale : 0.0f;
    }
    float* inputs[2] = {l.data(), r.data()};
    float* outputs[2] = {ol.data(), orr.data()};
    e->processReplacing(e, inputs, outputs, kFrames);
    for (int32_t i = 0; i < kFrames; ++i)
        Require(std::isfinite(ol[i]) && std::isfinite(orr[i]));
}

} // namespace

// The editor draws text: fontconfig keeps the patterns of the fonts cairo looked up until the
// process ends, which the leak checker would report at exit of every run.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// The effect reads and writes its preferences file when it opens and closes: keep it in a
// folder of the run's own.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static char folder[] = "/tmp/zvb-fuzz-hostcalls-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        return 0;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
        ::setenv(name, folder, 1);
    std::atexit([] { std::filesystem::remove_all(folder); });
    ZVBLibrary::ZVBEditorWrapper::SetWindowFactory(
        {[](void* parent, int32_t, int32_t) -> platform::gui::Window*
         { return static_cast<platform::gui::Window*>(parent); },
         nullptr});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AEffect* e = VSTPluginMain(&Host);
    Require(e != nullptr);
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, kFrames, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    fuzz::Reader in{data, size};
    for (int calls = 0; !in.Empty() && calls < 64; ++calls)
    {
        switch (in.Byte() % 10)
        {
        case 0:
        {
            const float rate = in.Float();
            e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
            e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
            e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
            break;
        }
        case 1:
        {
            const auto index = static_cast<int32_t>(static_cast<int8_t>(in.Byte()));
            e->setParameter(e, index, in.Float());
            const float value = e->getParameter(e, index);
            Require(std::isfinite(value));
            break;
        }
        case 2:
            e->dispatcher(e, effSetProgram, 0, static_cast<int32_t>(in.Word()), nullptr, 0.0f);
            break;
        case 3:
        {
            const bool isPreset = (in.Byte() & 1) != 0;
            const size_t n = (static_cast<size_t>(in.Byte()) << 8) | in.Byte();
            std::vector<uint8_t> chunk = in.Take(n);
            e->dispatcher(e, effSetChunk, isPreset ? 1 : 0, static_cast<intptr_t>(chunk.size()),
                          chunk.empty() ? nullptr : chunk.data(), 0.0f);
            break;
        }
        case 4:
        {
            // What the effect hands out, handed back as hosts do.
            const bool isPreset = (in.Byte() & 1) != 0;
            void* out = nullptr;
            const intptr_t n = e->dispatcher(e, effGetChunk, isPreset ? 1 : 0, 0, &out, 0.0f);
            if (n > 0 && out != nullptr)
            {
                std::vector<uint8_t> copy(static_cast<const uint8_t*>(out),
                                          static_cast<const uint8_t*>(out) + n);
                Require(e->dispatcher(e, effSetChunk, isPreset ? 1 : 0, n, copy.data(), 0.0f) != 0);
            }
            break;
        }
        case 5:
            e->dispatcher(e, effMainsChanged, 0, in.Byte() & 1, nullptr, 0.0f);
            break;
        case 6:
            // Half the opens pass no window, which the editor must refuse.
            e->dispatcher(e, effEditOpen, 0, 0, (in.Byte() & 1) != 0 ? &EditorWindow() : nullptr, 0.0f);
            break;
        case 7:
        {
            platform::gui::headless::HeadlessWindow& window = EditorWindow();
            window.MovePointer({in.Byte() + 40, in.Byte() * 2});
            window.AdvanceClock(in.Byte());
            e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
            window.Paint();
            break;
        }
        case 8:
            e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
            break;
        default:
            Block(e, in);
            break;
        }
    }
    Block(e, in);
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    return 0;
}
