/*
 * Exercises the file spec, which holds a colon-separated path and an optional explicit file type,
 * against both plain strings and real files. Text goes in through SetPathText, is normalised
 * there, and is then split, edited or turned into a POSIX path for the file system. Setting an
 * invalid path throws a result code, while many other operations return one, so the tests check
 * both routes. File system cases work in a temporary folder or a sandbox and convert its POSIX
 * paths to colon form first.
 */
#include "common/CommonFileSpec.h"
#include "common/CommonTime.h"
#include "platform/fs/FsPath.h"
#include "platform/fs/FsTypeStore.h"
#include "tests/support/TempFolder.h"

#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <gtest/gtest.h>

namespace
{

using zvb::test::TempFolder;

std::string S(const CommonString& s)
{
    return s.GetCString();
}

// The colon path of a POSIX path.
std::string Colon(const std::string& posix)
{
    return zvb::fs::PosixToColon(posix);
}

// SetPathText throws on an invalid path, so this helper is for valid ones. Tests of bad paths call
// SetPathText themselves.
CommonFileSpec FileSpecAt(const std::string& colon)
{
    CommonFileSpec fileSpec;
    fileSpec.SetPathText(colon.c_str());
    return fileSpec;
}

// Result codes are thrown by value. A call that throws nothing answers kCommonOK, so a test that
// expects an error fails then too.
CommonResult ThrownBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (CommonResult code)
    {
        return code;
    }
    return kCommonOK;
}

} // namespace

TEST(CommonFileSpec, NormalisesAndSplitsPaths)
{
    struct Case
    {
        const char* text;
        const char* full;
        const char* root;
        const char* folder;
        const char* name;
        const char* extension;
    };
    // Leading, trailing and repeated colons vanish, so ":Disk:Presets:::Hall.zvb:" becomes
    // "Disk:Presets:Hall.zvb". Extensions come back in lower case while the name keeps its own. A
    // lone name has neither root nor folder, a trailing dot gives the extension ".", and a dot in
    // a folder name does not count as one.
    const Case cases[] = {
        {"Disk::Presets:Hall.ZVB", "Disk:Presets:Hall.ZVB", "Disk", "Disk:Presets", "Hall.ZVB", "zvb"},
        {":Disk:Presets:::Hall.zvb:", "Disk:Presets:Hall.zvb", "Disk", "Disk:Presets", "Hall.zvb", "zvb"},
        {"Hall.zvb", "Hall.zvb", "", "", "Hall.zvb", "zvb"},
        {"Disk:Hall.", "Disk:Hall.", "Disk", "Disk", "Hall.", "."},
        {"Disk:a.b:Hall", "Disk:a.b:Hall", "Disk", "Disk:a.b", "Hall", ""},
        {"Disk:A/B.Txt", "Disk:A/B.Txt", "Disk", "Disk", "A/B.Txt", "txt"},
    };
    for (const Case& c : cases)
    {
        CommonFileSpec fileSpec = FileSpecAt(c.text);
        EXPECT_EQ(S(fileSpec.GetFullPath()), c.full) << c.text;
        EXPECT_EQ(S(fileSpec.GetRoot()), c.root) << c.text;
        EXPECT_EQ(S(fileSpec.GetFolderPath()), c.folder) << c.text;
        EXPECT_EQ(S(fileSpec.GetName()), c.name) << c.text;
        EXPECT_EQ(S(fileSpec.GetExtension()), c.extension) << c.text;
        EXPECT_TRUE(fileSpec.IsValid());
    }
    // The two separators trade places, so a slash inside a colon name becomes a colon in the POSIX
    // name.
    EXPECT_EQ(FileSpecAt("Disk:A/B.Txt").GetPosixPath(), "/Disk/A:B.Txt");
    // The type lookup ignores case: "ZVB" finds the type registered for "zvb".
    EXPECT_EQ(FileSpecAt("x:Hall.ZVB").GetExtensionType(), CommonFourCC("ZVBp"));
}

