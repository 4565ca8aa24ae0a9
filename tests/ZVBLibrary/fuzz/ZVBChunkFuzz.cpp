// Fuzz target of the chunk reader. The first byte chooses the entry, the rest is the
// data: 0 a single-program outer chunk (mode 0), 1 a bank outer chunk (mode 1),
// 2 program content as a snapshot (mode 2), 3 program content as a preset file
// (mode 3). Bit 2 of the first byte reads into the reverb's own 36 programs (its real
// parameter table) instead of the four-program bank. Whatever is read is written again
// and must read back.

#include <cstddef>
#include <cstdint>

#include "ZVBFuzzSupport.h"
#include "product/CreateParameters.h"

using namespace ZVBLibrary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int entry = data[0] % 4;
    ZVBVstPresetBank bank;
    if ((data[0] & 4) != 0)
    {
        ZVBVstPreset program;
        CreateParameters(&program);
        for (int32_t i = 0; i < 36; ++i)
            bank.AddProgram(program);
    }
    else
    {
        ZVBFuzz::MakeBank(bank);
    }
    ZVBChunkCodec codec(bank, ZVBTest::kQ5TR, 1);
    ZVBTest::MemStream stream(ZVBTest::Bytes(data + 1, data + size));
    const ZVBTest::BankState before = ZVBTest::Capture(bank);
    CommonResult result = 0;
    switch (entry)
    {
    case 0:
        result = codec.ReadChunk(stream.Get(), true);
        break;
    case 1:
        result = codec.ReadChunk(stream.Get(), false);
        break;
    case 2:
        result = codec.ReadPresetContent(stream.Get(), 1, kZVBModeSnapshot);
        break;
    default:
        result = codec.ReadPresetContent(stream.Get(), 1, kZVBModePresetFile);
        break;
    }
    if (CommonFailed(result))
    {
        ZVBFuzz::Require(ZVBTest::Capture(bank) == before); // all or nothing
        return 0;
    }
    ZVBTest::MemStream again;
    if (entry < 2)
    {
        ZVBFuzz::Require(codec.WriteChunk(again.Get(), entry == 0) == 0);
        again.Get()->SetPosition(0);
        ZVBFuzz::Require(codec.ReadChunk(again.Get(), entry == 0) == 0);
    }
    else
    {
        const int32_t mode = entry == 2 ? kZVBModeSnapshot : kZVBModeProgram;
        ZVBFuzz::Require(codec.WritePresetContent(again.Get(), 1, mode) == 0);
        again.Get()->SetPosition(0);
        ZVBFuzz::Require(codec.ReadPresetContent(again.Get(), 2, mode) == 0);
    }
    ZVBFuzz::Require(again.Get()->GetPosition() == again.Get()->GetSize());
    return 0;
}
