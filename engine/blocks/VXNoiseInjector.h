// VXNoiseInjector_2in_2out: adds a small uniform pseudo-random noise and a constant to every
// channel: out = (n x NoiseGain + in) + NoiseOffs, n in [-0.5, 0.5). The channels draw successive
// values of one sequence, which restarts at every stream start, so the noise repeats exactly.
// In a reverb it keeps denormals out of the recursions.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/DoubleQuad.h"
#include "engine/blocks/DspSupport.h"
#include "engine/blocks/NoiseGenerator.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class VXNoiseInjector_2in_2out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "NoiseInjector, version 2008-03-03.";
    static constexpr const char* kNotFinite = "NoiseGain and NoiseOffs must be finite numbers.";

    VXNoiseInjector_2in_2out();
    ~VXNoiseInjector_2in_2out() override;

    const char* NotReadyReason() override;
    void Reset() override;

    void Step() noexcept
    {
        for (int32_t c = 0; c < m_nChannels; ++c)
            SetOutputSample(c, (m_Noise.Next() * m_dGain + GetInputSample(c)) + m_dOffset);
    }

    // StepChunk, and in code built for AVX2 (Lanes = 4) the usual two channels from a source's
    // side-by-side outputs four frames a step, eight noise values side by side.
    template <int Lanes> [[gnu::always_inline]] inline void StepChunkWide(int frames) noexcept
    {
#if defined(__SSE2__)
        if constexpr (Lanes == 4)
            if (m_nChannels == 2)
            {
                const InputRun left = GetInputRun(0), right = GetInputRun(1);
                if (left.base != nullptr && left.stride == 2 &&
                    vx::dsp::SideBySide(left.base, left.stride, right.base, right.stride))
                {
                    StepTwoChannelsQuads(left.base, frames);
                    SetCurrentFrame(frames - 1);
                    return;
                }
            }
#endif
        StepChunk(frames);
    }

    void StepChunk(int frames) noexcept
    {
#if defined(__SSE2__)
        if (m_nChannels == 2)
        {
            const InputRun left = GetInputRun(0), right = GetInputRun(1);
            if (left.base != nullptr && right.base != nullptr)
            {
                // The usual source, a block of two outputs: its stereo frames lie side by side.
                if (left.stride == 2 && vx::dsp::SideBySide(left.base, left.stride, right.base, right.stride))
                {
                    // On a 16-byte boundary (as blocks' output buffers are) every frame's load
                    // folds into the addition that takes it.
                    if ((reinterpret_cast<std::uintptr_t>(left.base) & 15u) == 0)
                        StepTwoChannels(frames, [&](int f) { return _mm_load_pd(left.base + 2 * f); });
                    else
                        StepTwoChannels(frames, [&](int f) { return _mm_loadu_pd(left.base + 2 * f); });
                }
                else
                    StepTwoChannels(frames,
                                    [&](int f) {
                                        return _mm_loadh_pd(_mm_load_sd(left.base + f * left.stride),
                                                            right.base + f * right.stride);
                                    });
            }
            else
            {
                const double* const* in = GetInputPointers();
                StepTwoChannels(frames,
                                [in](int f) { return _mm_loadh_pd(_mm_load_sd(in[2 * f]), in[2 * f + 1]); });
            }
            SetCurrentFrame(frames - 1);
            return;
        }
#endif
        const int32_t channels = m_nChannels;
        const double gain = m_dGain;
        const double offset = m_dOffset;
        const double* const* in = GetInputPointers();
        double* out = GetOutputData();
        vx::dsp::NoiseGenerator noise = m_Noise;
        for (int f = 0; f < frames; ++f, in += channels, out += channels)
            for (int32_t c = 0; c < channels; ++c)
                out[c] = (noise.Next() * gain + *in[c]) + offset;
        m_Noise = noise;
        SetCurrentFrame(frames - 1);
    }

    void SetNoiseParameter(DataParmEntry* entry, VXData* value);

    double GetNoiseGain() const noexcept
    {
        return m_dGain;
    }
    double GetNoiseOffset() const noexcept
    {
        return m_dOffset;
    }

