// Fuzz target of the effect's bank comparison. The first byte's low bit changes one value
// of the bank first; the rest is the data. The comparison reads only: the caller's bytes
// and the programs stay as they were; it answers 1, 0 or a negative code.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../ZVBEffectTestSupport.h"
#include "ZVBLibrary/ZVBAudioEffectX.h"

using namespace platform::vst;

namespace
{

using Bytes = std::vector<unsigned char>;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

Bytes Chunk(const ZVBTest::HostedEffect& effect)
{
    void* data = nullptr;
    const intptr_t size = effect.Dispatch(effGetChunk, 0, 0, &data);
    Require(size > 0 && data != nullptr);
    return Bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size - 1 > INT32_MAX)
        return 0;
    static ZVBTest::HostedEffect* effect = new ZVBTest::HostedEffect;
    ZVBLibrary::ZVBAudioEffectX& fx = effect->Effect();
    fx.GetBank()
        ->GetProgram(2)
        ->GetParameter(ZVBTestProduct::kColor)
        ->SetValue((data[0] & 1) != 0 ? 12.5f : 0.0f);
    const Bytes given(data + 1, data + size);
    const Bytes before = Chunk(*effect);
    const int32_t match = fx.ChunkMatchesBank(given.data(), static_cast<int32_t>(given.size()), ~0u, 0);
    Require(match <= 1);
    Require(Bytes(data + 1, data + size) == given);
    Require(Chunk(*effect) == before);
    // Compared with itself, the bank always matches.
    Require(fx.ChunkMatchesBank(before.data(), static_cast<int32_t>(before.size()), ~0u, 0) == 1);
    return 0;
}
