#include "common/registry/REGKeyFormats.h"

#include "common/CommonStringParser.h"
#include "common/registry/REGBinary.h"

#include <cstring>
#include <string>

namespace REGKeyFormats
{

namespace
{

using REGBinary::Guarded;
using REGBinary::ReadExact;

constexpr const char* kHeaderLines[] = {
    "////////////////////////////////////////////////////////////////////////////////",
    "//              This is an automatically created preference file.             //",
    "//                                DO NOT EDIT!                                //",
    "////////////////////////////////////////////////////////////////////////////////",
};
constexpr const char* kBaseKeyword = "KVREGBASE ";
constexpr const char* kVersionText = "01.00";
// Longest text the stream's line writer takes (its 1024-byte buffer holds the CR too).
constexpr size_t kMaxLineLength = 1022;
const CommonFourCC kChunkId("KREG");
const CommonFourCC kChunkVersion("0100");
// The child chunk id: the code HKey stored as a little-endian word.
const CommonFourCC kChildChunkId("yeKH");
// Smallest child chunk: its header, the child count, a name length and a NUL.
constexpr int64_t kMinChildChunk = 12 + 4 + 4 + 1;

// ----- text writer -----

void AddLine(std::string& text, const std::string& line)
{
    if (line.size() > kMaxLineLength)
        CommonThrow(kREGErrWrite);
    text += line;
    text += '\r';
}

// A text that would break the line structure when read back.
bool BreaksLine(const char* text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

// The block of key (at depth below the root) into text; nothing is written to a stream
// here, so a tree that cannot be carried fails before the file is touched.
void RenderBlock(REGKeyBase* key, int32_t depth, std::string& text)
{
    if (key->IsDeleted())
        CommonThrow(kREGErrDeleted);
    if (depth > kREGMaxDepth)
        CommonThrow(kREGErrWrite);
    const std::string indent(static_cast<size_t>(2 * depth), ' ');
    if (key->GetParent() != nullptr)
    {
        char value[kREGTextBufferSize] = {};
        CommonResult result = key->ToText(value);
        if (CommonFailed(result))
            CommonThrow(result);
        value[kREGTextBufferSize - 1] = '\0';
        if (BreaksLine(key->GetName().GetCString()) || BreaksLine(value))
            CommonThrow(kREGErrWrite);
        AddLine(text, indent + "NAME \"" + key->GetName().GetCString() + "\"");
        AddLine(text, indent + "VALUE \"" + value + "\"");
    }
    key->ForEachChild(
        [&](REGKeyBase* child)
        {
            AddLine(text, indent + "TYPE \"" + child->GetType().Text() + "\"");
            AddLine(text, indent + "{");
            RenderBlock(child, depth + 1, text);
            AddLine(text, indent + "}");
        });
}

// ----- text reader -----

// The text after the first double quote up to the next one (or the end of the line);
// false when the line has no double quote.
bool QuotedText(CommonStringParser& parser, CommonString& out)
{
    parser.SkipUntil("\"");
    if (parser.Skip(1) != 1)
        return false;
    out = "";
    parser.ExtractUntil(&out, "\"");
    return true;
}

CommonResult ReadBlock(REGKeyBase* key, CommonStreamWrapper& stream, IREGKeyConstructor* ctor, int32_t depth)
{
    if (key->IsDeleted())
        return kREGErrDeleted;
    CommonStringParser parser;
    CommonString field;
    if (key->GetParent() != nullptr)
    {
        std::string line = ReadLine(stream);
        parser.SetText(line.c_str());
        if (!parser.StartsWith("NAME "))
            return kREGErrRead;
        if (!QuotedText(parser, field))
            return kREGErrNoQuote;
        if (field.GetLength() == 0)
            return kREGErrRead;
        key->SetName(field.GetCString());

        line = ReadLine(stream);
        parser.SetText(line.c_str());
        if (!parser.StartsWith("VALUE ") || !QuotedText(parser, field))
            return kREGErrRead;
        CommonResult result = key->FromText(field.GetCString());
        if (CommonFailed(result))
            return result;
    }
    for (;;)
    {
        std::string line = ReadLine(stream);
        if (line.empty() || line[0] == '}')
            return kCommonOK;
        parser.SetText(line.c_str());
        if (!parser.StartsWith("TYPE ") || !QuotedText(parser, field) || field.GetLength() == 0)
            return kREGErrRead;
        if (field.GetLength() < 4)
            return kREGErrCannotCreate;
        const CommonFourCC type = CommonFourCC::FromBytes(field.GetCString());
        line = ReadLine(stream);
        if (line.empty() || line[0] != '{')
            return kREGErrRead;
        if (depth + 1 > kREGMaxDepth)
            return kREGErrRead;
        REGKeyBase* child = nullptr;
        CommonResult result = ctor->CreateKeyOfType(type, &child);
        if (CommonFailed(result))
            return result;
        result = key->AddChild(child);
        if (CommonFailed(result))
        {
            delete child;
            return result;
        }
        result = ReadBlock(child, stream, ctor, depth + 1);
        if (CommonFailed(result))
            return result;
    }
}

// ----- binary form -----

void CheckDepth(REGKeyBase* key, int32_t depth)
{
    if (key->IsDeleted())
        CommonThrow(kREGErrDeleted);
    if (depth > kREGMaxDepth)
        CommonThrow(kREGErrWrite);
    key->ForEachChild([&](REGKeyBase* child) { CheckDepth(child, depth + 1); });
}

void WriteRecord(REGKeyBase* key, CommonStreamWrapper& stream)
{
    if (key->IsDeleted())
        CommonThrow(kREGErrDeleted);
    unsigned char fields[8];
    REGBinary::PutBigEndian(fields, static_cast<uint32_t>(key->CountChildren()));
    REGBinary::PutBigEndian(fields + 4, static_cast<uint32_t>(key->GetName().GetLength() + 1));
    stream.Write(fields, 8);
    stream.Write(key->GetName().GetCString(), static_cast<uint32_t>(key->GetName().GetLength() + 1));
    CommonResult result = key->WriteBinary(stream);
    if (CommonFailed(result))
        CommonThrow(result);
    key->ForEachChild(
        [&](REGKeyBase* child)
        {
            CommonChunkLengthSetter length(stream);
            CommonResult r = stream->WriteChunkHeader(kChildChunkId, child->GetType(), 0, nullptr);
            if (CommonFailed(r))
                CommonThrow(r);
            WriteRecord(child, stream);
            r = length.SetLength();
            if (CommonFailed(r))
                CommonThrow(r);
        });
}

void ReadRecord(REGKeyBase* key, CommonStreamWrapper& stream, IREGKeyConstructor* ctor, int64_t available,
                int32_t depth)
{
    if (key->IsDeleted())
        CommonThrow(kREGErrDeleted);
    unsigned char fields[8];
    ReadExact(stream, fields, 8, available);
    const uint32_t childCount = REGBinary::GetBigEndian(fields);
    const uint32_t nameLength = REGBinary::GetBigEndian(fields + 4);
    if (nameLength == 0 || static_cast<int64_t>(nameLength) > available)
        CommonThrow(kREGErrRead);
    std::string name(nameLength, '\0');
    ReadExact(stream, name.data(), nameLength, available);
    const size_t nul = name.find('\0');
    if (nul == std::string::npos)
        CommonThrow(kREGErrRead);
    name.resize(nul);
    key->SetName(name.c_str());

    const int64_t valueStart = stream->GetPosition();
    CommonResult result = key->ReadBinary(stream, available);
    if (CommonFailed(result))
        CommonThrow(result);
    available -= stream->GetPosition() - valueStart;
    if (available < 0 || static_cast<int64_t>(childCount) > available / kMinChildChunk)
        CommonThrow(kREGErrRead);

    for (uint32_t i = 0; i < childCount; ++i)
    {
        unsigned char header[12];
        ReadExact(stream, header, 12, available);
        if (CommonFourCC::FromBytes(header) != kChildChunkId)
            CommonThrow(kREGErrRead);
        const uint32_t length = REGBinary::GetBigEndian(header + 8);
        if (static_cast<int64_t>(length) > available || depth + 1 > kREGMaxDepth)
            CommonThrow(kREGErrRead);
        const int64_t chunkEnd = stream->GetPosition() + length;
        REGKeyBase* child = nullptr;
        result = ctor->CreateKeyOfType(CommonFourCC::FromBytes(header + 4), &child);
        if (CommonFailed(result))
            CommonThrow(result);
        result = key->AddChild(child);
        if (CommonFailed(result))
        {
            delete child;
            CommonThrow(result);
        }
        ReadRecord(child, stream, ctor, length, depth + 1);
        // A record shorter than its chunk leaves bytes that belong to nobody: skip them.
        if (CommonFailed(stream->SetPosition(chunkEnd)))
            CommonThrow(kREGErrRead);
        available -= length;
    }
}

} // namespace

std::string ReadLine(CommonStreamWrapper& stream)
{
    char buffer[CommonStream::kLineBufferSize];
    while (stream->GetPosition() < stream->GetSize())
    {
        if (CommonStream::ReadLine(stream, buffer, CommonStream::kLineBufferSize) == 0)
            CommonThrow(kREGErrRead); // a line longer than the buffer: nothing was consumed
        const char* line = buffer + std::strspn(buffer, " \t");
        if (*line == '\0' || (line[0] == '/' && line[1] == '/'))
            continue;
        return line;
    }
    return {};
}

CommonResult SaveText(REGKeyBase* root, CommonStreamWrapper& stream)
{
    if (root == nullptr || !stream)
        return kCommonErrNoMemory;
    return Guarded(
        [&]
        {
            std::string text;
            for (const char* line : kHeaderLines)
                AddLine(text, line);
            AddLine(text, std::string(kBaseKeyword) + "\"" + kVersionText + "\"");
            RenderBlock(root, 0, text);
            stream.Write(text.data(), static_cast<uint32_t>(text.size()));
            return stream->SetSize(stream->GetPosition());
        });
}

CommonResult LoadText(REGKeyBase* root, CommonStreamWrapper& stream, IREGKeyConstructor* ctor)
{
    if (root == nullptr || !stream || ctor == nullptr)
        return kCommonErrNoMemory;
    return Guarded(
        [&]
        {
            std::string line = ReadLine(stream);
            CommonStringParser parser(line.c_str());
            if (!parser.StartsWith(kBaseKeyword))
                return kREGErrRead;
            CommonString version;
            if (!QuotedText(parser, version))
                return kREGErrNoQuote;
            const char* v = version.GetCString();
            if (version.GetLength() < 5 || v[0] != '0' || v[1] != '1' || v[3] != '0' || v[4] != '0')
                return kREGErrRead;
            return ReadBlock(root, stream, ctor, 0);
        });
}

CommonResult SaveBinary(REGKeyBase* root, CommonStreamWrapper& stream)
{
    if (root == nullptr || !stream)
        return kCommonErrNoMemory;
    return Guarded(
        [&]
        {
            CheckDepth(root, 0);
            CommonChunkLengthSetter length(stream);
            CommonResult result = stream->WriteChunkHeader(kChunkId, kChunkVersion, 0, nullptr);
            if (CommonFailed(result))
                return result;
            WriteRecord(root, stream);
            result = length.SetLength();
            if (CommonFailed(result))
                return result;
            return stream->SetSize(stream->GetPosition());
        });
}

CommonResult LoadBinary(REGKeyBase* root, CommonStreamWrapper& stream, IREGKeyConstructor* ctor)
{
    if (root == nullptr || !stream || ctor == nullptr)
        return kCommonErrNoMemory;
    return Guarded(
        [&]
        {
            int64_t available = stream->GetSize() - stream->GetPosition();
            unsigned char header[12];
            ReadExact(stream, header, 12, available);
            if (CommonFourCC::FromBytes(header) != kChunkId ||
                CommonFourCC::FromBytes(header + 4) != kChunkVersion)
                return kREGErrRead;
            const uint32_t length = REGBinary::GetBigEndian(header + 8);
            if (static_cast<int64_t>(length) > available)
                return kREGErrRead;
            ReadRecord(root, stream, ctor, length, 0);
            return kCommonOK;
        });
}

} // namespace REGKeyFormats
