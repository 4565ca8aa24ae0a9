// Fuzz target over view trees: the bytes become steps on a frame in a headless window
// (make views, link companions, add, remove, notify, draw, press, update, move the
// clock, ...). Every view counts itself; at the end the frame and all loose views are
// deleted and none may be left (a leak) or deleted twice (ASan).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ZVBLibrary/gui/ZVBFrame.h"
#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "ZVBLibrary/gui/ZVBToolTipView.h"
#include "ZVBLibrary/gui/ZVBViewContainer.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "tools/artwork-gen/Artwork.h"

namespace
{

namespace gui = platform::gui;
using namespace ZVBLibrary;

// The input is read byte by byte as step codes followed by their operands, and this list is what
// links the steps. The four view classes below enter themselves when constructed and leave when
// destroyed, and the loop picks its targets here by index, so a view deleted by whatever path
// cannot be picked again. The frame is not in the list and serves as the fallback target. After
// the loop the frame is deleted first, then the views without a parent, and the list must end up
// empty, which also gives the next input a clean start.
std::vector<gui::View*> g_alive;

void Born(gui::View* view)
{
    g_alive.push_back(view);
}
void Died(gui::View* view)
{
    // The address is only compared, never followed, as the view is already being destroyed.
    // Filling the gap with the last entry changes the order: removing B from A, B, C, D leaves A,
    // D, C, so a later pick with the same byte can reach another view.
    for (size_t i = 0; i < g_alive.size(); ++i)
    {
        if (g_alive[i] == view)
        {
            g_alive[i] = g_alive.back();
            g_alive.pop_back();
            return;
        }
    }
    std::abort(); // deleted a view that was not alive
}

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    // Past the end every read gives 0, so a step whose operands are cut off still runs to its end.
    // The loop asks More() only between steps.
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int32_t Coord() { return int32_t(Byte()) * 2 - 60; } // -60 .. 450, some outside the frame
    gui::Rect AnyRect()
    {
        const int32_t x = Coord();
        const int32_t y = Coord();
        // Width and height run from -20 to 235: a byte of 20 gives an empty extent and a byte of 5
        // puts the right edge 15 to the left of the left one.
        return gui::Rect(x, y, x + int32_t(Byte()) - 20, y + int32_t(Byte()) - 20); // may be inverted
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// One byte sets all of a leaf's conduct: bit 0 makes it leave its parent when pressed, bit 1 makes
// it draw during the press, and the whole value serves as colour, polygon count and answer to
// notifications.
class Leaf : public gui::View
{
public:
    Leaf(const gui::Rect& size, uint8_t behaviour) : gui::View(size), m_behaviour(behaviour) { Born(this); }
    ~Leaf() override { Died(this); }
    gui::MouseResult mouse(gui::DrawContext& context, gui::Point, int32_t) override
    {
        if ((m_behaviour & 1) != 0 && getParent() != nullptr)
        {
            getParent()->removeView(this, true); // closes itself from its own press
        }
        // With a behaviour of 3 both branches run, so the leaf reads its members and draws after
        // it was removed. This needs the container to keep the object alive until the handler
        // returns.
        if ((m_behaviour & 2) != 0)
        {
            context.SetFillColor(gui::Color(m_behaviour, 0, 0));
            context.FillRect(getViewSize());
        }
        return gui::MouseResult::kHandled;
    }
    void draw(gui::DrawContext& context) override
    {
        context.SetFillColor(gui::Color(0, m_behaviour, 0));
        context.FillRect(getViewSize());
        const gui::Point points[3] = {getViewSize().TopLeft(),
                                      {getViewSize().right, getViewSize().top},
                                      {getViewSize().left, getViewSize().bottom}};
        // The count runs from -1 (behaviour 0) to 3 (behaviour 4), so negative and too short
        // polygons are tried, yet it never exceeds the three points above.
        context.FillPolygon(points, int32_t(m_behaviour % 5) - 1);
        setDirty(false);
    }
    // The value is returned for the container query as well, so a plain leaf can answer it with
    // something other than 0. The null check matters because kMessages holds a null entry.
    int32_t notify(gui::View*, const char* message) override { return message != nullptr ? m_behaviour : 0; }

private:
    uint8_t m_behaviour;
};

class Page : public ZVBSubView
{
public:
    Page(const gui::Rect& size, gui::Bitmap* background) : ZVBSubView(size, background) { Born(this); }
    // Runs before the base class destructor, so the page has left g_alive by the time the base
    // lets go of its own children and links. Group and Tip follow the same order.
    ~Page() override { Died(this); }
};

class Group : public ZVBViewContainer
{
public:
    explicit Group(const gui::Rect& size) : ZVBViewContainer(size) { Born(this); }
    ~Group() override { Died(this); }
};

class Tip : public ZVBToolTipView
{
public:
    Tip() { Born(this); }
    ~Tip() override { Died(this); }
};

const char* const kMessages[] = {kNotifyParentAttached,
                                 kNotifyParentRemoved,
                                 kNotifyToolTipsEnable,
                                 kNotifyToolTipsDisable,
                                 kNotifyWindowActive,
                                 kNotifyWindowInactive,
                                 kNotifyIsZVBViewContainer,
                                 "other",
                                 nullptr};

// Byte 255 stands for no view; other values wrap around the list, so 7 with three views alive
// picks index 1. With an empty list no byte is consumed.
gui::View* Pick(Reader& in)
{
    if (g_alive.empty())
    {
        return nullptr;
    }
    const uint8_t byte = in.Byte();
    return byte == 255 ? nullptr : g_alive[byte % g_alive.size()];
}

gui::ViewContainer* PickContainer(Reader& in, ZVBFrame& frame)
{
    gui::View* view = Pick(in);
    auto* container = dynamic_cast<gui::ViewContainer*>(view);
    // A null pick or a view that is no container ends up at the frame, so callers can use the
    // result without a check.
    return container != nullptr ? container : &frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    artwork::RegisterTestArtwork();
    Reader in(data, size);
    {
        // The picture list and the window are locals of this inner block and outlive the frame and
        // all views, which are deleted by hand before the block closes. Views can therefore still
        // reach their bitmaps and window while they are destroyed.
        ZVBPictureList pictures;
        gui::headless::HeadlessWindow window(300, 450);
        auto* frame = new ZVBFrame(gui::Rect(0, 0, 300, 450), &window, nullptr);
        frame->setBackground(pictures.GetBitmap(9001));
        int steps = 0;
        // The limit of 400 steps bounds the time a long input can take; bytes beyond it are
        // ignored.
        while (in.More() && steps++ < 400)
        {
            switch (in.Byte() % 16)
            {
            case 0:
                // The pointer is not lost: the constructor has put it into g_alive, from where
                // later steps and the final cleanup find it.
                new Leaf(in.AnyRect(), in.Byte());
                break;
            case 1:
            {
                const gui::Rect rect = in.AnyRect();
                new Page(rect, pictures.GetBitmap(9000 + in.Byte() % 6));
                break;
            }
            case 2:
                new Group(in.AnyRect());
                break;
            case 3:
            {
                auto* tip = new Tip();
                const gui::Rect rect = in.AnyRect();
                tip->InitToolTip(rect, in.Byte(), (in.Byte() & 1) != 0 ? "tip" : nullptr, 0, &window);
                break;
            }
            case 4:
            {
                gui::View* owner = Pick(in);
                gui::View* companion = Pick(in);
                if (owner != nullptr)
                {
                    // The two picks are independent, so a view may be given itself as companion,
                    // or null.
                    owner->SetCompanion(companion);
                }
                break;
            }
            case 5:
            {
                gui::ViewContainer* container = PickContainer(in, *frame);
                gui::View* view = Pick(in);
                // Nothing is filtered here: the view may be null, already sit in another parent,
                // or be the container itself. addView has to cope with each of these.
                if ((in.Byte() & 1) != 0)
                {
                    container->addView(view);
                }
                else
                {
                    container->addView(view, in.AnyRect());
                }
                break;
            }
            case 6:
            {
                gui::ViewContainer* container = PickContainer(in, *frame);
                // The view need not be a child of the container picked.
                container->removeView(Pick(in), (in.Byte() & 1) != 0);
                break;
            }
            case 7:
            {
                const char* message = kMessages[in.Byte() % (sizeof kMessages / sizeof kMessages[0])];
                gui::View* view = Pick(in);
                (view != nullptr ? view : frame)->notify(nullptr, message);
                break;
            }
            case 8:
                if ((in.Byte() & 1) != 0)
                {
                    window.Render();
                }
                else
                {
                    window.Invalidate(in.AnyRect());
                    window.Paint();
                }
                break;
            case 9:
            {
                const gui::Point where(in.Coord(), in.Coord());
                window.Press(where, in.Byte() & 0x7F);
                // Each press is released within its own step, so no button stays down while later
                // steps change the tree.
                window.Release();
                break;
            }
            case 10:
                window.MovePointer(gui::Point(in.Coord(), in.Coord()));
                window.Idle();
                break;
            case 11:
                window.AdvanceClock(uint64_t(in.Byte()) * 10);
                break;
            case 12:
            {
                gui::View* view = Pick(in);
                // Read before the null check because bit 3 goes to the frame even when no view was
                // picked. A value of 9 shows the view, turns its mouse off, clears its dirty flag
                // and disables the frame.
                const uint8_t what = in.Byte();
                if (view != nullptr)
                {
                    view->setVisible((what & 1) != 0);
                    view->setMouseEnabled((what & 2) != 0);
                    view->setDirty((what & 4) != 0);
                }
                frame->SetDisabled((what & 8) != 0);
                break;
            }
            case 13:
            {
                // Only views inside the frame's tree may be modal.
                gui::View* view = Pick(in);
                if (view == nullptr || view->getFrame() == frame)
                {
                    frame->setModalView(view);
                }
                break;
            }
            case 14:
                // The distance runs from -8 (byte 0) through 0 (byte 128) to 7.9375 (byte 255).
                window.Wheel(gui::Point(in.Coord(), in.Coord()), float(int(in.Byte()) - 128) / 16.0f);
                break;
            case 15:
            {
                gui::View* view = Pick(in);
                // A view that still has a parent is left alone, since the parent would keep a
                // pointer to it.
                if (view != nullptr && view->getParent() == nullptr)
                {
                    delete view; // a loose view, never in a tree: its links go with it
                }
                break;
            }
            }
        }
        delete frame;
        // Loose views (no parent) own what hangs below them.
        std::vector<gui::View*> roots;
        // Roots are collected before any is deleted, because every deletion changes g_alive
        // through Died and would upset this loop. Children are left out, as their parent deletes
        // them.
        for (gui::View* view : g_alive)
        {
            if (view->getParent() == nullptr)
            {
                roots.push_back(view);
            }
        }
        for (gui::View* view : roots)
        {
            delete view;
        }
    }
    // Checked after the inner block has closed, so anything released by the window's or picture
    // list's destructor is counted too.
    if (!g_alive.empty())
    {
        std::abort(); // a view outlived everything that could own it
    }
    return 0;
}
