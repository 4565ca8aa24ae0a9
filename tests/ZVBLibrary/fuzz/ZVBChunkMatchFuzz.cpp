// Fuzz target of the effect's bank comparison. The first byte's low bit changes one value
// of the bank first; the rest is the data. The comparison reads only: the caller's bytes
// and the programs stay as they were; it answers 1, 0 or a negative code.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../ZVBEffectTestSupport.h"
#include "ZVBFuzzSupport.h"
#include "ZVBLibrary/ZVBAudioEffectX.h"

using namespace platform::vst;

namespace
{

using Bytes = std::vector<unsigned char>;

Bytes Chunk(const ZVBTest::HostedEffect& effect)
{
    Bytes bytes = effect.ChunkBytes(false);
    ZVBFuzz::Require(!bytes.empty());
    return bytes;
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
    ZVBFuzz::Require(match <= 1);
    ZVBFuzz::Require(Bytes(data + 1, data + size) == given);
    ZVBFuzz::Require(Chunk(*effect) == before);
    // Compared with itself, the bank always matches.
    ZVBFuzz::Require(fx.ChunkMatchesBank(before.data(), static_cast<int32_t>(before.size()), ~0u, 0) == 1);
    return 0;
}
