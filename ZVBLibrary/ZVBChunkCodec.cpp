/*
 * Translates a bank, its presets and their parameters to and from nested chunks of big-endian
 * words on a stream. A chunk is a 12-byte header followed by content: a record that opens with its
 * own size, then texts, values or further chunks. The reading calls that change the bank go
 * through Transact, which runs a Reader over the stream twice, first only checking and then
 * applying, so malformed input is turned away before the bank is touched. Matching and record
 * reading need one pass, since they change nothing. Writing nests the same way, with WriteInChunk
 * putting a header around each level's content.
 */
#include "ZVBLibrary/ZVBChunkCodec.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "ZVBLibrary/ZVBGuard.h"
#include "common/CommonStream.h"

namespace ZVBLibrary
{
namespace
{

constexpr CommonResult kMalformed = CommonResultCode(0x80000001u); // unsupported or foreign chunk
constexpr CommonResult kMissing = kCommonErrNoMemory;              // 0x80000003: no such program or parameter

// Opens the outer chunk and each nested one alike; the four bytes after it tell them apart,
// holding a version in the outer chunk and a tag in the nested ones.
constexpr unsigned char kChunkId[4] = {'Z', 'V', 'B', 'C'};
constexpr unsigned char kFormatText[4] = {'0', '1', '0', '0'};
constexpr char kBankTag[] = "ABnk";
constexpr char kPresetTag[] = "APre";
constexpr char kParameterTag[] = "APar";
constexpr char kBankName[] = "Default Bank"; // written with its NUL: 13 bytes

// Record sizes are in bytes and include the size word itself: 20 is five words, 64 is sixteen. The
// length of the name that follows a bank or preset record is not part of it.
constexpr uint32_t kBankRecordSize = 20;
constexpr uint32_t kPresetRecordSize = 64;
constexpr uint32_t kShortRecordSize = 20; // the fixed part every record has
constexpr uint32_t kParameterRecordSize = 20;
constexpr uint32_t kValueSize = 4;
// The smallest parameter chunk: header, record and value.
constexpr uint64_t kParameterChunkMinimum = 12 + kParameterRecordSize + kValueSize;

// Each byte is widened to 32 unsigned bits before the shift, as a byte of 0x80 or more shifted by
// 24 would not fit a signed int. Bytes 12 34 56 78 give 0x12345678 on any host.
uint32_t ReadBigEndian(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void PutBigEndian(unsigned char* p, uint32_t word)
{
    p[0] = static_cast<unsigned char>(word >> 24);
    p[1] = static_cast<unsigned char>(word >> 16);
    p[2] = static_cast<unsigned char>(word >> 8);
    p[3] = static_cast<unsigned char>(word);
}

// The array reference of size 5 admits only four letters plus NUL, so a tag of the wrong length
// does not compile.
CommonFourCC Tag(const char (&text)[5])
{
    return CommonFourCC(text);
}

// Writes bytes at the stream's position; a short write is the stream being full.
CommonResult WriteBytes(ICommonStream* stream, const void* bytes, uint32_t count)
{
    // Returning here keeps an empty path or extra text from reaching the stream at all.
    if (count == 0)
        return kCommonOK;
    // Write takes the wanted count in done and leaves the written count there, which is why it is
    // compared afterwards.
    uint32_t done = count;
    const CommonResult result = stream->Write(bytes, &done);
    if (CommonFailed(result))
        return result;
    return done == count ? kCommonOK : kCommonErrStreamFull;
}

// Takes at most 16 words, the size of the local buffer. A longer run has to be split by the
// caller, as WritePresetContent does with its 17.
CommonResult WriteWords(ICommonStream* stream, const uint32_t* words, uint32_t count)
{
    unsigned char bytes[16 * 4];
    for (uint32_t i = 0; i < count; ++i)
        PutBigEndian(bytes + 4 * i, words[i]);
    return WriteBytes(stream, bytes, 4 * count);
}

// Evaluates the expression once and returns from the enclosing function or lambda if it failed.
// Inside a ZVBGuarded lambda it therefore leaves only the lambda. In MatchPreset, which returns an
// int32_t, the failure code becomes the match result.
#define ZVB_TRY(expression)                                                                                  \
    do                                                                                                       \
    {                                                                                                        \
        const CommonResult zvbResult_ = (expression);                                                        \
        if (CommonFailed(zvbResult_))                                                                        \
            return zvbResult_;                                                                               \
    } while (false)

// The text packed as a word, 0x30313030, so that WriteWords puts the characters 0100 into the
// stream in reading order. The Reader does not compare this word.
uint32_t FormatWord()
{
    return ReadBigEndian(kFormatText);
}

// Writes a chunk: header with the tag, the body, then the header's length (guarded:
// nothing thrown leaves it).
template <typename Body> CommonResult WriteInChunk(ICommonStream* stream, CommonFourCC tag, Body body)
{
    if (stream == nullptr)
        return kMissing;
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            // The header goes out with length 0 because the body's size is not known yet;
            // SetLength fills it in once the body has been written. A failing body returns before
            // that call.
            CommonChunkLengthSetter length(stream);
            ZVB_TRY(stream->WriteChunkHeader(CommonFourCC::FromBytes(kChunkId), tag, 0, nullptr));
            ZVB_TRY(body());
            return length.SetLength();
        });
}

} // namespace

