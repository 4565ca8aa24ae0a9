#pragma once
// A test-product effect whose editor holds one of each control of the pop-up, radio, page,
// multi-value and text families, over a headless window:
//   - a page control of three pages (mode 2, one flat bitmap each) on "Page" (0..2), each
//     page holding a toggle button with a tool tip;
//   - a three-value bar control on Decay, Color and Pre Delay;
//   - radio buttons in modes 0 ("Link"), 1 ("Momentary"), 2 ("Choice" 0..3, writes 2) and
//     3 ("Bits" 0..7, flips 6);
//   - a pop-up button on "Menu" whose menu holds "First" and "Second";
//   - a text control on Decay (with unit, over the coordinate background), a version text
//     and a text field on "Name".
// The extra parameters (ID 40 on) are added to every program; they are automated (flag
// 0x40) but not automatable, so the host sees their values but no gestures.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ZVBEditorTestSupport.h"
#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/gui/ZVBMultiControl.h"
#include "ZVBLibrary/gui/ZVBMultiPageControl.h"
#include "ZVBLibrary/gui/ZVBPopupButton.h"
#include "ZVBLibrary/gui/ZVBPopupItemListener.h"
#include "ZVBLibrary/gui/ZVBRadioButton.h"
#include "ZVBLibrary/gui/ZVBTextControl.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"
#include "platform/gui/GuiResources.h"
#include "tests/platform/gui/GuiTestSupport.h"

namespace ZVBTest
{

inline constexpr int32_t kPage = 40;
inline constexpr int32_t kBits = 41;
inline constexpr int32_t kChoice = 42;
inline constexpr int32_t kSteps = 43;
inline constexpr int32_t kMomentary = 44;
inline constexpr int32_t kMenu = 45;
inline constexpr int32_t kName = 46;

// Flat page pictures 9101..9103, 60 x 40; page i is PageColour(i).
inline constexpr int32_t kFirstPageBitmap = 9101;
inline constexpr gui::Point kPagesAt{150, 200};
inline constexpr gui::Rect kBarsRect{100, 20, 130, 60};
inline constexpr gui::Point kRadioAt[4] = {{20, 80}, {35, 80}, {50, 80}, {65, 80}};
inline constexpr gui::Point kPopupAt{20, 100};
inline constexpr gui::Rect kTextRect{20, 130, 120, 150};
inline constexpr gui::Point kVersionAt{20, 160};
inline constexpr gui::Point kFieldAt{20, 185};
inline constexpr int32_t kPageTipTag = 0x2000;

inline gui::Color PageColour(int32_t page)
{
    return gui::Color(uint8_t(60 + 60 * page), 10, uint8_t(200 - 40 * page));
}

// Registers the three flat page pictures, drawn here.
inline void RegisterPagePictures()
{
    static std::array<std::vector<uint8_t>, 3> pngs;
    static std::array<platform::gui::ResourceEntry, 3> entries;
    if (!pngs[0].empty())
        return;
    for (int32_t i = 0; i < 3; ++i)
    {
        const gui::Color c = PageColour(i);
        const uint32_t argb = 0xff000000u | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
        pngs[size_t(i)] = guitest::MakePng(60, 40, [argb](int, int) { return argb; });
        entries[size_t(i)] = {kFirstPageBitmap + i, pngs[size_t(i)].data(), pngs[size_t(i)].size()};
    }
    platform::gui::RegisterResources(entries.data(), entries.size());
}

// Three vertical bars whose heights are the three values; the value under a point is the
// bar's third of the rectangle.
class BarsControl : public ZVBLibrary::ZVBMultiControl
{
public:
    static constexpr int32_t kTags[3] = {ZVBTestProduct::kDecay, ZVBTestProduct::kColor,
                                         ZVBTestProduct::kPreDelay};
    explicit BarsControl(ZVBLibrary::ZVBVstEditor* editor) : ZVBMultiControl(kBarsRect, editor, kTags, 3) {}

    void DrawContents(gui::DrawContext& context) override
    {
        const gui::Rect& r = getViewSize();
        context.SetFillColor(gui::Color(20, 20, 20));
        context.FillRect(r);
        context.SetFillColor(gui::Color(240, 200, 40));
        for (int32_t i = 0; i < 3; ++i)
        {
            const int32_t top = r.bottom - static_cast<int32_t>(GetValueAt(i) * float(r.Height()));
            context.FillRect(gui::Rect(r.left + 10 * i + 1, top, r.left + 10 * i + 9, r.bottom));
        }
    }
    int32_t MouseContents(gui::DrawContext&, gui::Point, int32_t) override { return 0; }
    int32_t ItemAt(gui::DrawContext&, gui::Point where) override
    {
        return std::clamp((where.x - getViewSize().left) / 10, 0, 2);
    }
};

// Records the value of "Menu" when a menu item runs.
class MenuProbe : public ZVBLibrary::ZVBPopupItemListener
{
public:
    MenuProbe(std::vector<float>* seen) : ZVBPopupItemListener(nullptr, 0, 0), m_seen(seen) {}
    int32_t Execute(ZVBLibrary::IZVBControl* control, ZVBLibrary::ZVBDrawContext*) override
    {
        m_seen->push_back(control->GetParameter(kMenu)->GetValue());
        return 1;
    }

private:
    std::vector<float>* m_seen;
};

class ControlsEditor : public ZVBLibrary::ZVBVstEditor
{
public:
    static constexpr ZVBLibrary::ZVBToolTipEntry kTips[] = {
        {kPageTipTag, "page 0 tip"}, {kPageTipTag + 1, "page 1 tip"}, {kPageTipTag + 2, "page 2 tip"}};

