/*
 * Shows a control's tool tip by polling: each update pass compares the pointer with the view's
 * rectangle and the window's clock with a due time. Messages and tree changes set the flags that
 * gate this polling, and those that end a tip also hide the tag and cancel the wait. InitToolTip
 * has to supply the window first, since without one update neither waits nor shows.
 */
#include "ZVBLibrary/gui/ZVBToolTipView.h"

#include "ZVBLibrary/gui/ZVBViewContainer.h"

namespace ZVBLibrary
{

ZVBToolTipView::ZVBToolTipView() : gui::View(gui::Rect()) {}

ZVBToolTipView::~ZVBToolTipView()
{
    // A tag still showing is hidden through m_window, a plain pointer, so the window must outlive
    // it.
    HideTip();
}

int32_t ZVBToolTipView::InitToolTip(const gui::Rect& rect, int32_t tag, const char* text, int32_t,
                                    gui::Window* window)
{
    setViewSize(rect);
    setMouseableArea(gui::Rect());
    setMouseEnabled(false);
    setDirty(false);
    m_tag = tag;
    m_text = text != nullptr ? text : "";
    m_window = window;
    return 0;
}

void ZVBToolTipView::SetToolTipText(const char* text)
{
    // Does not touch the window: the new text is passed on at the next ShowTip.
    m_text = text != nullptr ? text : "";
}

void ZVBToolTipView::draw(gui::DrawContext&)
{
    setDirty(false);
}

void ZVBToolTipView::ShowTip(gui::Point pointer)
{
    if (m_window == nullptr || m_text.GetLength() == 0)
    {
        return;
    }
    m_tipPoint = pointer;
    const gui::Point origin = m_window->GetScreenOrigin();
    // Pointer positions are relative to the window, the tag's to the screen: origin (200, 100) and
    // pointer (30, 40) put the tag at (246, 156).
    m_window->ShowToolTip(gui::Point(origin.x + pointer.x + kTagOffset, origin.y + pointer.y + kTagOffset),
                          m_text.GetText());
    m_shown = true;
}

void ZVBToolTipView::HideTip()
{
    if (m_shown && m_window != nullptr)
    {
        m_window->HideToolTip();
    }
    m_shown = false;
}

void ZVBToolTipView::update(gui::DrawContext& context)
{
    if (m_attached && m_enabled && !m_windowInactive && m_window != nullptr)
    {
        const gui::Point pointer = context.GetMouseLocation();
        const gui::Rect& size = getViewSize();
        // Edges count as inside.
        const bool inside = pointer.x >= size.left && pointer.x <= size.right && pointer.y >= size.top &&
                            pointer.y <= size.bottom;
        if (!inside)
        {
            m_dueMilliseconds = 0;
            HideTip();
        }
        else if (!m_shown)
        {
            // 64-bit milliseconds: due times never wrap, so a plain comparison holds.
            const uint64_t now = m_window->NowMilliseconds();
            // Zero means no wait has begun. Entering at 5000 sets the due time to 6000; the
            // comparison is strict, so the tag appears at the first update from 6001 on.
            if (m_dueMilliseconds == 0)
            {
                m_dueMilliseconds = now + kRestMilliseconds;
            }
            else if (m_dueMilliseconds < now)
            {
                m_dueMilliseconds = 0;
                ShowTip(pointer);
            }
        }
    }
    if (isDirty())
    {
        setDirty(false);
    }
}

int32_t ZVBToolTipView::notify(gui::View*, const char* message)
{
    if (ZVBIsMessage(message, kNotifyParentAttached))
    {
        m_attached = true;
    }
    else if (ZVBIsMessage(message, kNotifyParentRemoved))
    {
        // Disabling has already hidden the tag, so nothing is left to hide while tips are off.
        if (m_enabled)
        {
            HideTip();
        }
        m_attached = false;
        m_dueMilliseconds = 0;
    }
    else if (ZVBIsMessage(message, kNotifyToolTipsEnable))
    {
        m_enabled = true;
    }
    else if (ZVBIsMessage(message, kNotifyToolTipsDisable))
    {
        if (m_enabled)
        {
            m_enabled = false;
            if (m_attached)
            {
                HideTip();
            }
            m_dueMilliseconds = 0;
        }
    }
    else if (ZVBIsMessage(message, kNotifyWindowActive))
    {
        m_windowInactive = false;
    }
    else if (ZVBIsMessage(message, kNotifyWindowInactive))
    {
        // Reactivation only lifts the flag, so with the wait cancelled here the pointer must rest
        // a full second again.
        HideTip();
        m_windowInactive = true;
        m_dueMilliseconds = 0;
    }
    else
    {
        return 0;
    }
    return 1;
}

bool ZVBToolTipView::attached(gui::View*)
{
    m_attached = true;
    return true;
}

bool ZVBToolTipView::removed(gui::View*)
{
    // Whatever state the tips are in, a tip taken out of the tree hides its tag: nothing
    // else would hide it once the view is gone.
    HideTip();
    m_attached = false;
    m_dueMilliseconds = 0;
    return true;
}

} // namespace ZVBLibrary
