#include "tools/reverb-render/Render.h"

#include <algorithm>
#include <ctime>

namespace zvb::render
{

namespace
{

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

} // namespace

RenderResult RenderThrough(RenderTarget& target, const std::vector<float>& left,
                           const std::vector<float>& right, int blockFrames)
{
    RenderResult result;
    const std::size_t frames = std::min(left.size(), right.size());
    result.left.assign(frames, 0.0f);
    result.right.assign(frames, 0.0f);
    // The target reads and writes through the host's pointer arrays; inputs are copied so
    // that a target may write into its input buffers as some hosts allow.
    std::vector<float> inL(static_cast<std::size_t>(blockFrames));
    std::vector<float> inR(static_cast<std::size_t>(blockFrames));
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(blockFrames))
    {
        const int n =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(blockFrames), frames - at));
        std::copy_n(left.begin() + static_cast<std::ptrdiff_t>(at), n, inL.begin());
        std::copy_n(right.begin() + static_cast<std::ptrdiff_t>(at), n, inR.begin());
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {result.left.data() + at, result.right.data() + at};
        const double before = CpuSeconds();
        target.Process(in, out, n);
        result.cpuSeconds += CpuSeconds() - before;
    }
    return result;
}

} // namespace zvb::render
