// The generated first values of the records that the coefficient block replaces agree
// with the reference figures of the reverb's initial state: allpass and delay lengths in
// samples at the core rate, gains, modulation, the pass-through biquads and the sums.

#include "reverb/graphs/ModeTableEncoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

namespace
{

using zvb::modes::kRecords;
using zvb::modes::Value;
using zvb::modes::encoding::ValueOf;

// Searches the records in order and returns the value of the first one whose block and parameter
// both match, for the given mode. The string_view comparison goes by content, not by pointer. A
// missing record is reported but does not stop the test.
const Value& Find(std::string_view block, std::string_view parameter, int mode)
{
    for (std::size_t i = 0; i < kRecords.size(); ++i)
        if (block == kRecords[i].block && parameter == kRecords[i].parameter)
            return ValueOf(i, mode);
    // ADD_FAILURE and not FAIL, because FAIL returns without a value and cannot be used in a
    // function that returns a reference.
    ADD_FAILURE() << "no record " << block << " " << parameter;
    // Static, so that the returned reference stays valid after the call.
    static const Value none;
    return none;
}

// Lengths in samples at the core rate: {block, parameter, element, 44100 family, 48000 family}.
struct Samples
{
    const char* block;
    const char* parameter;
    // Index into a parameter that holds several values, such as "Offset" of MOD3, which has a row
    // for element 0 and one for element 1.
    std::size_t element;
    // Expected in every mode whose core runs at 44100 Hz, which includes the 88200 Hz host rate.
    double at44100;
    double at48000;
};

// The tables store times in seconds, so each value is multiplied by the core rate before it is
// compared. AP1_L "N" is stored as about 0.014036 s in the 44100 family, and times 44100 that
// gives 619 samples.
TEST(ModeTableTellingRows, LengthsInSamplesAtTheCoreRate)
{
    // Each family needs its own figure, because one does not always follow from the other by the
    // ratio of the rates. AP1_L scales from 619 to 674, but "Chan1" of FEED_DELAY_VALUES_L goes
    // from 652 to 675, where scaling would give about 710. "Ampl" is compared with its sign.
    const std::vector<Samples> rows = {
        {"AP1_L", "N", 0, 619, 674},
        {"AP1_R", "N", 0, 663, 722},
        {"AP2_L", "N", 0, 839, 913},
        {"AP2_R", "N", 0, 751, 817},
        {"AP3_L", "N", 0, 1104, 1202},
        {"AP3_R", "N", 0, 1280, 1393},
        {"AP4_L", "N", 0, 179, 195},
        {"AP4_R", "N", 0, 181, 197},
        {"AP5_L", "N", 0, 264, 287},
        {"AP5_R", "N", 0, 261, 284},
        {"AP6_L", "N", 0, 534, 581},
        {"AP6_R", "N", 0, 466, 507},
        {"AP7_L", "N", 0, 628, 684},
        {"AP7_R", "N", 0, 676, 736},
        {"AP8_L", "N", 0, 280, 305},
        {"AP8_R", "N", 0, 335, 365},
        {"AP9_L", "N", 0, 332, 361},
        {"AP9_R", "N", 0, 248, 270},
        {"DELAY1_VALUES_L", "Chan1", 0, 835, 909},
        {"DELAY1_VALUES_L", "Chan2", 0, 914, 995},
        {"DELAY1_VALUES_R", "Chan1", 0, 866, 943},
        {"DELAY1_VALUES_R", "Chan2", 0, 856, 932},
        {"FEED_DELAY_VALUES_L", "Chan1", 0, 652, 675},
        {"FEED_DELAY_VALUES_L", "Chan2", 0, 267, 290},
        {"FEED_DELAY_VALUES_R", "Chan1", 0, 652, 675},
        {"FEED_DELAY_VALUES_R", "Chan2", 0, 267, 290},
        {"DELAY2_L", "DelayTime", 0, 1765, 1921},
        {"DELAY2_R", "DelayTime", 0, 1765, 1921},
        {"MOD3", "Offset", 0, 4445, 4839},
        {"MOD3", "Offset", 1, 4226, 4600},
        {"MOD3", "Ampl", 0, -52, -58},
        {"MOD3", "Ampl", 1, -52, -58},
        {"MOD4", "Offset", 0, 2002, 2179},
        {"MOD4", "Offset", 1, 4450, 4843},
        {"MOD4", "Ampl", 0, -72, -78},
        {"MOD4", "Ampl", 1, -72, -78},
    };
    for (int mode = 0; mode < zvb::modes::kModeCount; ++mode)
    {
        // The core rate, not the host rate: at 88200 Hz the core runs at half the rate, and the
        // host rate would turn the 619 samples of AP1_L into 1238.
        const double core = zvb::modes::kModeCoreRatesHz[static_cast<std::size_t>(mode)];
        for (const Samples& r : rows)
        {
            const double samples = Find(r.block, r.parameter, mode).Real(r.element) * core;
            // Any core rate other than exactly 44100 is checked against the 48000 column. The
            // tolerance, a millionth of a sample, only absorbs the rounding of seconds times rate.
            EXPECT_NEAR(samples, core == 44100.0 ? r.at44100 : r.at48000, 1e-6)
                << r.block << " " << r.parameter << "[" << r.element << "] "
                << zvb::modes::kModeNames[static_cast<std::size_t>(mode)];
        }
    }
}

// These values are compared as stored, without a rate factor, and each row covers the whole
// parameter instead of one chosen element.
TEST(ModeTableTellingRows, GainsModulationFiltersAndSums)
{
    struct Row
    {
        const char* block;
        const char* parameter;
        // Must list every element of the parameter, because its size is checked against the stored
        // count.
        std::vector<double> at44100;
        std::vector<double> at48000;
        // Largest allowed absolute difference; 0.0 demands an exact match, so such rows carry all
        // digits of the stored double.
        double tolerance;
    };
    // The left and right rows are not always mirror images: the first weights of Sum_RtFilt2_L and
    // Sum_RtFilt2_R differ in sign and also from the seventh decimal on, so neither can be derived
    // by negating the other at tolerance 0.0. The third weight of OUT_SUM_L and OUT_SUM_R is the
    // dry weight that ModeTableReverbTest repeats as kDryWeight, so a change here has to be made
    // there too.
    const std::vector<Row> rows = {
        {"AP1_L", "G", {-0.46}, {-0.46}, 1e-6},
        {"AP1_R", "G", {0.46}, {0.46}, 1e-6},
        {"AP2_L", "G", {0.5}, {0.5}, 1e-6},
        {"AP2_R", "G", {-0.5}, {-0.5}, 1e-6},
        {"AP3_L", "G", {0.52}, {0.52}, 1e-6},
        {"AP3_R", "G", {0.52}, {0.52}, 1e-6},
        {"AP4_L", "G", {-0.56}, {-0.56}, 1e-6},
        {"AP4_R", "G", {0.56}, {0.56}, 1e-6},
        {"AP5_L", "G", {0.5600000095367443}, {0.5600000095367443}, 0.0},
        {"AP9_R", "G", {0.5600000095367443}, {0.5600000095367443}, 0.0},
        {"MOD3", "StartPhase", {0.0, 0.00390625}, {0.0, 0.00390625}, 0.0},
        {"MOD3", "Freq", {0.33645637904557685}, {0.33187874123543293}, 0.0},
        {"MOD4", "StartPhase", {0.0, 0.0}, {0.0, 0.0}, 0.0},
        {"MOD4", "Freq", {0.15771392767761414}, {0.16021732335503658}, 0.0},
        {"SHL1_L",
         "Coefficients",
         {1.0000001192093038, 0, 0, 0.9999998807907104, 0, 0},
         {1.0000001192093038, 0, 0, 0.9999998807907104, 0, 0},
         0.0},
        {"EQ1_R",
         "Coefficients",
         {1.0000001192093038, 0, 0, 0.9999998807907104, 0, 0},
         {1.0000001192093038, 0, 0, 0.9999998807907104, 0, 0},
         0.0},
        {"OUT_SUM_L",
         "Matrix",
         {-0.25000002980232594, -0.25000002980232594, -0.9952681058964855},
         {-0.25000002980232594, -0.25000002980232594, -0.9952681058964855},
         0.0},
        {"OUT_SUM_R",
         "Matrix",
         {-0.25000002980232594, -0.25000002980232594, -0.9952681058964855},
         {-0.25000002980232594, -0.25000002980232594, -0.9952681058964855},
         0.0},
        {"Sum_RtFilt2_L", "Matrix", {-0.9506161154050965, 1.0, 1.0}, {-0.9506161154050965, 1.0, 1.0}, 0.0},
        {"Sum_RtFilt2_R", "Matrix", {0.9506159961957927, -1.0, 1.0}, {0.9506159961957927, -1.0, 1.0}, 0.0},
    };
    for (int mode = 0; mode < zvb::modes::kModeCount; ++mode)
    {
        // Chooses the column by core rate, so a base rate and its double share the same expected
        // values.
        const bool family44100 = zvb::modes::kModeCoreRatesHz[static_cast<std::size_t>(mode)] == 44100.0;
        for (const Row& r : rows)
        {
            const Value& v = Find(r.block, r.parameter, mode);
            const auto& expected = family44100 ? r.at44100 : r.at48000;
            // Stops the test on a wrong count before the loop below reads elements that the value
            // may not have. It also catches extra stored elements, which the loop would pass over.
            ASSERT_EQ(v.count, expected.size()) << r.block << " " << r.parameter;
            for (std::size_t e = 0; e < expected.size(); ++e)
                EXPECT_NEAR(v.Real(e), expected[e], r.tolerance)
                    << r.block << " " << r.parameter << "[" << e << "]";
        }
    }
}

} // namespace
