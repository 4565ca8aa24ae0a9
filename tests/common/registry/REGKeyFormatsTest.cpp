#include "common/registry/KVRegistry.h"
#include "common/registry/REGKeyFormats.h"
#include "tests/common/registry/RegistryTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "tests/support/TestSeed.h"

using zvb::test::Contents;
using zvb::test::Fill;
using zvb::test::Store;

namespace
{

const std::string kHeader = "////////////////////////////////////////////////////////////////////////////////\r"
                            "//              This is an automatically created preference file.             //\r"
                            "//                                DO NOT EDIT!                                //\r"
                            "////////////////////////////////////////////////////////////////////////////////\r"
                            "KVREGBASE \"01.00\"\r";

std::string SaveText(Store& store)
{
    CommonMemStreamWrapper stream(true, 2048);
    EXPECT_EQ(store.Access()->SaveText(stream.Get()), kCommonOK);
    return Contents(stream);
}

CommonResult LoadText(Store& store, const std::string& text)
{
    CommonMemStreamWrapper stream(true, 2048);
    Fill(stream, text);
    return store.Access()->LoadText(stream.Get());
}

std::string SaveBinary(Store& store)
{
    CommonMemStreamWrapper stream(true, 2048);
    EXPECT_EQ(store.Access()->SaveBinary(stream.Get()), kCommonOK);
    return Contents(stream);
}

CommonResult LoadBinary(Store& store, const std::string& bytes)
{
    CommonMemStreamWrapper stream(true, 2048);
    Fill(stream, bytes);
    return store.Access()->LoadBinary(stream.Get());
}

std::string BE(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A key record: children, name (with its NUL), value bytes, then child chunks.
std::string Record(const std::string& name, const std::string& value, const std::vector<std::string>& chunks)
{
    std::string r = BE(static_cast<uint32_t>(chunks.size())) + BE(static_cast<uint32_t>(name.size() + 1)) + name;
    r += '\0';
    r += value;
    for (const std::string& c : chunks)
        r += c;
    return r;
}

std::string Chunk(const char* type, const std::string& record)
{
    return std::string("yeKH") + type + BE(static_cast<uint32_t>(record.size())) + record;
}

std::string File(const std::string& rootRecord)
{
    return "KREG0100" + BE(static_cast<uint32_t>(rootRecord.size())) + rootRecord;
}

// Folders nested depth deep below the root, in the text form.
std::string DeepText(int depth)
{
    std::string text = kHeader;
    for (int i = 0; i < depth; ++i)
        text += "TYPE \"KDef\"\r{\rNAME \"k\"\rVALUE \"\"\r";
    for (int i = 0; i < depth; ++i)
        text += "}\r";
    return text;
}

std::string DeepBinary(int depth)
{
    std::string record = Record("k", "", {});
    for (int i = 1; i < depth; ++i)
        record = Record("k", "", {Chunk("KDef", record)});
    return File(Record("KVREGISTRY_USER", "", {Chunk("KDef", record)}));
}

} // namespace

TEST(REGKeyFormats, TextOfTheExampleTreeIsByteExact)
{
    Store store;
    store.SetFloat("Static/Public/Gain", 0.5f);
    const std::string expected = kHeader + "TYPE \"KDef\"\r"
                                           "{\r"
                                           "  NAME \"Static\"\r"
                                           "  VALUE \"\"\r"
                                           "  TYPE \"KDef\"\r"
                                           "  {\r"
                                           "    NAME \"Public\"\r"
                                           "    VALUE \"\"\r"
                                           "    TYPE \"KFlt\"\r"
                                           "    {\r"
                                           "      NAME \"Gain\"\r"
                                           "      VALUE \"0.500000\"\r"
                                           "    }\r"
                                           "  }\r"
                                           "}\r";
    EXPECT_EQ(SaveText(store), expected);

    Store loaded;
    ASSERT_EQ(LoadText(loaded, expected), kCommonOK);
    EXPECT_EQ(loaded.Float("Static/Public/Gain"), 0.5f);
    EXPECT_EQ(SaveText(loaded), expected);
}

TEST(REGKeyFormats, BinaryFormIsExactAndRoundTrips)
{
    Store store;
    store.SetFloat("Gain", 0.5f);
    const std::string gain = Record("Gain", std::string("\x3F\x00\x00\x00", 4), {});
    EXPECT_EQ(SaveBinary(store), File(Record("KVREGISTRY_USER", "", {Chunk("KFlt", gain)})));

    Store all;
    all.Make("F", kREGTypeDefault);
    const uint32_t yes = 1;
    all->SetValue(all.Make("F/Bool", kREGTypeBool), &yes, 4);
    const unsigned char byte = 0x7E;
    all->SetValue(all.Make("F/Byte", kREGTypeByte), &byte, 1);
    const int32_t number = -5;
    all->SetValue(all.Make("F/Long", kREGTypeLong), &number, 4);
    all->SetValue(all.Make("F/Word", kREGTypeInt32), &number, 4);
    all->SetValue(all.Make("F/Text", kREGTypeString), "text", 4);
    all->SetValue(all.Make("F/Chunk", kREGTypeChunk), "\x00\x01", 2);
    all->SetValue(all.Make("F/Id", kREGTypeClassID), "0123456789abcdef", 16);
    all->SetValue(all.Make("F/Stream", kREGTypeStream), "s", 1);
    all->SetValue(all.Make("F/File", kREGTypeFileSpec), "", 0);
    all.SetFloat("F/Gain", -0.125f);
    const std::string text = SaveText(all);
    const std::string binary = SaveBinary(all);
    Store fromText, fromBinary;
    ASSERT_EQ(LoadText(fromText, text), kCommonOK);
    ASSERT_EQ(LoadBinary(fromBinary, binary), kCommonOK);
    EXPECT_EQ(SaveText(fromText), text);
    EXPECT_EQ(SaveText(fromBinary), text);
    EXPECT_EQ(SaveBinary(fromText), binary);
}

TEST(REGKeyFormats, ReaderToleratesHandEdits)
{
    Store store;
    const std::string edited = "// a note\n\n   KVREGBASE \"01-00\"\r\n"
                               "\tTYPE \"KDef\"\n{\n// between keys\n    NAME \"Static\"\n VALUE \"ignored\"\n"
                               "TYPE \"KStr\"\n{\nNAME \"Quote\"\nVALUE \"cut \"here\" \"\n}\n}\n";
    ASSERT_EQ(LoadText(store, edited), kCommonOK);
    REGHandle key = 0;
    ASSERT_EQ(store->OpenKey(kREGUserRoot, "Static/Quote", kREGTypeString, &key), kCommonOK);
    char value[8] = {};
    EXPECT_EQ(store->GetValue(key, value, 4), kCommonOK);
    EXPECT_EQ(std::string(value, 4), "cut ");

    Store empty;
    EXPECT_EQ(LoadText(empty, kHeader), kCommonOK);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(LoadText(empty, kHeader + "}\rTYPE \"KDef\"\r{\rNAME \"after\"\rVALUE \"\"\r}\r"), kCommonOK);
    EXPECT_EQ(empty.Count(), 0) << "a closing brace at the root ends the load";
    EXPECT_EQ(LoadText(empty, kHeader + "TYPE \"KFlt\"\r{\rNAME \"G\"\rVALUE \"0.25\"\r"), kCommonOK)
        << "a missing closing brace at the end is no error";
    EXPECT_EQ(empty.Float("G"), 0.25f);
}

TEST(REGKeyFormats, DeletedKeysAreNotWritten)
{
    Store store;
    store.SetFloat("Keep", 1.0f);
    REGHandle gone = store.Make("Gone", kREGTypeDefault);
    store.SetFloat("Gone/Inner", 2.0f);
    store->DeleteKey(gone);
    Store only;
    only.SetFloat("Keep", 1.0f);
    EXPECT_EQ(SaveText(store), SaveText(only));
    EXPECT_EQ(SaveBinary(store), SaveBinary(only));
}

TEST(REGKeyFormats, SaveCutsOlderLongerContentWhereItStands)
{
    Store store;
    store.SetFloat("G", 1.0f);
    const std::string text = SaveText(store);
    CommonMemStreamWrapper stream(true, 2048);
    Fill(stream, std::string(5000, 'x'));
    ASSERT_EQ(store.Access()->SaveText(stream.Get()), kCommonOK);
    EXPECT_EQ(Contents(stream), text);
    Fill(stream, "ab");
    stream->SetPosition(2);
    ASSERT_EQ(store.Access()->SaveBinary(stream.Get()), kCommonOK);
    EXPECT_EQ(Contents(stream), "ab" + SaveBinary(store)) << "the save does not move to position 0 first";
}

TEST(REGKeyFormats, WriterRefusesTreesTheFormCannotCarry)
{
    struct Case
    {
        const char* what;
        std::function<void(Store&)> build;
        bool binaryToo;
    };
    const std::vector<Case> cases = {
        {"name too long for a line", [](Store& s) { s.Make(std::string(1100, 'n'), kREGTypeDefault); }, false},
        {"value too long for a line",
         [](Store& s) { s->SetValue(s.Make("S", kREGTypeString), std::string(1015, 'v').data(), 1015); }, false},
        {"block too long for its text",
         [](Store& s) { s->SetValue(s.Make("C", kREGTypeChunk), std::string(340, 'c').data(), 340); }, false},
        {"line end in a value", [](Store& s) { s->SetValue(s.Make("S", kREGTypeString), "a\rb", 3); }, false},
        {"line end in a name", [](Store& s) { s.Make("a\nb", kREGTypeDefault); }, false},
        {"deeper than 63 levels",
         [](Store& s) {
             std::string path = "k";
             for (int i = 0; i < 64; ++i, path += "/k")
                 s.Make(path, kREGTypeDefault);
         },
         true},
    };
    for (const Case& c : cases)
    {
        Store store;
        c.build(store);
        CommonMemStreamWrapper stream(true, 2048);
        EXPECT_EQ(store.Access()->SaveText(stream.Get()), kREGErrWrite) << c.what;
        EXPECT_EQ(stream->GetSize(), 0) << c.what << ": nothing was written";
        if (c.binaryToo)
        {
            EXPECT_EQ(store.Access()->SaveBinary(stream.Get()), kREGErrWrite) << c.what;
            EXPECT_EQ(stream->GetSize(), 0) << c.what;
        }
    }
    // The deepest tree both forms carry.
    Store deep;
    std::string path = "k";
    for (int i = 0; i < 63; ++i, path += "/k")
        deep.Make(path, kREGTypeDefault);
    const std::string text = SaveText(deep);
    Store back;
    EXPECT_EQ(LoadText(back, text), kCommonOK);
    EXPECT_EQ(LoadText(back, DeepText(63)), kCommonOK);
    EXPECT_EQ(LoadBinary(back, SaveBinary(deep)), kCommonOK);
}

TEST(REGKeyFormats, DamagedFilesFailAndLeaveTheStoreAsItWas)
{
    struct Case
    {
        const char* what;
        bool text;
        std::string bytes;
        CommonResult code;
    };
    const std::string good = Record("KVREGISTRY_USER", "", {Chunk("KFlt", Record("G", std::string("\x3F\x80\x00\x00", 4), {}))});
    std::string noNul = Record("KVREGISTRY_USER", "", {});
    noNul[4 + 4 + 15] = 'X';
    const std::vector<Case> cases = {
        {"empty text", true, "", kREGErrRead},
        {"comments only", true, "// nothing\r\r", kREGErrRead},
        {"wrong keyword", true, "KVREG \"01.00\"\r", kREGErrRead},
        {"base line without quote", true, "KVREGBASE 01.00\r", kREGErrNoQuote},
        {"wrong version", true, "KVREGBASE \"02.00\"\r", kREGErrRead},
        {"short version", true, "KVREGBASE \"01.0\"\r", kREGErrRead},
        {"empty version", true, "KVREGBASE \"\"\r", kREGErrRead},
        {"over-long line", true, kHeader + std::string(3000, 'x'), kREGErrRead},
        {"over-long line with its end", true, kHeader + std::string(1500, ' ') + "TYPE\r", kREGErrRead},
        {"over-long line later", true, kHeader + "TYPE \"KDef\"\r{\rNAME \"" + std::string(1100, 'n') + "\"\r",
         kREGErrRead},
        {"deep nesting", true, DeepText(64), kREGErrRead},
        {"very deep nesting", true, DeepText(5000), kREGErrRead},
        {"type not known", true, kHeader + "TYPE \"Nope\"\r{\r", kREGErrCannotCreate},
        {"type too short", true, kHeader + "TYPE \"KD\"\r{\r", kREGErrCannotCreate},
        {"type empty", true, kHeader + "TYPE \"\"\r{\r", kREGErrRead},
        {"no brace", true, kHeader + "TYPE \"KDef\"\rNAME \"x\"\r", kREGErrRead},
        {"name without quote", true, kHeader + "TYPE \"KDef\"\r{\rNAME x\r", kREGErrNoQuote},
        {"empty name", true, kHeader + "TYPE \"KDef\"\r{\rNAME \"\"\r", kREGErrRead},
        {"value missing", true, kHeader + "TYPE \"KDef\"\r{\rNAME \"x\"\r}\r", kREGErrRead},
        {"value that does not scan", true, kHeader + "TYPE \"KFlt\"\r{\rNAME \"x\"\rVALUE \"abc\"\r}\r", kREGErrRead},
        {"integer out of range", true, kHeader + "TYPE \"KLng\"\r{\rNAME \"x\"\rVALUE \"9999999999\"\r}\r",
         kREGErrRead},
        {"block size beyond its bytes", true, kHeader + "TYPE \"KCnk\"\r{\rNAME \"x\"\rVALUE \"7fffffff 00\"\r}\r",
         kREGErrRead},
        {"binary empty", false, "", kREGErrRead},
        {"binary wrong id", false, "KREX0100" + BE(static_cast<uint32_t>(good.size())) + good, kREGErrRead},
        {"binary wrong version", false, "KREG0200" + BE(static_cast<uint32_t>(good.size())) + good, kREGErrRead},
        {"binary huge length", false, "KREG0100" + BE(0x7FFFFFFF) + good, kREGErrRead},
        {"binary negative length", false, "KREG0100" + BE(0xFFFFFFFF) + good, kREGErrRead},
        {"binary truncated", false, File(good).substr(0, File(good).size() - 3), kREGErrRead},
        {"binary truncated header", false, "KREG01", kREGErrRead},
        {"binary name without NUL", false, File(noNul), kREGErrRead},
        {"binary name length 0", false, File(BE(0) + BE(0)), kREGErrRead},
        {"binary huge name length", false, File(BE(0) + BE(0xFFFFFFF0) + "abc"), kREGErrRead},
        {"binary huge child count", false, File(BE(0x7FFFFFFF) + BE(2) + std::string("r\0", 2)), kREGErrRead},
        {"binary child chunk id", false,
         File(Record("r", "", {std::string("HKey") + "KDef" + BE(10) + Record("c", "", {})})), kREGErrRead},
        {"binary child length past the end", false,
         File(Record("r", "", {std::string("yeKH") + "KDef" + BE(0x7FFFFFF0) + Record("c", "", {})})), kREGErrRead},
        {"binary record past its chunk", false,
         File(Record("r", "", {std::string("yeKH") + "KFlt" + BE(9) + Record("c", "\x01\x02\x03\x04", {})})),
         kREGErrRead},
        {"binary string length", false,
         File(Record("r", "", {Chunk("KStr", Record("s", BE(0xFFFFFF00) + "ab", {}))})), kREGErrRead},
        {"binary negative string length", false,
         File(Record("r", "", {Chunk("KCnk", Record("s", BE(0x80000000) + "ab", {}))})), kREGErrRead},
        {"binary deep nesting", false, DeepBinary(64), kREGErrRead},
        {"binary unknown type", false, File(Record("r", "", {Chunk("Nope", Record("c", "", {}))})),
         kREGErrCannotCreate},
    };
    for (const Case& c : cases)
    {
        Store store;
        REGHandle kept = store.SetFloat("Kept", 3.0f);
        const std::string before = SaveText(store);
        EXPECT_EQ(c.text ? LoadText(store, c.bytes) : LoadBinary(store, c.bytes), c.code) << c.what;
        EXPECT_EQ(SaveText(store), before) << c.what;
        float value = 0;
        EXPECT_EQ(store->GetValue(kept, &value, 4), kCommonOK) << c.what << ": handles stay valid";
    }
    Store fine;
    EXPECT_EQ(LoadBinary(fine, File(good)), kCommonOK);
    EXPECT_EQ(fine.Float("G"), 1.0f);
    EXPECT_EQ(LoadBinary(fine, DeepBinary(63)), kCommonOK);
}

TEST(REGKeyFormats, ReadLineSkipsCommentsAndBlanks)
{
    CommonMemStreamWrapper stream(true, 2048);
    Fill(stream, "  // c\r\n\r\n\t  first line \r//x\rsecond");
    EXPECT_EQ(REGKeyFormats::ReadLine(stream), "first line ");
    EXPECT_EQ(REGKeyFormats::ReadLine(stream), "second");
    EXPECT_EQ(REGKeyFormats::ReadLine(stream), "");
}

TEST(REGKeyFormats, TextNumbersIgnoreTheProcessLocale)
{
    zvb::test::CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << comma.Why();
    Store store;
    store.SetFloat("Static/Public/Gain", 0.5f);
    const std::string text = SaveText(store);
    EXPECT_NE(text.find("VALUE \"0.500000\""), std::string::npos);
    Store back;
    ASSERT_EQ(LoadText(back, text), kCommonOK);
    EXPECT_EQ(back.Float("Static/Public/Gain"), 0.5f);
}

namespace
{

// Fills parent with a random subtree of values that both forms carry exactly.
void RandomTree(Store& store, REGHandle parent, std::mt19937& random, int depth)
{
    const int children = static_cast<int>(random() % 5);
    for (int i = 0; i < children; ++i)
    {
        std::string name = "k";
        name += std::to_string(i);
        name += '_';
        name += std::to_string(random() % 1000);
        REGHandle key = 0;
        switch (random() % (depth < 4 ? 6 : 5))
        {
        case 0:
        {
            ASSERT_EQ(store->CreateKey(parent, name.c_str(), kREGTypeFloat, &key), kCommonOK);
            const float value = static_cast<float>(static_cast<int>(random() % 20000) - 10000) / 64.0f;
            store->SetValue(key, &value, 4);
            break;
        }
        case 1:
        {
            ASSERT_EQ(store->CreateKey(parent, name.c_str(), kREGTypeLong, &key), kCommonOK);
            const uint32_t value = random();
            store->SetValue(key, &value, 4);
            break;
        }
        case 2:
        {
            ASSERT_EQ(store->CreateKey(parent, name.c_str(), kREGTypeString, &key), kCommonOK);
            std::string value;
            for (uint32_t n = random() % 40; n > 0; --n)
                value += static_cast<char>('#' + random() % 90); // printable, after the double quote
            store->SetValue(key, value.data(), static_cast<uint32_t>(value.size()));
            break;
        }
        case 3:
        {
            ASSERT_EQ(store->CreateKey(parent, name.c_str(), kREGTypeStream, &key), kCommonOK);
            std::string value;
            for (uint32_t n = random() % 100; n > 0; --n)
                value += static_cast<char>(random());
            store->SetValue(key, value.data(), static_cast<uint32_t>(value.size()));
            break;
        }
        case 4:
        {
            ASSERT_EQ(store->CreateKey(parent, name.c_str(), kREGTypeClassID, &key), kCommonOK);
            unsigned char id[16];
            for (auto& b : id)
                b = static_cast<unsigned char>(random());
            store->SetValue(key, id, 16);
            break;
        }
        default:
            ASSERT_EQ(store->CreateKey(parent, name.c_str(), kREGTypeDefault, &key), kCommonOK);
            RandomTree(store, key, random, depth + 1);
            break;
        }
    }
}

} // namespace

TEST(REGKeyFormats, RandomTreesRoundTripThroughBothForms)
{
    std::mt19937 random(zvb::test::TestSeed(20261218u));
    for (int round = 0; round < 40; ++round)
    {
        Store store;
        RandomTree(store, kREGUserRoot, random, 0);
        const std::string text = SaveText(store);
        const std::string binary = SaveBinary(store);
        Store fromText, fromBinary;
        ASSERT_EQ(LoadText(fromText, text), kCommonOK) << "round " << round;
        ASSERT_EQ(LoadBinary(fromBinary, binary), kCommonOK) << "round " << round;
        EXPECT_EQ(SaveText(fromText), text) << "round " << round;
        EXPECT_EQ(SaveText(fromBinary), text) << "round " << round;
        EXPECT_EQ(SaveBinary(fromText), binary) << "round " << round;
    }
}

TEST(REGKeyFormats, MutatedFilesNeverHarmTheStore)
{
    std::mt19937 random(zvb::test::TestSeed(20261218u) + 1);
    Store source;
    RandomTree(source, kREGUserRoot, random, 0);
    source.SetFloat("Anchor", 1.0f);
    const std::string forms[2] = {SaveText(source), SaveBinary(source)};
    for (int round = 0; round < 4000; ++round)
    {
        const bool text = round % 2 == 0;
        std::string bytes = forms[text ? 0 : 1];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !bytes.empty(); ++e)
        {
            const size_t at = random() % bytes.size();
            switch (random() % 3)
            {
            case 0:
                bytes[at] = static_cast<char>(random());
                break;
            case 1:
                bytes.resize(at);
                break;
            default:
                bytes.insert(at, std::string(1 + random() % 8, static_cast<char>(random())));
                break;
            }
        }
        Store store;
        REGHandle kept = store.SetFloat("Kept", 2.0f);
        const std::string before = SaveText(store);
        const CommonResult result = text ? LoadText(store, bytes) : LoadBinary(store, bytes);
        if (CommonFailed(result))
        {
            EXPECT_EQ(SaveText(store), before) << "round " << round;
            float value = 0;
            EXPECT_EQ(store->GetValue(kept, &value, 4), kCommonOK) << "round " << round;
        }
    }
}