// One pass over content: checking only, or applying what it reads.
class ZVBChunkCodec::Reader
{
public:
    Reader(ZVBChunkCodec& codec, ICommonStream* stream, bool apply)
        : m_codec(codec), m_stream(stream), m_apply(apply)
    {
    }

    // Reads the outermost header, whose second word is a version instead of a tag. Its last four
    // bytes are read but not compared. A lone preset goes into the current program given to the
    // codec, while a bank fills programs from 0 up.
    CommonResult OuterChunk(bool isPreset, uint32_t* version)
    {
        unsigned char header[12];
        ZVB_TRY(Bytes(header, 12));
        const uint32_t word = ReadBigEndian(header + 4);
        if (std::memcmp(header, kChunkId, 4) != 0 || word < kLowestVersion || word > kHighestVersion)
            return kMalformed;
        if (version != nullptr)
            *version = word;
        return isPreset ? Preset(m_codec.m_currentProgram, kZVBModeProgram) : Bank();
    }

    CommonResult Bank()
    {
        ZVB_TRY(Header(kBankTag));
        return BankContent();
    }

    // Expects the stream just behind the bank header. Bank, by contrast, starts at the header; the
    // other pairs of a plain and a Content method split the same way.
    CommonResult BankContent()
    {
        uint32_t record[5];
        uint32_t size = 0;
        ZVB_TRY(Record(record, 5, size));
        ZVB_TRY(m_codec.CheckUniqueID(record[1]));
        const uint32_t bankCount = static_cast<uint32_t>(m_codec.m_bank.GetCount());
        // The smaller count wins. With 64 stored presets and a bank of 32, the first 32 are read
        // and the rest stay unread in the stream; with 16 stored, programs 16 to 31 keep what they
        // have.
        const uint32_t count = record[3] < bankCount ? record[3] : bankCount;
        uint32_t nameLength = 0;
        ZVB_TRY(Word(nameLength));
        // The bank's name is stepped over, not kept. MoveTo refuses a length that would lead past
        // the end of the stream.
        ZVB_TRY(MoveTo(m_stream->GetPosition() + static_cast<int64_t>(nameLength)));
        for (uint32_t i = 0; i < count; ++i)
            ZVB_TRY(Preset(static_cast<int32_t>(i), kZVBModeBank));
        return kCommonOK;
    }

    CommonResult Preset(int32_t index, int32_t mode)
    {
        ZVB_TRY(Header(kPresetTag));
        return PresetContent(index, mode);
    }

