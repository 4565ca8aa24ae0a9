#pragma once
// ZVBFrame: the top view of every editor. Adds to the toolkit frame a hidden support
// menu opened by a left click with Shift and Alt, a disabled state that hides all child
// views, the background drawn by the frame itself, notifications passed on to every
// child, tool-tip texts from the editor, and companions (tool tips) added and removed
// together with their views. Main (editor) thread only.

#include <cstddef>
#include <cstdint>

#include "platform/gui/GuiView.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

class ZVBFrame;

// What the frame needs of its editor.
class ZVBFrameOwner
{
public:
    // Copies the tool-tip text of tag into text (at most size bytes, NUL included);
    // 1 when the tag has a text, else 0 with text empty.
    virtual int32_t GetToolTipText(int32_t tag, char* text, size_t size) = 0;

protected:
    ~ZVBFrameOwner() = default;
};

// The menu a Left+Shift+Alt click opens; the frame deletes it after use.
class ZVBFrameMenu
{
public:
    virtual ~ZVBFrameMenu() = default;
    // Shows the menu at the point; 0 when it was shown, non-zero when it declined (the
    // click then goes on as an ordinary click).
    virtual int32_t Run(gui::DrawContext& context, gui::Point where) = 0;
};

using ZVBSupportMenuFactory = ZVBFrameMenu* (*)(ZVBFrame* frame);

// A factory that makes no menu: a frame's own until its editor gives it the support menu's
// (ZVBSupportMenu::Create), so a frame alone does not link the effect.
ZVBFrameMenu* ZVBNoSupportMenu(ZVBFrame* frame);

class ZVBFrame : public gui::Frame
{
public:
    // Left, Shift and Alt: the support-menu click.
    static constexpr int32_t kSupportMenuButtons = gui::kLButton | gui::kShift | gui::kAlt;

    ZVBFrame(const gui::Rect& size, gui::Window* window, ZVBFrameOwner* editor);
    ~ZVBFrame() override;

    void draw(gui::DrawContext& context) override;
    void drawRect(gui::DrawContext& context, const gui::Rect& update) override;
    gui::MouseResult mouse(gui::DrawContext& context, gui::Point where, int32_t buttons) override;
    int32_t notify(gui::View* sender, const char* message) override;
    // Always the whole frame.
    void redrawView(gui::View* view) override;
    bool addView(gui::View* view) override;
    bool addView(gui::View* view, const gui::Rect& mouseArea) override;
    bool removeView(gui::View* view, bool withForget = true) override;
    // The modal view, else the topmost mouse-enabled child whose hit test takes the pointer.
    gui::View* getViewUnderMouse() override;
    // Asks the editor; 0 (text empty) without editor or text.
    virtual int32_t GetToolTipText(int32_t tag, char* text, size_t size);

    virtual int32_t OnNotify(gui::View* sender, const char* message);
    virtual gui::MouseResult BaseMouse(gui::DrawContext& context, gui::Point where, int32_t buttons);
    virtual void DrawChildren(gui::DrawContext& context);
    virtual void DrawChildrenRect(gui::DrawContext& context, const gui::Rect& update);
    virtual void SetDisabled(bool disabled);

    bool IsDisabled() const { return m_disabled; }
    void SetTransparentBackground(bool transparent) { m_transparentBackground = transparent ? 1 : 0; }
    bool GetTransparentBackground() const { return m_transparentBackground != 0; }
    void SetSupportMenuFactory(ZVBSupportMenuFactory factory) { m_menuFactory = factory; }
    ZVBFrameOwner* GetEditor() const { return m_editor; }

private:
    void DrawBackground(gui::DrawContext& context, const gui::Rect& area);

    ZVBFrameOwner* m_editor;
    int32_t m_transparentBackground = 0;
    ZVBSupportMenuFactory m_menuFactory = ZVBNoSupportMenu;
    bool m_disabled = false;
};

} // namespace ZVBLibrary
