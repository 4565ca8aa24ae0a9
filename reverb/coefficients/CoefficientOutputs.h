// The 142 coefficient outputs: their names, and the conversion of the coefficient image into the values
// the receiving blocks take (delay times in seconds, linear gains and filter coefficients, frequencies in
// Hz, start phases in periods). No engine involved; every function here is pure except
// SendImageOutputs, which clears the flags it walks. Safe on any thread for distinct images.
#pragma once

#include "reverb/coefficients/Orm3CoefficientImage.h"

#include <array>

namespace Orm3Module
{

inline constexpr int kCoefficientOutputCount = 142;
inline constexpr int kCoefficientInputCount = 17;

// The output names, in the order the coefficient block registers them.
inline constexpr std::array<const char*, kCoefficientOutputCount> kCoefficientOutputNames = {
    "SHL1_Left_b0",       "SHL1_Left_b1",       "SHL1_Left_b2",       "SHL1_Left_a1",       "SHL1_Left_a2",
    "SHL1_Right_b0",      "SHL1_Right_b1",      "SHL1_Right_b2",      "SHL1_Right_a1",      "SHL1_Right_a2",
    "EQ1_Left_b0",        "EQ1_Left_b1",        "EQ1_Left_b2",        "EQ1_Left_a1",        "EQ1_Left_a2",
    "EQ1_Right_b0",       "EQ1_Right_b1",       "EQ1_Right_b2",       "EQ1_Right_a1",       "EQ1_Right_a2",
    "HighCut_Left_hpin",  "HighCut_Left_hpfb",  "HighCut_Left_dir",   "HighCut_Right_hpin", "HighCut_Right_hpfb",
    "HighCut_Right_dir",  "LP1_Left_hpin",      "LP1_Left_hpfb",      "LP1_Left_dir",       "LP1_Right_hpin",
    "LP1_Right_hpfb",     "LP1_Right_dir",      "LP2_Left_hpin",      "LP2_Left_hpfb",      "LP2_Right_hpin",
    "LP2_Right_hpfb",     "RtFilt1_Left_C0",    "RtFilt1_Left_C1",    "RtFilt1_Left_lpin",  "RtFilt1_Left_lpfb",
    "RtFilt1_Left_lpout", "RtFilt1_Left_hpin",  "RtFilt1_Left_hpfb",  "RtFilt1_Left_dir",   "RtFilt1_Right_C0",
    "RtFilt1_Right_C1",   "RtFilt1_Right_lpin", "RtFilt1_Right_lpfb", "RtFilt1_Right_lpout", "RtFilt1_Right_hpin",
    "RtFilt1_Right_hpfb", "RtFilt1_Right_dir",  "RtFilt2_Left_hpin",  "RtFilt2_Left_hpfb",  "RtFilt2_Left_dir",
    "RtFilt2_Right_hpin", "RtFilt2_Right_hpfb", "RtFilt2_Right_dir",  "AP1_Left_Gain",      "AP1_Left_Dly",
    "AP1_Right_Gain",     "AP1_Right_Dly",      "AP2_Left_Gain",      "AP2_Left_Dly",       "AP2_Right_Gain",
    "AP2_Right_Dly",      "AP3_Left_Gain",      "AP3_Left_Dly",       "AP3_Right_Gain",     "AP3_Right_Dly",
    "AP4_Left_Gain",      "AP4_Left_Dly",       "AP4_Right_Gain",     "AP4_Right_Dly",      "AP5_Left_Gain",
    "AP5_Left_Dly",       "AP5_Right_Gain",     "AP5_Right_Dly",      "AP6_Left_Gain",      "AP6_Left_Dly",
    "AP6_Right_Gain",     "AP6_Right_Dly",      "AP7_Left_Gain",      "AP7_Left_Dly",       "AP7_Right_Gain",
    "AP7_Right_Dly",      "AP8_Left_Gain",      "AP8_Left_Dly",       "AP8_Right_Gain",     "AP8_Right_Dly",
    "AP9_Left_Gain",      "AP9_Left_Dly",       "AP9_Right_Gain",     "AP9_Right_Dly",      "FeedDelay_Left_A",
    "FeedDelay_Left_B",   "FeedDelay_Right_A",  "FeedDelay_Right_B",  "Delay1_Left_A",      "Delay1_Left_B",
    "Delay1_Right_A",     "Delay1_Right_B",     "Delay2_Left",        "Delay2_Right",       "Delay3_Left",
    "Delay3_Right",       "Delay4_Left",        "Delay4_Right",       "Mod3_freq",          "Mod3_ampl",
    "Mod3_offset_left",   "Mod3_offset_right",  "Mod3_startphase",    "Mod4_freq",          "Mod4_ampl",
    "Mod4_offset_left",   "Mod4_offset_right",  "Mod4_startphase",    "EarlySum_Left_LER1", "EarlySum_Left_LER2",
    "EarlySum_Left_LER4", "TailSum_Left_LER7",  "TailSum_Left_LER8",  "EarlySum_Right_RER1", "EarlySum_Right_RER2",
    "EarlySum_Right_RER4", "TailSum_Right_RER7", "TailSum_Right_RER8", "Gain_LRT3_1",       "Gain_LRT3_2",
    "Gain_LRT5",          "Gain_LRT6",          "Gain_RRT3_1",        "Gain_RRT3_2",        "Gain_RRT5",
    "Gain_RRT6",          "In_Gain_Left",       "In_Gain_Right",      "Wet_Gain_Left",      "Wet_Gain_Right",
    "Dry_Gain_Left",      "Dry_Gain_Right",
};

// Index of an output name in kCoefficientOutputNames, or -1.
int CoefficientOutputIndex(const char* name);

struct CoefficientOutput
{
    const char* name;
    double value;
};

using CoefficientOutputs = std::array<CoefficientOutput, kCoefficientOutputCount>;

// Every output computed from the image at the block's sample rate fs (44100 or 48000), in the order of
// kCoefficientOutputNames. Flags are neither read nor changed.
CoefficientOutputs ConvertImageToOutputs(const Orm3CoefficientImage& image, double fs);

// Receives one transmitted output.
using CoefficientSink = void (*)(void* context, const char* name, double value);

// Walks memory 4, 9 and 17 in word order. Each word whose flag is set (every word when force is set)
// loses its flag, and each output triggered by it is computed from the current image and handed to sink,
// in transmission order. Returns the number of outputs handed over. No allocation.
int SendImageOutputs(Orm3CoefficientImage& image, double fs, bool force, CoefficientSink sink, void* context);

// The outputs a freshly started module gives for the 17 input values (in input-index order, as the
// mode tables set them on the coefficient block) once its sample rate is coreRate (44100 or 48000),
// in the order of kCoefficientOutputNames. For generating and checking initial parameter sets;
// needs no engine. Allocates nothing; uses about 8 KiB of stack.
CoefficientOutputs ComputeCoefficientOutputs(const std::array<double, kCoefficientInputCount>& inputs,
                                             double coreRate);

} // namespace Orm3Module
