// The view through a plug-in library, as a host finds it: the unit's interface list names
// the view, the host opens the view entry of the same library and creates the interface in
// one of its windows. The library here holds the framework's test product, whose editor has
// no rectangle: the view refuses it with nothing opened, in either close order.

#include "au/ZVBAUIdentity.h"
#include "platform/au/AuHost.h"
#include "platform/ui/UiHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::au;
namespace ui = platform::ui;

namespace
{

struct Module : testing::Test
{
    std::unique_ptr<PluginLibrary> library;
    ui::HostUi host;
    ui::Window* window = nullptr;
    std::unique_ptr<HostUnit> unit;
    std::unique_ptr<HostView> view;

    void SetUp() override
    {
        std::string error;
        library = PluginLibrary::Load(ZVB_AU_TEST_PLUGIN, error);
        ASSERT_TRUE(library) << error;
        unit = HostUnit::Open(library->Entry("ZVBAUEntry"));
        ASSERT_TRUE(unit);
        window = host.CreateWindow(400, 500, 0);
    }
    void TearDown() override
    {
        view.reset();
        unit.reset();
    }
};

TEST_F(Module, TheUnitNamesItsViewAndTheLibraryOpensItForTheUnit)
{
    uint32_t size = 0;
    ASSERT_EQ(unit->GetPropertyInfo(kPropertyUIComponentList, kScopeGlobal, 0, &size, nullptr), kNoErr);
    ASSERT_EQ(size, sizeof(ComponentDescription));
    ComponentDescription description{};
    ASSERT_EQ(unit->Get(kPropertyUIComponentList, kScopeGlobal, 0, description), kNoErr);
    EXPECT_EQ(description.type, FourCC("auvw"));
    EXPECT_EQ(description.subType, FourCC("ZvTs")); // the test product's unique ID
    EXPECT_EQ(description.manufacturer, FourCC("VST "));

    auto entry = library->ViewEntry("ZVBAUViewEntry");
    ASSERT_NE(entry, nullptr);
    OSStatus status = kNoErr;
    view = HostView::Open(entry, host.GetServices(), &status);
    ASSERT_TRUE(view) << status;
    EXPECT_EQ(view->Call(99, nullptr), kBadComponentSelector);
    EXPECT_EQ(view->CreateUI(unit->Instance(), window, 10, 20), kErrFailedInitialization);
    EXPECT_TRUE(host.PanesOf(window).empty());
    EXPECT_EQ(host.HandlerCount(), 0u);
    void* registered = &status;
    ASSERT_EQ(unit->Get(64001, kScopeGlobal, 0, registered), kNoErr);
    EXPECT_EQ(registered, nullptr);
    host.AdvanceClock(100000); // the idle timer finds nothing to idle
}

TEST_F(Module, EitherCloseOrderLeavesTheHostClean)
{
    auto entry = library->ViewEntry("ZVBAUViewEntry");
    for (const bool unitFirst : {false, true})
    {
        SCOPED_TRACE(unitFirst ? "unit first" : "view first");
        if (!unit)
            unit = HostUnit::Open(library->Entry("ZVBAUEntry"));
        view = HostView::Open(entry, host.GetServices());
        ASSERT_TRUE(view);
        view->CreateUI(unit->Instance(), window, 10, 20);
        if (unitFirst)
            unit.reset();
        host.AdvanceClock(60000);
        view.reset();
        unit.reset();
        EXPECT_EQ(host.TimerCount(), 0u);
        EXPECT_EQ(host.HandlerCount(), 0u);
    }
}

} // namespace
