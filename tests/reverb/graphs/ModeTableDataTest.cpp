// The four mode tables as data: record order, shapes, how the tables share values, the
// fixed values against the graph's wiring, and the exact bytes of every blob.

#include "reverb/graphs/H6KGraphData.h"
#include "reverb/graphs/ModeTableEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

using zvb::modes::kModeCount;
using zvb::modes::kRecordCount;
using zvb::modes::kRecords;
using zvb::modes::Value;
using zvb::modes::encoding::ValueOf;

// A decoded blob: a one-dimensional REAL or STRING value, read independently of the
// engine's reader so that the encoder is checked against the format itself.
struct Decoded
{
    // The first double of the blob, cut to an int: 2 marks a REAL value and 1 a STRING value, and
    // it decides whether reals or strings gets filled.
    int type = 0;
    std::vector<std::uint32_t> dims;
    std::vector<double> reals;
    std::vector<std::string> strings;
    // Bytes read so far, header included. It doubles as the read position, so after a full decode
    // it must equal the blob's size.
    std::size_t consumed = 0;
};

// Builds the number from eight bytes, most significant first, so the result does not depend on the
// byte order of the machine running the test. For example 0x40 followed by seven zero bytes gives
// the bits 0x4000000000000000, which is 2.0.
double ReadDouble(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | p[i];
    return std::bit_cast<double>(bits);
}

// Walks one blob from front to back: type, number of dimensions and each dimension as eight-byte
// doubles, then the elements. A REAL element takes another eight bytes, a STRING element its
// characters and a closing NUL. One real in one dimension therefore takes 8 + 8 + 8 + 8 = 32
// bytes.
Decoded Decode(const unsigned char* blob, std::size_t size)
{
    Decoded d;
    auto next = [&]
    {
        EXPECT_LE(d.consumed + 8, size);
        const double v = ReadDouble(blob + d.consumed);
        d.consumed += 8;
        return v;
    };
    d.type = static_cast<int>(next());
    const int dimCount = static_cast<int>(next());
    // The element count is the product of the dimensions, so it starts at 1; with no dimensions it
    // stays 0 and no element is read.
    std::size_t count = dimCount > 0 ? 1 : 0;
    for (int i = 0; i < dimCount; ++i)
    {
        d.dims.push_back(static_cast<std::uint32_t>(next()));
        count *= d.dims.back();
    }
    // Stops at the end of the blob even when the dimensions promise more elements, so a short blob
    // yields fewer elements than its dims say.
    for (std::size_t e = 0; e < count && d.consumed < size; ++e)
    {
        if (d.type == 2)
        {
            d.reals.push_back(next());
        }
        else
        {
            std::string s;
            // The bound on size ends a string that lacks its NUL. The step past the NUL is still
            // counted then, which leaves consumed at size + 1 and fails the size check in
            // DecodeTable.
            while (d.consumed < size && blob[d.consumed] != 0)
                s += static_cast<char>(blob[d.consumed++]);
            ++d.consumed; // the NUL
            d.strings.push_back(s);
        }
    }
    return d;
}

// Decodes the records of one mode in record order, so index i here matches kRecords[i]. A blob's
// size is the distance to the next offset, which is why offsets needs one entry more than there
// are records.
template <int Mode> std::vector<Decoded> DecodeTable()
{
    const auto& t = zvb::modes::encoding::kEncoded<Mode>;
    std::vector<Decoded> out;
    for (int i = 0; i < kRecordCount; ++i)
    {
        const std::size_t size = t.offsets[i + 1] - t.offsets[i];
        out.push_back(Decode(t.bytes.data() + t.offsets[i], size));
        EXPECT_EQ(out.back().consumed, size) << "mode " << Mode << " record " << i;
    }
    return out;
}

// Decoded once, on the first call, and shared by the tests after that. A size mismatch found in
// DecodeTable is therefore reported under whichever test calls this first.
const std::array<std::vector<Decoded>, kModeCount>& Tables()
{
    static const std::array<std::vector<Decoded>, kModeCount> tables = {DecodeTable<0>(), DecodeTable<1>(),
                                                                        DecodeTable<2>(), DecodeTable<3>()};
    return tables;
}