    CommonResult PresetRecord(ChunkPresetRecord& record, uint32_t& size)
    {
        // Words that a short record lacks stay zero, so a 20-byte record yields words 0 to 4 and
        // zeros from word 5 on.
        std::memset(&record, 0, sizeof record);
        ZVB_TRY(Record(record.words, 16, size));
        return m_codec.CheckUniqueID(record.words[1]);
    }

    // Reads record, name, path, extra text and parameters in the order WritePresetContent writes
    // them. The program is changed only when m_apply is set, but the stream moves identically in
    // both passes, so the checking pass covers the same bytes that are applied later.
    CommonResult PresetContent(int32_t index, int32_t mode)
    {
        ChunkPresetRecord record;
        uint32_t size = 0;
        ZVB_TRY(PresetRecord(record, size));
        ZVBVstPreset* program = m_codec.m_bank.GetProgram(index);
        if (program == nullptr)
            return kMissing;
        // n is how many parameters this program has in the given mode, c how many the chunk
        // announces; they may differ. The product with the minimum of 36 bytes is taken in 64
        // bits, so a huge c cannot wrap: c = 100 needs 3600 bytes left.
        const uint32_t n = static_cast<uint32_t>(program->CountParameters(mode));
        const uint32_t c = record.words[3];

        std::vector<char> name;
        ZVB_TRY(Text(name));
        std::vector<char> path;
        std::vector<char> extra;
        // Only the 64-byte record carries the lengths of path and extra text, in words 6 and 7.
        // For another size no such texts are read, and applying the preset sets both to empty and
        // both data words to 0.
        const bool fullRecord = size == kPresetRecordSize;
        if (fullRecord)
        {
            ZVB_TRY(Text(path, record.words[6]));
            ZVB_TRY(Text(extra, record.words[7]));
        }
        // Every parameter chunk the record announces must fit in what is left.
        if (static_cast<uint64_t>(c) * kParameterChunkMinimum > Remaining())
            return kCommonErrEndOfStream;

        if (m_apply)
        {
            ZVBString text;
            text.AssignBounded(name.data(), static_cast<int32_t>(name.size()));
            program->SetName(text.GetText());
            text.AssignBounded(path.data(), static_cast<int32_t>(path.size()));
            program->SetFilePath(text.GetText());
            text.AssignBounded(extra.data(), static_cast<int32_t>(extra.size()));
            program->SetExtraText(text.GetText());
            program->SetDataWord(0, fullRecord ? record.words[8] : 0);
            program->SetDataWord(1, fullRecord ? record.words[9] : 0);
        }
        // With c = 12 and n = 10, ten chunks are applied and two skipped; with c = 8 and n = 10,
        // eight are applied and parameters the chunk does not name keep their values. Skipping
        // matters in a bank, where the next preset's header must be found at the stream position.
        const uint32_t readCount = c < n ? c : n;
        for (uint32_t i = 0; i < readCount; ++i)
            ZVB_TRY(Parameter(*program, record.words[4]));
        return c > n ? Skip(c - n) : kCommonOK;
    }

    CommonResult Parameter(ZVBVstPreset& program, uint32_t storedAutomatable)
    {
        ZVB_TRY(Header(kParameterTag));
        return ParameterContent(program, storedAutomatable);
    }

    CommonResult ParameterContent(ZVBVstPreset& program, uint32_t storedAutomatable)
    {
        uint32_t record[5];
        uint32_t size = 0;
        ZVB_TRY(Record(record, 5, size));
        ZVB_TRY(m_codec.CheckUniqueID(record[1]));
        if (record[4] != kValueSize)
            return kMalformed;
        // The parameter is found by its stored ID, not by its place in the chunk, so the order of
        // parameter chunks is free. An ID the program lacks fails the checking pass and with it
        // the whole read.
        ZVBParameterBase* parameter = MapParameter(program, record[3], storedAutomatable);
        if (parameter == nullptr)
            return kMissing;
        unsigned char value[4];
        ZVB_TRY(Bytes(value, 4));
        // NaN and infinities are refused here, in the checking pass already, before a value can
        // reach a parameter.
        if (!std::isfinite(DecodeValueBigEndian(value)))
            return kMalformed;
        if (m_apply)
        {
            ZVB_TRY(parameter->ReadValueBytes(value, 0));
            parameter->SetHold(0);
        }
        return kCommonOK;
    }