TEST(CommonFileSpec, InvalidPathsThrow)
{
    // Paths without any component and paths with a "." or ".." component are refused, wherever
    // that component stands.
    for (const char* bad : {"", ":", ":::", "Disk:..:etc", "Disk:.:x", "..", "Disk:Presets:.."})
    {
        CommonFileSpec fileSpec;
        EXPECT_EQ(ThrownBy([&] { fileSpec.SetPathText(bad); }), kCommonErrInvalidFileSpec) << bad;
        EXPECT_FALSE(fileSpec.IsValid());
        // A query on an invalid spec throws instead of answering false.
        EXPECT_EQ(ThrownBy([&] { fileSpec.Exists(); }), kCommonErrInvalidFileSpec);
    }
    CommonString empty("");
    // Unlike SetPathText, the constructor accepts an empty path and leaves the spec empty.
    CommonFileSpec fromEmpty(empty, CommonFourCC("ZVBp"), 0);
    EXPECT_TRUE(fromEmpty.IsEmpty());
    CommonString path("Disk:x");
    EXPECT_EQ(ThrownBy([&] { CommonFileSpec bad(path, CommonFourCC("ZVBp"), 7); }), kCommonErrBadMode);
}

TEST(CommonFileSpec, SetFileTypeAppendsOrStores)
{
    struct Case
    {
        const char* path;
        const char* expected;
        CommonResult result;
    };
    // Mode 0 puts the type's extension into the name. An extension of another type stays and gets
    // a second one behind it, reported by a note, while a matching extension is not doubled.
    const Case cases[] = {
        {"Disk:Presets:Hall", "Disk:Presets:Hall.zvb", kCommonOK},
        {"Disk:Presets:Hall.txt", "Disk:Presets:Hall.txt.zvb", kCommonNoteHadExtension},
        {"Disk:Presets:Hall.zvb", "Disk:Presets:Hall.zvb", kCommonOK},
        {"Hall", "Hall.zvb", kCommonOK},
    };
    for (const Case& c : cases)
    {
        CommonFileSpec fileSpec = FileSpecAt(c.path);
        EXPECT_EQ(fileSpec.SetFileType(CommonFourCC("ZVBp"), 0), c.result) << c.path;
        EXPECT_EQ(S(fileSpec.GetFullPath()), c.expected);
    }
    CommonFileSpec fileSpec = FileSpecAt("Disk:Hall.txt");
    // Mode 1 stores the type and leaves the name alone. The note says that the extension, here txt
    // for TEXT, implies a different type.
    EXPECT_EQ(fileSpec.SetFileType(CommonFourCC("ZVBp"), 1), kCommonNoteTypeDiffers);
    EXPECT_EQ(fileSpec.GetFileType(), CommonFourCC("ZVBp"));
    EXPECT_EQ(fileSpec.SetFileType(CommonFourCC("TEXT"), 1), kCommonOK);
    EXPECT_EQ(fileSpec.SetFileType(CommonFourCC("TEXT"), 2), kCommonErrBadMode);
    // A code without an extension leaves the name alone.
    fileSpec = FileSpecAt("Disk:Hall");
    EXPECT_EQ(fileSpec.SetFileType(CommonFourCC("none"), 0), kCommonOK);
    EXPECT_EQ(S(fileSpec.GetFullPath()), "Disk:Hall");
}

TEST(CommonFileSpec, CopiesKeepTheExplicitType)
{
    CommonFileSpec fileSpec = FileSpecAt("Disk:Hall.txt");
    fileSpec.SetFileType(CommonFourCC("ZVBp"), 1);
    CommonFileSpec copy(&fileSpec);
    EXPECT_EQ(S(copy.GetFullPath()), "Disk:Hall.txt");
    EXPECT_EQ(copy.GetStoredFileType(), CommonFourCC("ZVBp"));
    // Without an explicit type the copy stores none either, and GetFileType works TEXT out from
    // the extension.
    CommonFileSpec plain(FileSpecAt("Disk:Hall.txt"));
    CommonFileSpec plainCopy(&plain);
    EXPECT_TRUE(plainCopy.GetStoredFileType().IsEmpty());
    EXPECT_EQ(plainCopy.GetFileType(), CommonFourCC("TEXT"));
    // The cast picks the pointer constructor, which takes null as an empty spec.
    EXPECT_TRUE(CommonFileSpec(static_cast<const ICommonFileSpec*>(nullptr)).IsEmpty());
}