// Compares reals by their bits, so 0.0 and -0.0 count as different and a NaN equals a NaN with the
// same bits. An ordinary == would get both cases the other way round.
bool SameValue(const Decoded& a, const Decoded& b)
{
    auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    return a.type == b.type && a.dims == b.dims && a.strings == b.strings &&
           std::ranges::equal(a.reals, b.reals, {}, bits, bits);
}

std::string Key(int i)
{
    return std::string(kRecords[i].block) + "/" + kRecords[i].parameter;
}

TEST(ModeTableData, EveryBlobHoldsExactlyOneValueOfTheRecordedShape)
{
    for (int m = 0; m < kModeCount; ++m)
    {
        // Counts records by type and length, so that "R2" stands for a REAL value of two elements
        // and "S3" for a STRING value of three.
        std::map<std::string, int> shapes;
        for (int i = 0; i < kRecordCount; ++i)
        {
            const Decoded& d = Tables()[m][i];
            const Value& v = ValueOf(i, m);
            // Has to stop the test on failure, because dims[0] is read next and again for the
            // shape name.
            ASSERT_EQ(d.dims.size(), 1u) << Key(i);
            EXPECT_EQ(d.dims[0], v.count) << Key(i);
            if (v.type == Value::Type::Real)
            {
                ASSERT_EQ(d.type, 2) << Key(i);
                for (std::size_t e = 0; e < v.count; ++e)
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(d.reals[e]),
                              std::bit_cast<std::uint64_t>(v.Real(e)))
                        << Key(i);
            }
            else
            {
                ASSERT_EQ(d.type, 1) << Key(i);
                for (std::size_t e = 0; e < v.count; ++e)
                    EXPECT_EQ(d.strings[e], v.strings[e]) << Key(i);
            }
            std::string shape = d.type == 2 ? "R" : "S";
            shape += std::to_string(d.dims[0]);
            ++shapes[shape];
        }
        const bool highRate = m >= 2;
        // Both variants add up to the same total: 267 + 20 + 6 + 4 + 29 + 1 = 327, and at the high
        // rates 265 + 20 + 6 + 4 + 29 + 1 plus the two long vectors = 327. Two records change from
        // one element to 56 or 46; none are added.
        std::map<std::string, int> expected = {
            {"R1", highRate ? 265 : 267}, {"R2", 20}, {"R3", 6}, {"R6", 4}, {"S1", 29}, {"S3", 1}};
        if (highRate)
            expected[m == 2 ? "R56" : "R46"] = 2;
        EXPECT_EQ(shapes, expected) << zvb::modes::kModeNames[m];
    }
}

TEST(ModeTableData, DocumentedBlobBytes)
{
    const auto& t = zvb::modes::encoding::kEncoded<0>;
    // DELAY1_L MaxDelayTime: REAL {1} 0.02319727891156463.
    const unsigned char first[] = {0x40, 0, 0, 0, 0,    0,    0, 0, 0x3F, 0xF0, 0, 0,
                                   0,    0, 0, 0, 0x3F, 0xF0, 0, 0, 0,    0,    0, 0};
    ASSERT_EQ(t.offsets[1], 32u);
    EXPECT_EQ(std::memcmp(t.bytes.data(), first, sizeof first), 0);
    EXPECT_EQ(ReadDouble(t.bytes.data() + 24), 0.02319727891156463);
    // 2 ulps above the quotient, kept as the decimal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(0.02319727891156463) -
                  std::bit_cast<std::uint64_t>(1023.0 / 44100.0),
              2u);

    // WET_GAIN GLD_GainFactor: STRING {3} "Linear", "0.1", "1e-006", 42 bytes.
    const int last = kRecordCount - 1;
    // Pins the last record's name first, so that a reordered table fails here and not as a
    // puzzling byte mismatch below.
    ASSERT_EQ(Key(last), "WET_GAIN/GLD_GainFactor");
    const std::size_t size = t.offsets[last + 1] - t.offsets[last];
    // 24 bytes of header, then 7 for "Linear", 4 for "0.1" and 7 for "1e-006", each with its NUL.
    ASSERT_EQ(size, 42u);
    const unsigned char head[] = {0x3F, 0xF0, 0, 0, 0,    0,    0, 0, 0x3F, 0xF0, 0, 0,
                                  0,    0,    0, 0, 0x40, 0x08, 0, 0, 0,    0,    0, 0};
    EXPECT_EQ(std::memcmp(t.bytes.data() + t.offsets[last], head, sizeof head), 0);
    // The literals join into one; the 18th byte compared is the NUL the compiler appends, which
    // closes "1e-006" in the blob.
    EXPECT_EQ(std::memcmp(t.bytes.data() + t.offsets[last] + 24,
                          "Linear\0"
                          "0.1\0"
                          "1e-006",
                          18),
              0);
}

