// Designs the two resampling low-passes of the 88.2 and 96 kHz graphs and writes them
// as a C++ header of constants:  firdesign OUT.h  (firdesign --check FILE: exit 1 unless
// FILE is what would be written)
//
// The first six taps, the last tap (0.0) and the tap sum are given; the other taps are
// free. The design is a complex Chebyshev approximation by Lawson's iteratively
// reweighted least squares: flat gain (tap sum) in the passband with a phase that
// follows the filter's own phase (a magnitude fit, starting from a 5-sample delay, which
// keeps the group delay low), -3 dB pinned at the given frequency, zero in the stopband.
// The tap sum is held exactly by eliminating the last free tap.
#include "tools/firdesign/FirResponse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zvb::fir::FilterTargets;
using Complex = std::complex<double>;

// Least squares min |A x - b| by Householder QR; A is rows x cols, row-major.
std::vector<double> SolveLeastSquares(std::vector<double> a, std::vector<double> b, std::size_t rows,
                                      std::size_t cols)
{
    for (std::size_t k = 0; k < cols; ++k) {
        double norm = 0.0;
        for (std::size_t i = k; i < rows; ++i)
            norm += a[i * cols + k] * a[i * cols + k];
        norm = std::sqrt(norm);
        if (norm == 0.0)
            continue;
        const double alpha = a[k * cols + k] > 0.0 ? -norm : norm;
        std::vector<double> v(rows - k);
        for (std::size_t i = k; i < rows; ++i)
            v[i - k] = a[i * cols + k];
        v[0] -= alpha;
        double vv = 0.0;
        for (double x : v)
            vv += x * x;
        if (vv == 0.0)
            continue;
        for (std::size_t j = k; j < cols; ++j) {
            double d = 0.0;
            for (std::size_t i = k; i < rows; ++i)
                d += v[i - k] * a[i * cols + j];
            d = 2.0 * d / vv;
            for (std::size_t i = k; i < rows; ++i)
                a[i * cols + j] -= d * v[i - k];
        }
        double d = 0.0;
        for (std::size_t i = k; i < rows; ++i)
            d += v[i - k] * b[i];
        d = 2.0 * d / vv;
        for (std::size_t i = k; i < rows; ++i)
            b[i] -= d * v[i - k];
    }
    std::vector<double> x(cols);
    for (std::size_t k = cols; k-- > 0;) {
        double s = b[k];
        for (std::size_t j = k + 1; j < cols; ++j)
            s -= a[k * cols + j] * x[j];
        x[k] = s / a[k * cols + k];
    }
    return x;
}

enum class Band { Pass, Edge, Stop };

struct GridPoint {
    double freqHz;
    Band band;
    double weight;      // 1 / allowed deviation
    double phase = 0.0; // target phase (pass band and -3 dB point)
    double lawson = 1.0;
};

