// DampingFilter: the reverb's one-channel damping filter. A two-tap input filter a = C0 x + C1 x[n-1]
// feeds two one-pole sections, lp = lpin a + lpfb lp and hp = hpin a + hpfb hp, and the output is
// (hp + lpout lp) + dir a. All operations are noexcept and allocation-free.
#pragma once

#include <cstdint>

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
        const double c0 = m_dCoef[C0], c1 = m_dCoef[C1], lpIn = m_dCoef[LpIn], lpFb = m_dCoef[LpFb];
        const double lpOut = m_dCoef[LpOut], hpIn = m_dCoef[HpIn], hpFb = m_dCoef[HpFb], dir = m_dCoef[Dir];
        double prev = m_dPrevInput, lp = m_dLp, hp = m_dHp;
        for (int32_t f = 0; f < frames; ++f)
        {
            const double x = *in[f * inStride];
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

    // The state: the previous input and the two sections' last outputs.
    double GetPreviousInput() const noexcept { return m_dPrevInput; }
    double GetLp() const noexcept { return m_dLp; }
    double GetHp() const noexcept { return m_dHp; }

private:
    double m_dPrevInput = 0.0;
    double m_dLp = 0.0;
    double m_dHp = 0.0;
    double m_dCoef[kCount] = {};
};

} // namespace vx::dsp
