/*
 * Carries messages down the view tree and keeps companions beside their views. The free functions
 * do the work on a kit container; ZVBViewContainer forwards to them, and its attached and removed
 * turn tree changes into messages, which nested containers pass further down in the same way.
 * ZVBSubView makes this depend on visibility: while hidden it neither draws, takes input nor
 * updates its children.
 */
#include "ZVBLibrary/gui/ZVBViewContainer.h"

#include <cstring>
#include <optional>
#include <vector>

namespace ZVBLibrary
{

bool ZVBIsMessage(const char* message, const char* which)
{
    return message != nullptr && which != nullptr && std::strcmp(message, which) == 0;
}

int32_t ZVBNotifyChildren(gui::ViewContainer& container, gui::View* sender, const char* message)
{
    if (message == nullptr)
    {
        return 0;
    }
    // A receiver may remove views (a page closing itself); deletion waits for the walk.
    std::optional<gui::Frame::Dispatch> dispatch;
    if (gui::Frame* frame = container.getFrame())
    {
        dispatch.emplace(*frame);
    }
    // The list is copied because removals shift indices: if the first of three children removed
    // itself, an index walk would skip the second. Views added meanwhile do not hear the message.
    std::vector<gui::View*> children;
    try
    {
        children.reserve(size_t(container.getNbViews()));
        for (int32_t i = 0; i < container.getNbViews(); ++i)
        {
            children.push_back(container.getView(i));
        }
    }
    catch (...)
    {
        return 0;
    }
    int32_t answer = 0;
    for (gui::View* child : children)
    {
        // An earlier receiver may have taken this child out; it is then no longer told.
        if (!container.isChild(child))
        {
            continue;
        }
        int32_t childAnswer = 0;
        try
        {
            childAnswer = child->notify(sender, message);
        }
        catch (...)
        {
            // A receiver that threw has not understood; the others still hear the message.
        }
        if (childAnswer != 0)
        {
            answer = childAnswer;
        }
    }
    return answer;
}

bool ZVBAddWithCompanion(gui::ViewContainer& container, gui::View* view)
{
    // The qualified call goes straight to the kit. A virtual call on a ZVBViewContainer would come
    // back here and recurse without end.
    if (!container.gui::ViewContainer::addView(view))
    {
        return false;
    }
    gui::View* companion = view->GetCompanion();
    if (companion == nullptr)
    {
        return true;
    }
    // A companion that already sits somewhere stays there: moving it would leave its old
    // container with a dangling child.
    return companion->getParent() == nullptr && container.gui::ViewContainer::addView(companion);
}

bool ZVBAddWithCompanion(gui::ViewContainer& container, gui::View* view, const gui::Rect& mouseArea)
{
    if (view == nullptr || view->getParent() != nullptr)
    {
        return false;
    }
    view->setMouseableArea(mouseArea);
    return ZVBAddWithCompanion(container, view);
}

bool ZVBRemoveWithCompanion(gui::ViewContainer& container, gui::View* view, bool withForget)
{
    if (!container.isChild(view))
    {
        return false;
    }
    bool companionRemoved = true;
    // Read before view is removed, since the removal may delete it.
    gui::View* companion = view->GetCompanion();
    if (companion != nullptr && companion->getParent() == &container)
    {
        companionRemoved = container.gui::ViewContainer::removeView(companion, withForget);
    }
    // The removal stands left of && so that view is taken out even when its companion could not
    // be.
    return container.gui::ViewContainer::removeView(view, withForget) && companionRemoved;
}

ZVBViewContainer::ZVBViewContainer(const gui::Rect& size) : gui::ViewContainer(size) {}

int32_t ZVBViewContainer::IsFrameworkContainer(const char* message) const
{
    return ZVBIsMessage(message, kNotifyIsZVBViewContainer) ? 1 : 0;
}

int32_t ZVBViewContainer::notify(gui::View* sender, const char* message)
{
    if (message == nullptr)
    {
        return 0;
    }
    if (IsFrameworkContainer(message) != 0)
    {
        return 1;
    }
    // A non-zero kit answer stops the message here, and ZVBNotifyChildren is not reached.
    const int32_t kitAnswer = gui::ViewContainer::notify(sender, message);
    if (kitAnswer != 0)
    {
        return kitAnswer;
    }
    return ZVBNotifyChildren(*this, sender, message);
}

bool ZVBViewContainer::attached(gui::View*)
{
    notify(this, kNotifyParentAttached);
    return true;
}

bool ZVBViewContainer::removed(gui::View*)
{
    notify(this, kNotifyParentRemoved);
    return true;
}

bool ZVBViewContainer::addView(gui::View* view)
{
    return ZVBAddWithCompanion(*this, view);
}

bool ZVBViewContainer::addView(gui::View* view, const gui::Rect& mouseArea)
{
    return ZVBAddWithCompanion(*this, view, mouseArea);
}

bool ZVBViewContainer::removeView(gui::View* view, bool withForget)
{
    return ZVBRemoveWithCompanion(*this, view, withForget);
}

// ---- ZVBSubView ----

ZVBSubView::ZVBSubView(const gui::Rect& size, gui::Bitmap* background) : ZVBViewContainer(size)
{
    setBackground(background);
}

void ZVBSubView::draw(gui::DrawContext& context)
{
    if (!isVisible())
    {
        return;
    }
    drawBackgroundRect(context, getViewSize());
    drawChildren(context, nullptr);
    gui::View::setDirty(false);
}

void ZVBSubView::drawRect(gui::DrawContext& context, const gui::Rect& update)
{
    if (!isVisible())
    {
        return;
    }
    // The dirty flag stays set, as a partial paint does not replace a pending full draw.
    drawBackgroundRect(context, update);
    drawChildren(context, &update);
}

gui::MouseResult ZVBSubView::mouse(gui::DrawContext& context, gui::Point where, int32_t buttons)
{
    if (!isVisible())
    {
        return gui::MouseResult::kNotHandled;
    }
    return gui::ViewContainer::mouse(context, where, buttons);
}

bool ZVBSubView::onWheel(gui::DrawContext& context, gui::Point where, float distance)
{
    return isVisible() && gui::ViewContainer::onWheel(context, where, distance);
}

void ZVBSubView::update(gui::DrawContext& context)
{
    if (!isVisible())
    {
        return;
    }
    // The full draw comes before the children's own updates, because its background would
    // otherwise cover what they had just drawn.
    if (gui::View::isDirty())
    {
        draw(context);
    }
    gui::ViewContainer::update(context);
}

bool ZVBSubView::isDirty() const
{
    // Counting the children's flags would make update repaint the whole page for one changed
    // control.
    return gui::View::isDirty();
}

void ZVBSubView::setVisible(bool visible)
{
    gui::View::setVisible(visible);
    setDirty(true);
    // Hiding uncovers what lies behind, which this view cannot draw, so the frame repaints.
    // Without a frame the flag set above keeps the draw pending until a visible update.
    if (gui::Frame* frame = getFrame())
    {
        frame->redrawView(nullptr);
    }
}

} // namespace ZVBLibrary