    // Returns 1 for a match, 0 for a difference, or a failure code when the content cannot be
    // read. The stream must stand at the preset's record, behind its header.
    int32_t MatchPreset(int32_t index, uint32_t include, uint32_t exclude, int32_t mode)
    {
        ChunkPresetRecord record;
        uint32_t size = 0;
        ZVB_TRY(PresetRecord(record, size));
        const ZVBVstPreset* program = m_codec.m_bank.GetProgram(index);
        if (program == nullptr)
            return kMissing;
        const uint32_t count = record.words[3];
        // A different parameter count settles the answer before any text or value is read.
        if (static_cast<uint32_t>(program->CountParameters(mode)) != count)
            return 0;
        std::vector<char> text;
        // Texts are not compared. They are read into the same scratch buffer one after another,
        // only to check their lengths and bring the stream to the first parameter.
        ZVB_TRY(Text(text));
        if (size == kPresetRecordSize)
        {
            ZVB_TRY(Text(text, record.words[6]));
            ZVB_TRY(Text(text, record.words[7]));
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            ZVB_TRY(Header(kParameterTag));
            uint32_t parameterRecord[5];
            ZVB_TRY(Record(parameterRecord, 5, size));
            ZVB_TRY(m_codec.CheckUniqueID(parameterRecord[1]));
            if (parameterRecord[4] != kValueSize)
                return kMalformed;
            const ZVBParameterBase* parameter = MapParameter(*program, parameterRecord[3], record.words[4]);
            if (parameter == nullptr)
                return kMissing;
            unsigned char value[4];
            ZVB_TRY(Bytes(value, 4));
            const uint32_t flags = parameter->GetFlags();
            // A zero from CompareWithValue breaks the match only if the parameter has at least one
            // include flag and no exclude flag. With include 4 and exclude 1, a parameter with
            // flags 5 may differ freely, while one with flags 4 may not. An include of 0 lets
            // every value pass.
            if (parameter->CompareWithValue(value) == 0 && (flags & include) != 0 && (flags & exclude) == 0)
                return 0;
        }
        return 1;
    }

    // Unlike BankContent, this demands the same number of presets as the bank has. Trouble in the
    // headers or the bank record counts as no match and gives 0, not a failure code.
    int32_t MatchBank(uint32_t include, uint32_t exclude)
    {
        unsigned char header[12];
        if (CommonFailed(Bytes(header, 12)))
            return 0;
        const uint32_t version = ReadBigEndian(header + 4);
        if (std::memcmp(header, kChunkId, 4) != 0 || version < kLowestVersion || version > kHighestVersion)
            return 0;
        uint32_t record[5];
        uint32_t size = 0;
        uint32_t nameLength = 0;
        if (CommonFailed(Header(kBankTag)) || CommonFailed(Record(record, 5, size)) ||
            CommonFailed(m_codec.CheckUniqueID(record[1])) ||
            record[3] != static_cast<uint32_t>(m_codec.m_bank.GetCount()) || CommonFailed(Word(nameLength)) ||
            CommonFailed(MoveTo(m_stream->GetPosition() + static_cast<int64_t>(nameLength))))
            return 0;
        // An empty bank is reported as no match, since there is no preset to compare.
        if (record[3] == 0)
            return 0;
        for (uint32_t i = 0; i < record[3]; ++i)
        {
            if (CommonFailed(Header(kPresetTag)))
                return 0;
            // The preset header was consumed just above, as MatchPreset starts at the record. A
            // result below 1, whether a difference or a failure code, ends the comparison and is
            // handed on unchanged.
            const int32_t match = MatchPreset(static_cast<int32_t>(i), include, exclude, kZVBModeBank);
            if (match < 1)
                return match;
        }
        return 1;
    }

