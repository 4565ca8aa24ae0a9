// Fuzz target over editor call sequences: the bytes become host calls and window events on
// a test-product effect whose editor holds knobs and multi-state buttons (open, close,
// idle, press, drag, release, wheel, setParameter with NaN, program changes, backgrounds,
// knob modes, keys, the host's drawing and click requests). After each input the parameters must be finite
// and in range and the gestures the host saw balanced once the editor is closed.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "tests/ZVBLibrary/gui/ZVBEditorTestSupport.h"

namespace
{

using namespace ZVBTest;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckBalanced(const std::vector<std::string>& log)
{
    int open = 0;
    for (const std::string& entry : log)
    {
        if (entry.rfind("begin", 0) == 0)
            ++open;
        else if (entry.rfind("end", 0) == 0)
            --open;
        Check(open >= 0 && open <= 1);
    }
    Check(open == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every kind of parameter: 0..1, 7..290 automated, 0..3 never reset, an empty range.
    ZVBTestProduct::GetOptions().editorParameters = true;
    constexpr int32_t kParameterCount = ZVBTestProduct::kFixed + 1;
    EditorHost host;
    std::vector<std::string> log;
    for (size_t i = 0; i + 2 < size; i += 3)
    {
        const uint8_t op = data[i];
        const int32_t a = data[i + 1];
        const int32_t b = data[i + 2];
        const gui::Point where(a - 20, b - 20);
        switch (op % 16)
        {
        case 0:
            host.Open();
            break;
        case 1:
            host.Close();
            break;
        case 2:
            host.Idle();
            break;
        case 3:
            host.window.Press(where,
                              b % 3 == 0 ? static_cast<int32_t>(0xffffffffu >> (a % 32)) : gui::kLButton);
            break;
        case 4:
            host.window.MovePointer(where);
            break;
        case 5:
            host.window.Release();
            break;
        case 6:
            host.window.Wheel(where, static_cast<float>(a - 128) / static_cast<float>(b + 1));
            break;
        case 7:
            host.window.Wheel(where, b % 2 ? std::numeric_limits<float>::quiet_NaN() : 1.0e30f);
            break;
        case 8:
        {
            const float values[] = {std::numeric_limits<float>::quiet_NaN(), -1.0f, 2.0f,
                                    static_cast<float>(b) / 255.0f};
            host.hosted.SetParameter(a % kParameterCount, values[b % 4]);
            break;
        }
        case 9:
            host.hosted.Dispatch(platform::vst::effSetProgram, 0, a % (ZVBTestProduct::kPrograms + 1));
            break;
        case 10:
        {
            const int32_t ids[] = {kBackgroundId, kStripId, kBrokenId, -1, 0, 40000};
            host.editor->SetBackground(ids[a % 6]);
            break;
        }
        case 11:
            host.hosted.Dispatch(platform::vst::effSetEditKnobMode, 0, a % 3);
            break;
        case 12:
            host.window.AdvanceClock(static_cast<uint64_t>(a) * 4);
            break;
        case 13:
            host.editor->OnChannelsChanged(1 + a % 2, 1 + b % 2);
            host.editor->SetRebuildOnChannelChange(a % 2 == 0);
            break;
        case 14:
            // Keys from the host, virtual keys and modifiers past a byte among them.
            host.hosted.Dispatch(b % 2 ? platform::vst::effEditKeyDown : platform::vst::effEditKeyUp, a,
                                 a * 3, nullptr,
                                 b % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : b * 2.0f);
            break;
        default:
        {
            // The host's own drawing and click requests.
            platform::vst::ERect rect{static_cast<int16_t>(b - 128), static_cast<int16_t>(a - 128),
                                      static_cast<int16_t>(b * 200), static_cast<int16_t>(a * 200)};
            host.editor->draw(a % 2 ? &rect : nullptr);
            host.editor->mouse(where.x, where.y);
            break;
        }
        }
        for (std::string& entry : EditorHost::Log())
            log.push_back(std::move(entry));
        for (int32_t id = 0; id < kParameterCount; ++id)
        {
            ZVBLibrary::ZVBParameterBase* parameter = host.Parameter(id);
            const float value = parameter->GetValue();
            Check(std::isfinite(value));
            Check(value >= std::min(parameter->GetMin(), parameter->GetMax()) - 1e-3f);
            Check(value <= std::max(parameter->GetMin(), parameter->GetMax()) + 1e-3f);
        }
    }
    host.window.Release();
    host.Close();
    for (std::string& entry : EditorHost::Log())
        log.push_back(std::move(entry));
    CheckBalanced(log);
    return 0;
}
