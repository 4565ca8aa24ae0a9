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
        const P c0 = coef(C0), c1 = coef(C1), lpIn = coef(LpIn), lpFb = coef(LpFb);
        const P lpOut = coef(LpOut), hpIn = coef(HpIn), hpFb = coef(HpFb), dir = coef(Dir);
        P prev = P::Of(left.m_dPrevInput, right.m_dPrevInput);
        P lp = P::Of(left.m_dLp, right.m_dLp);
        P hp = P::Of(left.m_dHp, right.m_dHp);
        Run([inL, inLStride, inR, inRStride](int32_t f)
            { return P::Of(inL[f * inLStride], inR[f * inRStride]); },
            [outL, outLStride, outR, outRStride](int32_t f, P y)
            {
                outL[f * outLStride] = y.Lane0();
                outR[f * outRStride] = y.Lane1();
            },
            frames, c0, c1, lpIn, lpFb, lpOut, hpIn, hpFb, dir, prev, lp, hp);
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
    // with Step's operations in Step's order. Two frames a loop pass, so the second takes the
    // first's input as its previous one without a copy.
    static void StepChunkQuad(DampingFilter& left, DampingFilter& right, const double* inL,
                              std::ptrdiff_t inLStride, const double* inR, std::ptrdiff_t inRStride,
                              double* outL, std::ptrdiff_t outLStride, double* outR,
                              std::ptrdiff_t outRStride, int32_t frames) noexcept
    {
        using Q = DoubleQuad;
        using H = DoubleQuad::Half;
        auto coef = [&left, &right](int32_t k) { return H{left.m_dCoef[k], right.m_dCoef[k]}; };
        auto sections = [&left, &right](int32_t lpK, int32_t hpK)
        { return Q::Of(left.m_dCoef[lpK], right.m_dCoef[lpK], left.m_dCoef[hpK], right.m_dCoef[hpK]); };
        const H c0 = coef(C0), c1 = coef(C1), lpOut = coef(LpOut), dir = coef(Dir);
        const Q in = sections(LpIn, HpIn), fb = sections(LpFb, HpFb);
        H prev = {left.m_dPrevInput, right.m_dPrevInput};
        Q s = Q::Of(left.m_dLp, right.m_dLp, left.m_dHp, right.m_dHp);
        auto frame = [&](int32_t f, H x, H previous) noexcept
        {
            const H a = c0 * x + c1 * previous;
            s = in * Q::Twice(a) + fb * s;
            const H y = (s.High() + lpOut * s.Low()) + dir * a;
            outL[f * outLStride] = y[0];
            outR[f * outRStride] = y[1];
        };
        auto input = [&](int32_t f) noexcept { return H{inL[f * inLStride], inR[f * inRStride]}; };
        int32_t f = 0;
        for (; f + 2 <= frames; f += 2)
        {
            const H x0 = input(f), x1 = input(f + 1);
            frame(f, x0, prev);
            frame(f + 1, x1, x0);
            prev = x1;
        }
        if (f < frames)
        {
            const H x = input(f);
            frame(f, x, prev);
            prev = x;
        }
        left.m_dPrevInput = prev[0];
        right.m_dPrevInput = prev[1];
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

    // The filter over a run, on doubles or on DoublePair lanes alike: x(f) gives input f,
    // y(f, value) takes output f; prev, lp and hp carry the state.
    template <class V, class Input, class Output>
    static void Run(const Input& x, const Output& y, int32_t frames, const V c0, const V c1, const V lpIn,
                    const V lpFb, const V lpOut, const V hpIn, const V hpFb, const V dir, V& prevState,
                    V& lpState, V& hpState) noexcept
    {
        V prev = prevState, lp = lpState, hp = hpState;
        for (int32_t f = 0; f < frames; ++f)
        {
            const V xf = x(f);
            const V a = c0 * xf + c1 * prev;
            prev = xf;
            lp = lpIn * a + lpFb * lp;
            hp = hpIn * a + hpFb * hp;
            y(f, (hp + lpOut * lp) + dir * a);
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