    // Steps over parameter chunks without looking their IDs up in the program, so parameters
    // unknown here can be passed. Header, record, value size and unique ID must still be right.
    CommonResult Skip(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            ZVB_TRY(Header(kParameterTag));
            uint32_t record[5];
            uint32_t size = 0;
            ZVB_TRY(Record(record, 5, size));
            if (record[4] != kValueSize)
                return kMalformed;
            ZVB_TRY(MoveTo(m_stream->GetPosition() + kValueSize));
            ZVB_TRY(m_codec.CheckUniqueID(record[1]));
        }
        return kCommonOK;
    }

private:
    // Non-automatable parameters keep their place after the automatable ones when the
    // automatable count changed between writer and reader.
    static ZVBParameterBase* MapParameter(const ZVBVstPreset& program, uint32_t storedID,
                                          uint32_t storedAutomatable)
    {
        // Example: the writer had 10 automatable parameters and this program has 14. Stored ID 12,
        // the third non-automatable one, becomes 12 - 10 + 14 = 16; stored ID 3 stays 3. The sum
        // is done in 64 bits and range-checked before it is narrowed to an int32_t.
        const int64_t stored = storedID;
        const int64_t id =
            stored >= storedAutomatable ? stored - storedAutomatable + program.GetAutomatableCount() : stored;
        return id >= 0 && id <= INT32_MAX ? program.GetParameter(static_cast<int32_t>(id)) : nullptr;
    }

    // A text stored as a length word and that many bytes.
    CommonResult Text(std::vector<char>& text)
    {
        uint32_t length = 0;
        ZVB_TRY(Word(length));
        return Text(text, length);
    }

    CommonResult Text(std::vector<char>& text, uint32_t length)
    {
        // Both limits are tested before the buffer is sized, so a wild length word cannot cause a
        // large allocation. The longest text accepted is kWorkBufferSize - 1 bytes, the same bound
        // WritePresetContent cuts to.
        if (length >= kWorkBufferSize)
            return kMalformed;
        if (length > Remaining())
            return kCommonErrEndOfStream;
        text.assign(length, '\0');
        return Bytes(text.data(), length);
    }

    // Checks the chunk ID and the tag. The last four header bytes are consumed without being
    // compared; the reader finds its way by record sizes, text lengths and counts instead.
    CommonResult Header(const char (&tag)[5])
    {
        unsigned char header[12];
        ZVB_TRY(Bytes(header, 12));
        if (std::memcmp(header, kChunkId, 4) != 0 || std::memcmp(header + 4, tag, 4) != 0)
            return kMalformed;
        return kCommonOK;
    }

    // A record read by its size word: at most known words into words (the rest zero),
    // then the stream moves to the record's start plus its size.
    CommonResult Record(uint32_t* words, uint32_t known, uint32_t& size)
    {
        const int64_t start = m_stream->GetPosition();
        std::memset(words, 0, 4 * known);
        ZVB_TRY(Word(size));
        if (size < kShortRecordSize)
            return kMalformed;
        // The size word has been read already but is counted in size, hence the 4. A 20-byte
        // record at the very end leaves 16 bytes here, and 16 + 4 just suffices.
        if (static_cast<uint64_t>(size) > Remaining() + 4)
            return kCommonErrEndOfStream;
        words[0] = size;
        // Whole words only, and no more than the caller has room for. A 20-byte record gives 5
        // even when 16 are known; a 64-byte record read with known = 5 also gives 5, and the final
        // MoveTo passes over the other 44 bytes.
        const uint32_t take = (size < 4 * known ? size : 4 * known) / 4;
        for (uint32_t i = 1; i < take; ++i)
            ZVB_TRY(Word(words[i]));
        return MoveTo(start + static_cast<int64_t>(size));
    }

    CommonResult Word(uint32_t& word)
    {
        unsigned char bytes[4];
        ZVB_TRY(Bytes(bytes, 4));
        word = ReadBigEndian(bytes);
        return kCommonOK;
    }

    CommonResult Bytes(void* buffer, uint64_t count)
    {
        if (count == 0)
            return kCommonOK;
        // Testing first means that a request larger than the rest fails without reading part of
        // it. A short read from the stream itself gives the same error below.
        if (count > Remaining())
            return kCommonErrEndOfStream;
        uint32_t done = static_cast<uint32_t>(count);
        ZVB_TRY(m_stream->Read(buffer, &done));
        return done == count ? kCommonOK : kCommonErrEndOfStream;
    }

    uint64_t Remaining() const
    {
        const int64_t left = m_stream->GetSize() - m_stream->GetPosition();
        // A position beyond the end counts as nothing left; without the test the negative
        // difference would turn into a huge unsigned number.
        return left > 0 ? static_cast<uint64_t>(left) : 0;
    }

    CommonResult MoveTo(int64_t position)
    {
        // The end itself is a valid target, as the last record or text may finish exactly there.
        if (position < 0 || position > m_stream->GetSize())
            return kCommonErrEndOfStream;
        return m_stream->SetPosition(position);
    }

    ZVBChunkCodec& m_codec;
    // Not null: the codec's entry points test the stream before they build a Reader.
    ICommonStream* m_stream;
    // False while checking, matching or reading a bare record; the setters on programs and
    // parameters run only when it is true.
    bool m_apply;
};

