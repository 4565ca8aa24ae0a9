/*
 * Moves stereo audio between files and separate left and right float vectors through libsndfile,
 * which works on interleaved frames. Both functions report failure by returning false with a text
 * that starts with the path.
 */
#include "tools/reverb-render/WavFiles.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace zvb::render
{

bool ReadAudioFile(const std::string& path, StereoAudio& audio, std::string& error)
{
    // libsndfile wants the format field zero when opening to read, hence the empty braces.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
    {
        // With no handle to ask, a null argument fetches the error of the failed open.
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.channels > 2)
    {
        sf_close(file);
        error = path + ": only mono and stereo files can be rendered";
        return false;
    }
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames) *
                                   static_cast<std::size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    // Sized by the frames actually read, which may be fewer than the header announced.
    const auto frames = static_cast<std::size_t>(read);
    audio.left.resize(frames);
    audio.right.resize(frames);
    for (std::size_t n = 0; n < frames; ++n)
    {
        audio.left[n] = interleaved[n * static_cast<std::size_t>(info.channels)];
        // For mono, channels - 1 is 0, so the right side repeats the left sample; for stereo it
        // picks the second.
        audio.right[n] = interleaved[n * static_cast<std::size_t>(info.channels) + (info.channels - 1)];
    }
    audio.sampleRateHz = info.samplerate;
    return true;
}

bool WriteFloatWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                   double sampleRateHz, std::string& error)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(std::lround(sampleRateHz));
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
    {
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    // If the lengths differ, the longer channel is cut to the shorter.
    const std::size_t frames = std::min(left.size(), right.size());
    std::vector<float> interleaved(2 * frames);
    for (std::size_t n = 0; n < frames; ++n)
    {
        interleaved[2 * n] = left[n];
        interleaved[2 * n + 1] = right[n];
    }
    const sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    // Closing can fail too, so its result counts towards success along with the number of frames
    // written.
    const int closed = sf_close(file);
    if (written != static_cast<sf_count_t>(frames) || closed != 0)
    {
        error = path + ": write failed";
        return false;
    }
    return true;
}

} // namespace zvb::render