std::vector<double> Design(const FilterTargets& t)
{
    // Design margins inside the targets: +-0.17 dB ripple, ~ -93 dB stop band.
    constexpr double kPassDeviation = 0.01;
    constexpr double kStopDeviation = 5e-6;
    constexpr double kEdgeWeight = 100.0;
    constexpr double kStartDelaySamples = 5.0;
    constexpr int kGridSteps = 800;
    constexpr int kIterations = 400;

    const std::size_t n = t.tapCount;
    const std::size_t lastFree = n - 2;       // eliminated by the sum constraint
    const std::size_t freeCount = n - 7 - 1;  // taps 6 .. n-3
    double headSum = 0.0;
    for (double h : t.head)
        headSum += h;
    const double freeSum = t.tapSum - headSum;

    std::vector<GridPoint> grid;
    for (int k = 0; k <= kGridSteps; ++k) {
        const double f = t.sampleRateHz / 2.0 * k / kGridSteps;
        if (f <= t.passbandEdgeHz)
            grid.push_back({f, Band::Pass, 1.0 / kPassDeviation});
        else if (f >= t.stopbandEdgeHz)
            grid.push_back({f, Band::Stop, 1.0 / kStopDeviation});
    }
    grid.push_back({t.minus3DbHz, Band::Edge, kEdgeWeight});
    const std::size_t m = grid.size();

    // Per grid point: the fixed part of H (head taps and the sum-constrained last free
    // tap) and the basis of each free tap relative to the last free one.
    std::vector<Complex> fixedPart(m);
    std::vector<Complex> basis(m * freeCount);
    for (std::size_t k = 0; k < m; ++k) {
        const double omega = 2.0 * std::numbers::pi * grid[k].freqHz / t.sampleRateHz;
        Complex fixed = 0.0;
        for (std::size_t i = 0; i < 6; ++i)
            fixed += t.head[i] * std::polar(1.0, -omega * static_cast<double>(i));
        const Complex last = std::polar(1.0, -omega * static_cast<double>(lastFree));
        fixedPart[k] = fixed + freeSum * last;
        for (std::size_t j = 0; j < freeCount; ++j)
            basis[k * freeCount + j] = std::polar(1.0, -omega * static_cast<double>(6 + j)) - last;
        grid[k].phase = -omega * kStartDelaySamples;
    }
    auto target = [&](const GridPoint& g) -> Complex {
        switch (g.band) {
        case Band::Pass: return std::polar(t.tapSum, g.phase);
        case Band::Edge: return std::polar(t.tapSum * std::numbers::sqrt2 / 2.0, g.phase);
        case Band::Stop: break;
        }
        return 0.0;
    };

    std::vector<double> taps(n, 0.0);
    std::vector<double> best;
    double bestError = 1e300;
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        std::vector<double> a(2 * m * freeCount);
        std::vector<double> b(2 * m);
        for (std::size_t k = 0; k < m; ++k) {
            const double w = grid[k].weight * std::sqrt(grid[k].lawson);
            const Complex rhs = target(grid[k]) - fixedPart[k];
            for (std::size_t j = 0; j < freeCount; ++j) {
                a[2 * k * freeCount + j] = w * basis[k * freeCount + j].real();
                a[(2 * k + 1) * freeCount + j] = w * basis[k * freeCount + j].imag();
            }
            b[2 * k] = w * rhs.real();
            b[2 * k + 1] = w * rhs.imag();
        }
        const std::vector<double> x = SolveLeastSquares(a, b, 2 * m, freeCount);
        std::copy(std::begin(t.head), std::end(t.head), taps.begin());
        double s = 0.0;
        for (std::size_t j = 0; j < freeCount; ++j) {
            taps[6 + j] = x[j];
            s += x[j];
        }
        taps[lastFree] = freeSum - s;
        taps[n - 1] = 0.0;

        // Weighted errors; Lawson's update on the pass and stop bands; the pass-band
        // phase target follows the filter's phase.
        std::vector<double> error(m);
        double maxError = 0.0;
        std::vector<Complex> response(m);
        for (std::size_t k = 0; k < m; ++k) {
            Complex h = fixedPart[k];
            for (std::size_t j = 0; j < freeCount; ++j)
                h += x[j] * basis[k * freeCount + j];
            response[k] = h;
            error[k] = grid[k].weight * std::abs(h - target(grid[k])) / t.tapSum;
            maxError = std::max(maxError, error[k]);
        }
        if (maxError < bestError) {
            bestError = maxError;
            best = taps;
        }
        double lawsonSum = 0.0;
        for (std::size_t k = 0; k < m; ++k) {
            if (grid[k].band != Band::Edge)
                grid[k].lawson *= error[k] / maxError + 1e-9;
            lawsonSum += grid[k].lawson;
        }
        for (std::size_t k = 0; k < m; ++k) {
            grid[k].lawson *= static_cast<double>(m) / lawsonSum;
            if (grid[k].band != Band::Stop)
                grid[k].phase = std::arg(response[k]);
        }
    }
    return best;
}

std::string Shortest(double v)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

void Report(const FilterTargets& t, const std::vector<double>& taps)
{
    double ripple = 0.0;
    for (double f = 0.0; f <= t.passbandEdgeHz; f += 10.0)
        ripple = std::max(ripple, std::abs(zvb::fir::RelativeGainDb(taps, f, t.sampleRateHz)));
    double stop = -1e9;
    for (double f = t.stopbandEdgeHz; f <= t.sampleRateHz / 2.0; f += 5.0)
        stop = std::max(stop, zvb::fir::RelativeGainDb(taps, f, t.sampleRateHz));
    double minus3 = 0.0;
    for (double f = 0.0; f < t.sampleRateHz / 2.0; f += 0.5)
        if (zvb::fir::RelativeGainDb(taps, f, t.sampleRateHz) < -3.0) {
            minus3 = f;
            break;
        }
    std::fprintf(stderr, "%s: pass band +-%.3f dB, -3 dB at %.1f Hz, stop band %.2f dB\n", t.name, ripple,
                 minus3, stop);
}

std::string Generate()
{
    std::ostringstream out;
    out << "// Generated by tools/firdesign (firdesign OUT.h); do not edit.\n"
           "// clang-format off\n"
           "// The anti-alias low-pass of the 2:1 rate change around the half-rate reverb core,\n"
           "// at the host rate; the down- and the up-sampler use the same taps.\n"
           "#pragma once\n\n"
           "namespace zvb::modes {\n";
    for (const FilterTargets* t : {&zvb::fir::kTargets88200, &zvb::fir::kTargets96000}) {
        const std::vector<double> taps = Design(*t);
        Report(*t, taps);
        out << "\ninline constexpr double " << t->name << "[" << taps.size() << "] = {\n";
        for (std::size_t i = 0; i < taps.size(); ++i)
            out << "    " << Shortest(taps[i]) << ",\n";
        out << "};\n";
    }
    out << "\n} // namespace zvb::modes\n"
           "// clang-format on\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--check") {
        std::ifstream in(argv[2]);
        std::stringstream committed;
        committed << in.rdbuf();
        if (committed.str() == Generate())
            return 0;
        std::fprintf(stderr, "%s is not what firdesign designs; run firdesign %s\n", argv[2], argv[2]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: firdesign OUT.h | firdesign --check FILE\n");
        return 2;
    }
    std::ofstream out(argv[1]);
    if (!out) {
        std::fprintf(stderr, "firdesign: cannot write %s\n", argv[1]);
        return 1;
    }
    out << Generate();
    return out ? 0 : 1;
}
