// Fuzz target of the effect's setChunk, reached through its record as a host reaches it.
// The first byte's low bit chooses a single-program chunk, the rest is the data. The
// caller's bytes are never changed; a refused chunk leaves getChunk's bytes as they were;
// an accepted one is written again and reads back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../ZVBEffectTestSupport.h"
#include "ZVBFuzzSupport.h"

using namespace platform::vst;

namespace
{

using Bytes = std::vector<unsigned char>;

// Every chunk the effect writes is there.
Bytes Chunk(const ZVBTest::HostedEffect& effect, bool isPreset)
{
    Bytes bytes = effect.ChunkBytes(isPreset);
    ZVBFuzz::Require(!bytes.empty());
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // One effect for the whole run, as a host keeps one; never closed.
    static ZVBTest::HostedEffect* effect = new ZVBTest::HostedEffect;
    const bool isPreset = (data[0] & 1) != 0;
    const Bytes given(data + 1, data + size);
    Bytes bytes = given;
    const Bytes before = Chunk(*effect, false);
    const intptr_t read =
        effect->Dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<intptr_t>(bytes.size()), bytes.data());
    ZVBFuzz::Require(bytes == given);
    if (read == 0)
    {
        ZVBFuzz::Require(Chunk(*effect, false) == before);
        return 0;
    }
    ZVBFuzz::Require(read > 0 && static_cast<size_t>(read) <= bytes.size());
    Bytes again = Chunk(*effect, isPreset);
    const Bytes written = again;
    ZVBFuzz::Require(effect->Dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<intptr_t>(again.size()),
                                      again.data()) == static_cast<intptr_t>(written.size()));
    ZVBFuzz::Require(Chunk(*effect, isPreset) == written);
    return 0;
}
