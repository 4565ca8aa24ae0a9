// The mode tables in the engine's form, read with the engine's own value reader the way
// a mode is applied: one queue for the whole mode, each record's blob sent, one value read
// back; every blob must be consumed exactly, or the next record would start misaligned.

#include "engine/ModeTable.h"
#include "engine/VXData.h"
#include "engine/VXSocket.h"
#include "reverb/graphs/ModeTableEncoding.h"
#include "reverb/graphs/ModeTables.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

namespace
{

using zvb::modes::kRecordCount;
using zvb::modes::kRecords;
using zvb::modes::Value;
using zvb::modes::encoding::ValueOf;

// Reads through the engine's table and reader and compares with the source values by index, so the
// block and parameter names are checked first: if the two orders differed, ValueOf(i, mode) would
// describe another record.
TEST(ModeTableDecode, EveryRecordOfEveryTableReadsBackExactly)
{
    ModeTable table(g_H6KModes, kH6KModeCount);
    std::vector<std::string> names;
    table.GetNames(names);
    ASSERT_EQ(names, (std::vector<std::string>{"Mode44100", "Mode48000", "Mode88200", "Mode96000"}));

    for (int mode = 0; mode < zvb::modes::kModeCount; ++mode)
    {
        const ModeDescriptor* d = table.Find(names[static_cast<std::size_t>(mode)]);
        ASSERT_EQ(d->recordCount, static_cast<uint32_t>(kRecordCount));
        // Lives across the records of a mode, so bytes left by one record would still be in front
        // of the next.
        VXDataQueue queue;
        for (uint32_t i = 0; i < d->recordCount; ++i)
        {
            const ModeRecord& r = d->records[i];
            const std::string where =
                names[static_cast<std::size_t>(mode)] + " " + r.block + " " + r.parameter;
            EXPECT_STREQ(r.block, kRecords[i].block);
            EXPECT_STREQ(r.parameter, kRecords[i].parameter);
            ASSERT_EQ(queue.SendRaw(r.blob, static_cast<int32_t>(r.byteCount)),
                      static_cast<int32_t>(r.byteCount));
            // The reader hands over a value the caller must free; the unique_ptr does so even when
            // an ASSERT leaves the test early.
            std::unique_ptr<VXData> v(queue.RecvVXData());
            ASSERT_EQ(queue.BytesAvailable(), 0) << where; // consumed exactly its bytes

            const Value& expected = ValueOf(i, mode);
            ASSERT_EQ(v->GetDims(), std::vector<uint32_t>{static_cast<uint32_t>(expected.count)}) << where;
            // The dimensions give the declared size and the fill the number of elements present;
            // both must match before elements are read by index.
            ASSERT_EQ(v->GetFill(), expected.count) << where;
            if (expected.type == Value::Type::Real)
            {
                ASSERT_EQ(v->GetType(), 2) << where;
                // Compared as bits, so a change in the last place or in the sign of a zero fails.
                for (uint32_t e = 0; e < expected.count; ++e)
                    EXPECT_EQ(std::bit_cast<uint64_t>(v->GetRealAt(e)),
                              std::bit_cast<uint64_t>(expected.Real(e)))
                        << where;
            }
            else
            {
                ASSERT_EQ(v->GetType(), 1) << where;
                for (uint32_t e = 0; e < expected.count; ++e)
                    EXPECT_EQ(v->GetStringAt(e), expected.strings[e]) << where;
            }
        }
    }
}

// Tries wrong case, a trailing space, a name cut short, an empty name and an extra letter, so
// matching by prefix or without regard to case would fail.
TEST(ModeTableDecode, ModeNamesAreExact)
{
    ModeTable table(g_H6KModes, kH6KModeCount);
    for (const char* name : {"mode44100", "Mode44100 ", "Mode4410", "", "Mode88200x"})
    {
        try
        {
            table.Find(name);
            // Reached only if Find returns instead of throwing.
            ADD_FAILURE() << name;
        }
        catch (const char* text)
        {
            // The error is thrown as a plain C string, not a std::exception, so the handler has to
            // catch const char*.
            EXPECT_STREQ(text, "The specified Mode does not exist.");
        }
    }
}

} // namespace