ZVBChunkCodec::ZVBChunkCodec(ZVBVstPresetBank& bank, uint32_t uniqueID, int32_t currentProgram)
    : m_bank(bank), m_uniqueID(uniqueID), m_currentProgram(currentProgram)
{
}

// Bank, preset and parameter records each carry this ID, so content written for another product is
// refused at whichever level reading starts.
CommonResult ZVBChunkCodec::CheckUniqueID(uint32_t id) const
{
    return id == m_uniqueID ? kCommonOK : kMalformed;
}

// Runs read twice from the same start position, so the stream must be able to seek back and the
// callable must do the same work both times. If the first pass fails, its code is returned, the
// bank is unchanged and the stream stays where the check stopped.
template <typename Read> CommonResult ZVBChunkCodec::Transact(ICommonStream* stream, Read read)
{
    if (stream == nullptr)
        return kMissing;
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            const int64_t start = stream->GetPosition();
            Reader check(*this, stream, false);
            ZVB_TRY(read(check));
            ZVB_TRY(stream->SetPosition(start));
            Reader apply(*this, stream, true);
            return read(apply);
        });
}

CommonResult ZVBChunkCodec::ReadChunk(ICommonStream* stream, bool isPreset, uint32_t* version)
{
    uint32_t read = 0;
    // The version goes to a local first, because the Reader sets it before the content has been
    // checked. The caller's variable is written only when the whole read succeeded.
    const CommonResult result = Transact(stream, [&](Reader& r) { return r.OuterChunk(isPreset, &read); });
    if (CommonSucceeded(result) && version != nullptr)
        *version = read;
    return result;
}

CommonResult ZVBChunkCodec::ReadBank(ICommonStream* stream)
{
    return Transact(stream, [](Reader& r) { return r.Bank(); });
}

CommonResult ZVBChunkCodec::ReadBankContent(ICommonStream* stream)
{
    return Transact(stream, [](Reader& r) { return r.BankContent(); });
}

CommonResult ZVBChunkCodec::ReadPreset(ICommonStream* stream, int32_t index, int32_t mode)
{
    return Transact(stream, [=](Reader& r) { return r.Preset(index, mode); });
}

CommonResult ZVBChunkCodec::ReadPresetContent(ICommonStream* stream, int32_t index, int32_t mode)
{
    return Transact(stream, [=](Reader& r) { return r.PresetContent(index, mode); });
}