    ControlsEditor(ZVBLibrary::ZVBAudioEffectX* effect, int32_t background) : ZVBVstEditor(effect, background)
    {
        SetToolTipTable(kTips, 3);
    }

    CommonResult CreateGUI(int32_t inputs, int32_t outputs) override
    {
        using namespace ZVBLibrary;
        const CommonResult result = ZVBVstEditor::CreateGUI(inputs, outputs);
        if (CommonFailed(result))
            return result;
        const int32_t pageBitmaps[3] = {kFirstPageBitmap, kFirstPageBitmap + 1, kFirstPageBitmap + 2};
        pages = ZVBMultiPageControl::Create(this, kPagesAt, kPage, gui::Point(), 2, pageBitmaps, 3);
        for (int32_t i = 0; pages != nullptr && i < 3; ++i)
        {
            SetCurrentContainer(pages->GetPage(i));
            pageButtons[i] = ZVBRadioButton::Create(this, kPagesAt.x + 5 + 15 * i, kPagesAt.y + 5,
                                                    ZVBTestProduct::kLink, kButtonId, 0, 0, false);
            AttachToolTip(kPageTipTag + i, pageButtons[i]);
        }
        SetCurrentContainer(nullptr);

        bars = new BarsControl(this);
        if (!bars->Attach(this))
        {
            delete bars;
            bars = nullptr;
        }
        const int32_t radioTags[4] = {ZVBTestProduct::kLink, kMomentary, kChoice, kBits};
        for (int32_t mode = 0; mode < 4; ++mode)
            radios[mode] = ZVBRadioButton::Create(this, kRadioAt[mode].x, kRadioAt[mode].y, radioTags[mode],
                                                  kButtonId, 0, mode, false);
        if (radios[2] != nullptr)
            radios[2]->SetButtonValue(2);
        if (radios[3] != nullptr)
            radios[3]->SetButtonValue(6);

        popup = ZVBPopupButton::Create(this, kPopupAt.x, kPopupAt.y, kMenu, kButtonId, 0, false, true);
        if (popup != nullptr)
        {
            popup->GetMenu()->AddItemWithListener("First", new MenuProbe(&menuValues));
            popup->GetMenu()->AddItemWithListener("Second", new MenuProbe(&menuValues));
        }

        text = new ZVBTextControl(kTextRect, this, ZVBTestProduct::kDecay, gui::Color(255, 255, 255),
                                  gui::TextAlign::kCenter, gui::kNormalFont,
                                  ZVBPictureList::GetBitmap(kBackgroundId),
                                  kZVBTextTransparent | kZVBTextBackgroundOffset, true);
        AddControl(text);
        version =
            ZVBVersionTextControl::Create(this, kVersionAt.x, kVersionAt.y, 47, 100, 20, kBackgroundId,
                                          "Version 1.0", gui::Color(255, 255, 255), gui::TextAlign::kLeft,
                                          gui::kNormalFont, kZVBTextTransparent | kZVBTextBackgroundOffset);
        field = ZVBTextEdit::Create(this, kFieldAt, kName, gui::Point(100, 14), kBackgroundId,
                                    gui::Color(38, 182, 239), gui::Color(255, 255, 255),
                                    gui::TextAlign::kLeft, gui::kNormalFont);
        return result;
    }

    ZVBLibrary::ZVBMultiPageControl* pages = nullptr;
    ZVBLibrary::ZVBRadioButton* pageButtons[3] = {};
    BarsControl* bars = nullptr;
    ZVBLibrary::ZVBRadioButton* radios[4] = {};
    ZVBLibrary::ZVBPopupButton* popup = nullptr;
    ZVBLibrary::ZVBTextControl* text = nullptr;
    ZVBLibrary::ZVBVersionTextControl* version = nullptr;
    ZVBLibrary::ZVBTextEdit* field = nullptr;
    std::vector<float> menuValues;
};

// A loaded effect whose editor is a ControlsEditor (in place of the TestEditor), the extra
// parameters in every program.
class ControlsHost : public EditorHost
{
public:
    ControlsHost()
    {
        RegisterPagePictures();
        ZVBTestProduct::Plugin& effect = hosted.Effect();
        struct Extra
        {
            int32_t id;
            const char* name;
            float minimum, maximum;
            const char* unit;
        } extras[] = {{kPage, "Page", 0, 2, ""},
                      {kBits, "Bits", 0, 7, ""},
                      {kChoice, "Choice", 0, 3, ""},
                      {kSteps, "Steps", 0, 10, "st"},
                      {kMomentary, "Momentary", 0, 1, ""},
                      {kMenu, "Menu", 0, 1, ""},
                      {kName, "Name", 0, 1, ""}};
        for (int32_t p = 0; p < effect.GetBank()->GetCount(); ++p)
            for (const Extra& e : extras)
                effect.GetBank()->GetProgram(p)->AddParameter(new ZVBLibrary::ZVBStdParameter<float>(
                    e.id, e.minimum, e.minimum, e.maximum, e.name, e.unit, "%.1f", "%.1f", 0, 0x40));
        platform::vst::VstEditorBase* old = effect.getEditor();
        editor = new ControlsEditor(&effect, kBackgroundId); // attaches itself; the effect deletes it
        delete old;
        EditorHost::editor = nullptr;
    }

    // A change as host automation makes it: the value and the changed flag.
    void Set(int32_t id, float plain) const
    {
        Parameter(id)->SetValue(plain);
        Parameter(id)->SetChanged(1);
    }
    void Click(gui::Point where, int32_t buttons = gui::kLButton)
    {
        window.Press(where, buttons);
        Idle();
        window.Release();
        Idle();
    }

    ControlsEditor* editor = nullptr;
};

} // namespace ZVBTest
