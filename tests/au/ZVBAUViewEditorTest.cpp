// The view over a real framework editor (the test product's effect with the editor tests'
// knob and button) in a plain window: the host's clicks, wheel and clock reach the editor
// through the view, the editor draws at the view's place in the window exactly as it draws
// on the VST road, and its gestures reach the host as one begin and one end.

#include "ZVBAUProductEntry.h"
#include "au/ZVBAUView.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/x11/UiX11Keys.h"
#include "tests/ZVBLibrary/gui/ZVBEditorTestSupport.h"

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <cstring>
#include <string>

using namespace platform::au;
namespace gui = platform::gui;
namespace ui = platform::ui;
namespace vst = platform::vst;

namespace
{

// The two offsets are nonzero and differ, so a dropped or swapped offset moves what is drawn or
// clicked.
constexpr int16_t kX = 10;
constexpr int16_t kY = 20;
constexpr int32_t kEditorWidth = 300;
constexpr int32_t kEditorHeight = 450;

class ProductAU final : public zvbau::ZVBAU
{
public:
    explicit ProductAU(ComponentInstance* instance) : zvbau::ZVBAU(instance, ZVBAUTest::ProductEntry) {}
};

OSStatus ProductAUEntry(ComponentInstance* instance, int32_t selector)
{
    return ComponentEntryFor<ProductAU>(instance, selector);
}

OSStatus ViewEntry(ComponentInstance* instance, int32_t selector, const ViewSelectorParams* params)
{
    return ViewEntryFor<zvbau::ZVBAUView>(instance, selector, params);
}

// What the editor sees of a plain host window: it draws through the window's context where
// the view's focus puts it, and reads the host's pointer (in the editor's coordinates) and
// buttons and clock.
class FocusedWindow final : public gui::Window
{
public:
    // Holds a reference to the fixture's window pointer, because this object is built while that
    // pointer is still null and SetUp fills it in later.
    FocusedWindow(ui::HostUi& host, ui::Window*& window) : m_host(host), m_window(window) {}
    ~FocusedWindow() override
    {
        if (m_image)
            cairo_surface_destroy(m_image);
    }

    void SetClient(gui::WindowClient*) override {}
    // Returns a surface covering just the editor's part of the host window, so that what the
    // editor draws at (0, 0) lands at the view's origin. The surface belongs to this object, and
    // the next call destroys it.
    cairo_surface_t* GetImage() override
    {
        cairo_t* context = m_host.GetServices()->windowContext(m_host.GetServices()->context, m_window);
        double x = 0, y = 0;
        // Maps the context's own origin to window pixels; a context moved by (kX, kY) gives (10,
        // 20).
        cairo_user_to_device(context, &x, &y);
        double x1, y1, x2, y2;
        // The extents are in the context's user coordinates, so their differences serve as the
        // width and height in pixels as long as the context is not scaled.
        cairo_clip_extents(context, &x1, &y1, &x2, &y2);
        if (m_image)
            cairo_surface_destroy(m_image);
        m_image = cairo_surface_create_for_rectangle(cairo_get_target(context), x, y, x2 - x1, y2 - y1);
        return m_image;
    }
    int32_t GetWidth() const override { return kEditorWidth; }
    int32_t GetHeight() const override { return kEditorHeight; }
    void Invalidate(const gui::Rect&) override {}
    gui::Point GetPointer() const override { return pointer; }
    int32_t GetButtons() const override { return buttons; }
    bool IsHighlighted() const override { return true; }
    gui::Point GetScreenOrigin() const override { return gui::Point(100, 200); }
    // Starts at 2 to the power 32, so a time cut to 32 bits would lose its upper part. At 50000
    // microseconds this returns that base plus 50.
    uint64_t NowMilliseconds() const override { return 0x1'0000'0000ull + m_host.NowMicroseconds() / 1000; }
    uint32_t GetDoubleClickMilliseconds() const override { return 400; }
    void ShowToolTip(gui::Point, const char*) override {}
    void HideToolTip() override {}

