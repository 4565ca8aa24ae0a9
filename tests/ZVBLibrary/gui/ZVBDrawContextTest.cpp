/*
 * Checks the drawing facade over an in-memory window, so each result can be read back as a pixel.
 * The cases cover constructors that fail by throwing, colours translated on their way to and from
 * the toolkit, an offscreen surface copied into another facade, and the guard that holds a context
 * together with a control. The guard case is one sequence: each step relies on the state the step
 * before it left.
 */
#include "ZVBLibrary/gui/ZVBDrawContext.h"

#include <gtest/gtest.h>

#include "platform/gui/headless/HeadlessPlatform.h"

using namespace ZVBLibrary;
using platform::gui::headless::HeadlessWindow;

namespace
{

TEST(ZVBDrawContextTest, NullContextOrBadOffscreenSizeThrowsTheMissingObjectCode)
{
    EXPECT_THROW(
        {
            try
            {
                // The inner catch checks which code was thrown and rethrows it, because
                // EXPECT_THROW sees just the type.
                ZVBDrawContext context(nullptr);
            }
            catch (CommonResult code)
            {
                EXPECT_EQ(code, kCommonErrNoMemory);
                throw;
            }
        },
        CommonResult);
    for (const auto& [width, height] : {std::pair{0, 4}, std::pair{4, -1}, std::pair{8193, 4}})
    {
        try
        {
            // Each pair spoils one dimension and keeps the other at 4. Without the ADD_FAILURE
            // below, a constructor that did not throw would pass unnoticed.
            ZVBOffscreenContext offscreen(nullptr, width, height, gui::kBlack);
            ADD_FAILURE() << width << " x " << height << " made a surface";
        }
        catch (CommonResult code)
        {
            EXPECT_EQ(code, kCommonErrNoMemory);
        }
    }
}

TEST(ZVBDrawContextTest, ForwardsDrawingAndColoursPassThroughTheHooks)
{
    // A derived context whose colour hook swaps red and blue: what is drawn and what is
    // read back both go through it.
    class Swapped : public ZVBDrawContext
    {
    public:
        using ZVBDrawContext::ZVBDrawContext;
        gui::Color ToToolkitColor(gui::Color c) const override { return gui::Color(c.blue, c.green, c.red); }
        gui::Color FromToolkitColor(gui::Color c) const override
        {
            return gui::Color(c.blue, c.green, c.red);
        }
    };
    HeadlessWindow window(16, 16);
    gui::DrawContext toolkit(window.GetImage(), &window);
    Swapped context(&toolkit);
    context.SetFillColor(gui::Color(200, 0, 10));
    context.FillRect(gui::Rect(0, 0, 4, 4));
    // The fill (200, 0, 10) reaches the window as (10, 0, 200); reading it back swaps it again to
    // (200, 0, 10).
    EXPECT_EQ(window.GetPixel(1, 1), gui::Color(10, 0, 200).ToArgb());
    EXPECT_EQ(context.GetFillColor(), gui::Color(200, 0, 10));
    EXPECT_EQ(context.WaitDoubleClick(), 0);
    EXPECT_EQ(context.GetWindow(), &window);
}

TEST(ZVBDrawContextTest, OffscreenCopiesIntoAnotherFacade)
{
    ZVBOffscreenContext offscreen(nullptr, 8, 8, gui::Color(5, 6, 7));
    EXPECT_EQ(offscreen.GetWidth(), 8);
    EXPECT_EQ(offscreen.GetHeight(), 8);
    HeadlessWindow window(16, 16);
    gui::DrawContext toolkit(window.GetImage(), &window);
    ZVBDrawContext target(&toolkit);
    offscreen.CopyFrom(target, gui::Rect(4, 4, 12, 12));
    // The target rectangle starts at (4, 4), so (3, 3) lies just outside it and must stay
    // untouched.
    EXPECT_EQ(window.GetPixel(4, 4), gui::Color(5, 6, 7).ToArgb());
    EXPECT_EQ(window.GetPixel(3, 3), 0u);
}

TEST(ZVBDrawContextGuardTest, BindTwiceThrowsAndKeepsTheFirstBinding)
{
    HeadlessWindow window(4, 4);
    gui::DrawContext toolkit(window.GetImage(), &window);
    ZVBDrawContext first(&toolkit);
    ZVBDrawContext second(&toolkit);
    gui::View control(gui::Rect(0, 0, 1, 1));
    ZVBDrawContextGuard guard;
    // A new guard has nothing to unbind. The two refused Binds must leave it unbound, or the valid
    // Bind after them would throw.
    EXPECT_THROW(guard.Unbind(), CommonResult);
    EXPECT_THROW(guard.Bind(nullptr, &control), CommonResult);
    EXPECT_THROW(guard.Bind(&first, nullptr), CommonResult);
    guard.Bind(&first, &control);
    try
    {
        guard.Bind(&second, &control);
        ADD_FAILURE() << "second Bind did not throw";
    }
    catch (CommonResult code)
    {
        EXPECT_EQ(code, kZVBErrAlreadyBound);
    }
    EXPECT_EQ(guard.GetContext(), &first);
    guard.Unbind();
    EXPECT_EQ(guard.GetContext(), nullptr);

    struct Owned : ZVBGuardedObject
    {
        // Holds a reference to the caller's flag, which therefore has to outlive the object.
        explicit Owned(bool& gone) : m_gone(gone) {}
        ~Owned() override { m_gone = true; }
        bool& m_gone;
    };
    bool gone = false;
    // Binding again works here because Unbind emptied the guard.
    guard.Bind(&first, &control);
    guard.SetOwned(new Owned(gone));
    // Release destroys the owned object as well as dropping the context and the control.
    guard.Release();
    EXPECT_TRUE(gone);
    EXPECT_EQ(guard.GetContext(), nullptr);
    EXPECT_EQ(guard.GetControl(), nullptr);
}

} // namespace
