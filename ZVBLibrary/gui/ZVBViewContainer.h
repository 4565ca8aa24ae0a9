#pragma once
// View containers of the framework. ZVBViewContainer passes every notification down to
// its children, answers whether it is a framework container and keeps each view's
// companion (its tool tip) next to the view when views are added or removed. ZVBSubView
// is a container with a background bitmap of its own: a page of a page control, or a
// group of controls. Main (editor) thread only.

#include <cstdint>

#include "platform/gui/GuiView.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

// Notification messages sent down the view tree (a receiver compares the text).
inline constexpr const char* kNotifyParentAttached = "kNotifyParentAttached";
inline constexpr const char* kNotifyParentRemoved = "kNotifyParentRemoved";
inline constexpr const char* kNotifyToolTipsEnable = "kNotifyToolTipsEnable";
inline constexpr const char* kNotifyToolTipsDisable = "kNotifyToolTipsDisable";
inline constexpr const char* kNotifyWindowActive = "kNotifyWindowActive";
inline constexpr const char* kNotifyWindowInactive = "kNotifyWindowInactive";
inline constexpr const char* kNotifyIsZVBViewContainer = "kNotifyIsZVBViewContainer";

// Whether message is the text of one of the messages above (false for null).
bool ZVBIsMessage(const char* message, const char* which);

// Sends message to every child of container in order, also when one of them removes
// views meanwhile, and answers the last non-zero answer (0 when none). Views removed
// during the walk are deleted only after it.
int32_t ZVBNotifyChildren(gui::ViewContainer& container, gui::View* sender, const char* message);

// Adds view and then its companion (above it), but only a companion without a parent;
// true when both were added (just the view's answer without companion).
bool ZVBAddWithCompanion(gui::ViewContainer& container, gui::View* view);
// The same with the view's mouse area set first (false, nothing changed, for a null view or
// one that has a parent).
bool ZVBAddWithCompanion(gui::ViewContainer& container, gui::View* view, const gui::Rect& mouseArea);
// Takes the view's companion out first, but only from this container, then the view; true
// when both removals succeeded. False, nothing changed, when view is not a child.
bool ZVBRemoveWithCompanion(gui::ViewContainer& container, gui::View* view, bool withForget);

class ZVBViewContainer : public gui::ViewContainer
{
public:
    explicit ZVBViewContainer(const gui::Rect& size);

    // 1 for "kNotifyIsZVBViewContainer", else 0.
    virtual int32_t IsFrameworkContainer(const char* message) const;

    // 1 for the container question; else the kit container's answer when non-zero; else
    // every child hears the message and the last non-zero answer is answered. 0 for null.
    int32_t notify(gui::View* sender, const char* message) override;
    // Send "kNotifyParentAttached" / "kNotifyParentRemoved" through notify.
    bool attached(gui::View* parent) override;
    bool removed(gui::View* parent) override;

    // Adding a view adds its companion above it (only a companion without a parent);
    // true when both were added. Removing takes the companion out first, and only from
    // this container; true when both removals succeeded.
    bool addView(gui::View* view) override;
    bool addView(gui::View* view, const gui::Rect& mouseArea) override;
    bool removeView(gui::View* view, bool withForget = true) override;
};

class ZVBSubView : public ZVBViewContainer
{
public:
    // A sub-view over rect with background (may be null; the sub-view holds a reference).
    ZVBSubView(const gui::Rect& size, gui::Bitmap* background);

    // Background at the rectangle from (0, 0) (transparent with the view's transparency
    // switch), then the children in list order; only when visible.
    void draw(gui::DrawContext& context) override;
    void drawRect(gui::DrawContext& context, const gui::Rect& update) override;
    // The topmost mouse-enabled child that accepts all pressed buttons and whose hit test
    // holds the point gets the press.
    gui::MouseResult mouse(gui::DrawContext& context, gui::Point where, int32_t buttons) override;
    bool onWheel(gui::DrawContext& context, gui::Point where, float distance) override;
    // Redraws itself when its own flag is set, then runs every child's update.
    void update(gui::DrawContext& context) override;
    // Only its own flag, not its children's.
    bool isDirty() const override;
    // Then the editor frame redraws in full.
    void setVisible(bool visible) override;
};

} // namespace ZVBLibrary