TEST(ModeTableData, OrderAndBlocks)
{
    std::set<std::string> members;
    for (const auto& m : h6k::kMembers)
        members.insert(m.instanceName);
    std::set<std::string> named;
    std::set<std::string> pairs;
    for (int i = 0; i < kRecordCount; ++i)
    {
        ASSERT_TRUE(members.count(kRecords[i].block)) << Key(i);
        named.insert(kRecords[i].block);
        // The insert reports false for a block and parameter pair already seen, so a parameter set
        // twice in one table fails here.
        EXPECT_TRUE(pairs.insert(Key(i)).second) << "twice: " << Key(i);
    }
    EXPECT_EQ(named.size(), 99u);
    EXPECT_FALSE(named.count("MemoryIO"));

    // Sizes and ratios first, by block name in byte order; then the blocks in byte order.
    for (int i = 0; i < 36; ++i)
    {
        const std::string parm = kRecords[i].parameter;
        EXPECT_TRUE(parm == "MaxDelayTime" || parm == "CombinerRatio") << Key(i);
        if (i > 0)
        {
            // Strictly less, so a block has at most one size or ratio record in this first part.
            EXPECT_LT(std::strcmp(kRecords[i - 1].block, kRecords[i].block), 0) << Key(i);
        }
    }
    // Starts at 37 because each step looks back one record: at 36 it would compare against the
    // last record of the first part, where the name order starts over.
    for (int i = 37; i < kRecordCount; ++i)
    {
        EXPECT_NE(std::string(kRecords[i].parameter), "MaxDelayTime");
        EXPECT_NE(std::string(kRecords[i].parameter), "CombinerRatio");
        // Equal names are allowed here, since a block's records follow one another.
        EXPECT_LE(std::strcmp(kRecords[i - 1].block, kRecords[i].block), 0) << Key(i);
    }
}

TEST(ModeTableData, CombinersGetTheirRatioFirstAndOneValuePerInput)
{
    for (const auto& c : h6k::kCombiners)
    {
        const std::string name = h6k::Info(c.combiner).instanceName;
        int ratioAt = -1;
        std::set<int> inputs;
        for (int i = 0; i < kRecordCount; ++i)
        {
            if (name != kRecords[i].block)
                continue;
            const std::string parm = kRecords[i].parameter;
            if (parm == "CombinerRatio")
            {
                ratioAt = i;
                EXPECT_EQ(ValueOf(i, 0).Real(0), c.ratio) << name;
                continue;
            }
            ASSERT_EQ(parm.rfind("InputParm", 0), 0u) << Key(i);
            EXPECT_GT(i, ratioAt) << Key(i);
            // "InputParm" has nine characters, so "InputParm12" gives 12. These numbers start at
            // 1, hence the - 1 when indexing c.initial.
            inputs.insert(std::stoi(parm.substr(9)));
            // The values the wiring leaves to the tables agree with the wiring's own record of them.
            const double initial = c.initial[static_cast<std::size_t>(std::stoi(parm.substr(9)) - 1)];
            // A NaN in the wiring's record means it holds no value to compare for that input.
            if (!std::isnan(initial))
            {
                for (int m = 0; m < kModeCount; ++m)
                    EXPECT_EQ(ValueOf(i, m).Real(0), initial) << Key(i);
            }
        }
        ASSERT_GE(ratioAt, 0) << name;
        // These two combiners have a ratio record but no input records, so the expected number of
        // inputs is 0, not the ratio.
        const bool fed = name != "Inverter_COMB" && name != "SumDly_COMB";
        EXPECT_EQ(inputs.size(), fed ? static_cast<std::size_t>(c.ratio) : 0u) << name;
    }
}

