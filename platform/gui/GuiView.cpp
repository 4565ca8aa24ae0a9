/*
 * Runs the view tree: painting visits children from first to last, input tries them from last to
 * first. Window events enter through the frame's noexcept handlers, each of which holds a Dispatch
 * while it walks the tree. A view's invalidate climbs to the frame, which passes the rectangle to
 * the window. Views removed with forget during a dispatch wait in m_deleteLater until the depth is
 * back at zero, so code still running in them keeps a live object.
 */
#include "platform/gui/GuiView.h"

#include <algorithm>

namespace platform::gui
{

// ---- View ----

View::View(const Rect& size) : m_size(size), m_mouseArea(size) {}

View::~View()
{
    // Two links may exist, one to this view's companion and one from the view it accompanies; both
    // are cut and neither partner is deleted.
    SetCompanion(nullptr);
    if (m_companionOwner != nullptr)
    {
        m_companionOwner->m_companion = nullptr;
        m_companionOwner = nullptr;
    }
}

void View::SetCompanion(View* companion)
{
    if (companion == this || companion == m_companion)
    {
        return;
    }
    if (m_companion != nullptr)
    {
        m_companion->m_companionOwner = nullptr;
        m_companion = nullptr;
    }
    if (companion == nullptr)
    {
        return;
    }
    // With A linked to C, B.SetCompanion(C) clears A's pointer here before C's owner becomes B, so
    // two views never point at the same companion.
    if (companion->m_companionOwner != nullptr)
    {
        companion->m_companionOwner->m_companion = nullptr;
    }
    companion->m_companionOwner = this;
    m_companion = companion;
}

void View::draw(DrawContext&)
{
    m_dirty = false;
}

void View::drawRect(DrawContext& context, const Rect& update)
{
    if (m_visible && m_size.Overlaps(update))
    {
        draw(context);
    }
}

MouseResult View::mouse(DrawContext&, Point, int32_t)
{
    return MouseResult::kNotHandled;
}

bool View::onWheel(DrawContext&, Point, float)
{
    return false;
}

int32_t View::onKeyDown(const KeyEvent&)
{
    return -1;
}

void View::update(DrawContext& context)
{
    // A hidden view keeps its dirty flag and is drawn by the first pass after it is shown. The
    // flag is cleared here too, since an override of draw need not do it.
    if (isDirty() && m_visible)
    {
        draw(context);
        setDirty(false);
    }
}

int32_t View::notify(View*, const char*)
{
    return 0;
}

bool View::attached(View*)
{
    return true;
}

bool View::removed(View*)
{
    return true;
}

bool View::hitTest(Point where, int32_t)
{
    return m_mouseArea.Contains(where);
}

void View::setVisible(bool visible)
{
    if (m_visible != visible)
    {
        m_visible = visible;
        invalidate();
    }
}

void View::setViewSize(const Rect& size)
{
    m_size = size;
    m_dirty = true;
}

Frame* View::getFrame() const
{
    const View* view = this;
    for (const View* above = this; above != nullptr;
         above = above->m_parent != nullptr ? above->m_parent : above->m_ownerView)
    {
        view = above;
    }
    // Only a frame is a root with a window client face; views outside a frame have none.
    return dynamic_cast<Frame*>(const_cast<View*>(view));
}

void View::invalidate()
{
    if (Frame* frame = getFrame())
    {
        frame->invalidateRect(m_size);
    }
}

// ---- ViewContainer ----

ViewContainer::ViewContainer(const Rect& size) : View(size) {}

ViewContainer::~ViewContainer()
{
    // Unlink first so that a child's destructor (and its companion's) never sees a
    // half-destroyed container; each child is deleted exactly once.
    std::vector<View*> children;
    children.swap(m_children);
    for (View* child : children)
    {
        child->m_parent = nullptr;
    }
    for (View* child : children)
    {
        delete child;
    }
}

bool ViewContainer::addView(View* view)
{
    if (view == nullptr || view == this || view->m_parent != nullptr || view->getFrame() == view)
    {
        return false;
    }
    // A container may not become a child of one of its own descendants.
    for (const View* above = this; above != nullptr; above = above->m_parent)
    {
        if (above == view)
        {
            return false;
        }
    }
    try
    {
        m_children.push_back(view);
    }
    catch (...)
    {
        return false;
    }
    // The parent is linked before attached and invalidate run, because the way up to the frame
    // leads through it. A failed push_back has returned earlier, with the view unchanged and still
    // the caller's.
    view->m_parent = this;
    view->attached(this);
    view->invalidate();
    return true;
}

bool ViewContainer::addView(View* view, const Rect& mouseArea)
{
    if (view == nullptr || view->m_parent != nullptr)
    {
        return false;
    }
    // Set ahead of the add so that attached already sees the new area; a refusal puts the old one
    // back.
    const Rect previous = view->getMouseableArea();
    view->setMouseableArea(mouseArea);
    if (!addView(view))
    {
        view->setMouseableArea(previous);
        return false;
    }
    return true;
}

bool ViewContainer::removeView(View* view, bool withForget)
{
    const auto found = std::find(m_children.begin(), m_children.end(), view);
    if (view == nullptr || found == m_children.end())
    {
        return false;
    }
    Frame* frame = getFrame();
    // Invalidated while the parent link still leads to the frame. The link also lasts through
    // removed, so an override can reach the frame although the view has left the list.
    view->invalidate();
    m_children.erase(found);
    view->removed(this);
    view->m_parent = nullptr;
    // The modal view may sit anywhere below the view that leaves the tree.
    if (frame != nullptr)
    {
        // Climbs from the modal view, since the links below the removed view are still whole. If M
        // is modal inside page P, removing P meets P one step up and ends the modal state before M
        // can be deleted.
        for (const View* modal = frame->getModalView(); modal != nullptr; modal = modal->m_parent)
        {
            if (modal == view)
            {
                frame->setModalView(nullptr);
                break;
            }
        }
    }
    if (withForget)
    {
        if (frame != nullptr)
        {
            frame->DeleteView(view);
        }
        else
        {
            delete view;
        }
    }
    return true;
}

void ViewContainer::removeAll(bool withForget)
{
    // The list is read afresh each round, as removed may itself take out other children. An
    // override of removeView must really remove the child, or this loop never ends.
    while (!m_children.empty())
    {
        removeView(m_children.back(), withForget);
    }
}

bool ViewContainer::isChild(const View* view) const
{
    return view != nullptr && std::find(m_children.begin(), m_children.end(), view) != m_children.end();
}

View* ViewContainer::getView(int32_t index) const
{
    if (index < 0 || index >= getNbViews())
    {
        return nullptr;
    }
    return m_children[size_t(index)];
}

View* ViewContainer::getViewAt(Point where) const
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
    {
        if ((*it)->isVisible() && (*it)->getViewSize().Contains(where))
        {
            return *it;
        }
    }
    return nullptr;
}

