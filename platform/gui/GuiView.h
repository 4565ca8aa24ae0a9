#pragma once
// Views, containers and the frame of the editor toolkit. Every rectangle is in frame
// coordinates; containers do not translate their children. A container owns its
// children, draws them in list order (the last child is topmost) and gives mouse input
// to the topmost child that takes it. The frame is the top view of a window: it turns
// the window's events into view calls, keeps a modal view and deletes views removed
// while an event is being dispatched only once the dispatch has returned.
// One thread: the editor's.

#include <cstdint>
#include <vector>

#include "platform/gui/GuiBitmap.h"
#include "platform/gui/GuiDrawContext.h"
#include "platform/gui/GuiGeometry.h"
#include "platform/gui/GuiWindow.h"

namespace platform::gui
{

class ViewContainer;
class Frame;

enum class MouseResult : int32_t
{
    kNotHandled = 0,
    kHandled = 1,
};

class View
{
public:
    explicit View(const Rect& size);
    // Clears the companion links on both sides.
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    virtual void draw(DrawContext& context);
    // Draws the view when it overlaps the update rectangle.
    virtual void drawRect(DrawContext& context, const Rect& update);
    virtual MouseResult mouse(DrawContext& context, Point where, int32_t buttons);
    virtual bool onWheel(DrawContext& context, Point where, float distance);
    // 1 consumed, -1 not.
    virtual int32_t onKeyDown(const KeyEvent& key);
    // The update pass: a dirty visible view draws itself and is clean again.
    virtual void update(DrawContext& context);
    // Messages sent down the view tree; 0 = not understood.
    virtual int32_t notify(View* sender, const char* message);
    // Called when the view has been added to a parent and when it has been taken out.
    virtual bool attached(View* parent);
    virtual bool removed(View* parent);
    // Whether the view takes a press at the point (inside its mouse area).
    virtual bool hitTest(Point where, int32_t buttons);
    virtual bool isDirty() const { return m_dirty; }
    virtual void setDirty(bool dirty = true) { m_dirty = dirty; }
    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }

    const Rect& getViewSize() const { return m_size; }
    virtual void setViewSize(const Rect& size);
    const Rect& getMouseableArea() const { return m_mouseArea; }
    void setMouseableArea(const Rect& area) { m_mouseArea = area; }
    bool getMouseEnabled() const { return m_mouseEnabled; }
    void setMouseEnabled(bool enabled) { m_mouseEnabled = enabled; }
    bool getTransparency() const { return m_transparent; }
    void setTransparency(bool transparent) { m_transparent = transparent; }
    // Buttons among kLButton, kMButton and kRButton the view accepts (all three by default).
    int32_t getButtonMask() const { return m_buttonMask; }
    void setButtonMask(int32_t mask) { m_buttonMask = mask; }

    ViewContainer* getParent() const { return m_parent; }
    // The frame above this view, or null when it is not (yet) in one.
    Frame* getFrame() const;
    // A view kept outside every child list (a page that its page control owns and shows)
    // reaches its frame through this view while it has no parent; null for none. The
    // owner view must outlive the view.
    void SetOwnerView(View* owner) { m_ownerView = owner; }
    View* GetOwnerView() const { return m_ownerView; }
    // Marks the view's rectangle as changed in the frame's window.
    void invalidate();

    // The companion view travels with this view: containers that know companions add it
    // after the view (so it lies above) and remove it before. The link is typed and
    // cleared when either side is destroyed; a view is the companion of at most one view.
    View* GetCompanion() const { return m_companion; }
    View* GetCompanionOwner() const { return m_companionOwner; }
    // Links companion (null unlinks the current one); a companion already linked to
    // another view is moved over.
    void SetCompanion(View* companion);

private:
    friend class ViewContainer;

    Rect m_size;
    Rect m_mouseArea;
    ViewContainer* m_parent = nullptr;
    View* m_ownerView = nullptr;
    View* m_companion = nullptr;
    View* m_companionOwner = nullptr;
    int32_t m_buttonMask = kLButton | kMButton | kRButton;
    bool m_dirty = false;
    bool m_visible = true;
    bool m_mouseEnabled = true;
    bool m_transparent = false;
};

