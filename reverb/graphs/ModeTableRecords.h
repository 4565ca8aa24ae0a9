/*
 * Pairs block and parameter names with values in one constant array, whose index is the identity
 * of a record for the encoder. Values that several records share are named constants built by
 * helpers that say how they vary: the same in every mode, by core rate, by graph, or separately
 * per mode. The encoder walks the array from front to back, asks for each record's value in one
 * mode and appends its bytes, so moving a row moves its blob. Rows marked Coef() must also keep
 * the sequence of the generated coefficient list: the two are matched in one pass, and a mismatch
 * stops compilation.
 */
#pragma once
// The 327 records of the four mode tables, in the order in which a mode is applied.
//
// First every "MaxDelayTime" of the multitap delays and every "CombinerRatio" of the
// parameter combiners, by block name in byte order, so every delay line has its size and
// every combiner its ratio before any other value reaches it; then the other records by
// block, the blocks in byte order of their names. "MemoryIO" is set by the graph's
// constructor and appears nowhere.
//
// Delay times are whole samples at the core rate, in seconds. Coef() marks the 168
// records that the coefficient block replaces from its first computation on; their values
// are what the block sends at 44100 and 48000 Hz (ModeTableCoefficientValues.h).
//
// Thread: constant data, any thread.

#include "reverb/graphs/ModeTableResamplerTaps.h"
#include "reverb/graphs/ModeTableValues.h"

#include <array>