void ViewContainer::drawBackgroundRect(DrawContext& context, const Rect& update)
{
    if (m_background)
    {
        const Rect area = update.Intersect(getViewSize());
        // Offset into the bitmap that keeps it fixed to the container's corner: with the
        // container's left at 100 and an update starting at 130, drawing starts 30 units into the
        // picture.
        const Point from(area.left - getViewSize().left, area.top - getViewSize().top);
        context.DrawBitmap(m_background.Get(), area, from, getTransparency());
    }
}

void ViewContainer::drawChildren(DrawContext& context, const Rect* update)
{
    // Index loop: a child's drawing may not change the list, but a copy keeps us safe if
    // it does (a removed child is only deleted after the dispatch).
    const std::vector<View*> children = m_children;
    for (View* child : children)
    {
        // isChild compares pointers only, so a copied entry that has left the list is dropped
        // without being dereferenced.
        if (!isChild(child) || !child->isVisible())
        {
            continue;
        }
        if (update == nullptr)
        {
            child->draw(context);
        }
        else if (child->getViewSize().Overlaps(*update))
        {
            child->drawRect(context, *update);
        }
    }
}

void ViewContainer::draw(DrawContext& context)
{
    if (!isVisible())
    {
        return;
    }
    drawBackgroundRect(context, getViewSize());
    drawChildren(context, nullptr);
    setDirty(false);
}

void ViewContainer::drawRect(DrawContext& context, const Rect& update)
{
    if (!isVisible())
    {
        return;
    }
    // The dirty flag stays as it is, because the update may cover only part of the container; draw
    // clears it.
    drawBackgroundRect(context, update);
    drawChildren(context, &update);
}

MouseResult ViewContainer::mouse(DrawContext& context, Point where, int32_t buttons)
{
    // Modifier bits are dropped, and a child must accept every pressed button: left and right
    // together skip a child whose mask is kLButton alone.
    const int32_t pressed = buttons & (kLButton | kMButton | kRButton);
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
    {
        View* child = *it;
        if (child->isVisible() && child->getMouseEnabled() && (child->getButtonMask() & pressed) == pressed &&
            child->hitTest(where, buttons))
        {
            // The first match decides: if it answers kNotHandled, children below it are not asked.
            return child->mouse(context, where, buttons);
        }
    }
    return MouseResult::kNotHandled;
}

bool ViewContainer::onWheel(DrawContext& context, Point where, float distance)
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
    {
        View* child = *it;
        if (child->isVisible() && child->getMouseEnabled() && child->hitTest(where, -1))
        {
            return child->onWheel(context, where, distance);
        }
    }
    return false;
}