class ViewContainer : public View
{
public:
    explicit ViewContainer(const Rect& size);
    // Deletes every child once.
    ~ViewContainer() override;

    // Adds a child on top; false (nothing changed) for null, this container, or a view
    // that already has a parent.
    virtual bool addView(View* view);
    // The same with the child's mouse area set first.
    virtual bool addView(View* view, const Rect& mouseArea);
    // Takes a child out; with forget it is deleted (after the frame's current dispatch
    // when one runs). False (nothing changed) when the view is not a child.
    virtual bool removeView(View* view, bool withForget = true);
    void removeAll(bool withForget = true);

    bool isChild(const View* view) const;
    int32_t getNbViews() const { return int32_t(m_children.size()); }
    View* getView(int32_t index) const;
    // The topmost visible child whose rectangle contains the point.
    virtual View* getViewAt(Point where) const;

    void setBackground(Bitmap* bitmap) { m_background = BitmapRef(bitmap); }
    Bitmap* getBackground() const { return m_background.Get(); }

    void draw(DrawContext& context) override;
    void drawRect(DrawContext& context, const Rect& update) override;
    MouseResult mouse(DrawContext& context, Point where, int32_t buttons) override;
    bool onWheel(DrawContext& context, Point where, float distance) override;
    void update(DrawContext& context) override;
    bool isDirty() const override;

protected:
    // Draws the background (when there is one) and the children.
    void drawBackgroundRect(DrawContext& context, const Rect& update);
    void drawChildren(DrawContext& context, const Rect* update);
    const std::vector<View*>& children() const { return m_children; }

private:
    std::vector<View*> m_children;
    BitmapRef m_background;
};

class Frame : public ViewContainer, public WindowClient
{
public:
    // Becomes window's client (window may be null for a frame without one).
    Frame(const Rect& size, Window* window);
    ~Frame() override;

    Window* getWindow() const { return m_window; }
    // Milliseconds of the window's clock (0 without window).
    uint64_t NowMilliseconds() const;

    // While set, the modal view gets every press and key and is the view under the mouse.
    void setModalView(View* view) { m_modal = view; }
    View* getModalView() const { return m_modal; }

    // The view under the pointer: the modal view, else the topmost child whose rectangle
    // holds the pointer.
    virtual View* getViewUnderMouse();
    // Asks for a repaint of one view's rectangle, or of the whole frame for null.
    virtual void redrawView(View* view);
    void invalidateRect(const Rect& area);

    // Counts a running dispatch (events, the update pass, editor code driving the tree);
    // views removed with forget meanwhile are deleted when the outermost one ends.
    class Dispatch
    {
    public:
        explicit Dispatch(Frame& frame) : m_frame(frame) { ++m_frame.m_dispatchDepth; }
        ~Dispatch() { m_frame.EndDispatch(); }
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;

    private:
        Frame& m_frame;
    };
    bool IsDispatching() const { return m_dispatchDepth > 0; }
    // Deletes the view now, or after the running dispatch.
    void DeleteView(View* view);

    MouseResult mouse(DrawContext& context, Point where, int32_t buttons) override;
    int32_t onKeyDown(const KeyEvent& key) override;

    // Window events.
    void OnPaint(DrawContext& context, const Rect& area) noexcept override;
    void OnMouseDown(DrawContext& context, Point where, int32_t buttons) noexcept override;
    bool OnWheel(DrawContext& context, Point where, float distance) noexcept override;
    int32_t OnKeyDown(const KeyEvent& key) noexcept override;
    void OnIdle(DrawContext& context) noexcept override;

private:
    void EndDispatch();

    Window* m_window;
    View* m_modal = nullptr;
    std::vector<View*> m_deleteLater;
    int32_t m_dispatchDepth = 0;
};

} // namespace platform::gui
