// DampingFilter: the reverb's one-channel damping filter. A two-tap input filter a = C0 x + C1 x[n-1]
// feeds two one-pole sections, lp = lpin a + lpfb lp and hp = hpin a + hpfb hp, and the output is
// (hp + lpout lp) + dir a. A pair of filters (a left and a right channel) can run side by side
// in the two lanes of a DoublePair, each lane with the single filter's operations in its order.
// All operations are noexcept and allocation-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/DoubleQuad.h"
#include "engine/blocks/DspSupport.h"

namespace vx::dsp
{

class DampingFilter
{
public:
    enum Coefficient : int32_t
    {
        C0 = 0,
        C1,
        LpIn,
        LpFb,
        LpOut,
        HpIn,
        HpFb,
        Dir,
        kCount
    };

    void SetCoefficient(int32_t index, double value) noexcept { m_dCoef[index] = value; }
    double GetCoefficient(int32_t index) const noexcept { return m_dCoef[index]; }

    void Reset() noexcept
    {
        m_dPrevInput = 0.0;
        m_dLp = 0.0;
        m_dHp = 0.0;
    }

    double Step(double x) noexcept
    {
        const double a = m_dCoef[C0] * x + m_dCoef[C1] * m_dPrevInput;
        m_dPrevInput = x;
        m_dLp = m_dCoef[LpIn] * a + m_dCoef[LpFb] * m_dLp;
        m_dHp = m_dCoef[HpIn] * a + m_dCoef[HpFb] * m_dHp;
        return (m_dHp + m_dCoef[LpOut] * m_dLp) + m_dCoef[Dir] * a;
    }

    // Frames 0 .. frames - 1 at once, with the results of one Step per frame: input f is
    // *in[f * inStride], output f goes to out[f * outStride].
    void StepChunk(const double* const* in, int32_t inStride, double* out, int32_t outStride,
                   int32_t frames) noexcept
    {
        StepChunkOf([in, inStride](int32_t f) { return *in[f * inStride]; }, out, outStride, frames);
    }
    // The same with input f at in[f * inStride].
    void StepChunk(const double* in, std::ptrdiff_t inStride, double* out, int32_t outStride,
                   int32_t frames) noexcept
    {
        StepChunkOf([in, inStride](int32_t f) { return in[f * inStride]; }, out, outStride, frames);
    }

    // Two filters side by side, `left` in one lane and `right` in the other, with the results
    // of left.StepChunk and right.StepChunk over the same frames (also when their coefficients
    // differ): input f of the left filter is inL[f * inLStride], its output f goes to
    // outL[f * outLStride]; likewise for the right one. Lanes = 4 (for code built for AVX2) keeps
    // both sections of both filters in the four lanes of one DoubleQuad.
    template <int Lanes = 2>
    static void StepChunkPair(DampingFilter& left, DampingFilter& right, const double* inL,
                              std::ptrdiff_t inLStride, const double* inR, std::ptrdiff_t inRStride,
                              double* outL, std::ptrdiff_t outLStride, double* outR,
                              std::ptrdiff_t outRStride, int32_t frames) noexcept
    {
        static_assert(Lanes == 2 || Lanes == 4);
        if constexpr (Lanes == 4)
        {
            StepChunkQuad(left, right, inL, inLStride, inR, inRStride, outL, outLStride, outR, outRStride,
                          frames);
            return;
        }
        using P = DoublePair;
        auto coef = [&left, &right](int32_t k) { return P::Of(left.m_dCoef[k], right.m_dCoef[k]); };
        P prev = P::Of(left.m_dPrevInput, right.m_dPrevInput);
        P lp = P::Of(left.m_dLp, right.m_dLp);
        P hp = P::Of(left.m_dHp, right.m_dHp);
        auto store = [outL, outLStride, outR, outRStride](int32_t f, P y) noexcept
        { y.StoreLanes(outL + f * outLStride, outR + f * outRStride); };
        // The two inputs of a frame load at once where they sit side by side.
        auto run = [&](const auto& input) noexcept
        {
            Run(input, store, frames, coef(C0), coef(C1), coef(LpIn), coef(LpFb), coef(LpOut), coef(HpIn),
                coef(HpFb), coef(Dir), prev, lp, hp);
        };
        if (SideBySide(inL, inLStride, inR, inRStride))
            run([inL, inLStride](int32_t f) noexcept { return P::Load(inL + f * inLStride); });
        else
            run([inL, inLStride, inR, inRStride](int32_t f) noexcept
                { return P::LoadLanes(inL + f * inLStride, inR + f * inRStride); });
        left.m_dPrevInput = prev.Lane0();
        right.m_dPrevInput = prev.Lane1();
        left.m_dLp = lp.Lane0();
        right.m_dLp = lp.Lane1();
        left.m_dHp = hp.Lane0();
        right.m_dHp = hp.Lane1();
    }

