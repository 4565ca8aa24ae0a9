#pragma once
// The bank the fuzz targets read into: four programs of the product's shape, with one
// global and one snapshot-excluded parameter so that the four modes differ.

#include <cstdint>
#include <cstdlib>

#include "../ZVBChunkTestSupport.h"
#include "ZVBLibrary/ZVBChunkCodec.h"
#include "ZVBLibrary/ZVBPreset.h"

namespace ZVBFuzz
{

constexpr int32_t kPrograms = 4;

// IDs 0-4 automatable, 5-10 plain, 11 global, 12 left out of snapshots, 13 static.
inline void MakeBank(ZVBLibrary::ZVBVstPresetBank& bank)
{
    ZVBLibrary::ZVBVstPreset program;
    for (int32_t id = 0; id < 14; ++id)
    {
        uint32_t flags = id < 5 ? 1u : 2u;
        if (id == 11)
            flags |= ZVBLibrary::kZVBParamGlobal;
        if (id == 12)
            flags |= ZVBLibrary::kZVBParamNoSnapshot;
        if (id == 13)
            flags |= ZVBLibrary::kZVBParamStaticPublic;
        program.AddParameter(new ZVBLibrary::ZVBStdParameter<float>(id, 1.0f, -50.0f, 300.0f, "P", "ms",
                                                                    "%.2f", "%.2f", 0, flags));
    }
    for (int32_t i = 0; i < kPrograms; ++i)
        bank.AddProgram(program);
}

// What everything written must do: read back.
inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace ZVBFuzz