    // Set by the tests by hand. Sending an event does not change it, so a test that moves the
    // mouse has to keep both in step.
    gui::Point pointer;
    int32_t buttons = 0;

private:
    ui::HostUi& m_host;
    ui::Window*& m_window;
    cairo_surface_t* m_image = nullptr;
};

// Takes a place in the editor's coordinates and shifts it into the window's: (5, 5) becomes (15,
// 25).
ui::Event At(uint32_t eventClass, uint32_t kind, gui::Point where)
{
    ui::Event event{};
    event.eventClass = eventClass;
    event.eventKind = kind;
    event.parameters = ui::kParamMouseLocation;
    event.mouseLocation = ui::Point{where.x + kX, where.y + kY};
    return event;
}

struct Gesture
{
    ViewEventId event;
    ParameterId parameter;
};

struct EditorViewTest : testing::Test
{
    ui::HostUi host;
    ui::Window* window = nullptr;
    // Declared after host and window because it keeps references to both; members are destroyed in
    // reverse order, so it goes first.
    FocusedWindow focused{host, window};
    std::unique_ptr<HostUnit> unit;
    std::unique_ptr<HostView> view;
    ZVBTest::TestEditor* editor = nullptr;
    std::vector<Gesture> gestures;
    std::vector<std::pair<ParameterId, float>> values;

    void SetUp() override
    {
        artwork::RegisterTestArtwork();
        // The parent handed to this factory is the pointer given to CreateWindow below, so the
        // cast holds only for a window created with &focused. No new object is made; the fixture
        // keeps ownership.
        ZVBLibrary::ZVBEditorWrapper::SetWindowFactory({[](void* parent, int32_t, int32_t) -> gui::Window*
                                                        { return static_cast<FocusedWindow*>(parent); },
                                                        nullptr});
        window = host.CreateWindow(kEditorWidth + 40, kEditorHeight + 40, 0, &focused);
        OSStatus status = kNoErr;
        unit = HostUnit::Open(ProductAUEntry, &status);
        ASSERT_TRUE(unit) << status;
        // Collects only parameter value changes. The drag test calls DispatchEvents before it
        // reads them.
        unit->AddEventListener(
            [this](const QueuedEvent& event)
            {
                if (event.event.type == EventType::ParameterValueChange)
                    values.emplace_back(event.event.argument.parameter.parameter, event.value);
            });
        vst::AEffect* record =
            static_cast<zvbau::ZVBAU*>(static_cast<UnitBase*>(unit->Instance()->storage))->GetEffect();
        ZVBTestProduct::Plugin& effect = *ZVBTestProduct::EffectOf(record);
        // Fetched before the test editor is built on the same effect, so the product's own editor
        // can still be deleted afterwards. The exchange has to happen before CreateUI opens an
        // editor.
        vst::VstEditorBase* old = effect.getEditor();
        editor = new ZVBTest::TestEditor(&effect, ZVBTest::kBackgroundId);
        delete old;
        view = HostView::Open(ViewEntry, host.GetServices());
        ASSERT_TRUE(view);
        // The callback is a plain function without captures, so the fixture travels as the data
        // pointer.
        view->SetEventListener(
            [](void* data, ComponentInstance*, const AudioUnitParameter* parameter, ViewEventId event,
               const void*) {
                static_cast<EditorViewTest*>(data)->gestures.push_back(Gesture{event, parameter->parameter});
            },
            this);
        // The drag test works out its expected value from the distance moved, which holds only in
        // this mode.
        record->dispatcher(record, vst::effSetEditKnobMode, 0, 2, nullptr, 0.0f); // linear drags
        ASSERT_EQ(view->CreateUI(unit->Instance(), window, kX, kY), kNoErr);
    }
    void TearDown() override
    {
        // The view was created on the unit's instance, so it is closed while that instance still
        // exists.
        view.reset();
        unit.reset();
    }

