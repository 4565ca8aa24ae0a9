// Fuzz target over the page, multi-value, radio, pop-up and text controls: the bytes become
// host calls, window events at the controls and changes of the controls' parameters and
// settings (values out of range, NaN and huge ones, page values beyond the pages, curves,
// drag ranges, hidden texts, long texts). Menus and entry boxes answer as dismissed. After
// each step every parameter must be finite and in range; at the end the gestures the host
// saw must be balanced.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "tests/ZVBLibrary/gui/ZVBControlsTestSupport.h"

namespace
{

using namespace ZVBTest;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Points on the controls and a few beside them.
gui::Point Target(int32_t a, int32_t b)
{
    const gui::Point points[] = {kPagesAt.Offset(7, 6),
                                 kPagesAt.Offset(22, 6),
                                 kPagesAt.Offset(37, 6),
                                 kBarsRect.TopLeft().Offset(5, 5),
                                 kBarsRect.TopLeft().Offset(25, 30),
                                 kRadioAt[0].Offset(1, 1),
                                 kRadioAt[1].Offset(1, 1),
                                 kRadioAt[2].Offset(1, 1),
                                 kRadioAt[3].Offset(1, 1),
                                 kPopupAt.Offset(1, 1),
                                 kTextRect.TopLeft().Offset(9, 9),
                                 kVersionAt.Offset(3, 3),
                                 kFieldAt.Offset(3, 3)};
    constexpr int32_t count = sizeof(points) / sizeof(points[0]);
    return points[a % count].Offset(b % 5 - 2, b / 5 % 5 - 2);
}

float Weird(int32_t b)
{
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -1.0e30f,
                            1.0e30f,
                            -1.0f,
                            2.6f,
                            static_cast<float>(b % 9)};
    return values[b % 7];
}

void CheckParameters(ControlsHost& host)
{
    ZVBLibrary::ZVBVstPreset* program = host.hosted.Effect().GetCurrentProgram();
    for (int32_t i = 0; program != nullptr && i < program->GetParameterCount(); ++i)
    {
        const ZVBLibrary::ZVBParameterBase* parameter = program->GetParameterAt(i);
        const float value = parameter->GetValue();
        Check(std::isfinite(value));
        Check(value >= std::min(parameter->GetMin(), parameter->GetMax()) - 1e-3f);
        Check(value <= std::max(parameter->GetMin(), parameter->GetMax()) + 1e-3f);
    }
}

} // namespace

// The text controls draw through fontconfig, which keeps the patterns of the fonts it looked
// up until the process ends; LeakSanitizer's exit check is not to count them.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ControlsHost host;
    std::vector<std::string> log;
    for (size_t i = 0; i + 2 < size; i += 3)
    {
        const int32_t a = data[i + 1];
        const int32_t b = data[i + 2];
        ControlsEditor* editor = host.editor;
        const bool built = editor->GetFrame() != nullptr;
        switch (data[i] % 12)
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
        {
            const int32_t buttons[] = {gui::kLButton,
                                       gui::kLButton | gui::kAlt,
                                       gui::kLButton | gui::kShift,
                                       gui::kLButton | gui::kControl,
                                       gui::kRButton,
                                       -1};
            host.window.Press(Target(a, b), buttons[b % 6]);
            break;
        }
        case 4:
        {
            const gui::Point where = Target(a, b).Offset(0, b - 128);
            host.window.MovePointer(where);
            // The host's question for the parameter under the pointer, pages shown or not.
            const int32_t id = editor->GetParameterAt(where.x, where.y, b % 2 == 0 ? 0u : 0x40u);
            Check(id == -1 || host.Parameter(id) != nullptr);
            break;
        }
        case 5:
            host.window.Release();
            break;
        case 6:
            host.window.Wheel(Target(a, b), b % 3 == 0 ? Weird(a) : static_cast<float>(b - 128) / 8.0f);
            break;
        case 7:
        {
            const int32_t ids[] = {kPage,
                                   kBits,
                                   kChoice,
                                   kSteps,
                                   kMomentary,
                                   kMenu,
                                   kName,
                                   ZVBTestProduct::kDecay,
                                   ZVBTestProduct::kLink};
            host.Set(ids[a % 9], Weird(b));
            break;
        }
        case 8:
            host.hosted.Dispatch(platform::vst::effSetProgram, 0, a % (ZVBTestProduct::kPrograms + 1));
            break;
        case 9:
            host.window.AdvanceClock(static_cast<uint64_t>(a) * 8);
            break;
        case 10:
            if (built && editor->text != nullptr)
            {
                editor->text->SetLogCurve(Weird(a), Weird(b));
                editor->text->SetDragRange(Weird(a + b));
                editor->text->SetInvert(b % 2 == 1);
            }
            if (built && editor->radios[3] != nullptr)
                editor->radios[3]->SetButtonValue(a - 128);
            break;
        default:
            if (built && editor->version != nullptr)
            {
                if (a % 3 == 0)
                    editor->version->HideText();
                else if (a % 3 == 1)
                    editor->version->ShowText();
                else
                    editor->version->SetText(std::string(static_cast<size_t>(b) * 64, 'v').c_str());
                editor->version->SetHoldEnabled(b % 2 == 0);
            }
            if (built && editor->field != nullptr)
                editor->field->SetText(b % 2 ? nullptr
                                             : std::string(static_cast<size_t>(a) * 64, 'n').c_str());
            break;
        }
        for (std::string& entry : EditorHost::Log())
            log.push_back(std::move(entry));
        CheckParameters(host);
    }
    host.window.Release();
    host.Close();
    for (std::string& entry : EditorHost::Log())
        log.push_back(std::move(entry));
    int open = 0;
    for (const std::string& entry : log)
    {
        if (entry.rfind("begin", 0) == 0)
            ++open;
        else if (entry.rfind("end", 0) == 0)
            --open;
        Check(open >= 0);
    }
    Check(open == 0);
    return 0;
}