namespace zvb::modes {

// Sizes more than the array below: the encoder's index table has this many entries and its offset
// table one more, 328, whose last entry is the total byte count. When adding or removing a row,
// change this number with it. Too many rows for it fail to compile, but the array bound alone does
// not reject too few: the tail would be filled from empty initialisers where the record type
// permits that.
inline constexpr int kRecordCount = 327;

namespace records {

// 1023, 16383 and 32767 samples at 44100 and at 48000 Hz. The first is kept as the
// decimal 0.02319727891156463, which lies 2 ulps above the double nearest 1023/44100.
inline constexpr Values kDelay1Max = Family(Real(0.02319727891156463), Real(0.0213125));
// Both numbers stand for the same 16383 samples: 16383 / 44100 = 0.37149... s and 16383 / 48000 =
// 0.3413125 s. The sample count is what stays fixed, so the time in seconds has to differ between
// the two core rates; one shared time would give the two rates different line lengths. The four
// DELAY3 and DELAY4 lines use it, left and right alike.
inline constexpr Values kDelay34Max = Family(Real(0.3714965986394558), Real(0.3413125));
// Again one sample count at two rates: 32767 / 44100 = 0.74301... s and 32767 / 48000 = 0.68264...
// s, one sample more than twice the count of kDelay34Max. Neither quotient ends in decimal, so the
// digits are written out to double precision; shortening them would move the product with the rate
// away from a whole 32767.
inline constexpr Values kFeedDelayMax = Family(Real(0.743015873015873), Real(0.6826458333333333));
// A combiner's ratio is the number of values it joins. MOD3_AMPL_COMB, for instance, has the
// records InputParm1 and InputParm2 further down. Inverter_COMB and SumDly_COMB have a ratio too
// but no input records: their two-element matrices, {-1, 1} and {1, 1}, are given directly to
// Inverter and SumDly.
inline constexpr Values kRatio2 = Same(Real(2.0));
// Goes with the combiners that have InputParm1 to InputParm3: the early, output and Sum_RtFilt2
// sums, left and right. The input rows need not stand in numerical order, since the parameter name
// carries the number; EARLY_SUM_R_COMB, for one, gets input 2 before input 1.
inline constexpr Values kRatio3 = Same(Real(3.0));
// For the EQ1 and SHL1 combiners, which gather six filter coefficients each. Five of the inputs
// come from the coefficient block; InputParm4 is the fixed kUnitA0 and so has no entry in the
// generated list. Turning that row into Coef() would need a generated value at the matching place
// as well.
inline constexpr Values kRatio6 = Same(Real(6.0));

// A zero is still a full record, encoded in 32 bytes: three 8-byte header numbers and one element.
// In the HiCut, LP1, LP2 and RtFilt2 filters it fixes lpin, lpfb, lpout and C1, whereas RtFilt1
// takes these from the coefficient block. LP2 also holds dir at zero, which the other filters do
// not.
inline constexpr Values kZero = Same(Real(0.0));
// Exactly 1.0, and not interchangeable with kUnitA0, which is smaller by 2^-23. It serves as the
// FlushStates value of the EQ1 and SHL1 filters and as a fixed input of the allpass and
// Sum_RtFilt2 sums. The right Sum_RtFilt2 combiner differs from the left in its second input,
// which is -1.0 instead of this.
inline constexpr Values kOne = Same(Real(1.0));
// The filters' unit coefficients, as the 24-bit fractions store them.
inline constexpr Values kUnitA0 = Same(Real(0.9999998807907104));
// Exactly half of kUnitA0, that is 0.5 - 2^-24, so rounding it to 0.5 would change the stored
// bits. Just the two HiCut filters use it for C0; LP1, LP2 and RtFilt2 take kUnitA0 there.
inline constexpr Values kHalfC0 = Same(Real(0.4999999403953552));
// Text makes blobs of uneven length: this one takes 24 header bytes, 8 letters and a NUL, 33 in
// all. The blob after it therefore need not start on a multiple of 8, and numbers have to be read
// bytewise from the offset table's positions, not through a double pointer.
inline constexpr Values kOrdinary = Same(Str("Ordinary"));
// Interpolation method of the delay lines that have a MaxDelayTime; DELAY2 has neither record,
// just a DelayTime. The "Linear" in WET_GAIN's last record is a separate literal, the first of
// three strings in one value, so editing this constant leaves that one as it is.
inline constexpr Values kLinear = Same(Str("Linear"));
// Shared by MOD3 and MOD4, so both oscillators change together if this is edited. In each block
// the Waveform row comes straight after the Wavetable row.
inline constexpr Values kSine = Same(Str("Sine"));
// Two zero elements, not an empty value: the encoded size field reads 2.0 and the blob takes 24 +
// 16 = 40 bytes.
inline constexpr Values kNoWavetable = Same(Reals({0.0, 0.0}));

// 1.0 (pass-through at the host rate) in H6KAlgorithm44100; the 2:1 low-pass around the
// half-rate core in H6KAlgorithm88200.
inline constexpr Values kResamplerTaps =
    PerMode(Real(1.0), Real(1.0), Reals(kResamplerTaps88200), Reals(kResamplerTaps96000));
// One constant feeds both DownsamplingRate and UpsamplingRate, so what is divided on the way into
// the core is multiplied back on the way out: 96000 Hz with factor 2 runs the core at 48000 Hz. It
// has to change together with kResamplerTaps, where factor 1 goes with the single tap 1.0 and
// factor 2 with the low-pass taps.
inline constexpr Values kResamplingRate = ByGraph(Real(1.0), Real(2.0));

// clang-format off
inline constexpr std::array<RecordSpec, kRecordCount> kRecords = {{
    // Sizes and ratios.
    {"DELAY1_L", "MaxDelayTime", kDelay1Max},
    {"DELAY1_R", "MaxDelayTime", kDelay1Max},
    {"DELAY3_L", "MaxDelayTime", kDelay34Max},
    {"DELAY3_R", "MaxDelayTime", kDelay34Max},
    {"DELAY4_L", "MaxDelayTime", kDelay34Max},
    {"DELAY4_R", "MaxDelayTime", kDelay34Max},
    {"EARLY_SUM_L_COMB", "CombinerRatio", kRatio3},
    {"EARLY_SUM_R_COMB", "CombinerRatio", kRatio3},
    {"EQ1_L_COMB", "CombinerRatio", kRatio6},
    {"EQ1_R_COMB", "CombinerRatio", kRatio6},
    {"FEED_DELAY_L", "MaxDelayTime", kFeedDelayMax},
    {"FEED_DELAY_R", "MaxDelayTime", kFeedDelayMax},
    {"Inverter_COMB", "CombinerRatio", kRatio2},
    {"MOD3_AMPL_COMB", "CombinerRatio", kRatio2},
    {"MOD3_OFFSET_COMB", "CombinerRatio", kRatio2},
    {"MOD3_STRTPHS_COMB", "CombinerRatio", kRatio2},
    {"MOD4_AMPL_COMB", "CombinerRatio", kRatio2},
    {"MOD4_OFFSET_COMB", "CombinerRatio", kRatio2},
    {"MOD4_STRTPHS_COMB", "CombinerRatio", kRatio2},
    {"OUT_SUM_L_COMB", "CombinerRatio", kRatio3},
    {"OUT_SUM_R_COMB", "CombinerRatio", kRatio3},
    {"SHL1_L_COMB", "CombinerRatio", kRatio6},
    {"SHL1_R_COMB", "CombinerRatio", kRatio6},
    {"SumDly_COMB", "CombinerRatio", kRatio2},
    {"Sum_AP5_L_COMB", "CombinerRatio", kRatio2},
    {"Sum_AP5_R_COMB", "CombinerRatio", kRatio2},
    {"Sum_AP6_L_COMB", "CombinerRatio", kRatio2},
    {"Sum_AP6_R_COMB", "CombinerRatio", kRatio2},
    {"Sum_AP8_L_COMB", "CombinerRatio", kRatio2},
    {"Sum_AP8_R_COMB", "CombinerRatio", kRatio2},
    {"Sum_AP9_L_COMB", "CombinerRatio", kRatio2},
    {"Sum_AP9_R_COMB", "CombinerRatio", kRatio2},
    {"Sum_RtFilt2_L_COMB", "CombinerRatio", kRatio3},
    {"Sum_RtFilt2_R_COMB", "CombinerRatio", kRatio3},
    {"TAIL_SUM_L_COMB", "CombinerRatio", kRatio2},
    {"TAIL_SUM_R_COMB", "CombinerRatio", kRatio2},

    // Allpasses.
    {"AP1_L", "Function", kOrdinary}, {"AP1_L", "N", Coef()}, {"AP1_L", "G", Coef()},
    {"AP1_R", "G", Coef()}, {"AP1_R", "Function", kOrdinary}, {"AP1_R", "N", Coef()},
    {"AP2_L", "N", Coef()}, {"AP2_L", "G", Coef()}, {"AP2_L", "Function", kOrdinary},
    {"AP2_R", "G", Coef()}, {"AP2_R", "N", Coef()}, {"AP2_R", "Function", kOrdinary},
    {"AP3_L", "G", Coef()}, {"AP3_L", "N", Coef()}, {"AP3_L", "Function", kOrdinary},
    {"AP3_R", "N", Coef()}, {"AP3_R", "G", Coef()}, {"AP3_R", "Function", kOrdinary},
    {"AP4_L", "N", Coef()}, {"AP4_L", "G", Coef()}, {"AP4_L", "Function", kOrdinary},
    {"AP4_R", "G", Coef()}, {"AP4_R", "Function", kOrdinary}, {"AP4_R", "N", Coef()},
    {"AP5_L", "N", Coef()}, {"AP5_L", "G", Coef()}, {"AP5_L", "Function", kOrdinary},
    {"AP5_R", "N", Coef()}, {"AP5_R", "G", Coef()}, {"AP5_R", "Function", kOrdinary},
    {"AP6_L", "Function", kOrdinary}, {"AP6_L", "N", Coef()}, {"AP6_L", "G", Coef()},
    {"AP6_R", "G", Coef()}, {"AP6_R", "N", Coef()}, {"AP6_R", "Function", kOrdinary},
    {"AP7_L", "N", Coef()}, {"AP7_L", "G", Coef()}, {"AP7_L", "Function", kOrdinary},
    {"AP7_R", "Function", kOrdinary}, {"AP7_R", "N", Coef()}, {"AP7_R", "G", Coef()},
    {"AP8_L", "N", Coef()}, {"AP8_L", "G", Coef()}, {"AP8_L", "Function", kOrdinary},
    {"AP8_R", "G", Coef()}, {"AP8_R", "N", Coef()}, {"AP8_R", "Function", kOrdinary},
    {"AP9_L", "Function", kOrdinary}, {"AP9_L", "N", Coef()}, {"AP9_L", "G", Coef()},
    {"AP9_R", "G", Coef()}, {"AP9_R", "N", Coef()}, {"AP9_R", "Function", kOrdinary},

    // The coefficient block's 17 inputs.
    {"CoeffComput", "killDry", Same(Real(0.0))},
    {"CoeffComput", "killWet", Same(Real(0.0))},
    {"CoeffComput", "loColor", Same(Real(-1.0))},
    {"CoeffComput", "modRate", Same(Real(10.0))},
    {"CoeffComput", "outLevel", Same(Real(120.0))},
    {"CoeffComput", "preDelay", Same(Real(6.0))},
    {"CoeffComput", "reverb", Same(Real(0.0))},
    {"CoeffComput", "byPass", Same(Real(0.0))},
    {"CoeffComput", "inLevel", Same(Real(0.0))},
    {"CoeffComput", "revType", Same(Real(0.0))},
    {"CoeffComput", "modDepth", Same(Real(-9.0))},
    {"CoeffComput", "decay", Same(Real(114.0))},
    {"CoeffComput", "diffuse", Same(Real(0.0))},
    {"CoeffComput", "dry", Same(Real(0.0))},
    {"CoeffComput", "early", Same(Real(0.0))},
    {"CoeffComput", "hiColor", Same(Real(2.0))},
    {"CoeffComput", "hiFactor", Same(Real(3.0))},

    // Delays and their tap values.
    {"DELAY1_L", "InterpolationMethod", kLinear},
    {"DELAY1_R", "InterpolationMethod", kLinear},
    {"DELAY1_VALUES_L", "Chan2", Coef()}, {"DELAY1_VALUES_L", "Chan1", Coef()},
    {"DELAY1_VALUES_R", "Chan1", Coef()}, {"DELAY1_VALUES_R", "Chan2", Coef()},
    {"DELAY2_L", "DelayTime", Coef()},
    {"DELAY2_R", "DelayTime", Coef()},
    {"DELAY3_L", "InterpolationMethod", kLinear},
    {"DELAY3_R", "InterpolationMethod", kLinear},
    {"DELAY4_L", "InterpolationMethod", kLinear},
    {"DELAY4_R", "InterpolationMethod", kLinear},

    {"Downsample", "StartPhase", kZero},
    {"Downsample", "Coefficients", kResamplerTaps},
    {"Downsample", "Mode", Same(Str("Normal"))},
    {"Downsample", "DownsamplingRate", kResamplingRate},

    {"EARLY_SUM_L", "Matrix", Coef()},
    {"EARLY_SUM_L_COMB", "InputParm1", Coef()}, {"EARLY_SUM_L_COMB", "InputParm2", Coef()},
    {"EARLY_SUM_L_COMB", "InputParm3", Coef()},
    {"EARLY_SUM_R", "Matrix", Coef()},
    {"EARLY_SUM_R_COMB", "InputParm2", Coef()}, {"EARLY_SUM_R_COMB", "InputParm1", Coef()},
    {"EARLY_SUM_R_COMB", "InputParm3", Coef()},

    {"EQ1_L", "Coefficients", Coef()}, {"EQ1_L", "FlushStates", kOne},
    {"EQ1_L_COMB", "InputParm1", Coef()}, {"EQ1_L_COMB", "InputParm4", kUnitA0},
    {"EQ1_L_COMB", "InputParm3", Coef()}, {"EQ1_L_COMB", "InputParm2", Coef()},
    {"EQ1_L_COMB", "InputParm6", Coef()}, {"EQ1_L_COMB", "InputParm5", Coef()},
    {"EQ1_R", "FlushStates", kOne}, {"EQ1_R", "Coefficients", Coef()},
    {"EQ1_R_COMB", "InputParm5", Coef()}, {"EQ1_R_COMB", "InputParm6", Coef()},
    {"EQ1_R_COMB", "InputParm1", Coef()}, {"EQ1_R_COMB", "InputParm2", Coef()},
    {"EQ1_R_COMB", "InputParm3", Coef()}, {"EQ1_R_COMB", "InputParm4", kUnitA0},

    {"FEED_DELAY_L", "InterpolationMethod", kLinear},
    {"FEED_DELAY_R", "InterpolationMethod", kLinear},
    {"FEED_DELAY_VALUES_L", "Chan2", Coef()}, {"FEED_DELAY_VALUES_L", "Chan1", Coef()},
    {"FEED_DELAY_VALUES_R", "Chan2", Coef()}, {"FEED_DELAY_VALUES_R", "Chan1", Coef()},

    // Damping filters: hi-cut, tail low-passes, decay filters.
    {"HiCut_L", "lpout", kZero}, {"HiCut_L", "C0", kHalfC0}, {"HiCut_L", "dir", Coef()},
    {"HiCut_L", "hpfb", Coef()}, {"HiCut_L", "lpfb", kZero}, {"HiCut_L", "lpin", kZero},
    {"HiCut_L", "hpin", Coef()}, {"HiCut_L", "C1", kZero},
    {"HiCut_R", "C0", kHalfC0}, {"HiCut_R", "hpin", Coef()}, {"HiCut_R", "dir", Coef()},
    {"HiCut_R", "lpin", kZero}, {"HiCut_R", "lpfb", kZero}, {"HiCut_R", "hpfb", Coef()},
    {"HiCut_R", "C1", kZero}, {"HiCut_R", "lpout", kZero},

    {"Inverter", "Matrix", Same(Reals({-1.0, 1.0}))},

    {"LP1_L", "C0", kUnitA0}, {"LP1_L", "lpfb", kZero}, {"LP1_L", "dir", Coef()},
    {"LP1_L", "C1", kZero}, {"LP1_L", "lpin", kZero}, {"LP1_L", "hpfb", Coef()},
    {"LP1_L", "hpin", Coef()}, {"LP1_L", "lpout", kZero},
    {"LP1_R", "lpout", kZero}, {"LP1_R", "lpfb", kZero}, {"LP1_R", "hpin", Coef()},
    {"LP1_R", "hpfb", Coef()}, {"LP1_R", "dir", Coef()}, {"LP1_R", "C1", kZero},
    {"LP1_R", "C0", kUnitA0}, {"LP1_R", "lpin", kZero},
    {"LP2_L", "lpout", kZero}, {"LP2_L", "lpin", kZero}, {"LP2_L", "lpfb", kZero},
    {"LP2_L", "hpin", Coef()}, {"LP2_L", "hpfb", Coef()}, {"LP2_L", "dir", kZero},
    {"LP2_L", "C0", kUnitA0}, {"LP2_L", "C1", kZero},
    {"LP2_R", "lpout", kZero}, {"LP2_R", "lpin", kZero}, {"LP2_R", "lpfb", kZero},
    {"LP2_R", "hpin", Coef()}, {"LP2_R", "C0", kUnitA0}, {"LP2_R", "dir", kZero},
    {"LP2_R", "C1", kZero}, {"LP2_R", "hpfb", Coef()},

    // Modulation.
    {"MOD3", "Ampl", Coef()}, {"MOD3", "Wavetable", kNoWavetable}, {"MOD3", "Waveform", kSine},
    {"MOD3", "StartPhase", Coef()}, {"MOD3", "Offset", Coef()}, {"MOD3", "Freq", Coef()},
    {"MOD3_AMPL_COMB", "InputParm2", Coef()}, {"MOD3_AMPL_COMB", "InputParm1", Coef()},
    {"MOD3_OFFSET_COMB", "InputParm2", Coef()}, {"MOD3_OFFSET_COMB", "InputParm1", Coef()},
    {"MOD3_STRTPHS_COMB", "InputParm2", Coef()}, {"MOD3_STRTPHS_COMB", "InputParm1", kZero},
    {"MOD4", "Freq", Coef()}, {"MOD4", "Wavetable", kNoWavetable}, {"MOD4", "Waveform", kSine},
    {"MOD4", "StartPhase", Coef()}, {"MOD4", "Offset", Coef()}, {"MOD4", "Ampl", Coef()},
    {"MOD4_AMPL_COMB", "InputParm2", Coef()}, {"MOD4_AMPL_COMB", "InputParm1", Coef()},
    {"MOD4_OFFSET_COMB", "InputParm1", Coef()}, {"MOD4_OFFSET_COMB", "InputParm2", Coef()},
    {"MOD4_STRTPHS_COMB", "InputParm1", kZero}, {"MOD4_STRTPHS_COMB", "InputParm2", Coef()},

    {"NoiseInjection", "NoiseGain", Same(Real(1e-07))},
    {"NoiseInjection", "NoiseOffs", Same(Real(6e-08))},

    // Output sums.
    {"OUT_SUM_L", "Matrix", Coef()},
    {"OUT_SUM_L_COMB", "InputParm3", Coef()}, {"OUT_SUM_L_COMB", "InputParm2", Coef()},
    {"OUT_SUM_L_COMB", "InputParm1", Coef()},
    {"OUT_SUM_R", "Matrix", Coef()},
    {"OUT_SUM_R_COMB", "InputParm1", Coef()}, {"OUT_SUM_R_COMB", "InputParm3", Coef()},
    {"OUT_SUM_R_COMB", "InputParm2", Coef()},

    {"RtFilt1_L", "hpin", Coef()}, {"RtFilt1_L", "C0", Coef()}, {"RtFilt1_L", "C1", Coef()},
    {"RtFilt1_L", "dir", Coef()}, {"RtFilt1_L", "hpfb", Coef()}, {"RtFilt1_L", "lpfb", Coef()},
    {"RtFilt1_L", "lpout", Coef()}, {"RtFilt1_L", "lpin", Coef()},
    {"RtFilt1_R", "lpfb", Coef()}, {"RtFilt1_R", "lpout", Coef()}, {"RtFilt1_R", "lpin", Coef()},
    {"RtFilt1_R", "C0", Coef()}, {"RtFilt1_R", "hpin", Coef()}, {"RtFilt1_R", "hpfb", Coef()},
    {"RtFilt1_R", "dir", Coef()}, {"RtFilt1_R", "C1", Coef()},
    {"RtFilt2_L", "lpfb", kZero}, {"RtFilt2_L", "lpin", kZero}, {"RtFilt2_L", "C0", kUnitA0},
    {"RtFilt2_L", "C1", kZero}, {"RtFilt2_L", "dir", Coef()}, {"RtFilt2_L", "hpfb", Coef()},
    {"RtFilt2_L", "hpin", Coef()}, {"RtFilt2_L", "lpout", kZero},
    {"RtFilt2_R", "lpout", kZero}, {"RtFilt2_R", "lpin", kZero}, {"RtFilt2_R", "lpfb", kZero},
    {"RtFilt2_R", "hpfb", Coef()}, {"RtFilt2_R", "dir", Coef()}, {"RtFilt2_R", "C1", kZero},
    {"RtFilt2_R", "hpin", Coef()}, {"RtFilt2_R", "C0", kUnitA0},

    // Shelving and output equalisers.
    {"SHL1_L", "FlushStates", kOne}, {"SHL1_L", "Coefficients", Coef()},
    {"SHL1_L_COMB", "InputParm2", Coef()}, {"SHL1_L_COMB", "InputParm1", Coef()},
    {"SHL1_L_COMB", "InputParm6", Coef()}, {"SHL1_L_COMB", "InputParm5", Coef()},
    {"SHL1_L_COMB", "InputParm4", kUnitA0}, {"SHL1_L_COMB", "InputParm3", Coef()},
    {"SHL1_R", "FlushStates", kOne}, {"SHL1_R", "Coefficients", Coef()},
    {"SHL1_R_COMB", "InputParm6", Coef()}, {"SHL1_R_COMB", "InputParm1", Coef()},
    {"SHL1_R_COMB", "InputParm5", Coef()}, {"SHL1_R_COMB", "InputParm4", kUnitA0},
    {"SHL1_R_COMB", "InputParm3", Coef()}, {"SHL1_R_COMB", "InputParm2", Coef()},

    {"SumDly", "Matrix", Same(Reals({1.0, 1.0}))},

    // Allpass feedback sums.
    {"Sum_AP5_L", "Matrix", Coef()},
    {"Sum_AP5_L_COMB", "InputParm1", Coef()}, {"Sum_AP5_L_COMB", "InputParm2", kOne},
    {"Sum_AP5_R", "Matrix", Coef()},
    {"Sum_AP5_R_COMB", "InputParm1", Coef()}, {"Sum_AP5_R_COMB", "InputParm2", kOne},
    {"Sum_AP6_L", "Matrix", Coef()},
    {"Sum_AP6_L_COMB", "InputParm1", Coef()}, {"Sum_AP6_L_COMB", "InputParm2", kOne},
    {"Sum_AP6_R", "Matrix", Coef()},
    {"Sum_AP6_R_COMB", "InputParm1", Coef()}, {"Sum_AP6_R_COMB", "InputParm2", kOne},
    {"Sum_AP8_L", "Matrix", Coef()},
    {"Sum_AP8_L_COMB", "InputParm1", Coef()}, {"Sum_AP8_L_COMB", "InputParm2", kOne},
    {"Sum_AP8_R", "Matrix", Coef()},
    {"Sum_AP8_R_COMB", "InputParm1", Coef()}, {"Sum_AP8_R_COMB", "InputParm2", kOne},
    {"Sum_AP9_L", "Matrix", Coef()},
    {"Sum_AP9_L_COMB", "InputParm1", Coef()}, {"Sum_AP9_L_COMB", "InputParm2", kOne},
    {"Sum_AP9_R", "Matrix", Coef()},
    {"Sum_AP9_R_COMB", "InputParm1", Coef()}, {"Sum_AP9_R_COMB", "InputParm2", kOne},

    {"Sum_RtFilt2_L", "Matrix", Coef()},
    {"Sum_RtFilt2_L_COMB", "InputParm2", kOne}, {"Sum_RtFilt2_L_COMB", "InputParm3", kOne},
    {"Sum_RtFilt2_L_COMB", "InputParm1", Coef()},
    {"Sum_RtFilt2_R", "Matrix", Coef()},
    {"Sum_RtFilt2_R_COMB", "InputParm3", kOne}, {"Sum_RtFilt2_R_COMB", "InputParm1", Coef()},
    {"Sum_RtFilt2_R_COMB", "InputParm2", Same(Real(-1.0))},

    {"TAIL_SUM_L", "Matrix", Coef()},
    {"TAIL_SUM_L_COMB", "InputParm1", Coef()}, {"TAIL_SUM_L_COMB", "InputParm2", Coef()},
    {"TAIL_SUM_R", "Matrix", Coef()},
    {"TAIL_SUM_R_COMB", "InputParm1", Coef()}, {"TAIL_SUM_R_COMB", "InputParm2", Coef()},

    {"Upsample", "Coefficients", kResamplerTaps},
    {"Upsample", "UpsamplingRate", kResamplingRate},

    {"WET_GAIN", "GainDb", Same(Real(12.0))},
    // Glider law, time in seconds, threshold.
    {"WET_GAIN", "GLD_GainFactor", Same(Strs({"Linear", "0.1", "1e-006"}))},
}};
// clang-format on

} // namespace records

using records::kRecords;

} // namespace zvb::modes
