/*
 * Allocates, clears and swaps the two chunks that Step and StepChunk walk through with m_pRead and
 * m_pWrite. SetChunkSize replaces both chunks together, and Reset zeroes them for a new stream.
 * Both end in Rewind, which puts the positions and the frame counter back at the first frame.
 */
#include "engine/blocks/VXMemoryStream.h"

#include "engine/blocks/BlockTexts.h"
#include "engine/blocks/DspSupport.h"

#include <algorithm>
#include <utility>

using namespace vx::blocks;

VXMemoryStream_2in_2out::VXMemoryStream_2in_2out()
    : AlgoBase(0, 1024, 0, 1024, kVersion), m_nInputs(GetNumInputs()), m_nOutputs(GetNumOutputs())
{
    RegisterDataParm("ChunkSize", VX_HANDLER(VXMemoryStream_2in_2out, SetChunkSize));
    SetParmPropertyReal("ChunkSize", "UpdateOrder", -1.0);
    SetDataParmReal("ChunkSize", 1.0);
}

VXMemoryStream_2in_2out::~VXMemoryStream_2in_2out() = default;

const char* VXMemoryStream_2in_2out::NotReadyReason()
{
    return nullptr;
}

void VXMemoryStream_2in_2out::Reset()
{
    std::fill(m_pInputChunk.get(), m_pInputChunk.get() + static_cast<std::size_t>(m_nOutputs) * m_nChunkSize,
              0.0);
    std::fill(m_pOutputChunk.get(), m_pOutputChunk.get() + static_cast<std::size_t>(m_nInputs) * m_nChunkSize,
              0.0);
    Rewind();
}

void VXMemoryStream_2in_2out::SetChunkSize(DataParmEntry*, VXData* value)
{
    if (IsRunning())
        throw kRunning;
    if (!IsReal(*value))
        throw kDataTypeMismatch;
    if (!IsCountInRange(*value))
        throw kBadChunkSize;
    const int32_t k = vx::dsp::TruncToInt(value->GetRealValue());
    // m_nChunkSize starts at 0, so the first positive size gets past this test and allocates.
    if (k == m_nChunkSize)
        return;
    // The input chunk feeds the block's outputs and is sized by them: no inputs, 2 outputs and K =
    // 64 give 128 doubles here and 0 below.
    auto input = vx::dsp::AllocateArray<double>(static_cast<std::size_t>(m_nOutputs) * k, kAllocationFailed);
    auto output = vx::dsp::AllocateArray<double>(static_cast<std::size_t>(m_nInputs) * k, kAllocationFailed);
    m_pInputChunk = std::move(input);
    m_pOutputChunk = std::move(output);
    m_nChunkSize = k;
    // The positions must never point into the freed chunks; Reset sets them again at stream start.
    Rewind();
}