void ViewContainer::update(DrawContext& context)
{
    if (!isVisible())
    {
        return;
    }
    // Only hands the pass on; the container's own background is not drawn here. The copy lets a
    // child's drawing change the list.
    const std::vector<View*> children = m_children;
    for (View* child : children)
    {
        if (isChild(child))
        {
            child->update(context);
        }
    }
}

bool ViewContainer::isDirty() const
{
    if (View::isDirty())
    {
        return true;
    }
    for (const View* child : m_children)
    {
        if (child->isDirty())
        {
            return true;
        }
    }
    return false;
}

// ---- Frame ----

Frame::Frame(const Rect& size, Window* window) : ViewContainer(size), m_window(window)
{
    if (m_window != nullptr)
    {
        m_window->SetClient(this);
    }
}

Frame::~Frame()
{
    if (m_window != nullptr)
    {
        m_window->SetClient(nullptr);
    }
    m_modal = nullptr;
    for (View* view : m_deleteLater)
    {
        delete view;
    }
    m_deleteLater.clear();
    // Runs while getFrame can still find this frame, which it no longer can in the base
    // destructor. If a dispatch is still counted, DeleteView queues these views, which is why the
    // list is gone through a second time.
    removeAll(true);
    for (View* view : m_deleteLater)
    {
        delete view;
    }
}

uint64_t Frame::NowMilliseconds() const
{
    return m_window != nullptr ? m_window->NowMilliseconds() : 0;
}

View* Frame::getViewUnderMouse()
{
    if (m_modal != nullptr)
    {
        return m_modal;
    }
    if (m_window == nullptr)
    {
        return nullptr;
    }
    return getViewAt(m_window->GetPointer());
}

void Frame::redrawView(View* view)
{
    invalidateRect(view != nullptr ? view->getViewSize() : getViewSize());
}

void Frame::invalidateRect(const Rect& area)
{
    if (m_window != nullptr && !area.IsEmpty())
    {
        m_window->Invalidate(area);
    }
}

void Frame::DeleteView(View* view)
{
    if (view == nullptr)
    {
        return;
    }
    // A queued view must get no further input as modal view. The caller must have taken the view
    // out of its container, which would otherwise delete it again.
    if (m_modal == view)
    {
        m_modal = nullptr;
    }
    if (m_dispatchDepth == 0)
    {
        delete view;
        return;
    }
    try
    {
        m_deleteLater.push_back(view);
    }
    catch (...)
    {
        // No room to defer: the view stays alive until the frame goes (a leak, not a crash).
    }
}

void Frame::EndDispatch()
{
    if (--m_dispatchDepth > 0)
    {
        return;
    }
    // Deleting a view may remove and queue more (a container's children are its own).
    while (!m_deleteLater.empty())
    {
        View* view = m_deleteLater.back();
        // Taken off the list before the delete, so a destructor that starts and ends its own
        // dispatch does not meet this view again.
        m_deleteLater.pop_back();
        delete view;
    }
}

MouseResult Frame::mouse(DrawContext& context, Point where, int32_t buttons)
{
    if (m_modal != nullptr)
    {
        // Skips the visibility, button mask and hit tests, so presses outside the modal view's
        // rectangle reach it too.
        return m_modal->mouse(context, where, buttons);
    }
    return ViewContainer::mouse(context, where, buttons);
}

int32_t Frame::onKeyDown(const KeyEvent& key)
{
    if (m_modal != nullptr)
    {
        return m_modal->onKeyDown(key);
    }
    return -1;
}

void Frame::OnPaint(DrawContext& context, const Rect& area) noexcept
{
    try
    {
        // Declared inside the try block, so a throwing view still ends the dispatch before the
        // catch is entered, and the depth stays balanced.
        Dispatch dispatch(*this);
        if (area.Intersect(getViewSize()) == getViewSize())
        {
            draw(context);
        }
        else
        {
            context.SetClipRect(area);
            drawRect(context, area);
            context.ResetClipRect();
        }
    }
    catch (...)
    {
        // A view that threw leaves the picture as far as it got; nothing reaches the host.
    }
}

void Frame::OnMouseDown(DrawContext& context, Point where, int32_t buttons) noexcept
{
    try
    {
        Dispatch dispatch(*this);
        mouse(context, where, buttons);
    }
    catch (...)
    {
    }
}

bool Frame::OnWheel(DrawContext& context, Point where, float distance) noexcept
{
    try
    {
        Dispatch dispatch(*this);
        return onWheel(context, where, distance);
    }
    catch (...)
    {
        return false;
    }
}

int32_t Frame::OnKeyDown(const KeyEvent& key) noexcept
{
    try
    {
        Dispatch dispatch(*this);
        return onKeyDown(key);
    }
    catch (...)
    {
        return -1;
    }
}

void Frame::OnIdle(DrawContext& context) noexcept
{
    try
    {
        Dispatch dispatch(*this);
        // Dirty views draw straight into the given context, without a round of invalidation.
        update(context);
    }
    catch (...)
    {
    }
}

} // namespace platform::gui
