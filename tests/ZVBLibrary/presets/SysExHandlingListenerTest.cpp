// Dump conversion as the user meets it: a product whose layout gives the SysEx model code
// 5, dumps in the user preset folder and below the icon-data folder, the preset menu
// offering them, the scripted presenter picking one, and the converted presets offered in
// the menu and loaded from it.
#include "ZVBLibrary/presets/SysExHandlingListener.h"

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "tests/ZVBLibrary/presets/PresetTestSupport.h"
#include "tests/ZVBLibrary/presets/SysExTestSupport.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace ZVBLibrary;
using namespace ZVBTest;

namespace
{

Bytes DumpOf(std::initializer_list<SysExMessage> messages, bool midiFile)
{
    Bytes dump;
    for (const SysExMessage& m : messages)
        Append(dump, midiFile ? AsMidiFileEvent(Encode(m)) : Encode(m));
    return dump;
}

void Write(const std::string& path, const Bytes& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    zvb::test::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

class SysExHandlingListenerTest : public ScriptedDialogsTest
{
protected:
    void Make(int32_t modelCode)
    {
        m_hosted.Start();
        ZVBPresetLayout layout = SubPathLayout();
        layout.word[kLayoutSysExModel] = modelCode;
        m_handling = std::make_unique<ZVBPresetHandling>(&Effect(), &layout, nullptr);
    }
    ZVBAudioEffectX& Effect() const { return m_hosted.Effect(); }
    float Decay() const
    {
        return Effect().GetCurrentProgram()->GetParameter(ZVBTestProduct::kDecay)->GetValue();
    }
    std::string BuiltShape()
    {
        m_handling->RescanPresetFolders();
        EXPECT_EQ(m_handling->BuildPresetMenu(&m_menu), kCommonOK);
        return Shape(m_menu);
    }
    void Choose(std::vector<std::string> path)
    {
        m_dialogs.PickMenu(std::move(path));
        EXPECT_EQ(m_menu.ShowAt(nullptr, ZVBMenuPoint(), nullptr), kCommonOK);
    }
    std::string IconData(const std::string& relative) const
    {
        return m_sandbox.Root() + "/docs/Marquell Data/" + relative;
    }

    PresetSandbox m_sandbox;
    HostedEffect m_hosted;
    std::unique_ptr<ZVBPresetHandling> m_handling;
    ZVBPopupButtonItem m_menu;
};

} // namespace

TEST_F(SysExHandlingListenerTest, TheMenuOffersDumpsConvertsThePickedOneAndOffersItsPresets)
{
    Make(5);
    Write(m_sandbox.User("Bank.syx"), DumpOf({{.number = 1, .name = "Warm", .decay = 40}}, false));
    Write(m_sandbox.User("Deeper/Not.syx"), DumpOf({{.number = 1}}, false)); // not at the top
    Write(IconData("Unit/Studio.mid"),
          DumpOf({{.number = 10, .name = "Room", .decay = 20}, {.number = 11, .name = "Hall", .decay = 30}},
                 true));
    EXPECT_EQ(BuiltShape(), "Load Preset,Save Preset,-,Convert:,Marquell{Studio.mid},Bank.syx");
    EXPECT_TRUE(m_menu.GetChild(3)->GetFlags() & kZVBMenuDisabled);

    const float before = Decay();
    Choose({"Bank.syx"});
    EXPECT_TRUE(std::filesystem::is_regular_file(m_sandbox.User("Bank/0_Warm.zvb")));
    EXPECT_TRUE(std::filesystem::is_regular_file(m_sandbox.User("Bank_reg")));
    EXPECT_FLOAT_EQ(Decay(), before);

    // The icon-data dump goes into a folder of its name in the user preset folder.
    Choose({"Marquell", "Studio.mid"});
    EXPECT_TRUE(std::filesystem::is_regular_file(m_sandbox.User("Studio/0/0_Room.zvb")));
    EXPECT_TRUE(std::filesystem::is_regular_file(m_sandbox.User("Studio/0/1_Hall.zvb")));

    // Both dumps are converted now: no longer offered; their presets are listed (in the file
    // system's order) and load from the menu.
    const std::string shape = BuiltShape();
    EXPECT_EQ(shape.rfind("Load Preset,Save Preset,-,My Presets{", 0), 0u) << shape;
    EXPECT_EQ(shape.find("Convert:"), std::string::npos) << shape;
    EXPECT_NE(shape.find("Bank{0_Warm}"), std::string::npos) << shape;
    EXPECT_TRUE(shape.find("Studio{0{0_Room,1_Hall}}") != std::string::npos ||
                shape.find("Studio{0{1_Hall,0_Room}}") != std::string::npos)
        << shape;
    Choose({"My Presets", "Studio", "0", "1_Hall"});
    EXPECT_FLOAT_EQ(Decay(), 7.0f + 30);
}

TEST_F(SysExHandlingListenerTest, WithoutAModelCodeNoDumpIsOffered)
{
    Make(0);
    Write(m_sandbox.User("Bank.syx"), DumpOf({{.number = 1}}, false));
    EXPECT_EQ(BuiltShape(), "Load Preset,Save Preset");
}

TEST_F(SysExHandlingListenerTest, AListenerWithoutItsEffectFails)
{
    Make(5);
    Write(m_sandbox.User("Bank.syx"), DumpOf({{.number = 1}}, false));
    ZVBPresetContext empty;
    SysExHandlingListener listener(&m_menu, SpecOfPosix(m_sandbox.User("Bank.syx")), &empty, 5,
                                   CommonString(zvb::fs::PosixToColon(m_sandbox.User("Bank")).c_str()));
    EXPECT_EQ(listener.Execute(nullptr, nullptr), 1);
    EXPECT_FALSE(std::filesystem::exists(m_sandbox.User("Bank")));
}
