// Small blocks for the engine's tests.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/AlgoBase.h"

namespace enginetest
{
// The text a call throws, or null.
inline const char* Text(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const char* text)
    {
        return text;
    }
    return nullptr;
}

// Builds bytes of the VX data stream: numbers as big-endian doubles, texts with their NUL.
struct StreamBytes
{
    StreamBytes& Num(double d)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(d);
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(bits >> shift));
        return *this;
    }
    StreamBytes& Str(const char* text)
    {
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return *this;
    }
    std::vector<unsigned char> bytes;
};

// A one-element REAL in the VX data stream form.
inline std::vector<unsigned char> RealBlob(double value)
{
    return StreamBytes().Num(2).Num(1).Num(1).Num(value).bytes;
}

// A block with configurable limits and nothing of its own; copies inputs to outputs.
class PlainBlock : public AlgoBase
{
public:
    PlainBlock(int minIn = 0, int maxIn = 16, int minOut = 0, int maxOut = 16)
        : AlgoBase(minIn, maxIn, minOut, maxOut, "Plain, version 2026-01-01.")
    {
    }
    const char* NotReadyReason() override { return notReady; }
    void Step()
    {
        for (int c = 0; c < GetNumOutputs() && c < GetNumInputs(); ++c)
            SetOutputSample(c, GetInputSample(c));
    }
    const char* notReady = nullptr;
};

// Builds a block of class T with the given channel counts and block size.
template <class T, class... Args> T* Make(int inputs, int outputs, int blockSize, Args... args)
{
    AlgoBase::SetConstructionParameters(inputs, outputs, blockSize);
    return new T(args...);
}

// A block with one glider "Gain" driven by the data-parameter "GainDb"-like "Target".
class GlideBlock : public AlgoBase
{
public:
    GlideBlock() : AlgoBase(0, 4, 1, 4, "Glide, version 2026-01-01.")
    {
        RegisterDataParmArray("Target", &m_pTarget, VX_HANDLER(GlideBlock, SetTarget));
        RegisterGlider("Gain", &gain);
    }
    const char* NotReadyReason() override { return nullptr; }
    void SetTarget(DataParmEntry*, VXData*) { gain.SetTarget(m_pTarget[0], gain.IsRegistered() ? 0 : 1); }
    void Step() { SetOutputSample(0, gain.GetValue()); }

    Glider gain;
    double* m_pTarget = nullptr;
};
} // namespace enginetest