    // The state: the previous input and the two sections' last outputs.
    double GetPreviousInput() const noexcept { return m_dPrevInput; }
    double GetLp() const noexcept { return m_dLp; }
    double GetHp() const noexcept { return m_dHp; }

private:
    // The pair step with the state [lp left, lp right, hp left, hp right] in one quad: both
    // sections of both filters are one multiply, one multiply and one add per frame, each lane
    // with Step's operations in Step's order. Four frames a pass: the input taps and the output
    // sums, which the recursion does not feed back into, run on two frames of both filters per
    // quad ([left f, right f, left f + 1, right f + 1]), and one-sample output runs are stored
    // four frames at a time.
    static void StepChunkQuad(DampingFilter& left, DampingFilter& right, const double* inL,
                              std::ptrdiff_t inLStride, const double* inR, std::ptrdiff_t inRStride,
                              double* outL, std::ptrdiff_t outLStride, double* outR,
                              std::ptrdiff_t outRStride, int32_t frames) noexcept
    {
        using Q = DoubleQuad;
        using H = DoubleQuad::Half;
        auto coef = [&left, &right](int32_t k)
        { return Q::Of(left.m_dCoef[k], right.m_dCoef[k], left.m_dCoef[k], right.m_dCoef[k]); };
        auto sections = [&left, &right](int32_t lpK, int32_t hpK)
        { return Q::Of(left.m_dCoef[lpK], right.m_dCoef[lpK], left.m_dCoef[hpK], right.m_dCoef[hpK]); };
        const Q c0 = coef(C0), c1 = coef(C1), lpOut = coef(LpOut), dir = coef(Dir);
        const Q in = sections(LpIn, HpIn), fb = sections(LpFb, HpFb);
        // Lanes 2 and 3 hold the inputs of the frame before the next one.
        Q last = Q::Of(0.0, 0.0, left.m_dPrevInput, right.m_dPrevInput);
        Q s = Q::Of(left.m_dLp, right.m_dLp, left.m_dHp, right.m_dHp);
        // Frames f and f + 1 of both filters: the outputs as [left f, right f, left f + 1,
        // right f + 1]; x holds the inputs alike, previous the inputs one frame earlier.
        auto twoFrames = [&](Q x, Q previous) noexcept
        {
            const Q a = c0 * x + c1 * previous;
            s = in * Q{__builtin_shufflevector(a.v, a.v, 0, 1, 0, 1)} + fb * s;
            const Q s0 = s;
            s = in * Q{__builtin_shufflevector(a.v, a.v, 2, 3, 2, 3)} + fb * s;
            const Q lp = {__builtin_shufflevector(s0.v, s.v, 0, 1, 4, 5)};
            const Q hp = {__builtin_shufflevector(s0.v, s.v, 2, 3, 6, 7)};
            return (hp + lpOut * lp) + dir * a;
        };
        auto shifted = [](Q before, Q x) noexcept
        { return Q{__builtin_shufflevector(before.v, x.v, 2, 3, 4, 5)}; };
        auto run = [&](const auto& input, const auto& store) noexcept
        {
            int32_t f = 0;
            for (; f + 4 <= frames; f += 4)
            {
                const Q x01 = input(f), x23 = input(f + 2);
                const Q y01 = twoFrames(x01, shifted(last, x01));
                const Q y23 = twoFrames(x23, shifted(x01, x23));
                store(f, y01, y23);
                last = x23;
            }
            for (; f < frames; ++f)
            {
                const Q x = Q::Of(inL[f * inLStride], inR[f * inRStride], 0.0, 0.0);
                const Q previous = {__builtin_shufflevector(last.v, last.v, 2, 3, 2, 3)};
                const Q a = c0 * x + c1 * previous;
                s = in * Q{__builtin_shufflevector(a.v, a.v, 0, 1, 0, 1)} + fb * s;
                const H y = (s.High() + lpOut.Low() * s.Low()) + dir.Low() * a.Low();
                outL[f * outLStride] = y[0];
                outR[f * outRStride] = y[1];
                last = {__builtin_shufflevector(x.v, x.v, 2, 3, 0, 1)};
            }
        };
        auto storeOnes = [outL, outR](int32_t f, Q y01, Q y23) noexcept
        { Q::StoreFourFrames(y01, y23, outL + f, outR + f); };
        auto storeStrided = [outL, outLStride, outR, outRStride](int32_t f, Q y01, Q y23) noexcept {
            Q::StoreFourFrames(y01, y23, outL + f * outLStride, outLStride, outR + f * outRStride,
                               outRStride);
        };
        auto inputPairs = [inL, inLStride](int32_t f) noexcept
        {
            const double* p = inL + f * inLStride;
            const H x0 = {p[0], p[1]}, x1 = {p[inLStride], p[inLStride + 1]};
            return Q{__builtin_shufflevector(x0, x1, 0, 1, 2, 3)};
        };
        auto inputApart = [inL, inLStride, inR, inRStride](int32_t f) noexcept
        { return Q::TwoFrames(inL + f * inLStride, inLStride, inR + f * inRStride, inRStride); };
        const bool pairs = SideBySide(inL, inLStride, inR, inRStride);
        const bool ones = outLStride == 1 && outRStride == 1;
        if (pairs && ones)
            run(inputPairs, storeOnes);
        else if (ones)
            run(inputApart, storeOnes);
        else
            run(inputApart, storeStrided);
        left.m_dPrevInput = last.Lane(2);
        right.m_dPrevInput = last.Lane(3);
        left.m_dLp = s.Lane(0);
        right.m_dLp = s.Lane(1);
        left.m_dHp = s.Lane(2);
        right.m_dHp = s.Lane(3);
    }

