// Biquad design of the coefficient module. A pure function: the designer keeps no settings between calls,
// so module instances on different threads never share designer state.
#pragma once

namespace Orm3Module
{

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
struct Orm3Biquad
{
    double b0;
    double b1;
    double b2;
    double a1;
    double a2;
};

enum class BiquadKind : int
{
    Unity = 0,
    Peak = 1,       // peaking filter, width in octaves
    PeakNarrow = 2, // peaking filter, width as quality factor
    LowShelf = 3,   // gain below the frequency; the slope code picks order and quality
    HighShelf = 4,  // gain above the frequency
    LowPass = 5,    // second order, width as quality factor
    HighPass = 6,
};

// Designs one biquad. Valid arguments: rateHz > 0, kind 0 to 6, freqHz >= 0, width >= 0, slopeCode >= 0.
// Returns 1 for valid arguments; otherwise 0 and the unity filter. Kinds 1 to 4 at exactly 0 dB give
// the unity filter.
int DesignBiquad(double rateHz, int kind, double freqHz, double width, int slopeCode, double gainDb,
                 Orm3Biquad& out);

} // namespace Orm3Module
