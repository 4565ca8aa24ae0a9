// Damaged chunks are refused with their codes and leave every program as it was.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ZVBChunkTestSupport.h"
#include "ZVBLibrary/ZVBChunkCodec.h"

using namespace ZVBLibrary;
using namespace ZVBTest;

namespace
{

// Offset of the n-th header "ZVBC" + tag at or after from.
size_t FindHeader(const Bytes& b, const char* tag, int n, size_t from = 0)
{
    const std::string wanted = std::string("ZVBC") + tag;
    // Compares raw bytes and does not follow size words. n counts from 0 and is lowered only on a
    // match, since && skips the decrement otherwise; with n = 2 two matches are passed over and
    // the third is returned.
    for (size_t i = from; i + 8 <= b.size(); ++i)
    {
        if (std::string(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i) + 8) == wanted &&
            n-- == 0)
            return i;
    }
    ADD_FAILURE() << "no header " << tag;
    return 0;
}
size_t Program(const Bytes& b, int i)
{
    return FindHeader(b, "APre", i);
}
// k counts from 0 starting at the given program, and nothing stops the search at that program's
// end: with 13 parameters stored, k = 13 would find the first one of the next program.
size_t Parameter(const Bytes& b, int program, int k)
{
    return FindHeader(b, "APar", k, Program(b, program));
}

void Put(Bytes& b, size_t at, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(w >> (24 - 8 * i));
}

// Source and target hold different contents, so even one program taken over from a refused chunk
// differs from m_before. Single programs are written from source program 1 and read into target
// program 2.
class ChunkDamage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillBank(m_source, ProductTemplate(), 4);
        Personalise(m_source, 3);
        FillBank(m_target, ProductTemplate(), 4);
        Personalise(m_target, 60);
        m_before = Capture(m_target);
    }
    Bytes Chunk(bool isPreset)
    {
        ZVBChunkCodec codec(m_source, kQ5TR, 1);
        MemStream stream;
        EXPECT_EQ(codec.WriteChunk(stream.Get(), isPreset), 0);
        return stream.Contents();
    }
    CommonResult Read(const Bytes& b, bool isPreset)
    {
        ZVBChunkCodec codec(m_target, kQ5TR, 2);
        MemStream stream(b);
        return codec.ReadChunk(stream.Get(), isPreset);
    }
    ZVBVstPresetBank m_source;
    ZVBVstPresetBank m_target;
    BankState m_before;
};

} // namespace

// A cut just before the last byte must also leave the target alone, so no program may be changed
// until the whole chunk has been read.
TEST_F(ChunkDamage, TruncatedAnywhere)
{
    for (bool isPreset : {false, true})
    {
        const Bytes full = Chunk(isPreset);
        for (size_t length = 0; length < full.size(); ++length)
        {
            const Bytes cut(full.begin(), full.begin() + static_cast<long>(length));
            ASSERT_EQ(Read(cut, isPreset), kEnd) << "preset " << isPreset << " cut at " << length;
            ASSERT_TRUE(Capture(m_target) == m_before) << "cut at " << length;
        }
        // The complete chunk is accepted and does change the target, so the state to compare with
        // is taken anew for the second pass.
        ASSERT_EQ(Read(full, isPreset), 0);
        m_before = Capture(m_target);
    }
}

