/*
 * Stores static parameter values and key shortcuts in a registry and loads them back into a bank.
 * Saving works from program 0, and loading spreads each value over every program. Public values
 * are floats under readable keys, while private values and shortcuts are streams of big-endian
 * bytes. Loading passes over entries it cannot use, so one bad entry does not block those after
 * it. The last test covers the preferences file, which reads both the machine-wide and the user's
 * file but writes only the user's.
 */
#include "ZVBLibrary/ZVBStaticParameters.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBPresetTestSupport.h"
#include "common/CommonMemStream.h"
#include "tests/common/registry/RegistryTestSupport.h"

using namespace ZVBLibrary;
using zvb::test::Store;
using zvb::test::XdgSandbox;

namespace
{

constexpr uint32_t kPublic = kZVBParamStaticPublic | kZVBParamGlobal | kZVBParamAutomatable;
constexpr uint32_t kPrivate = kZVBParamStaticPrivate | kZVBParamGlobal | kZVBParamNotAutomatable;
const char* const kKey = "Effects/Test FX";

// IDs: 0 plain, 1 public static, 2 plain, 3 public static (all automatable), 4 private
// static, 5 plain not automatable.
ZVBVstPreset StaticTemplate()
{
    return ZVBTest::MakeTemplate({{kZVBParamAutomatable},
                                  {kPublic},
                                  {kZVBParamAutomatable},
                                  {kPublic},
                                  {kPrivate},
                                  {kZVBParamNotAutomatable}});
}

class StaticParameters : public ::testing::Test
{
protected:
    // Three programs, each with its own clones, so a test can tell whether a loaded value reached
    // all of them.
    StaticParameters() { ZVBTest::FillBank(m_bank, StaticTemplate(), 3); }

    ZVBPreferencesOwner Owner(ZVBVstPresetBank& bank) const
    {
        ZVBPreferencesOwner owner;
        // Only a pointer is kept, so the bank must outlive the owner.
        owner.bank = &bank;
        // Forms the last part of kKey, and the ID below is the one Record writes; the three have
        // to agree.
        owner.effectName = "Test FX";
        owner.uniqueID = 0x51355452;
        return owner;
    }
    ZVBParameterBase* Parameter(ZVBVstPresetBank& bank, int32_t program, int32_t id)
    {
        return bank.GetProgram(program)->GetParameter(id);
    }
    void SaveAll(Store& store)
    {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(SaveStaticParameters(store.Registry(), Owner(m_bank)), kCommonOK);
        ASSERT_EQ(SaveShortcuts(store.Registry(), Owner(m_bank)), kCommonOK);
    }
    std::string StreamBytes(Store& store, const std::string& path)
    {
        REGHandle key = 0;
        uint32_t size = 0;
        if (store->OpenKey(kREGUserRoot, path.c_str(), kREGTypeStream, &key) != kCommonOK ||
            store->GetValueSize(key, &size) != kCommonOK)
            return "<missing>";
        std::string bytes(size, '\0');
        store->GetValue(key, bytes.data(), size);
        return bytes;
    }
    void PutStream(Store& store, const std::string& path, const std::string& bytes)
    {
        REGHandle key = store.Make(path, kREGTypeStream);
        ASSERT_EQ(store->SetValue(key, bytes.data(), static_cast<uint32_t>(bytes.size())), kCommonOK);
    }