TEST(CommonFileSpec, ExtensionEdits)
{
    CommonFileSpec fileSpec = FileSpecAt("Disk:Presets:Hall.zvb");
    // The result tells whether an extension was removed: 1 for yes, 0 when there was none.
    EXPECT_EQ(fileSpec.RemoveExtension(), 1);
    EXPECT_EQ(S(fileSpec.GetFullPath()), "Disk:Presets:Hall");
    EXPECT_EQ(fileSpec.RemoveExtension(), 0);

    CommonFileSpec longName = FileSpecAt("Disk:" + std::string(300, 'n'));
    // The last argument asks for shortening. Without it the name grows to 300 + 4 = 304 bytes.
    // With it the stem is cut to 251, so that stem and ".zvb" make 255.
    EXPECT_EQ(longName.SetFileTypeAndShorten(CommonFourCC("ZVBp"), true, false), kCommonOK);
    EXPECT_EQ(longName.GetName().GetLength(), 304);
    EXPECT_EQ(longName.SetFileTypeAndShorten(CommonFourCC("ZVBp"), true, true), kCommonOK);
    EXPECT_EQ(S(longName.GetName()), std::string(251, 'n') + ".zvb");

    CommonString path("Disk:Hall.v2");
    // "v2" is not a registered extension, so it counts as part of the name and the new one is
    // appended. The leading dot and the capitals of ".ZVB" are normalised away.
    EXPECT_EQ(CommonFileSpec::ReplaceExtension(path, ".ZVB", CommonFileSpec::kReplaceOnlyRegistered), kCommonOK);
    EXPECT_EQ(S(path), "Disk:Hall.v2.zvb");
    // With no flags the last extension is replaced whatever it is.
    EXPECT_EQ(CommonFileSpec::ReplaceExtension(path, "txt", 0), kCommonOK);
    EXPECT_EQ(S(path), "Disk:Hall.v2.txt");
    // A refused replacement must leave the path as it was.
    EXPECT_EQ(CommonFileSpec::ReplaceExtension(path, "qqq", CommonFileSpec::kReplaceNeedsRegistered),
              kCommonErrExtensionNotRegistered);
    EXPECT_EQ(S(path), "Disk:Hall.v2.txt");
    // An empty extension removes the current one together with its dot.
    EXPECT_EQ(CommonFileSpec::ReplaceExtension(path, "", 0), kCommonOK);
    EXPECT_EQ(S(path), "Disk:Hall.v2");
}

TEST(CommonFileSpec, ShortenNameKeepsTheExtensionAndTerminates)
{
    CommonString path(("Disk:" + std::string(300, 'n') + ".zvb").c_str());
    // The limit covers the last component, not the whole path, and the stem gives way before the
    // extension. A second call finds nothing to cut and answers false.
    EXPECT_TRUE(CommonFileSpec::ShortenName(path, 255));
    EXPECT_EQ(S(path), "Disk:" + std::string(251, 'n') + ".zvb");
    EXPECT_FALSE(CommonFileSpec::ShortenName(path, 255));

    // An extension longer than the limit on its own.
    CommonString longExtension(("Disk:name." + std::string(40, 'e')).c_str());
    // The dot and 40 letters exceed 10 bytes by themselves, so the stem goes completely and the
    // extension is cut to a dot and 9 letters.
    EXPECT_TRUE(CommonFileSpec::ShortenName(longExtension, 10));
    EXPECT_EQ(S(longExtension), "Disk:." + std::string(9, 'e'));
    CommonString zero("Disk:abc.def");
    // A limit of 0 removes the whole name but keeps the folder's colon.
    EXPECT_TRUE(CommonFileSpec::ShortenName(zero, 0));
    EXPECT_EQ(S(zero), "Disk:");

    // Multi-byte characters are never split.
    CommonString utf8("Disk:\xC3\xA9\xC3\xA9\xC3\xA9.x");
    // The name has 8 bytes: three characters of 2 bytes and ".x". A limit of 5 leaves 3 for the
    // stem, which holds one whole character, so the result has 4 bytes and not 5.
    EXPECT_TRUE(CommonFileSpec::ShortenName(utf8, 5));
    EXPECT_EQ(S(utf8), "Disk:\xC3\xA9.x");
}

