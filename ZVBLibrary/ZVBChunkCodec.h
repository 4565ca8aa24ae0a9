#pragma once
// The nested big-endian chunk format of banks, programs and parameters, over a bank,
// the plug-in's unique ID and the current program index.
//
// Every record is a chunk with a 12-byte header ("ZVBC", tag, big-endian length);
// inside, every number is an unsigned 32-bit big-endian word:
//   outer chunk   "ZVBC" + version 0x100 (0x100..0x199 read) + length, then a bank or
//                 a program chunk
//   bank chunk    "ZVBC" "ABnk": record {20, unique ID, "0100", program count, 0},
//                 name length 13, "Default Bank" and NUL, the program chunks (mode 1)
//   program chunk "ZVBC" "APre": record {64, unique ID, "0100", parameter count,
//                 automatable count, index, path length P, extra length E, data word 0,
//                 data word 1, six words 0}, name length N (with its NUL), the name, the
//                 path, the extra text, the parameter chunks. Without its header this is
//                 the content of a preset file and of a tool-bar snapshot.
//   parameter     "ZVBC" "APar" length 24: record {20, unique ID, "0100", ID, 4}, value
//                 as a big-endian IEEE float
// Records are read by their own size word: longer ones are stepped over, a 20-byte
// program record leaves path, extra text and data words empty.
//
// Readers treat every size, length and count as untrusted and apply all or nothing:
// the content is checked completely first and only then written into the programs, so
// a damaged chunk leaves the bank as it was. Codes: 0x80000001 wrong id or tag, another
// plug-in's unique ID, a malformed record (sizes below the fixed part, a value size
// other than 4, a NaN or infinite value, a text of 16384 bytes or more, a version
// outside 0x100..0x199); 0x80000003 a program index or parameter ID without object;
// 0x80000015 data that ends early (or the stream's own code); write errors are the
// stream's codes.
//
// Main thread. Nothing is thrown out of these operations.

#include <cstdint>

#include "ZVBLibrary/ZVBPreset.h"
#include "common/CommonResult.h"

class ICommonStream;

namespace ZVBLibrary
{

// The 16 words of a program record, in host order.
struct ChunkPresetRecord
{
    uint32_t words[16];
};

class ZVBChunkCodec
{
public:
    ZVBChunkCodec(ZVBVstPresetBank& bank, uint32_t uniqueID, int32_t currentProgram = 0);

    void SetCurrentProgram(int32_t index) { m_currentProgram = index; }
    int32_t GetCurrentProgram() const { return m_currentProgram; }
    uint32_t GetUniqueID() const { return m_uniqueID; }
    ZVBVstPresetBank& GetBank() const { return m_bank; }

    // The outer chunk: the whole bank, or the current program (mode 0), under the version word.
    CommonResult WriteChunk(ICommonStream* stream, bool isPreset, uint32_t version = kVersion);
    // Reads an outer chunk into the bank, or into the current program whatever index the
    // chunk names; *version (when given) receives the version word read.
    CommonResult ReadChunk(ICommonStream* stream, bool isPreset, uint32_t* version = nullptr);

    CommonResult WriteBank(ICommonStream* stream);
    CommonResult WriteBankContent(ICommonStream* stream);
    CommonResult WritePreset(ICommonStream* stream, int32_t index, int32_t mode);
    CommonResult WritePresetContent(ICommonStream* stream, int32_t index, int32_t mode);
    CommonResult WriteParameter(ICommonStream* stream, const ZVBVstPreset* program,
                                const ZVBParameterBase* parameter);
    CommonResult WriteParameterContent(ICommonStream* stream, const ZVBVstPreset* program,
                                       const ZVBParameterBase* parameter);

    CommonResult ReadBank(ICommonStream* stream);
    CommonResult ReadBankContent(ICommonStream* stream);
    CommonResult ReadPreset(ICommonStream* stream, int32_t index, int32_t mode);
    CommonResult ReadPresetContent(ICommonStream* stream, int32_t index, int32_t mode);
    // One parameter chunk (or its content) into the program: the stored ID is mapped by the
    // automatable count the program was written with (storedAutomatable). The mode is the
    // caller's; every parameter chunk is read alike.
    CommonResult ReadParameter(ICommonStream* stream, ZVBVstPreset* program, uint32_t storedAutomatable,
                               int32_t mode);
    CommonResult ReadParameterContent(ICommonStream* stream, ZVBVstPreset* program,
                                      uint32_t storedAutomatable, int32_t mode);
    // Steps over count parameter chunks, checking their tags, value sizes and unique IDs.
    CommonResult SkipParameters(ICommonStream* stream, uint32_t count);
    // Reads a program record by its size word and checks its unique ID; changes nothing.
    CommonResult ReadPresetRecord(ICommonStream* stream, ChunkPresetRecord* record);

    CommonResult CheckUniqueID(uint32_t id) const;

    // Comparison of stored content with the programs; reads only, changes nothing.
    // PresetMatches: the program content (after its "APre" header) against program index,
    // its parameters counted in mode: 1 when every stored value shows the same text as the
    // parameter's, or differs only in parameters whose flags miss the include mask or meet
    // the exclude mask; 0 when one differs or the parameter counts differ; a negative code
    // when it cannot be read (0x80000001 foreign or malformed, 0x80000003 no such program or
    // parameter, 0x80000015 data that ends early).
    int32_t PresetMatches(ICommonStream* stream, int32_t index, uint32_t include, uint32_t exclude,
                          int32_t mode);
    // An outer chunk holding a bank against every program (each as PresetMatches in mode 1):
    // 1 when all match; 0 when one does not, the bank has no programs or another count, or
    // anything up to the first program cannot be read; a negative code of PresetMatches.
    int32_t BankMatches(ICommonStream* stream, uint32_t include, uint32_t exclude);

    static constexpr uint32_t kVersion = 0x100;
    static constexpr uint32_t kLowestVersion = 0x100;
    static constexpr uint32_t kHighestVersion = 0x199;
    static constexpr uint32_t kWorkBufferSize = 16384;

private:
    class Reader;
    // Runs read (a reader over the stream) twice: once checking only, then, when that
    // succeeded, again from the same position applying what it reads.
    template <typename Read> CommonResult Transact(ICommonStream* stream, Read read);

    ZVBVstPresetBank& m_bank;
    uint32_t m_uniqueID;
    int32_t m_currentProgram;
};

} // namespace ZVBLibrary