// Sorts each record into one of three groups. Tables 0 to 3 are 44100, 48000, 88200 and 96000 Hz,
// so 0 pairs with 2 and 1 with 3 by rate family, while 0 with 1 and 2 with 3 share a graph. The
// three counts add up to 247 + 76 + 4 = 327.
TEST(ModeTableData, HowTheFourTablesShareValues)
{
    const auto& t = Tables();
    int same = 0, family = 0, graph = 0;
    std::vector<std::string> differ4488;
    for (int i = 0; i < kRecordCount; ++i)
    {
        const bool all =
            SameValue(t[0][i], t[1][i]) && SameValue(t[0][i], t[2][i]) && SameValue(t[0][i], t[3][i]);
        if (all)
        {
            ++same;
        }
        else if (SameValue(t[0][i], t[2][i]) && SameValue(t[1][i], t[3][i]))
        {
            ++family;
        }
        else
        {
            // What is left must depend on the graph alone. Coefficients are excepted because their
            // length differs between 88200 and 96000 Hz (56 and 46 elements).
            EXPECT_TRUE((SameValue(t[0][i], t[1][i]) && SameValue(t[2][i], t[3][i])) ||
                        std::string(kRecords[i].parameter) == "Coefficients")
                << Key(i);
            ++graph;
        }
        if (!SameValue(t[0][i], t[2][i]))
            differ4488.push_back(Key(i));
    }
    EXPECT_EQ(same, 247);
    EXPECT_EQ(family, 76);
    EXPECT_EQ(graph, 4);
    EXPECT_EQ(differ4488, (std::vector<std::string>{"Downsample/Coefficients", "Downsample/DownsamplingRate",
                                                    "Upsample/Coefficients", "Upsample/UpsamplingRate"}));
}

// A vector parameter fed by a combiner is stored twice in a table: whole, under the receiving
// block, and element by element as the combiner's inputs. Both copies must agree in each mode,
// with InputParm1 matching element 0.
TEST(ModeTableData, CombinerInputsEqualTheVectorTheyFeed)
{
    for (const auto& pc : h6k::kParmConnections)
    {
        const std::string combiner = h6k::Info(pc.transmitter).instanceName;
        if (std::string(pc.transmitterParm) != "OutputParm1")
            continue;
        const std::string receiverKey =
            std::string(h6k::Info(pc.receiver).instanceName) + "/" + pc.receiverParm;
        for (int m = 0; m < kModeCount; ++m)
        {
            int vectorAt = -1;
            std::map<int, double> inputs;
            for (int i = 0; i < kRecordCount; ++i)
            {
                if (Key(i) == receiverKey)
                    vectorAt = i;
                if (combiner == kRecords[i].block &&
                    std::string(kRecords[i].parameter).rfind("InputParm", 0) == 0)
                    inputs[std::stoi(std::string(kRecords[i].parameter).substr(9))] = ValueOf(i, m).Real(0);
            }
            ASSERT_GE(vectorAt, 0) << receiverKey;
            if (inputs.empty())
                continue; // Inverter_COMB and SumDly_COMB never receive inputs
            const Value& v = ValueOf(vectorAt, m);
            // Stops on a length mismatch, so the element loop below cannot index past the end of
            // the vector.
            ASSERT_EQ(v.count, inputs.size()) << receiverKey;
            for (const auto& [k, x] : inputs)
                EXPECT_EQ(v.Real(k - 1), x) << receiverKey << " element " << k;
        }
    }
}

} // namespace