TEST(CommonFileSpec, QueriesOnTheFileSystem)
{
    TempFolder tmp;
    zvb::test::WriteBytes(tmp.Sub("file.zvb"), "data");
    CommonFileSpec folder = FileSpecAt(Colon(tmp.Path()));
    CommonFileSpec file = FileSpecAt(Colon(tmp.Sub("file.zvb")));
    CommonFileSpec missing = FileSpecAt(Colon(tmp.Sub("missing")));
    EXPECT_TRUE(folder.IsFolder());
    EXPECT_FALSE(folder.IsFile());
    EXPECT_TRUE(file.IsFile());
    EXPECT_FALSE(missing.Exists());
    CommonFSRef ref;
    EXPECT_EQ(missing.GetFSRef(&ref), kCommonErrNothingAtPath);
    EXPECT_EQ(file.GetFSRef(&ref), kCommonOK);
    EXPECT_EQ(ref.m_posixPath, tmp.Sub("file.zvb"));

    CommonFileSpec back;
    EXPECT_EQ(back.SetFromFSRef(ref), kCommonOK);
    EXPECT_EQ(S(back.GetFullPath()), S(file.GetFullPath()));
    // The POSIX root has no component to become a colon path. The spec is cleared before the
    // throw, so the earlier path does not survive the failure.
    EXPECT_EQ(ThrownBy([&] { back.SetFromFSRef(CommonFSRef{"/"}); }), kCommonErrInvalidFileSpec);
    EXPECT_TRUE(back.IsEmpty());
    // One component of 256 bytes is over the 255-byte limit for a name.
    EXPECT_EQ(ThrownBy([&] { back.SetFromFSRef(CommonFSRef{tmp.Sub(std::string(256, 'x'))}); }),
              kCommonErrInvalidFileSpec);

    CommonFileSpec parent;
    EXPECT_EQ(file.GetParentFolder(&parent), kCommonOK);
    EXPECT_EQ(S(parent.GetFullPath()), S(folder.GetFullPath()));
    CommonFileSpec deep = FileSpecAt(Colon(tmp.Sub("none/deeper")));
    // The folder "none" does not exist. On failure the output spec is emptied, so a caller cannot
    // go on with the parent found earlier.
    EXPECT_EQ(deep.GetParentFolder(&parent), kCommonErrParentNotFolder);
    EXPECT_TRUE(parent.IsEmpty());
    // A single component is its own parent, so a loop that climbs by GetParent needs its own stop
    // condition.
    CommonFileSpec volume = FileSpecAt("Disk");
    EXPECT_EQ(volume.GetParent(&parent), kCommonOK);
    EXPECT_EQ(S(parent.GetFullPath()), "Disk");

    // Nothing can lie below an existing file. Appending to a folder does not require the new part
    // to exist.
    EXPECT_EQ(file.AppendPath("x"), kCommonErrIsFile);
    CommonFileSpec appended = folder;
    EXPECT_EQ(appended.AppendPath(":::sub:file.zvb"), kCommonOK);
    EXPECT_EQ(S(appended.GetFullPath()), S(folder.GetFullPath()) + ":sub:file.zvb");
    EXPECT_EQ(appended.AppendPath(".."), kCommonErrInvalidFileSpec);
}

