#pragma once
// The dB scale of the editor's input and output meters: three straight pieces that meet at
// -48 dB (0.1), -24 dB (0.34285715) and 0 dB (full scale). The scale starts 1/70 above the
// bottom at -70 dB; anything at or below -70 dB, or no number at all, rests at the bottom.
// Header-only and free of the toolkit, so the artwork generator draws its scale marks at
// the very positions the meters use. Any thread.

#include <cmath>

namespace ZVBLibrary
{

// Position 0..1 along the meter for a level in dB.
inline float InOutMeterPosition(float db)
{
    if (std::isnan(db) || db <= -70.0f)
        return 0.0f;
    if (db >= 0.0f)
        return 1.0f;
    if (db < -48.0f)
        return (db + 70.0f) * 0.003896104f + 0.014285714f;
    if (db < -24.0f)
        return (db + 48.0f) * 0.010119049f + 0.1f;
    return (db + 24.0f) * 0.027380954f + 0.34285715f;
}

} // namespace ZVBLibrary
