// Audio files of reverb-render, through libsndfile. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace zvb::render
{

struct StereoAudio
{
    std::vector<float> left;
    std::vector<float> right;
    double sampleRateHz = 0.0;
};

// Reads any file libsndfile knows; a mono file feeds both channels, a file of more than
// two channels is refused. Returns false and sets error on failure.
bool ReadAudioFile(const std::string& path, StereoAudio& audio, std::string& error);

// Writes a 32-bit float stereo WAV. Returns false and sets error on failure.
bool WriteFloatWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                   double sampleRateHz, std::string& error);

} // namespace zvb::render