TEST(CommonFileSpec, FileTypeFallsBackFromStoredToExplicitToExtension)
{
    TempFolder tmp;
    zvb::test::WriteBytes(tmp.Sub("a.txt"), "");
    CommonFileSpec fileSpec = FileSpecAt(Colon(tmp.Sub("a.txt")));
    // Nothing is stored with the file yet, so the type comes from the extension.
    EXPECT_TRUE(fileSpec.GetFinderType().IsEmpty());
    EXPECT_EQ(fileSpec.GetFileType(), CommonFourCC("TEXT"));
    fileSpec.SetFileType(CommonFourCC("SYSX"), 1);
    EXPECT_EQ(fileSpec.GetFileType(), CommonFourCC("SYSX"));
    // A type stored with the file wins over the explicit one set on the spec.
    zvb::fs::SetItemTypes(tmp.Sub("a.txt"), CommonFourCC("Midi").Word(), 0);
    EXPECT_EQ(fileSpec.GetFinderType(), CommonFourCC("Midi"));
    EXPECT_EQ(fileSpec.GetFileType(), CommonFourCC("Midi"));
    zvb::fs::SetItemTypes(tmp.Sub("a.txt"), CommonFourCC("????").Word(), 0);
    EXPECT_TRUE(fileSpec.GetFinderType().IsEmpty());
    EXPECT_EQ(fileSpec.GetFileType(), CommonFourCC("SYSX"));
}

TEST(CommonFileSpec, CreatesFolderTrees)
{
    TempFolder tmp;
    CommonFileSpec tree = FileSpecAt(Colon(tmp.Sub("one:two")));
    EXPECT_EQ(S(tree.GetName()), "one/two") << "a colon of a POSIX name shows as a slash";
    tree = FileSpecAt(Colon(tmp.Path()) + ":one:two");
    // Without the flag just the last folder may be created, and its parent "one" is still missing.
    EXPECT_EQ(tree.CreateFolder(false), kCommonErrParentMissing);
    EXPECT_EQ(tree.CreateFolder(true), kCommonOK);
    EXPECT_TRUE(std::filesystem::is_directory(tmp.Sub("one/two")));
    // An existing folder is a mere note for CreateFolder but an error for CreateThisFolder.
    EXPECT_EQ(tree.CreateFolder(true), kCommonNoteFolderExists);
    EXPECT_EQ(tree.CreateThisFolder(), kCommonErrCreateFolder);

    zvb::test::WriteBytes(tmp.Sub("file"), "");
    // A file blocks the tree both as its last component and as a folder on the way.
    EXPECT_EQ(FileSpecAt(Colon(tmp.Sub("file"))).CreateFolderTree(), kCommonErrFileInTheWay);
    EXPECT_EQ(FileSpecAt(Colon(tmp.Sub("file")) + ":below").CreateFolderTree(), kCommonErrFileInTheWay);
    EXPECT_EQ(FileSpecAt("zvb-no-such-volume-here").CreateFolderTree(), kCommonErrCreateVolume);
    // An unset spec gives a returned code here, where Exists would throw it.
    EXPECT_EQ(CommonFileSpec().CreateFolder(true), kCommonErrInvalidFileSpec);
}

TEST(CommonFileSpec, OldStyleRecords)
{
    TempFolder tmp;
    // The name has 80 bytes but the record has room for 63, so it is shortened to 59 letters plus
    // ".zvb". The first byte of m_name holds the length.
    const std::string name = std::string(76, 'n') + ".zvb";
    CommonFileSpec fileSpec = FileSpecAt(Colon(tmp.Path()) + ":" + name);
    CommonFSSpec record;
    ASSERT_EQ(fileSpec.GetFSSpec(&record), kCommonOK);
    EXPECT_EQ(record.m_volume, kCommonFSSpecVolume);
    ASSERT_EQ(record.m_name[0], 63);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.m_name + 1), 63), std::string(59, 'n') + ".zvb");

    // Going through the record loses the cut letters: the folder comes back intact, the name in
    // its short form.
    CommonFileSpec back(record, CommonFourCC("ZVBp"));
    EXPECT_EQ(S(back.GetFolderPath()), S(fileSpec.GetFolderPath()));
    EXPECT_EQ(S(back.GetName()), std::string(59, 'n') + ".zvb");

    CommonFileSpec folder = FileSpecAt(Colon(tmp.Path()));
    ASSERT_EQ(folder.GetFSSpec(&record), kCommonOK);
    // An empty name makes the record stand for the folder itself.
    EXPECT_EQ(record.m_name[0], 0);
    CommonFileSpec folderBack;
    EXPECT_EQ(folderBack.SetFSSpec(record), kCommonOK);
    EXPECT_EQ(S(folderBack.GetFullPath()), S(folder.GetFullPath()));

    EXPECT_EQ(FileSpecAt(Colon(tmp.Sub("no/such"))).GetFSSpec(&record), kCommonErrFSSpec);
    CommonFSSpec bad;
    bad.m_volume = kCommonFSSpecVolume;
    // No folder is known under this id, so the record cannot be resolved.
    bad.m_parentId = 999999;
    EXPECT_EQ(folderBack.SetFSSpec(bad), kCommonErrFSSpec);
    ASSERT_EQ(folder.GetFSSpec(&record), kCommonOK);
    // A name of ".." written by hand is refused, as it is in a path.
    record.m_name[0] = 2;
    record.m_name[1] = '.';
    record.m_name[2] = '.';
    EXPECT_EQ(folderBack.SetFSSpec(record), kCommonErrFSSpec);
}

