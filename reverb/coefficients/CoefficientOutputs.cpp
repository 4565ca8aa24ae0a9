/*
 * Turns the words of the coefficient image into named values in the receivers' units. One constant
 * table, kTransmission, says for each output which words it reads, by which formula, and which
 * word's flag sends it; two index tables are derived from it at compile time.
 * ConvertImageToOutputs evaluates the whole table and stores by registration index, leaving flags
 * alone. SendImageOutputs walks the image entries instead, clears flags and evaluates just the
 * outputs that the flagged words trigger. ComputeCoefficientOutputs first runs a local module to
 * fill an image, then converts it.
 */
#include "reverb/coefficients/CoefficientOutputs.h"

#include "reverb/coefficients/Orm3Module.h"

#include <cmath>
#include <cstring>

namespace Orm3Module
{
namespace
{

// Fraction words are read back with the divisor 2^23 - 1, oscillator rates with 2^22 - 1.
constexpr double kFractionDivisor = 8388607.0;
constexpr double kRateDivisor = 4194303.0;
constexpr double kStartPhaseStep = 0.00390625; // 1/256 period
constexpr double kFeedDelayTop = 16384.0;
constexpr double kFeedDelayTapA = 385.0;

// Formula of an output. W is the stored word, fs the rate handed to Value, and a, b, c are the
// entries named in OutputSpec. A new kind needs a case in Value, or it yields 0.
enum class Kind : std::uint8_t
{
    Delay,           // (W[a] - W[b] + 1) / fs
    PlainDelay,      // (W[a] - W[b]) / fs
    Fraction,        // floor(W[a]) / 8388607
    DoubledFraction, // 2 floor(W[a]) / 8388607: the biquads are stored halved
    OscillatorRate,  // fs floor(W[a]) / 4194303
    Swing,           // -2 floor(W[a]) / fs
    StartPhase,      // floor(W[a]) / 256
    StartPhaseNext,  // (floor(W[a]) + 1) / 256
    Offset,          // Delay of a, b, plus floor(W[c]) / fs: the delay minus half the swing
    PlainOffset,     // PlainDelay of a, b, plus floor(W[c]) / fs
    FeedDelayA,      // floor(16384 - W[a] + 385) / fs
    FeedDelayB,      // floor(16384 - W[a]) / fs
};

// Entry index of a word of each memory.
constexpr std::uint16_t M4(int word)
{
    return static_cast<std::uint16_t>(word);
}
constexpr std::uint16_t M9(int word)
{
    // The offsets follow the order used by EntryIndex: memory 4, 9, 17. Word 25 of memory 9 is
    // entry 59 + 25 = 84, and word 0 of memory 17 is entry 187. The word is not range-checked
    // here.
    return static_cast<std::uint16_t>(kMemory4Words + word);
}
constexpr std::uint16_t M17(int word)
{
    return static_cast<std::uint16_t>(kMemory4Words + kMemory9Words + word);
}

// One row of the transmission table. The entries a, b and c that a kind does not use stay 0 and
// are not read by Value.
struct OutputSpec
{
    const char* name;
    Kind kind;
    std::uint16_t trigger; // the word whose flag sends this output
    std::uint16_t a;
    std::uint16_t b;
    std::uint16_t c;
};

// The start word is the trigger, so a change of the end word alone sends nothing: whoever moves an
// end address must also write the start words that belong to it. AP1_Left_Dly, for example, goes
// out when word 26 is flagged, not word 0.
constexpr OutputSpec Dly(const char* name, int end, int start)
{
    return {name, Kind::Delay, M4(start), M4(end), M4(start), 0};
}
constexpr OutputSpec Plain(const char* name, int end, int start)
{
    return {name, Kind::PlainDelay, M4(start), M4(end), M4(start), 0};
}
// For outputs that depend on a single word: the word read is also the word whose flag sends it.
constexpr OutputSpec Word(const char* name, Kind kind, std::uint16_t entry)
{
    return {name, kind, entry, entry, 0, 0};
}
constexpr OutputSpec Frac17(const char* name, int word)
{
    return Word(name, Kind::Fraction, M17(word));
}
constexpr OutputSpec Double17(const char* name, int word)
{
    return Word(name, Kind::DoubledFraction, M17(word));
}

// All 142 outputs in transmission order: by trigger entry, then as listed.
constexpr OutputSpec kTransmission[kCoefficientOutputCount] = {
    // Memory 4: delays from end and tap addresses. Delay4's tap addresses lie in memory 9.
    {"Delay4_Right", Kind::Delay, M4(12), M4(12), M9(105), 0},
    {"Delay4_Left", Kind::Delay, M4(15), M4(15), M9(103), 0},
    Dly("AP1_Left_Dly", 0, 26),
    Dly("Delay1_Left_B", 1, 27),
    Dly("AP2_Left_Dly", 2, 28),
    Dly("AP3_Left_Dly", 3, 29),
    Dly("Delay1_Left_A", 1, 30),
    Dly("Delay2_Left", 4, 31),
    Dly("AP1_Right_Dly", 5, 32),
    Dly("Delay1_Right_B", 6, 33),
    Dly("AP2_Right_Dly", 7, 34),
    Dly("AP3_Right_Dly", 8, 35),
    Dly("Delay1_Right_A", 6, 36),
    Dly("Delay2_Right", 9, 37),
    Plain("Delay3_Left", 20, 38),
    Plain("Delay3_Right", 25, 40),
    Dly("AP4_Right_Dly", 10, 42),
    Dly("AP5_Right_Dly", 11, 43),
    Dly("AP4_Left_Dly", 13, 44),
    Dly("AP5_Left_Dly", 14, 45),
    Dly("AP6_Left_Dly", 16, 50),
    Dly("AP7_Left_Dly", 17, 51),
    Dly("AP8_Left_Dly", 18, 52),
    Dly("AP9_Left_Dly", 19, 53),
    Dly("AP6_Right_Dly", 21, 54),
    Dly("AP7_Right_Dly", 22, 55),
    Dly("AP8_Right_Dly", 23, 56),
    Dly("AP9_Right_Dly", 24, 57),
    // Memory 9.
    Word("LP1_Left_hpfb", Kind::Fraction, M9(25)),
    Word("LP1_Left_hpin", Kind::Fraction, M9(28)),
    Word("LP1_Left_dir", Kind::Fraction, M9(29)),
    Word("LP2_Left_hpin", Kind::Fraction, M9(32)),
    Word("LP2_Left_hpfb", Kind::Fraction, M9(35)),
    Word("LP1_Right_hpfb", Kind::Fraction, M9(40)),
    Word("LP1_Right_hpin", Kind::Fraction, M9(42)),
    Word("LP1_Right_dir", Kind::Fraction, M9(43)),
    Word("LP2_Right_hpin", Kind::Fraction, M9(46)),
    Word("LP2_Right_hpfb", Kind::Fraction, M9(49)),
    Word("Mod3_freq", Kind::OscillatorRate, M9(55)),
    Word("Mod4_freq", Kind::OscillatorRate, M9(99)),
    // Memory 17: levels and mixing gains.
    Frac17("In_Gain_Left", 0),
    Frac17("In_Gain_Right", 1),
    Frac17("Wet_Gain_Left", 2),
    Frac17("Dry_Gain_Left", 3),
    Frac17("Wet_Gain_Right", 4),
    Frac17("Dry_Gain_Right", 5),
    Frac17("EarlySum_Left_LER2", 6),
    Frac17("EarlySum_Left_LER1", 7),
    Frac17("EarlySum_Left_LER4", 8),
    Frac17("EarlySum_Right_RER2", 9),
    Frac17("EarlySum_Right_RER1", 10),
    Frac17("EarlySum_Right_RER4", 11),
    Frac17("TailSum_Right_RER7", 12),
    Frac17("TailSum_Left_LER7", 13),
    Frac17("TailSum_Left_LER8", 14),
    Frac17("TailSum_Right_RER8", 15),
    // Decay filters.
    Frac17("RtFilt1_Left_C0", 26),
    Frac17("RtFilt1_Left_C1", 27),
    Frac17("RtFilt1_Left_lpfb", 28),
    Frac17("RtFilt1_Left_lpin", 29),
    Frac17("RtFilt1_Left_hpfb", 30),
    Frac17("RtFilt1_Left_hpin", 31),
    Frac17("RtFilt1_Left_dir", 32),
    Frac17("RtFilt1_Left_lpout", 33),
    Frac17("RtFilt1_Right_C0", 34),
    Frac17("RtFilt1_Right_C1", 35),
    Frac17("RtFilt1_Right_lpfb", 36),
    Frac17("RtFilt1_Right_lpin", 37),
    Frac17("RtFilt1_Right_hpfb", 38),
    Frac17("RtFilt1_Right_hpin", 39),
    Frac17("RtFilt1_Right_dir", 40),
    Frac17("RtFilt1_Right_lpout", 41),
    Frac17("RtFilt2_Left_hpfb", 58),
    Frac17("RtFilt2_Left_hpin", 59),
    Frac17("RtFilt2_Left_dir", 60),
    Frac17("RtFilt2_Right_hpfb", 61),
    Frac17("RtFilt2_Right_hpin", 62),
    Frac17("RtFilt2_Right_dir", 63),
    // Input hi-cut shelf.
    Frac17("HighCut_Left_hpfb", 70),
    Frac17("HighCut_Left_hpin", 71),
    Frac17("HighCut_Left_dir", 72),
    Frac17("HighCut_Right_hpfb", 73),
    Frac17("HighCut_Right_hpin", 74),
    Frac17("HighCut_Right_dir", 75),
    // Cross gains and allpass gains.
    Frac17("Gain_RRT6", 76),
    Frac17("AP4_Right_Gain", 77),
    Frac17("AP5_Right_Gain", 79),
    Frac17("Gain_RRT3_1", 81),
    Frac17("Gain_LRT6", 82),
    Frac17("AP4_Left_Gain", 83),
    Frac17("AP5_Left_Gain", 85),
    Frac17("Gain_LRT3_1", 87),
    Frac17("AP6_Left_Gain", 88),
    Frac17("Gain_LRT5", 90),
    Frac17("AP7_Left_Gain", 91),
    Frac17("AP8_Left_Gain", 93),
    Frac17("AP9_Left_Gain", 95),
    Frac17("Gain_LRT3_2", 97),
    Frac17("AP6_Right_Gain", 98),
    Frac17("Gain_RRT5", 100),
    Frac17("AP7_Right_Gain", 101),
    Frac17("AP8_Right_Gain", 103),
    Frac17("AP9_Right_Gain", 105),
    Frac17("Gain_RRT3_2", 107),
    Frac17("AP1_Left_Gain", 108),
    Frac17("AP2_Left_Gain", 110),
    Frac17("AP3_Left_Gain", 112),
    Frac17("AP1_Right_Gain", 114),
    Frac17("AP2_Right_Gain", 116),
    Frac17("AP3_Right_Gain", 118),
    // Output equaliser.
    Double17("SHL1_Left_b0", 120),
    Double17("SHL1_Left_b1", 121),
    Double17("SHL1_Left_b2", 122),
    Double17("SHL1_Left_a1", 123),
    Double17("SHL1_Left_a2", 124),
    Double17("EQ1_Left_b0", 125),
    Double17("EQ1_Left_b1", 126),
    Double17("EQ1_Left_b2", 127),
    Double17("EQ1_Left_a1", 128),
    Double17("EQ1_Left_a2", 129),
    Double17("SHL1_Right_b0", 130),
    Double17("SHL1_Right_b1", 131),
    Double17("SHL1_Right_b2", 132),
    Double17("SHL1_Right_a1", 133),
    Double17("SHL1_Right_a2", 134),
    Double17("EQ1_Right_b0", 135),
    Double17("EQ1_Right_b1", 136),
    Double17("EQ1_Right_b2", 137),
    Double17("EQ1_Right_a1", 138),
    Double17("EQ1_Right_a2", 139),
    // Modulation: the offsets go out with the start phase, after every change of the delays they hold.
    Word("Mod4_ampl", Kind::Swing, M17(140)),
    Word("Mod3_ampl", Kind::Swing, M17(141)),
    Word("Mod4_startphase", Kind::StartPhase, M17(142)),
    {"Mod4_offset_left", Kind::Offset, M17(142), M4(15), M9(103), M17(140)},
    {"Mod4_offset_right", Kind::Offset, M17(142), M4(12), M9(105), M17(140)},
    Word("Mod3_startphase", Kind::StartPhaseNext, M17(143)),
    {"Mod3_offset_left", Kind::PlainOffset, M17(143), M4(20), M4(38), M17(141)},
    {"Mod3_offset_right", Kind::PlainOffset, M17(143), M4(25), M4(40), M17(141)},
    // Pre-delay taps.
    Word("FeedDelay_Left_A", Kind::FeedDelayA, M17(157)),
    Word("FeedDelay_Left_B", Kind::FeedDelayB, M17(157)),
    Word("FeedDelay_Right_A", Kind::FeedDelayA, M17(168)),
    Word("FeedDelay_Right_B", Kind::FeedDelayB, M17(168)),
};

// Usable in constant expressions, which std::strcmp is not. The loop stops at the first difference
// or at the end of a; the final comparison then tells a full match from a mere prefix.
constexpr bool SameName(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Lies above the largest index, 141, and still fits the 8-bit table, so it cannot be mistaken for
// a real index.
constexpr int kNotFound = 255;

// Looks up each transmitted name in the registration list. Delay4_Right, first in transmission
// order, maps to registration index 107. A name missing from the list keeps kNotFound, which
// TablesAgree turns into a build error.
constexpr std::array<std::uint8_t, kCoefficientOutputCount> MakeRegistrationIndex()
{
    std::array<std::uint8_t, kCoefficientOutputCount> index{};
    for (int t = 0; t < kCoefficientOutputCount; ++t)
    {
        index[t] = kNotFound;
        for (int r = 0; r < kCoefficientOutputCount; ++r)
            if (SameName(kTransmission[t].name, kCoefficientOutputNames[r]))
                index[t] = static_cast<std::uint8_t>(r);
    }
    return index;
}
// Registration index of each transmission entry.
constexpr std::array<std::uint8_t, kCoefficientOutputCount> kRegistrationIndex = MakeRegistrationIndex();

// Both tables name the same 142 outputs, and the transmission table is in walk order.
constexpr bool TablesAgree()
{
    // With 142 rows, each found and no index used twice, the mapping covers every registration
    // index exactly once. ConvertImageToOutputs depends on this to fill all its slots.
    std::array<bool, kCoefficientOutputCount> seen{};
    for (int t = 0; t < kCoefficientOutputCount; ++t)
    {
        // Equal triggers are allowed, since one word may send several outputs; a falling trigger
        // would break the forward-only scan in MakeTransmissionStarts.
        if (t > 0 && kTransmission[t].trigger < kTransmission[t - 1].trigger)
            return false;
        // The kNotFound test must come first: 255 would index past the end of seen.
        if (kRegistrationIndex[t] == kNotFound || seen[kRegistrationIndex[t]])
            return false;
        seen[kRegistrationIndex[t]] = true;
    }
    return true;
}
static_assert(TablesAgree(), "output tables disagree");

// For each image entry, the first transmission entry it triggers or any later entry does
// (entry kImageEntries: the end): the transmissions of entry e are [start[e], start[e + 1]).
constexpr std::array<std::uint8_t, kImageEntries + 1> MakeTransmissionStarts()
{
    // The scan position t only moves forward. The first trigger is entry 12, so start[0] to
    // start[12] are 0 and start[13] is 1: entry 12 sends row 0, while entry 0 has an empty range.
    // Entry 329, word 142 of memory 17, owns three rows: a start phase and two offsets. The extra
    // last element is 142 and closes the range of the final entry.
    std::array<std::uint8_t, kImageEntries + 1> start{};
    int t = 0;
    for (int entry = 0; entry <= kImageEntries; ++entry)
    {
        while (t < kCoefficientOutputCount && kTransmission[t].trigger < entry)
            ++t;
        start[entry] = static_cast<std::uint8_t>(t);
    }
    return start;
}
constexpr std::array<std::uint8_t, kImageEntries + 1> kTransmissionStart = MakeTransmissionStarts();

double Value(const Orm3CoefficientImage& image, const OutputSpec& s, double fs)
{
    const auto w = [&image](std::uint16_t entry) { return image.entries[entry].value; };
    const auto fw = [&w](std::uint16_t entry) { return std::floor(w(entry)); };
    switch (s.kind)
    {
    case Kind::Delay:
        // Both end addresses count: words 1099 and 100 make 1000 samples, about 20.8 ms at 48000.
        return (w(s.a) - w(s.b) + 1.0) / fs;
    case Kind::PlainDelay:
        return (w(s.a) - w(s.b)) / fs;
    case Kind::Fraction:
        // WriteFraction scales by 2^23 and limits to 8388607, so a stored 1.0 reads back as
        // exactly 1.0, while 0.5 becomes 4194304 / 8388607, slightly above one half. The floor
        // rounds negative words away from zero.
        return fw(s.a) / kFractionDivisor;
    case Kind::DoubledFraction:
        return 2.0 * fw(s.a) / kFractionDivisor;
    case Kind::OscillatorRate:
        return fs * fw(s.a) / kRateDivisor;
    case Kind::Swing:
        // The stored word is negative for a positive swing: -24 gives 48 samples, 1 ms at 48000.
        return -2.0 * fw(s.a) / fs;
    case Kind::StartPhase:
        return fw(s.a) * kStartPhaseStep;
    case Kind::StartPhaseNext:
        // Word 63 gives 64 / 256 = 0.25 period, the value StartPhase gives for word 64.
        return (fw(s.a) + 1.0) * kStartPhaseStep;
    case Kind::Offset:
        // The same word c that Swing doubles is added once: with -24 the offset lies 24 samples
        // below the delay, half of the 48-sample swing.
        return (w(s.a) - w(s.b) + 1.0) / fs + fw(s.c) / fs;
    case Kind::PlainOffset:
        return (w(s.a) - w(s.b)) / fs + fw(s.c) / fs;
    case Kind::FeedDelayA:
        // Word 1000 gives 15769 samples here and 15384 for FeedDelayB, so tap A lies 385 samples
        // later.
        return std::floor(kFeedDelayTop - w(s.a) + kFeedDelayTapA) / fs;
    case Kind::FeedDelayB:
        return std::floor(kFeedDelayTop - w(s.a)) / fs;
    }
    return 0.0;
}

} // namespace

int CoefficientOutputIndex(const char* name)
{
    // A null name is answered here because std::strcmp must not receive one.
    if (name == nullptr)
        return -1;
    for (int i = 0; i < kCoefficientOutputCount; ++i)
        if (std::strcmp(name, kCoefficientOutputNames[i]) == 0)
            return i;
    return -1;
}

CoefficientOutputs ConvertImageToOutputs(const Orm3CoefficientImage& image, double fs)
{
    CoefficientOutputs out{};
    // Rows are evaluated in transmission order but stored by registration index, so the result
    // lines up with kCoefficientOutputNames.
    for (int t = 0; t < kCoefficientOutputCount; ++t)
        out[kRegistrationIndex[t]] = {kTransmission[t].name, Value(image, kTransmission[t], fs)};
    return out;
}

int SendImageOutputs(Orm3CoefficientImage& image, double fs, bool force, CoefficientSink sink, void* context)
{
    int sent = 0;
    for (int entry = 0; entry < kImageEntries; ++entry)
    {
        // Values are computed from the image as it stands, so a row may read words the walk has
        // not reached yet: Delay4_Right goes out at entry 12 and reads word 105 of memory 9, entry
        // 164.
        Orm3ImageEntry& e = image.entries[entry];
        if (!force && e.changed == 0)
            continue;
        // Cleared also for words that trigger no output, so after a full walk no flag is left from
        // before it.
        e.changed = 0;
        for (int t = kTransmissionStart[entry]; t < kTransmissionStart[entry + 1]; ++t)
        {
            if (sink != nullptr)
                sink(context, kRegistrationIndex[t], kTransmission[t].name,
                     Value(image, kTransmission[t], fs));
            // Counted even without a sink; a call with a null sink only clears flags and returns
            // the number of outputs due.
            ++sent;
        }
    }
    return sent;
}

CoefficientOutputs ComputeCoefficientOutputs(const std::array<double, kCoefficientInputCount>& inputs,
                                             double coreRate)
{
    // The state is local, so calls share nothing and the flags left in its image are of no
    // interest.
    Orm3ModuleState state{};
    Start(44100.0, state);
    // Index 16, the type, is set last. Its update loads the type and then reruns parameters 5 to
    // 15 with the inputs already stored.
    for (int i = 0; i < kCoefficientInputCount; ++i)
        SetParameter(state, i, inputs[i]);
    // Recomputes the coefficients at the final rate before the conversion. The conversion divides
    // by the same coreRate, so it has to be a rate the module keeps as its core rate.
    ChangeSampleRate(coreRate, state);
    return ConvertImageToOutputs(state.image, coreRate);
}

} // namespace Orm3Module
