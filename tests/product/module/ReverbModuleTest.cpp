// The reverb's module as hosts load it: through dlopen, with only its entries visible, as a VST
// 2.x plug-in and as an Audio Unit from the same file, both roads sounding alike.
#include "platform/au/AuHost.h"
#include "platform/au/AuUnitBase.h"
#include "platform/cf/CfObject.h"
#include "platform/cf/CfString.h"
#include "platform/ui/UiHost.h"
#include "tests/product/FactoryNames.h"
#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"
#include "tools/reverb-render/WavFiles.h"
#include "tools/vst-host/VstHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

using namespace platform::au;
namespace vst = platform::vst;

namespace
{

// Runs nm on the module's dynamic symbol table and keeps the last word of each line. If the pipe
// cannot be opened the set is empty, which fails the caller's comparison.
std::set<std::string> ExportedSymbols(const std::string& path)
{
    std::set<std::string> names;
    FILE* pipe = ::popen(("nm -D --defined-only " + path).c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        std::string text(line);
        // The line end must go first, or it would become part of the name; a trailing space would
        // leave the last word empty.
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        // A line such as "0000000000001139 T main" gives "main"; a line without a space is kept
        // whole.
        const size_t space = text.rfind(' ');
        names.insert(space == std::string::npos ? text : text.substr(space + 1));
    }
    ::pclose(pipe);
    return names;
}

// GoogleTest builds a new fixture for each test, so no test sees the preferences or files of
// another.
class ReverbModule : public ::testing::Test
{
protected:
    zvb::test::XdgSandbox m_sandbox; // the preferences the plug-in reads and writes
    zvb::test::TempFolder m_folder;
};

TEST_F(ReverbModule, ShowsOnlyItsEntries)
{
    // Sets are compared whole, so an extra visible symbol fails the test just as a lost entry
    // does.
    EXPECT_EQ(ExportedSymbols(REVERB_MODULE_PATH),
              (std::set<std::string>{"VSTPluginMain", "main", "main_macho", "ZVBAUEntry", "ZVBAUViewEntry"}));
}

TEST_F(ReverbModule, TwoInstancesLiveInOneProcessAndTheModuleLoadsAgain)
{
    // Both hosts go out of scope at the end of a round, so the second round loads the module after
    // the first pair is gone.
    for (int round = 0; round < 2; ++round)
    {
        std::string error;
        auto first = zvb::vsthost::VstHost::Load(REVERB_MODULE_PATH, {}, error);
        ASSERT_NE(first, nullptr) << error;
        auto second = zvb::vsthost::VstHost::Load(REVERB_MODULE_PATH, {}, error);
        ASSERT_NE(second, nullptr) << error;
        ASSERT_EQ(first->Open(), 0);
        ASSERT_EQ(second->Open(), 0);
        EXPECT_EQ(first->GetText(vst::effGetEffectName, 0, 64), "Q5T Reverb");
        // Only the first instance changes program; the second must still show the first factory
        // name, which proves that they do not share the current program.
        first->Dispatch(vst::effSetProgram, 0, 14);
        EXPECT_EQ(first->GetText(vst::effGetProgramName, 0, 64), "Hall 1");
        EXPECT_EQ(second->GetText(vst::effGetProgramName, 0, 64), ZVBTest::kFactoryNames[0]);
    }
}

TEST_F(ReverbModule, AsAnAudioUnitItOffersTheFactoryBankAndTheEffectsDisplays)
{
    std::string error;
    // Declared before the unit, so that it is destroyed after it: the unit's code lives in the
    // loaded module.
    auto library = PluginLibrary::Load(REVERB_MODULE_PATH, error);
    ASSERT_NE(library, nullptr) << error;
    OSStatus status = kNoErr;
    std::unique_ptr<HostUnit> unit = HostUnit::Open(library->Entry("ZVBAUEntry"), &status);
    ASSERT_NE(unit, nullptr) << status;
    ASSERT_EQ(unit->Initialize(), kNoErr);
    const PresetList* presets = nullptr;
    ASSERT_EQ(unit->Get(kPropertyFactoryPresets, kScopeGlobal, 0, presets), kNoErr);
    ASSERT_EQ(presets->Count(), 36u);
    for (size_t i = 0; i < 36; ++i)
    {
        EXPECT_EQ(presets->At(i).name->Utf8(), ZVBTest::kFactoryNames[i]) << i;
        EXPECT_EQ(presets->At(i).number, static_cast<int32_t>(i));
    }
    // The list is the caller's to release, and its names are read before that.
    Release(presets);

    constexpr ParameterId kPreDelay = 2;
    ASSERT_EQ(unit->SetParameter(kPreDelay, kScopeGlobal, 0, 0.5f), kNoErr);
    const float half = 0.5f;
    // The request holds a pointer to the value, so half has to stay alive through the call. The
    // string starts null and is filled in by Get, then released here once its text has been
    // compared.
    ParameterStringFromValue request{kPreDelay, &half, nullptr};
    ASSERT_EQ(unit->Get(kPropertyParameterStringFromValue, kScopeGlobal, 0, request), kNoErr);
    ASSERT_NE(request.string, nullptr);
    EXPECT_EQ(request.string->Utf8(), "50.0ms");
    platform::cf::Release(request.string);
    unit.reset();
}

// A host finds the reverb's view in the unit's interface list and opens it from the same module.
TEST_F(ReverbModule, AsAnAudioUnitItNamesItsViewWhichTheModuleOpens)
{
    std::string error;
    auto library = PluginLibrary::Load(REVERB_MODULE_PATH, error);
    ASSERT_NE(library, nullptr) << error;
    std::unique_ptr<HostUnit> unit = HostUnit::Open(library->Entry("ZVBAUEntry"));
    ASSERT_NE(unit, nullptr);
    ComponentDescription description{};
    ASSERT_EQ(unit->Get(kPropertyUIComponentList, kScopeGlobal, 0, description), kNoErr);
    EXPECT_EQ(description.type, FourCC("auvw"));
    EXPECT_EQ(description.subType, FourCC("Q5TR"));
    // The trailing space counts: each of these codes is four characters long.
    EXPECT_EQ(description.manufacturer, FourCC("VST "));
    // Outlives the view, so its timers can still be counted once the view is gone.
    platform::ui::HostUi windows;
    OSStatus status = kNoErr;
    std::unique_ptr<HostView> view =
        HostView::Open(library->ViewEntry("ZVBAUViewEntry"), windows.GetServices(), &status);
    ASSERT_NE(view, nullptr) << status;
    // An unknown selector must be refused with an error code, even on a view that has not created
    // its UI.
    EXPECT_EQ(view->Call(99, nullptr), kBadComponentSelector);
    view.reset();
    unit.reset();
    // A timer left behind would later call into a view that no longer exists.
    EXPECT_EQ(windows.TimerCount(), 0u);
}

// The same program, signal and blocks through au-host and through the VST road of the render
// tool give the same samples; at 32 kHz, where the reverb does not run, the input comes back.
TEST_F(ReverbModule, TheAudioUnitRoadRendersWhatTheVstRoadRenders)
{
    const std::string module = REVERB_MODULE_PATH;
    // The first four rates exercise the reverb itself, the last one the pass-through.
    for (const int rate : {44100, 48000, 88200, 96000, 32000})
    {
        SCOPED_TRACE(rate);
        const std::string common =
            " --signal impulse --seconds 0.5 --block 256 --rate " + std::to_string(rate);
        // Both names are reused for every rate. Each tool must exit with 0 before its file is
        // read, so a failed run cannot pass on the previous rate's output.
        const std::string auWav = m_folder.Sub("au.wav");
        const std::string vstWav = m_folder.Sub("vst.wav");
        ASSERT_EQ(zvb::test::RunShell(std::string(AU_HOST_PATH) + " " + module + common + " --preset 14 " +
                                      auWav + " >/dev/null 2>&1"),
                  0);
        ASSERT_EQ(zvb::test::RunShell(std::string(REVERB_RENDER_PATH) + " --plugin " + module + common +
                                      " --program 14 " + vstWav + " >/dev/null 2>&1"),
                  0);
        zvb::render::StereoAudio au, vstRoad;
        std::string error;
        ASSERT_TRUE(zvb::render::ReadAudioFile(auWav, au, error)) << error;
        ASSERT_TRUE(zvb::render::ReadAudioFile(vstWav, vstRoad, error)) << error;
        ASSERT_EQ(au.left.size(), vstRoad.left.size());
        // Samples are compared exactly, with no tolerance: both roads have to do the same
        // arithmetic on the same blocks.
        EXPECT_EQ(au.left, vstRoad.left);
        EXPECT_EQ(au.right, vstRoad.right);
        if (rate == 32000)
        {
            // The input is a unit impulse, so the untouched signal is 1 at sample 0 and 0 after
            // it. The equality above alone would also hold if both roads were wrong in the same
            // way.
            EXPECT_EQ(au.left[0], 1.0f);
            // ASSERT stops at the first wrong sample instead of reporting thousands.
            for (size_t i = 1; i < au.left.size(); ++i)
                ASSERT_EQ(au.left[i], 0.0f) << i;
        }
    }
}

} // namespace
