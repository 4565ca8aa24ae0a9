/*
 * Checks the table that links type codes with file extensions, and CommonFileTypeList, an ordered
 * set of type codes. Lookups go both ways: several extensions may share a type, and the first row
 * for a type supplies its extension. Extensions match in either letter case.
 */
#include "common/CommonObjectGlobal.h"
#include "common/CommonFileSpec.h"

#include <gtest/gtest.h>

TEST(CommonObjectGlobal, TypeTableLookups)
{
    CommonObjectGlobal global("test");
    EXPECT_STREQ(global.GetName(), "test");
    EXPECT_TRUE(global.HasExtendedFileSystem());
    EXPECT_EQ(global.GetTypeForExtension("WAV"), CommonFourCC("WAVE"));
    EXPECT_EQ(global.GetTypeForExtension("mpeg"), CommonFourCC("MPEG"));
    EXPECT_EQ(global.GetTypeForExtension("cdda"), CommonFourCC("AIFF"));
    EXPECT_TRUE(global.GetTypeForExtension("xyz").IsEmpty());
    EXPECT_STREQ(global.GetExtensionForType(CommonFourCC("AIFF")).GetCString(), "aif");
    EXPECT_STREQ(global.GetExtensionForType(CommonFourCC("MPEG")).GetCString(), "mp3");
    EXPECT_STREQ(global.GetExtensionForType(CommonFourCC("nope")).GetCString(), "");

    // Either half being taken is enough for a refusal: here the extension, in the next check the
    // type.
    EXPECT_EQ(global.AddFileType(CommonFourCC("NEW1"), "ZVB"), kCommonErrAlreadyRegistered);
    EXPECT_EQ(global.AddFileType(CommonFourCC("ZVBp"), "new"), kCommonErrAlreadyRegistered);
    EXPECT_EQ(global.AddFileType(CommonFourCC("NEW1"), "NeW"), kCommonOK);
    EXPECT_EQ(global.GetTypeForExtension("new"), CommonFourCC("NEW1"));
    EXPECT_EQ(global.RemoveFileType(CommonFourCC("NEW1")), kCommonOK);
    EXPECT_EQ(global.RemoveFileType(CommonFourCC("NEW1")), kCommonErrNotRegistered);
    // Removing the first 'AIFF' row uncovers the second.
    EXPECT_EQ(global.RemoveFileType(CommonFourCC("AIFF")), kCommonOK);
    EXPECT_STREQ(global.GetExtensionForType(CommonFourCC("AIFF")).GetCString(), "cdda");

    EXPECT_STREQ(CommonObjectGlobal::Get().GetName(), "ZVBPlugin Q5T Reverb");
    EXPECT_STREQ(CommonFileSpec::GetExtensionForType(CommonFourCC("ZVBp")).GetCString(), "zvb");
}

TEST(CommonFileTypeList, CodesInOrderWithoutRepeats)
{
    // A count of -1 reads codes up to the first empty one, so "Midi" after it is not taken.
    CommonFileTypeList list(-1, CommonFourCC("ZVBp"), CommonFourCC("SYSX"), CommonFourCC(),
                            CommonFourCC("Midi"));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0), CommonFourCC("ZVBp"));
    EXPECT_EQ(list.GetAt(1), CommonFourCC("SYSX"));
    EXPECT_TRUE(list.GetAt(2).IsEmpty());
    EXPECT_TRUE(list.GetAt(-1).IsEmpty());
    // Add returns how many codes went in: 0 for a repeat, 1 for a new one.
    EXPECT_EQ(list.Add(CommonFourCC("SYSX")), 0);
    EXPECT_EQ(list.Add(CommonFourCC("Midi")), 1);
    EXPECT_EQ(list.Contains(CommonFourCC("Midi")), 1);
    EXPECT_EQ(list.Contains(CommonFourCC("WAVE")), 0);

    // The count limits what is read, so "TEXT" is left out.
    CommonFileTypeList two(2, CommonFourCC("WAVE"), CommonFourCC("AIFF"), CommonFourCC("TEXT"));
    EXPECT_EQ(two.GetCount(), 2);
    CommonFileTypeList copy(list);
    EXPECT_EQ(copy.GetCount(), 3);
    copy = two;
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetAt(1), CommonFourCC("AIFF"));
    const CommonFourCC codes[] = {CommonFourCC("TEXT"), CommonFourCC("WAVE"), CommonFourCC(),
                                  CommonFourCC("x   ")};
    // "TEXT" is new, "WAVE" is already there and the empty code ends the array, so one code is
    // added.
    EXPECT_EQ(copy.AddCodes(-1, codes), 1);
}