    ui::Pane* Pane() const { return host.PanesOf(window).at(0); }
    // Reads the effect's own program rather than asking the unit, so a check against it compares
    // two separate paths.
    float Value(int32_t id) const { return editor->GetCurrentProgram()->GetParameter(id)->GetNormalized(); }
    void Idle() { host.AdvanceClock(20000); }
    // The editor's area of the window, as bytes.
    std::vector<uint32_t> EditorPixels() const
    {
        // Row by row, so the pixel (x, y) is at y * kEditorWidth + x; the drag test indexes it
        // that way.
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < kEditorHeight; ++y)
            for (int32_t x = 0; x < kEditorWidth; ++x)
                pixels.push_back(host.GetPixel(window, x + kX, y + kY));
        return pixels;
    }
    // Writes an image for a person to look at, in a folder under the working directory; no test
    // compares it.
    std::string Snapshot(const char* name) const
    {
        const std::string path = std::string("snapshots/") + name + ".png";
        std::system("mkdir -p snapshots");
        host.SavePng(window, path);
        return path;
    }
};

TEST_F(EditorViewTest, TheWindowShowsTheEditorAtTheViewAsTheVstRoadDrawsIt)
{
    host.AdvanceClock(50000); // the first idle brings every control up to date
    ASSERT_EQ(
        host.Send(Pane(), ui::Event{ui::kEventClassControl, ui::kEventControlDraw, 0, {}, 0, 0, 0, 0, {}}),
        kNoErr);
    Snapshot("au-view-plain");

    // Opened only after the view has been drawn, because it replaces the window factory that both
    // roads share.
    ZVBTest::EditorHost vstRoad;
    ASSERT_EQ(vstRoad.Open(), 1);
    vstRoad.Idle();
    vstRoad.hosted.Dispatch(vst::effEditDraw, 0, 0, nullptr);
    // Counting gives one failure with a total, where a check per pixel could report up to 300 *
    // 450 = 135000 of them.
    size_t differing = 0;
    for (int32_t y = 0; y < kEditorHeight; ++y)
        for (int32_t x = 0; x < kEditorWidth; ++x)
            differing += vstRoad.window.GetPixel(x, y) != host.GetPixel(window, x + kX, y + kY) ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    // Nothing outside the view's place was touched.
    for (const gui::Point p : {gui::Point(kX - 1, kY), gui::Point(kX, kY - 1),
                               gui::Point(kX + kEditorWidth, kY + 5), gui::Point(kX + 5, kY + kEditorHeight)})
        EXPECT_EQ(host.GetPixel(window, p.x, p.y), 0u);
    // The VST road went through ZVBTest's factory; the AU road's comes back for the next test.
    ZVBLibrary::ZVBEditorWrapper::SetWindowFactory(
        {[](void* parent, int32_t, int32_t) -> gui::Window* { return static_cast<FocusedWindow*>(parent); },
         nullptr});
}

