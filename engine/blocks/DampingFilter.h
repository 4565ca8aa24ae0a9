// DampingFilter: the reverb's one-channel damping filter. A two-tap input filter a = C0 x + C1 x[n-1]
// feeds two one-pole sections, lp = lpin a + lpfb lp and hp = hpin a + hpfb hp, and the output is
// (hp + lpout lp) + dir a. A pair of filters (a left and a right channel) can run side by side
// in the two lanes of a DoublePair, each lane with the single filter's operations in its order.
// All operations are noexcept and allocation-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/blocks/DoublePair.h"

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
    // outL[f * outLStride]; likewise for the right one.
    static void StepChunkPair(DampingFilter& left, DampingFilter& right, const double* inL,
                              std::ptrdiff_t inLStride, const double* inR, std::ptrdiff_t inRStride,
                              double* outL, std::ptrdiff_t outLStride, double* outR,
                              std::ptrdiff_t outRStride, int32_t frames) noexcept
    {
        using P = DoublePair;
        auto coef = [&left, &right](int32_t k) { return P::Of(left.m_dCoef[k], right.m_dCoef[k]); };
        const P c0 = coef(C0), c1 = coef(C1), lpIn = coef(LpIn), lpFb = coef(LpFb);
        const P lpOut = coef(LpOut), hpIn = coef(HpIn), hpFb = coef(HpFb), dir = coef(Dir);
        P prev = P::Of(left.m_dPrevInput, right.m_dPrevInput);
        P lp = P::Of(left.m_dLp, right.m_dLp);
        P hp = P::Of(left.m_dHp, right.m_dHp);
        for (int32_t f = 0; f < frames; ++f)
        {
            const P x = P::Of(inL[f * inLStride], inR[f * inRStride]);
            const P a = c0 * x + c1 * prev;
            prev = x;
            lp = lpIn * a + lpFb * lp;
            hp = hpIn * a + hpFb * hp;
            const P y = (hp + lpOut * lp) + dir * a;
            outL[f * outLStride] = y.Lane0();
            outR[f * outRStride] = y.Lane1();
        }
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
    template <class Input>
    void StepChunkOf(const Input& in, double* out, int32_t outStride, int32_t frames) noexcept
    {
        const double c0 = m_dCoef[C0], c1 = m_dCoef[C1], lpIn = m_dCoef[LpIn], lpFb = m_dCoef[LpFb];
        const double lpOut = m_dCoef[LpOut], hpIn = m_dCoef[HpIn], hpFb = m_dCoef[HpFb], dir = m_dCoef[Dir];
        double prev = m_dPrevInput, lp = m_dLp, hp = m_dHp;
        for (int32_t f = 0; f < frames; ++f)
        {
            const double x = in(f);
            const double a = c0 * x + c1 * prev;
            prev = x;
            lp = lpIn * a + lpFb * lp;
            hp = hpIn * a + hpFb * hp;
            out[f * outStride] = (hp + lpOut * lp) + dir * a;
        }
        m_dPrevInput = prev;
        m_dLp = lp;
        m_dHp = hp;
    }

    double m_dPrevInput = 0.0;
    double m_dLp = 0.0;
    double m_dHp = 0.0;
    double m_dCoef[kCount] = {};
};

} // namespace vx::dsp
