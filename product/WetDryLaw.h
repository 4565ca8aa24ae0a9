#pragma once
// The wet/dry law: "Wet Dry Mix" and "Kill Dry" decide the normalised levels of
// "Wet Level" and "Early Level" (wet) and "Dry Level" (dry). On their range -49..0 dB
// a normalised 0 is -49 dB and 1 is 0 dB. Pure; any thread.

namespace ZVBLibrary
{

struct WetDryLevels
{
    float wet; // normalised, for "Wet Level" and "Early Level"
    float dry; // normalised, for "Dry Level"
};

// mix and killDry are normalised (0..1). "Kill Dry" above 0.5 gives wet 1 and dry 0;
// otherwise wet = log10(9 mix + 1) and dry = log10(9 (1 - mix) + 1), so both are 0.74
// at mix 0.5. Inputs outside 0..1 are clamped and a NaN counts as 0: the levels are
// always finite and in 0..1.
WetDryLevels ApplyWetDryLaw(float mix, float killDry);

} // namespace ZVBLibrary
