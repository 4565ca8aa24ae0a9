#pragma once
// Which reverb graph and initial parameter set (mode) serve a host sample rate: 44.1 and
// 48 kHz run "H6KAlgorithm44100", 88.2 and 96 kHz the half-rate core of
// "H6KAlgorithm88200"; any other rate is not supported. Pure; any thread.

namespace ZVBLibrary
{

struct SampleRateChoice
{
    const char* graph; // graph name in the algorithm manager
    const char* mode;  // mode name of that graph
};

// The choice for rateHz, its fraction dropped (44100.9 counts as 44100), or null for a
// rate that is not one of the four, including NaN, infinities and rates beyond any
// integer range.
const SampleRateChoice* ChooseSampleRate(double rateHz);

} // namespace ZVBLibrary