TEST(CommonFileSpec, ModificationDateInLocalTimeSince1904)
{
    TempFolder tmp;
    zvb::test::WriteBytes(tmp.Sub("dated"), "x");
    // 2001-09-09 01:46:40 UTC and a half second.
    const struct timespec times[2] = {{1000000000, 500000000}, {1000000000, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tmp.Sub("dated").c_str(), times, 0), 0);
    // The C library reads TZ again when tzset is called, so each change of the variable needs that
    // call after it.
    zvb::test::ScopedEnv utc("TZ", "UTC");
    ::tzset();
    CommonDateTime date;
    EXPECT_EQ(FileSpecAt(Colon(tmp.Sub("dated"))).GetModificationDate(&date), kCommonOK);
    // 2082844800 is the number of seconds from 1904 to 1970. The half second survives as 500000
    // microseconds.
    EXPECT_EQ(date.GetMicroseconds(), (1000000000LL + 2082844800LL) * 1000000 + 500000);
    {
        // POSIX zone strings count westwards, so "UTC-2" lies two hours east and adds 7200
        // seconds.
        zvb::test::ScopedEnv east("TZ", "UTC-2");
        ::tzset();
        EXPECT_EQ(FileSpecAt(Colon(tmp.Sub("dated"))).GetModificationDate(&date), kCommonOK);
        EXPECT_EQ(date.GetMicroseconds(), (1000000000LL + 2082844800LL + 7200) * 1000000 + 500000);
    }
    ::tzset();
    CommonDateTime none;
    // A missing file is no error here: the call succeeds and the date stays zero.
    EXPECT_EQ(FileSpecAt(Colon(tmp.Sub("missing"))).GetModificationDate(&none), kCommonOK);
    EXPECT_EQ(none.GetMicroseconds(), 0);
}

TEST(CommonFileSpec, FindsTheSystemFolders)
{
    zvb::test::XdgSandbox sandbox;
    CommonFileSpec folder;
    // Without the create flag a folder that is not there is reported and the output stays empty.
    EXPECT_EQ(CommonFileSpec::FindFolder(zvb::fs::FsDomain::User, zvb::fs::FsFolderKind::ApplicationSupport, false,
                                         &folder),
              zvb::fs::kFsNotFound);
    EXPECT_TRUE(folder.IsEmpty());
    ASSERT_EQ(CommonFileSpec::FindFolder(zvb::fs::FsDomain::User, zvb::fs::FsFolderKind::ApplicationSupport, true,
                                         &folder),
              kCommonOK);
    EXPECT_EQ(folder.GetPosixPath(), sandbox.Root().Sub("data"));
    EXPECT_TRUE(folder.IsFolder());
    // AppendPath changes the path alone. The three folders appear on disk with CreateFolder.
    EXPECT_EQ(folder.AppendPath("Kvendal:Q5T Reverb:Presets"), kCommonOK);
    EXPECT_EQ(folder.CreateFolder(true), kCommonOK);
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.Root().Sub("data/Kvendal/Q5T Reverb/Presets")));
}