    template <class Input>
    void StepChunkOf(const Input& in, double* out, int32_t outStride, int32_t frames) noexcept
    {
        Run(
            in, [out, outStride](int32_t f, double y) { out[f * outStride] = y; }, frames, m_dCoef[C0],
            m_dCoef[C1], m_dCoef[LpIn], m_dCoef[LpFb], m_dCoef[LpOut], m_dCoef[HpIn], m_dCoef[HpFb],
            m_dCoef[Dir], m_dPrevInput, m_dLp, m_dHp);
    }

    // The single filter over a run: x(f) gives input f, y(f, value) takes output f; prev, lp and
    // hp carry the state.
    template <class V, class Input, class Output>
    static void Run(const Input& x, const Output& y, int32_t frames, const V c0, const V c1, const V lpIn,
                    const V lpFb, const V lpOut, const V hpIn, const V hpFb, const V dir, V& prevState,
                    V& lpState, V& hpState) noexcept
    {
        V prev = prevState, lp = lpState, hp = hpState;
        auto frame = [&](V xf, V previous) noexcept
        {
            const V a = c0 * xf + c1 * previous;
            lp = lpIn * a + lpFb * lp;
            hp = hpIn * a + hpFb * hp;
            return (hp + lpOut * lp) + dir * a;
        };
        // Four frames a pass, so that each frame takes the one before's input as its previous
        // one without a copy.
        int32_t f = 0;
        for (; f + 4 <= frames; f += 4)
        {
            const V x0 = x(f), x1 = x(f + 1), x2 = x(f + 2), x3 = x(f + 3);
            y(f, frame(x0, prev));
            y(f + 1, frame(x1, x0));
            y(f + 2, frame(x2, x1));
            y(f + 3, frame(x3, x2));
            prev = x3;
        }
        // The last frames % 4.
        for (; f < frames; ++f)
        {
            const V xf = x(f);
            y(f, frame(xf, prev));
            prev = xf;
        }
        prevState = prev;
        lpState = lp;
        hpState = hp;
    }

    double m_dPrevInput = 0.0;
    double m_dLp = 0.0;
    double m_dHp = 0.0;
    double m_dCoef[kCount] = {};
};

} // namespace vx::dsp
