// NoiseGenerator: the uniform pseudo-random sequence of the noise injector, a 32-bit linear
// congruential generator read through a float bit pattern. Deterministic: after Reset the sequence
// starts from state 22222 every time. All operations are noexcept and allocation-free.
#pragma once

#include <bit>
#include <cstdint>

namespace vx::dsp
{

class NoiseGenerator
{
public:
    static constexpr uint32_t kResetState = 22222u;
    // One step of the state: s -> kMultiplier s + kIncrement (mod 2^32); two steps at once:
    // s -> kMultiplier2 s + kIncrement2 (mod 2^32), four with kMultiplier4 and kIncrement4, exact
    // in unsigned arithmetic.
    static constexpr uint32_t kMultiplier = 196314165u;
    static constexpr uint32_t kIncrement = 907633515u;
    static constexpr uint32_t kMultiplier2 = kMultiplier * kMultiplier;
    static constexpr uint32_t kIncrement2 = kIncrement * kMultiplier + kIncrement;
    static constexpr uint32_t kMultiplier4 = kMultiplier2 * kMultiplier2;
    static constexpr uint32_t kIncrement4 = kIncrement2 * kMultiplier2 + kIncrement2;

    void Reset() noexcept { m_nState = kResetState; }
    uint32_t GetState() const noexcept { return m_nState; }
    void SetState(uint32_t state) noexcept { m_nState = state; }

    // The next value in [-0.5, 0.5): the float with the state's low 23 bits as mantissa and
    // exponent 0 is in [1, 2); 1.5 is taken off in single precision.
    double Next() noexcept
    {
        const float u = std::bit_cast<float>((m_nState & 0x7FFFFFu) | 0x3F800000u);
        const float n = u - 1.5f;
        m_nState = m_nState * kMultiplier + kIncrement;
        return static_cast<double>(n);
    }

private:
    uint32_t m_nState = kResetState;
};

} // namespace vx::dsp
