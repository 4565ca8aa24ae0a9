/*
 * Paints the frame's background and then its children, and puts its own steps in front of the
 * toolkit's handling of clicks, notifications and view changes. A click may first open the support
 * menu and otherwise goes on to BaseMouse. A notification passes through the toolkit, the OnNotify
 * hook and the children until one answers. The disabled state is consulted by both child-drawing
 * calls and by mouse, so a disabled frame still shows its background but takes no clicks.
 */
#include "ZVBLibrary/gui/ZVBFrame.h"

#include <memory>
#include <new>

#include "common/CommonResult.h"

#include "ZVBLibrary/gui/ZVBViewContainer.h"

namespace ZVBLibrary
{

ZVBFrameMenu* ZVBNoSupportMenu(ZVBFrame*)
{
    return nullptr;
}

ZVBFrame::ZVBFrame(const gui::Rect& size, gui::Window* window, ZVBFrameOwner* editor)
    : gui::Frame(size, window), m_editor(editor)
{
}

ZVBFrame::~ZVBFrame() = default;

void ZVBFrame::DrawBackground(gui::DrawContext& context, const gui::Rect& area)
{
    if (getBackground() != nullptr)
    {
        // The area's own corner is passed as the bitmap offset, so an update starting at (40, 25)
        // takes the picture from (40, 25) and lines up with a full draw.
        context.DrawBitmap(getBackground(), area, area.TopLeft(), m_transparentBackground != 0);
    }
}

void ZVBFrame::draw(gui::DrawContext& context)
{
    DrawBackground(context, getViewSize());
    DrawChildren(context);
    // Only the full draw clears the dirty mark; drawRect leaves it, since it may have covered just
    // a part.
    setDirty(false);
}

void ZVBFrame::drawRect(gui::DrawContext& context, const gui::Rect& update)
{
    // Normalized first, so that swapped edges do not spoil the intersection.
    const gui::Rect area = update.Normalized().Intersect(getViewSize());
    DrawBackground(context, area);
    DrawChildrenRect(context, area);
}

void ZVBFrame::DrawChildren(gui::DrawContext& context)
{
    if (!m_disabled)
    {
        drawChildren(context, nullptr);
    }
}

void ZVBFrame::DrawChildrenRect(gui::DrawContext& context, const gui::Rect& update)
{
    if (!m_disabled)
    {
        drawChildren(context, &update);
    }
}

gui::MouseResult ZVBFrame::mouse(gui::DrawContext& context, gui::Point where, int32_t buttons)
{
    if (m_disabled)
    {
        return gui::MouseResult::kNotHandled;
    }
    // With a window the live button state decides, otherwise the state passed in. All three bits
    // must be set; further ones do no harm.
    const int32_t current = context.GetWindow() != nullptr ? context.GetMouseButtons() : buttons;
    if ((current & kSupportMenuButtons) == kSupportMenuButtons && m_menuFactory != nullptr)
    {
        try
        {
            // The unique_ptr deletes the menu on every way out, also when Run declines or throws.
            std::unique_ptr<ZVBFrameMenu> menu(m_menuFactory(this));
            if (menu != nullptr && menu->Run(context, where) == 0)
            {
                return gui::MouseResult::kHandled;
            }
        }
        catch (CommonResult)
        {
            // No menu without an editor and its effect: the click is an ordinary one.
        }
        catch (const std::bad_alloc&)
        {
        }
    }
    return BaseMouse(context, where, buttons);
}

gui::MouseResult ZVBFrame::BaseMouse(gui::DrawContext& context, gui::Point where, int32_t buttons)
{
    return gui::Frame::mouse(context, where, buttons);
}

int32_t ZVBFrame::notify(gui::View* sender, const char* message)
{
    if (message == nullptr)
    {
        return 0;
    }
    // The first non-zero answer ends the chain, so children hear only what the toolkit and the
    // hook left unanswered.
    const int32_t kitAnswer = gui::Frame::notify(sender, message);
    if (kitAnswer != 0)
    {
        return kitAnswer;
    }
    const int32_t hookAnswer = OnNotify(sender, message);
    if (hookAnswer != 0)
    {
        return hookAnswer;
    }
    return ZVBNotifyChildren(*this, sender, message);
}

int32_t ZVBFrame::OnNotify(gui::View*, const char*)
{
    return 0;
}

void ZVBFrame::redrawView(gui::View*)
{
    gui::Frame::redrawView(nullptr);
}

bool ZVBFrame::addView(gui::View* view)
{
    return ZVBAddWithCompanion(*this, view);
}

bool ZVBFrame::addView(gui::View* view, const gui::Rect& mouseArea)
{
    return ZVBAddWithCompanion(*this, view, mouseArea);
}

bool ZVBFrame::removeView(gui::View* view, bool withForget)
{
    return ZVBRemoveWithCompanion(*this, view, withForget);
}

gui::View* ZVBFrame::getViewUnderMouse()
{
    // A modal view is returned wherever the pointer is, even without a window.
    if (getModalView() != nullptr)
    {
        return getModalView();
    }
    if (getWindow() == nullptr)
    {
        return nullptr;
    }
    const gui::Point pointer = getWindow()->GetPointer();
    // Walked from the last view back, so that of overlapping views the topmost is found first.
    for (int32_t i = getNbViews() - 1; i >= 0; --i)
    {
        gui::View* view = getView(i);
        if (view->getMouseEnabled() && view->hitTest(pointer, -1))
        {
            return view;
        }
    }
    return nullptr;
}

int32_t ZVBFrame::GetToolTipText(int32_t tag, char* text, size_t size)
{
    // Emptied before the checks below, so a caller that gets 0 for want of an editor can still
    // read the text.
    if (text != nullptr && size > 0)
    {
        text[0] = '\0';
    }
    if (m_editor == nullptr || text == nullptr || size == 0)
    {
        return 0;
    }
    return m_editor->GetToolTipText(tag, text, size);
}

void ZVBFrame::SetDisabled(bool disabled)
{
    m_disabled = disabled;
    setDirty(true);
    gui::Frame::redrawView(nullptr);
}

} // namespace ZVBLibrary