    ZVBVstPresetBank m_bank;
};

// Builds the expected bytes of one shortcut: four big-endian words (length, plug-in ID, parameter
// ID, character), then virtual key, modifier and two zero bytes. That makes 4 * 4 + 4 = 20, the
// length in the first word.
std::string Record(int32_t id, int32_t character, unsigned char virt, unsigned char modifier)
{
    auto be = [](uint32_t v)
    {
        // The casts keep only the low byte of each shift, so 20 becomes 00 00 00 14.
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    return be(20) + be(0x51355452) + be(static_cast<uint32_t>(id)) + be(static_cast<uint32_t>(character)) +
           std::string{static_cast<char>(virt), static_cast<char>(modifier), 0, 0};
}

} // namespace

TEST_F(StaticParameters, KeyNamesCountNonAutomatableFromTheAutomatableCount)
{
    ZVBString text;
    ZVBStdParameter<float> automatable(3, 0, 0, 1, "Gain", "", "%f", "%f", 0, kPublic);
    ZVBStdParameter<float> hidden(7, 0, 0, 1, "Hidden", "", "%f", "%f", 0, kPrivate);
    ZVBStdParameter<float> wide(0x12345, 0, 0, 1, "Wide", "", "%f", "%f", 0, kPublic);
    // The number after the @ is hexadecimal. An automatable parameter uses its ID, so 3 gives
    // 0003.
    MakeStaticParameterKey(text, &automatable, 5);
    EXPECT_STREQ(text.GetText(), "Gain@0003");
    // A parameter that is not automatable is counted from the automatable count: 7 - 5 = 2. If a
    // further automatable parameter moved it to 8, 8 - 6 would still give 2 and the stored key
    // would still fit.
    MakeStaticParameterKey(text, &hidden, 5);
    EXPECT_STREQ(text.GetText(), "Hidden@0002");
    // Four digits are a minimum; a larger ID is written in full and not cut.
    MakeStaticParameterKey(text, &wide, 5);
    EXPECT_STREQ(text.GetText(), "Wide@12345");
}

TEST_F(StaticParameters, SavedValuesAndShortcutsComeBackInEveryProgram)
{
    Store store;
    // Only program 0 is changed, so the values saved must come from there.
    Parameter(m_bank, 0, 1)->SetValue(0.75f);
    Parameter(m_bank, 0, 4)->SetValue(0.25f);
    Parameter(m_bank, 0, 3)->SetKeyAssignment(VstKeyCode{0, 58, 1}); // Shift+F3
    Parameter(m_bank, 0, 5)->SetKeyAssignment(VstKeyCode{'q', 0, 0});
    SaveAll(store);

    EXPECT_FLOAT_EQ(store.Float(std::string(kKey) + "/Static/Public/P@0001"), 0.75f);
    // Parameter 4 is the first after four automatable ones, so its number is 4 - 4 = 0. The bytes
    // are 0.25 as a big-endian IEEE float, 0x3E800000.
    EXPECT_EQ(StreamBytes(store, std::string(kKey) + "/Static/Private/P@0000"),
              std::string("\x3E\x80\x00\x00", 4));
    // The key is a running number, not the parameter ID: parameter 3 is stored under 0 and
    // parameter 5 under 1.
    EXPECT_EQ(StreamBytes(store, std::string(kKey) + "/Static/Shortcuts/0"), Record(3, 0, 58, 1));
    EXPECT_EQ(StreamBytes(store, std::string(kKey) + "/Static/Shortcuts/1"), Record(5, 'q', 0, 0));

    ZVBVstPresetBank fresh;
    // Starts with template defaults, so 0.75 and 0.25 can only come from the store.
    ZVBTest::FillBank(fresh, StaticTemplate(), 3);
    EXPECT_EQ(LoadStaticParameters(store.Registry(), Owner(fresh)), kCommonOK);
    EXPECT_EQ(LoadShortcuts(store.Registry(), Owner(fresh)), kCommonOK);
    for (int32_t program = 0; program < 3; ++program)
    {
        EXPECT_FLOAT_EQ(Parameter(fresh, program, 1)->GetValue(), 0.75f) << program;
        EXPECT_FLOAT_EQ(Parameter(fresh, program, 4)->GetValue(), 0.25f) << program;
        EXPECT_EQ(Parameter(fresh, program, 3)->GetKeyAssignment(), (VstKeyCode{0, 58, 1})) << program;
    }
    // Parameter 0 is not static and must keep its default, which program 1 of the first bank still
    // has.
    EXPECT_FLOAT_EQ(Parameter(fresh, 0, 0)->GetValue(), Parameter(m_bank, 1, 0)->GetValue());
}

TEST_F(StaticParameters, SavingRewritesThePluginKeyWhole)
{
    Store store;
    // Leftovers of an earlier save: a parameter the bank does not have and a shortcut number
    // higher than this save uses.
    store.SetFloat(std::string(kKey) + "/Static/Public/Gone@0009", 1.0f);
    PutStream(store, std::string(kKey) + "/Static/Shortcuts/7", Record(1, 'x', 0, 0));
    store.SetFloat("Effects/Other FX/Kept", 2.0f);
    SaveAll(store);
    // NaN stands for a value that is not there. The neighbouring plug-in's key below must survive,
    // so only this plug-in's part is cleared.
    EXPECT_TRUE(std::isnan(store.Float(std::string(kKey) + "/Static/Public/Gone@0009")));
    EXPECT_EQ(StreamBytes(store, std::string(kKey) + "/Static/Shortcuts/7"), "<missing>");
    EXPECT_FLOAT_EQ(store.Float("Effects/Other FX/Kept"), 2.0f);
}

TEST_F(StaticParameters, WithoutStaticParametersOnlyShortcutsAreStored)
{
    ZVBVstPresetBank plain;
    ZVBTest::FillBank(plain, ZVBTest::MakeTemplate({{kZVBParamAutomatable}, {kZVBParamAutomatable}}), 1);
    // A shortcut does not need a static parameter; a plain one can have it too.
    Parameter(plain, 0, 1)->SetKeyAssignment(VstKeyCode{'a', 0, 0});
    Store store;
    EXPECT_EQ(SaveStaticParameters(store.Registry(), Owner(plain)), kCommonOK);
    EXPECT_EQ(SaveShortcuts(store.Registry(), Owner(plain)), kCommonOK);
    REGHandle key = 0;
    // With nothing static to store, saving succeeds without creating the key.
    EXPECT_EQ(
        store->OpenKey(kREGUserRoot, (std::string(kKey) + "/Static/Public").c_str(), kREGTypeDefault, &key),
        kREGErrNotFound);
    EXPECT_EQ(StreamBytes(store, std::string(kKey) + "/Static/Shortcuts/0"), Record(1, 'a', 0, 0));
}

TEST_F(StaticParameters, FirstRunLoadsNothingAndChangesNothing)
{
    Store store;
    const float before = Parameter(m_bank, 0, 1)->GetValue();
    EXPECT_EQ(LoadStaticParameters(store.Registry(), Owner(m_bank)), kCommonOK);
    // On an empty store the two loads differ: static values report success, shortcuts report not
    // found. A caller has to take the latter as a normal first run.
    EXPECT_EQ(LoadShortcuts(store.Registry(), Owner(m_bank)), kREGErrNotFound);
    EXPECT_FLOAT_EQ(Parameter(m_bank, 0, 1)->GetValue(), before);
}

// A version that adds a static parameter finds no key for it; the values stored after it
// must still load.
TEST_F(StaticParameters, LoadingPassesOverValuesItCannotUse)
{
    Store store;
    const std::string statics = std::string(kKey) + "/Static/";
    store.Make(statics + "Public/P@0001", kREGTypeStream); // another type than the float
    store.SetFloat(statics + "Public/P@0003", 0.5f);
    // Two bytes of a four-byte float; the value must be left alone, not filled up with zeros.
    PutStream(store, statics + "Private/P@0000", std::string("\x3E\x80", 2)); // short value
    const std::string shortcuts = std::string(kKey) + "/Static/Shortcuts/";
    PutStream(store, shortcuts + "0", Record(99, 'z', 0, 0));          // no such parameter
    // 25 bytes instead of 20. The ID in it is valid, so only the length gives it away.
    PutStream(store, shortcuts + "1", Record(1, 'y', 0, 0) + "extra"); // longer than a record
    // The explicit length is needed, as a string built from the literal alone would end at its
    // first zero byte.
    PutStream(store, shortcuts + "2", std::string("\0\0\0\x14", 4));   // no parameter ID
    // The one good record comes last, so it loads only if the three before it are skipped and do
    // not end the loop.
    PutStream(store, shortcuts + "3", Record(2, 'w', 0, 0));
    const float id1 = Parameter(m_bank, 0, 1)->GetValue();
    const float id4 = Parameter(m_bank, 0, 4)->GetValue();

    EXPECT_EQ(LoadStaticParameters(store.Registry(), Owner(m_bank)), kCommonOK);
    EXPECT_EQ(LoadShortcuts(store.Registry(), Owner(m_bank)), kCommonOK);
    EXPECT_FLOAT_EQ(Parameter(m_bank, 0, 1)->GetValue(), id1);
    // Read from program 2 to show that the good value reached the other programs as well, after
    // the unusable entry before it.
    EXPECT_FLOAT_EQ(Parameter(m_bank, 2, 3)->GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(Parameter(m_bank, 0, 4)->GetValue(), id4);
    EXPECT_EQ(Parameter(m_bank, 0, 1)->GetKeyAssignment(), VstKeyCode{});
    // Parameter 0 would get the shortcut if the missing ID of the short record were read as zero.
    EXPECT_EQ(Parameter(m_bank, 0, 0)->GetKeyAssignment(), VstKeyCode{});
    EXPECT_EQ(Parameter(m_bank, 0, 2)->GetKeyAssignment(), (VstKeyCode{'w', 0, 0}));
}

TEST_F(StaticParameters, NoProgramZeroIsAMissingObject)
{
    ZVBVstPresetBank empty;
    Store store;
    // The loads and the shortcut save need program 0 for its parameter list; without it they all
    // return the same error.
    EXPECT_EQ(LoadStaticParameters(store.Registry(), Owner(empty)), kCommonErrNoMemory);
    EXPECT_EQ(LoadShortcuts(store.Registry(), Owner(empty)), kCommonErrNoMemory);
    EXPECT_EQ(SaveShortcuts(store.Registry(), Owner(empty)), kCommonErrNoMemory);
}

TEST_F(StaticParameters, AnInstrumentKeepsItsKeysUnderSynths)
{
    Store store;
    ZVBPreferencesOwner owner = Owner(m_bank);
    // This flag alone moves the keys from "Effects" to "Synths".
    owner.instrument = true;
    ZVBString path;
    EXPECT_EQ(GetRegistryPath(store.Registry(), owner, path), kCommonOK);
    EXPECT_STREQ(path.GetText(), "Synths/Test FX");
}

TEST(PreferencesFile, SavesOnlyTheUsersFileAndReadsBoth)
{
    XdgSandbox sandbox;
    std::filesystem::create_directories(sandbox.LocalPrefs());
    {
        Store machine;
        const float value = 3.0f;
        // Goes under the local root, the machine-wide half of the registry.
        ASSERT_EQ(machine->SetValue(machine.Make("Machine/Value", kREGTypeFloat, kREGLocalRoot), &value, 4),
                  kCommonOK);
        ASSERT_EQ(machine.Access()->SaveFile(ZVBPreferencesFile::kFileName, 1), kCommonOK);
        // Removes any user file at this point, so the one found at the end must come from the Save
        // under test.
        std::filesystem::remove(sandbox.UserPrefs() + "/" + ZVBPreferencesFile::kFileName);
    }
    const std::string localFile = sandbox.LocalPrefs() + "/" + ZVBPreferencesFile::kFileName;
    struct stat before = {};
    // Asserted, since without this inode the comparison at the end would mean nothing.
    ASSERT_EQ(::stat(localFile.c_str(), &before), 0);
    // A normal user cannot write the machine-wide folder; root could, so the file's inode
    // tells whether it was replaced.
    std::filesystem::permissions(sandbox.LocalPrefs(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        ZVBPreferencesFile file;
        EXPECT_EQ(file.Load(), kCommonOK);
        REGHandle key = 0;
        // The value is found under the local root, so Load has read the machine-wide file too.
        EXPECT_EQ(file.Registry()->OpenKey(kREGLocalRoot, "Machine/Value", kREGTypeFloat, &key), kCommonOK);
        // A change under the user root gives Save something to write.
        EXPECT_EQ(file.Registry()->CreateKey(kREGUserRoot, "EnableSupportMenu", kREGTypeDefault, &key),
                  kCommonOK);
        EXPECT_TRUE(HasSupportMenuKey(file.Registry()));
        // Succeeds although the machine-wide folder is read-only now.
        EXPECT_EQ(file.Save(), kCommonOK);
    }
    // Write permission is needed again to delete the files in this folder later.
    std::filesystem::permissions(sandbox.LocalPrefs(), std::filesystem::perms::owner_all);
    struct stat after = {};
    ASSERT_EQ(::stat(localFile.c_str(), &after), 0);
    // A new file renamed over the old one would have another inode.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(std::filesystem::exists(sandbox.UserPrefs() + "/" + ZVBPreferencesFile::kFileName));
    // A second object has only the disk to read from, so finding the key proves it was saved.
    ZVBPreferencesFile again;
    EXPECT_EQ(again.Load(), kCommonOK);
    EXPECT_TRUE(HasSupportMenuKey(again.Registry()));
}