TEST_F(ChunkDamage, DamagedFieldsAreRefusedAndChangeNothing)
{
    // Offsets within a bank chunk: outer header 0, bank header 12, bank record 24,
    // bank name length 44; program records 12 bytes after their headers; the name
    // length 64 bytes into the record; parameter records 12 bytes after their headers.
    const auto rec = [](const Bytes& b, int program) { return Program(b, program) + 12; };
    // Within a parameter record the words at 4, 12 and 16 are the plug-in's ID, the parameter ID
    // and the value size; the value itself is at 20.
    const auto par = [](const Bytes& b, int program, int k) { return Parameter(b, program, k) + 12; };
    // The expected code depends on which check comes first. A program name of 16384 is over the
    // limit and gives kForeign, while 16000 is allowed but runs past the data and gives kEnd;
    // program 3 is used there because no other program follows it. A count of 14 in program 0
    // meets the header of program 1 where a parameter is expected, hence kForeign, whereas a huge
    // count in the last program exhausts the data.
    const struct
    {
        const char* what;
        std::function<void(Bytes&)> damage;
        CommonResult result;
    } cases[] = {
        {"outer id", [](Bytes& b) { b[3] = 'D'; }, kForeign},
        {"bank tag", [](Bytes& b) { b[19] = 'x'; }, kForeign},
        {"program tag", [](Bytes& b) { b[Program(b, 2) + 7] = 'x'; }, kForeign},
        {"parameter tag of the last parameter", [](Bytes& b) { b[Parameter(b, 3, 12) + 4] = 'B'; }, kForeign},
        {"bank of another plug-in", [](Bytes& b) { Put(b, 28, 0x41424344); }, kForeign},
        {"program of another plug-in", [&](Bytes& b) { Put(b, rec(b, 2) + 4, 0x41424344); }, kForeign},
        {"parameter of another plug-in", [&](Bytes& b) { Put(b, par(b, 3, 5) + 4, 0x41424344); }, kForeign},
        {"bank record below its fixed part", [](Bytes& b) { Put(b, 24, 8); }, kForeign},
        {"bank record oversize", [](Bytes& b) { Put(b, 24, 0xFFFFFFFF); }, kEnd},
        {"program record size 0", [&](Bytes& b) { Put(b, rec(b, 1), 0); }, kForeign},
        {"program record size 19", [&](Bytes& b) { Put(b, rec(b, 1), 19); }, kForeign},
        {"program record oversize", [&](Bytes& b) { Put(b, rec(b, 1), 0xFFFFFFF0); }, kEnd},
        {"parameter record oversize", [&](Bytes& b) { Put(b, par(b, 0, 0), 0x7FFFFFFF); }, kEnd},
        {"parameter record below its fixed part", [&](Bytes& b) { Put(b, par(b, 0, 1), 16); }, kForeign},
        {"bank name length negative", [](Bytes& b) { Put(b, 44, 0x80000000); }, kEnd},
        {"bank name length oversize", [](Bytes& b) { Put(b, 44, 0xFFFFFFFF); }, kEnd},
        {"program name length negative", [&](Bytes& b) { Put(b, rec(b, 1) + 64, 0xFFFFFFFF); }, kForeign},
        {"program name beyond the work buffer", [&](Bytes& b) { Put(b, rec(b, 1) + 64, 16384); }, kForeign},
        {"program name beyond the data", [&](Bytes& b) { Put(b, rec(b, 3) + 64, 16000); }, kEnd},
        {"path length negative", [&](Bytes& b) { Put(b, rec(b, 0) + 24, 0x80000000); }, kForeign},
        {"path beyond the data", [&](Bytes& b) { Put(b, rec(b, 3) + 24, 9000); }, kEnd},
        {"extra text length oversize", [&](Bytes& b) { Put(b, rec(b, 2) + 28, 0xFFFFFFFF); }, kForeign},
        {"parameter count oversize", [&](Bytes& b) { Put(b, rec(b, 3) + 12, 0xFFFFFFFF); }, kEnd},
        {"parameter count one too many", [&](Bytes& b) { Put(b, rec(b, 0) + 12, 14); }, kForeign},
        {"value size 8", [&](Bytes& b) { Put(b, par(b, 2, 3) + 16, 8); }, kForeign},
        {"value size 0", [&](Bytes& b) { Put(b, par(b, 2, 3) + 16, 0); }, kForeign},
        {"NaN value", [&](Bytes& b) { Put(b, par(b, 3, 12) + 20, 0x7FC00000); }, kForeign},
        {"infinite value", [&](Bytes& b) { Put(b, par(b, 1, 0) + 20, 0xFF800000); }, kForeign},
        {"parameter ID without parameter", [&](Bytes& b) { Put(b, par(b, 3, 2) + 12, 500); }, kMissing},
        {"ID remapping beyond 32 bits",
         [&](Bytes& b)
         {
             // With a stored automatable count of 0, the ID counts as non-automatable and is moved
             // up by 5. 0xFFFFFFFE + 5 would wrap to 3 in 32 bits and hit an existing parameter,
             // so the sum must not be cut to that width.
             Put(b, rec(b, 1) + 16, 0);
             Put(b, par(b, 1, 0) + 12, 0xFFFFFFFE);
         },
         kMissing},
    };
    const Bytes valid = Chunk(false);
    for (const auto& c : cases)
    {
        Bytes b = valid;
        c.damage(b);
        EXPECT_EQ(Read(b, false), c.result) << c.what;
        EXPECT_TRUE(Capture(m_target) == m_before) << c.what;
    }
    // Reading the undamaged chunk shows that the refusals came from the damage. It has to be last,
    // as it changes the target that the cases compare with m_before.
    EXPECT_EQ(Read(valid, false), 0);
}

TEST_F(ChunkDamage, SingleProgramChunkOfAnotherPlugIn)
{
    Bytes b = Chunk(true);
    // Past the outer header, the program header and the record's size word lies the plug-in's ID,
    // at offset 28.
    Put(b, 12 + 12 + 4, 0x41424344);
    EXPECT_EQ(Read(b, true), kForeign);
    EXPECT_TRUE(Capture(m_target) == m_before);
    Bytes wrongTag = Chunk(true);
    wrongTag[12 + 5] = 'B'; // "ABre": a bank tag where a program is expected
    EXPECT_EQ(Read(wrongTag, true), kForeign);
    EXPECT_EQ(Read(Chunk(false), true), kForeign); // a bank where a program is expected
    EXPECT_EQ(Read(Chunk(true), false), kForeign);
    EXPECT_TRUE(Capture(m_target) == m_before);
}