CommonResult ZVBChunkCodec::ReadParameter(ICommonStream* stream, ZVBVstPreset* program,
                                          uint32_t storedAutomatable, int32_t mode)
{
    if (program == nullptr)
        return kMissing;
    return Transact(stream, [=](Reader& r) { return r.Parameter(*program, storedAutomatable); });
}

CommonResult ZVBChunkCodec::ReadParameterContent(ICommonStream* stream, ZVBVstPreset* program,
                                                 uint32_t storedAutomatable, int32_t mode)
{
    if (program == nullptr)
        return kMissing;
    return Transact(stream, [=](Reader& r) { return r.ParameterContent(*program, storedAutomatable); });
}

CommonResult ZVBChunkCodec::SkipParameters(ICommonStream* stream, uint32_t count)
{
    return Transact(stream, [=](Reader& r) { return r.Skip(count); });
}

// Reads only the record, so the stream is left at the name's length word. The result is copied out
// on success alone, and a null record merely checks and steps over it.
CommonResult ZVBChunkCodec::ReadPresetRecord(ICommonStream* stream, ChunkPresetRecord* record)
{
    if (stream == nullptr)
        return kMissing;
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            Reader reader(*this, stream, false);
            ChunkPresetRecord read;
            uint32_t size = 0;
            ZVB_TRY(reader.PresetRecord(read, size));
            if (record != nullptr)
                *record = read;
            return kCommonOK;
        });
}

// ---------------------------------------------------------------------------------

int32_t ZVBChunkCodec::PresetMatches(ICommonStream* stream, int32_t index, uint32_t include, uint32_t exclude,
                                     int32_t mode)
{
    if (stream == nullptr)
        return kMissing;
    return ZVBGuarded([&]() -> CommonResult
                      { return Reader(*this, stream, false).MatchPreset(index, include, exclude, mode); });
}

int32_t ZVBChunkCodec::BankMatches(ICommonStream* stream, uint32_t include, uint32_t exclude)
{
    // A null stream is no match here, whereas PresetMatches answers it with kMissing.
    if (stream == nullptr)
        return 0;
    return ZVBGuarded([&]() -> CommonResult
                      { return Reader(*this, stream, false).MatchBank(include, exclude); });
}

CommonResult ZVBChunkCodec::WriteChunk(ICommonStream* stream, bool isPreset, uint32_t version)
{
    // The version takes the place of a tag, highest byte first: 0x01020304 goes out as 01 02 03
    // 04, which OuterChunk reads back as one big-endian word. ReadChunk accepts only versions from
    // kLowestVersion to kHighestVersion.
    return WriteInChunk(
        stream,
        CommonFourCC(static_cast<unsigned char>(version >> 24), static_cast<unsigned char>(version >> 16),
                     static_cast<unsigned char>(version >> 8), static_cast<unsigned char>(version)),
        [&]
        { return isPreset ? WritePreset(stream, m_currentProgram, kZVBModeProgram) : WriteBank(stream); });
}

CommonResult ZVBChunkCodec::WriteBank(ICommonStream* stream)
{
    return WriteInChunk(stream, Tag(kBankTag), [&] { return WriteBankContent(stream); });
}

CommonResult ZVBChunkCodec::WriteBankContent(ICommonStream* stream)
{
    if (stream == nullptr)
        return kMissing;
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            // Five words of record plus, as the sixth, the length of the name, which lies outside
            // the record's stated 20 bytes. The preset count must equal the number of presets the
            // loop below writes.
            const uint32_t record[6] = {
                kBankRecordSize, m_uniqueID, FormatWord(), static_cast<uint32_t>(m_bank.GetCount()), 0,
                sizeof kBankName};
            ZVB_TRY(WriteWords(stream, record, 6));
            ZVB_TRY(WriteBytes(stream, kBankName, sizeof kBankName));
            for (int32_t i = 0; i < m_bank.GetCount(); ++i)
                ZVB_TRY(WritePreset(stream, i, kZVBModeBank));
            return kCommonOK;
        });
}