private:
#if defined(__SSE2__)
    // Two channels from interleaved input in[2f], in[2f + 1]: frame f draws the states s_2f and
    // s_2f+1, so the eight states s_8k .. s_8k+7, each stepping eight states, give frames 4k to
    // 4k + 3 in the order of the output. The frames after the last whole four take the step below.
    void StepTwoChannelsQuads(const double* in, int frames) noexcept
    {
        using vx::dsp::DoubleQuad;
        using vx::dsp::NoiseGenerator;
        typedef uint32_t States __attribute__((vector_size(32)));
        typedef float Values __attribute__((vector_size(32)));
        typedef float Half __attribute__((vector_size(16)));
        constexpr uint32_t m4 = NoiseGenerator::kMultiplier4, c4 = NoiseGenerator::kIncrement4;
        constexpr uint32_t m8 = m4 * m4, c8 = c4 * m4 + c4;
        States state;
        uint32_t s = m_Noise.GetState();
        for (int k = 0; k < 8; ++k, s = s * NoiseGenerator::kMultiplier + NoiseGenerator::kIncrement)
            state[k] = s;
        const DoubleQuad gain = DoubleQuad::Same(m_dGain), offset = DoubleQuad::Same(m_dOffset);
        double* out = GetOutputData();
        int f = 0;
        for (; f + 4 <= frames; f += 4)
        {
            const Values u = reinterpret_cast<Values>((state & 0x7FFFFFu) | 0x3F800000u) - 1.5f;
            const DoubleQuad n0{__builtin_convertvector(Half{u[0], u[1], u[2], u[3]}, DoubleQuad::Lanes)};
            const DoubleQuad n1{__builtin_convertvector(Half{u[4], u[5], u[6], u[7]}, DoubleQuad::Lanes)};
            ((n0 * gain + DoubleQuad::Load(in + 2 * f)) + offset).Store(out + 2 * f);
            ((n1 * gain + DoubleQuad::Load(in + 2 * f + 4)) + offset).Store(out + 2 * f + 4);
            state = state * m8 + c8;
        }
        m_Noise.SetState(state[0]);
        if (f < frames)
            StepTwoChannels(f, frames, [in](int g) { return _mm_loadu_pd(in + 2 * g); });
    }

    // Two channels: frame f draws the states s_2f and s_2f+1 of the sequence. Two frames a step:
    // a and b hold s_2f, s_2f+1 and s_2f+2, s_2f+3 in their 32-bit lanes 0 and 2 (where the
    // unsigned multiply works), each stepping four states, and the four values are made side by
    // side. Every sample comes out exactly as Step gives it.
    template <class Input> void StepTwoChannels(int frames, Input input) noexcept
    {
        StepTwoChannels(0, frames, input);
    }
    // Frames from `first` on.
    template <class Input> void StepTwoChannels(int first, int frames, Input input) noexcept
    {
        using vx::dsp::NoiseGenerator;
        const uint32_t s0 = m_Noise.GetState();
        const uint32_t s1 = s0 * NoiseGenerator::kMultiplier + NoiseGenerator::kIncrement;
        __m128i a = _mm_set_epi32(0, static_cast<int32_t>(s1), 0, static_cast<int32_t>(s0));
        __m128i b = _mm_set_epi32(
            0, static_cast<int32_t>(s1 * NoiseGenerator::kMultiplier2 + NoiseGenerator::kIncrement2), 0,
            static_cast<int32_t>(s0 * NoiseGenerator::kMultiplier2 + NoiseGenerator::kIncrement2));
        const __m128i multiplier4 = _mm_set1_epi32(static_cast<int32_t>(NoiseGenerator::kMultiplier4));
        const __m128i increment4 = _mm_set1_epi32(static_cast<int32_t>(NoiseGenerator::kIncrement4));
        const __m128i mantissa = _mm_set1_epi32(0x7FFFFF), exponent = _mm_set1_epi32(0x3F800000);
        const __m128 half3 = _mm_set1_ps(1.5f);
        const __m128d gain = _mm_set1_pd(m_dGain), offset = _mm_set1_pd(m_dOffset);
        double* out = GetOutputData();
        int f = first;
#pragma GCC unroll 2
        for (; f + 2 <= frames; f += 2)
        {
            const __m128i states = _mm_castps_si128(
                _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128 u =
                _mm_sub_ps(_mm_castsi128_ps(_mm_or_si128(_mm_and_si128(states, mantissa), exponent)), half3);
            const __m128d n0 = _mm_cvtps_pd(u);
            const __m128d n1 = _mm_cvtps_pd(_mm_movehl_ps(u, u));
            _mm_storeu_pd(out + 2 * f, _mm_add_pd(_mm_add_pd(_mm_mul_pd(n0, gain), input(f)), offset));
            _mm_storeu_pd(out + 2 * f + 2,
                          _mm_add_pd(_mm_add_pd(_mm_mul_pd(n1, gain), input(f + 1)), offset));
            a = _mm_add_epi32(_mm_mul_epu32(a, multiplier4), increment4);
            b = _mm_add_epi32(_mm_mul_epu32(b, multiplier4), increment4);
        }
        if (f < frames)
        {
            const __m128i bits = _mm_or_si128(_mm_and_si128(a, mantissa), exponent);
            const __m128 u = _mm_castsi128_ps(_mm_shuffle_epi32(bits, _MM_SHUFFLE(3, 1, 2, 0)));
            const __m128d n = _mm_cvtps_pd(_mm_sub_ps(u, half3));
            _mm_storeu_pd(out + 2 * f, _mm_add_pd(_mm_add_pd(_mm_mul_pd(n, gain), input(f)), offset));
            a = _mm_add_epi32(
                _mm_mul_epu32(a, _mm_set1_epi32(static_cast<int32_t>(NoiseGenerator::kMultiplier2))),
                _mm_set1_epi32(static_cast<int32_t>(NoiseGenerator::kIncrement2)));
        }
        m_Noise.SetState(static_cast<uint32_t>(_mm_cvtsi128_si32(a)));
    }
#endif

    int32_t m_nChannels;
    vx::dsp::NoiseGenerator m_Noise;
    double m_dGain = 0.0;
    double m_dOffset = 0.0;
};