TEST_F(EditorViewTest, ADragOnTheKnobIsOneGestureTheHostHearsAndRedrawsOnlyTheKnob)
{
    host.AdvanceClock(50000);
    // The editor has to be on screen before the first capture, or the first drawing itself would
    // count as a change.
    host.Send(Pane(), ui::Event{ui::kEventClassControl, ui::kEventControlDraw, 0, {}, 0, 0, 0, 0, {}});
    const std::vector<uint32_t> before = EditorPixels();
    const float start = Value(ZVBTestProduct::kDecay);
    // Drops anything reported while the view was being set up, so the count below covers this drag
    // alone.
    gestures.clear();

    focused.pointer = ZVBTest::kKnobAt.Offset(5, 5);
    focused.buttons = gui::kLButton;
    // The click is the only mouse event sent. The movement and the release are changes to focused,
    // which the editor picks up when the clock advances.
    EXPECT_EQ(host.Send(Pane(), At(ui::kEventClassControl, ui::kEventControlClick, focused.pointer)), kNoErr);
    Idle();
    // From 5 to -95 is 100 pixels upwards, well outside the knob, so the drag must go on after the
    // pointer has left it.
    focused.pointer = ZVBTest::kKnobAt.Offset(5, -95);
    Idle();
    focused.buttons = 0;
    Idle();
    Idle();
    unit->DispatchEvents();

    // 283 pixels cover the whole range, so 100 pixels add about 0.353. The start value must leave
    // that much room below 1.
    EXPECT_NEAR(Value(ZVBTestProduct::kDecay) - start, 100.0f / 283.0f, 1e-4f);
    ASSERT_EQ(gestures.size(), 2u);
    EXPECT_EQ(gestures[0].event, ViewEventId::MouseDownInControl);
    EXPECT_EQ(gestures[1].event, ViewEventId::MouseUpInControl);
    EXPECT_EQ(gestures[0].parameter, static_cast<ParameterId>(ZVBTestProduct::kDecay));
    // The number of value changes on the way is left open; only the last one must match the
    // effect.
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back().first, static_cast<ParameterId>(ZVBTestProduct::kDecay));
    EXPECT_FLOAT_EQ(values.back().second, Value(ZVBTestProduct::kDecay));

    const std::vector<uint32_t> after = EditorPixels();
    gui::Rect changed;
    // Grows a bounding box around every pixel that differs between the two captures.
    for (int32_t y = 0; y < kEditorHeight; ++y)
        for (int32_t x = 0; x < kEditorWidth; ++x)
            if (before[static_cast<size_t>(y * kEditorWidth + x)] !=
                after[static_cast<size_t>(y * kEditorWidth + x)])
                changed = changed.Union(gui::Rect(x, y, x + 1, y + 1));
    // Without this check a drag that redrew nothing would pass the next one, as an empty box fits
    // inside the knob.
    EXPECT_FALSE(changed.IsEmpty());
    const gui::Rect knob(ZVBTest::kKnobAt.x, ZVBTest::kKnobAt.y, ZVBTest::kKnobAt.x + 10,
                         ZVBTest::kKnobAt.y + 10);
    // The union equals the knob only when the changed box lies wholly within its 10 by 10 pixels.
    EXPECT_EQ(changed.Union(knob), knob)
        << changed.left << "," << changed.top << "-" << changed.right << "," << changed.bottom;
    Snapshot("au-view-after-drag");
}

TEST_F(EditorViewTest, AWheelStepOverTheKnobMovesIt)
{
    host.AdvanceClock(50000);
    const float start = Value(ZVBTestProduct::kDecay);
    // The pointer is set in the window as well as in the event, since the editor can ask the
    // window where the mouse is.
    focused.pointer = ZVBTest::kKnobAt.Offset(5, 5);
    ui::Event wheel = At(ui::kEventClassMouse, ui::kEventMouseWheelMoved, focused.pointer);
    // Adds to the flags, because At has already marked the mouse location as present.
    wheel.parameters |= ui::kParamWheelDelta;
    wheel.wheelDelta = 1;
    EXPECT_EQ(host.Send(Pane(), wheel), kNoErr);
    // Only the direction is checked, so the size of a wheel step may change without breaking this.
    EXPECT_GT(Value(ZVBTestProduct::kDecay), start);
}

TEST_F(EditorViewTest, X11KeysReachTheEditorThroughTheView)
{
    // The first two fields are the X11 input and the rest what the editor should receive. A key
    // with a virtual code has character 0 and a printing key has virt 0; Shift with q arrives as
    // 'Q' and still reports the modifier.
    struct Row
    {
        uint32_t keysym;
        uint32_t state;
        int32_t character;
        unsigned char virt;
        unsigned char modifier;
    };
    // X Control has the Command role, which the view hands on as the editor's modifier 8.
    const Row rows[] = {
        {XK_Left, ControlMask, 0, vst::VKEY_LEFT, vst::MODIFIER_CONTROL},
        {XK_BackSpace, 0, 0, vst::VKEY_BACK, 0},
        {XK_q, ShiftMask, 'Q', 0, vst::MODIFIER_SHIFT},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.keysym);
        editor->keys.clear();
        ui::Event event{};
        ASSERT_TRUE(ui::x11::KeyEventFromX11(row.keysym, row.state, true, event));
        // Goes to the window, unlike the clicks and the wheel, which are sent to the view's pane.
        EXPECT_EQ(host.Send(window, event), kNoErr);
        // Stops the test unless exactly one key arrived, which also makes the reads of element 0
        // below valid.
        ASSERT_EQ(editor->keys.size(), 1u);
        EXPECT_EQ(editor->keys[0].character, row.character);
        EXPECT_EQ(editor->keys[0].virt, row.virt);
        EXPECT_EQ(editor->keys[0].modifier, row.modifier);
    }
}

} // namespace