CommonResult ZVBChunkCodec::WritePreset(ICommonStream* stream, int32_t index, int32_t mode)
{
    return WriteInChunk(stream, Tag(kPresetTag), [&] { return WritePresetContent(stream, index, mode); });
}

CommonResult ZVBChunkCodec::WritePresetContent(ICommonStream* stream, int32_t index, int32_t mode)
{
    if (stream == nullptr)
        return kMissing;
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            const ZVBVstPreset* program = m_bank.GetProgram(index);
            if (program == nullptr)
                return kMissing;
            char name[ZVBVstPreset::kNameLength + 1];
            program->GetName(name);
            // The terminating NUL is stored and counted, so a name of four letters has length 5.
            // Path and extra text are stored without it.
            const uint32_t nameLength = static_cast<uint32_t>(std::strlen(name)) + 1;
            // Texts longer than a reader takes are cut where they are written.
            const auto bounded = [](const ZVBString& text)
            {
                const uint32_t n = static_cast<uint32_t>(text.GetLength());
                return n < kWorkBufferSize ? n : kWorkBufferSize - 1;
            };
            const uint32_t pathLength = bounded(program->GetFilePath());
            const uint32_t extraLength = bounded(program->GetExtraText());
            // The parameter count must agree with the IsInProgramContent test in the loop below,
            // or a reader would look for the next chunk in the wrong place. The automatable count
            // lets MapParameter shift IDs later. The index is informative: reading goes into the
            // program the caller names.
            const uint32_t record[17] = {kPresetRecordSize,
                                         m_uniqueID,
                                         FormatWord(),
                                         static_cast<uint32_t>(program->CountParameters(mode)),
                                         static_cast<uint32_t>(program->GetAutomatableCount()),
                                         static_cast<uint32_t>(index),
                                         pathLength,
                                         extraLength,
                                         program->GetDataWord(0),
                                         program->GetDataWord(1),
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         nameLength};
            // Split in two because WriteWords holds 16 words; the name's length is the seventeenth
            // and belongs to the text after the record.
            ZVB_TRY(WriteWords(stream, record, 16));
            ZVB_TRY(WriteWords(stream, record + 16, 1));
            ZVB_TRY(WriteBytes(stream, name, nameLength));
            ZVB_TRY(WriteBytes(stream, program->GetFilePath().GetText(), pathLength));
            ZVB_TRY(WriteBytes(stream, program->GetExtraText().GetText(), extraLength));
            for (int32_t i = 0; i < program->GetParameterCount(); ++i)
            {
                const ZVBParameterBase* parameter = program->GetParameterAt(i);
                if (IsInProgramContent(parameter->GetFlags(), mode))
                    ZVB_TRY(WriteParameter(stream, program, parameter));
            }
            return kCommonOK;
        });
}

CommonResult ZVBChunkCodec::WriteParameter(ICommonStream* stream, const ZVBVstPreset* program,
                                           const ZVBParameterBase* parameter)
{
    return WriteInChunk(stream, Tag(kParameterTag),
                        [&] { return WriteParameterContent(stream, program, parameter); });
}

CommonResult ZVBChunkCodec::WriteParameterContent(ICommonStream* stream, const ZVBVstPreset* program,
                                                  const ZVBParameterBase* parameter)
{
    if (stream == nullptr || program == nullptr || parameter == nullptr)
        return kMissing;
    // The last word announces the size of the value behind the record. Readers here accept only 4,
    // the number of bytes written below.
    const uint32_t record[5] = {kParameterRecordSize, m_uniqueID, FormatWord(),
                                static_cast<uint32_t>(parameter->GetID()),
                                static_cast<uint32_t>(parameter->GetValueSize())};
    ZVB_TRY(WriteWords(stream, record, 5));
    unsigned char value[4];
    parameter->WriteValueBytes(value);
    return WriteBytes(stream, value, 4);
}

} // namespace ZVBLibrary
