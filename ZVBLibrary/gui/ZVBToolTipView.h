#pragma once
// ZVBToolTipView: an invisible view laid over a control that shows the control's tool
// tip through the window's tip service once the pointer has rested on the control for
// one second. Presses and wheel turns pass through to the control below. The tag is
// hidden when the pointer leaves, the parent is hidden, tips are disabled, the window
// deactivates, and also when the tip view itself is removed or destroyed.
// Main (editor) thread only, driven by the frame's update pass.

#include <cstdint>

#include "ZVBLibrary/ZVBString.h"
#include "platform/gui/GuiView.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

class ZVBToolTipView : public gui::View
{
public:
    static constexpr uint64_t kRestMilliseconds = 1000;
    // The tag's top-left corner from the pointer, in screen pixels.
    static constexpr int32_t kTagOffset = 16;

    ZVBToolTipView();
    ~ZVBToolTipView() override;

    // Lies over rect with an empty mouse area and mouse input off; copies text (null is
    // an empty text); window carries the tag and the clock. Answers 0.
    int32_t InitToolTip(const gui::Rect& rect, int32_t tag, const char* text, int32_t reserved,
                        gui::Window* window);
    void SetToolTipText(const char* text);
    const char* GetToolTipText() const { return m_text.GetText(); }
    int32_t GetTag() const { return m_tag; }

    bool IsShown() const { return m_shown; }
    bool IsEnabled() const { return m_enabled; }
    bool IsAttached() const { return m_attached; }

    void draw(gui::DrawContext& context) override;
    void update(gui::DrawContext& context) override;
    // The six tip messages answer 1, any other 0.
    int32_t notify(gui::View* sender, const char* message) override;
    bool attached(gui::View* parent) override;
    bool removed(gui::View* parent) override;

private:
    void ShowTip(gui::Point pointer);
    void HideTip();

    ZVBString m_text;
    int32_t m_tag = 0;
    bool m_attached = false;
    bool m_shown = false;
    bool m_enabled = true;
    bool m_windowInactive = false;
    uint64_t m_dueMilliseconds = 0; // 0: not waiting
    gui::Point m_tipPoint;
    gui::Window* m_window = nullptr;
};

} // namespace ZVBLibrary
