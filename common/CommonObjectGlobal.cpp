/*
 * Maps four-character file types to file-name extensions and back by walking one linked table from
 * its head, so row order decides between duplicates. The constructor seeds the table, and
 * AddFileType accepts only rows that are new in both directions. If the table cannot be allocated
 * its pointer stays null, and the lookups and edits test for that. The second class keeps its own
 * list of distinct codes, stored as 32-bit words.
 */
#include "common/CommonObjectGlobal.h"

#include <cstring>

namespace
{

// Built-in rows, in lookup order (the first row of a code or extension wins).
const struct
{
    const char m_code[5];
    const char* m_extension;
} kBuiltInTypes[] = {
    {"WAVE", "wav"}, {"W64 ", "w64"}, {"AIFF", "aif"}, {"AIFF", "cdda"}, {"MPEG", "mp3"}, {"MPEG", "mpeg"},
    {"FXPr", "fxp"}, {"FXBk", "fxb"}, {"shlb", "dll"}, {"APPL", "exe"},  {"TEXT", "txt"}, {"MooV", "mov"},
    {"ZVBp", "zvb"}, {"SYSX", "syx"}, {"Midi", "mid"}, {"CURV", "crv"},
};

// Lookups and added rows pass through here and the built-in rows are lower case already, so "WAV"
// finds "wav".
CommonString Lowered(const char* text)
{
    CommonString lowered(text);
    lowered.ToLower();
    return lowered;
}

} // namespace

CommonObjectGlobal::CommonObjectGlobal(const char* name)
{
    std::strcpy(m_name, "Unknown");
    // Every file of this platform has 64-bit positions.
    m_extendedFileSystem = 1;
    if (name != nullptr)
    {
        // strncpy writes no terminator when the name has 1023 characters or more, so the next line
        // sets it.
        std::strncpy(m_name, name, kMaxNameLength);
        m_name[kMaxNameLength] = '\0';
    }
    m_table.reset(new (std::nothrow) Table());
    if (m_table == nullptr)
        return;
    // Rows go in directly because AddFileType would refuse the second rows of AIFF and MPEG. Those
    // let "cdda" and "mpeg" be looked up, while the codes still give "aif" and "mp3".
    for (const auto& row : kBuiltInTypes)
        m_table->AddTail(SMapFileTypeToExtension{CommonFourCC(row.m_code), CommonString(row.m_extension)});
}

CommonObjectGlobal::~CommonObjectGlobal() = default;

CommonObjectGlobal& CommonObjectGlobal::Get()
{
    static CommonObjectGlobal instance("ZVBPlugin Q5T Reverb");
    return instance;
}

CommonString CommonObjectGlobal::GetExtensionForType(CommonFourCC code)
{
    if (m_table != nullptr)
        for (auto* node = m_table->GetHead(); node != nullptr; node = node->m_next)
            if (node->Get().m_fileType == code)
                return node->Get().m_extension;
    return CommonString("");
}

CommonFourCC CommonObjectGlobal::GetTypeForExtension(const char* extension)
{
    if (m_table == nullptr || extension == nullptr)
        return CommonFourCC();
    CommonString lowered = Lowered(extension);
    for (auto* node = m_table->GetHead(); node != nullptr; node = node->m_next)
        if (node->Get().m_extension.Equals(lowered))
            return node->Get().m_fileType;
    return CommonFourCC();
}

CommonResult CommonObjectGlobal::AddFileType(CommonFourCC code, const char* extension)
{
    if (m_table == nullptr || extension == nullptr)
        return kCommonErrAlreadyRegistered;
    // A conflict in either direction refuses the row: WAVE with "wave" fails on the code, a new
    // code with "WAV" on the extension.
    if (GetExtensionForType(code).GetLength() > 0 || !GetTypeForExtension(extension).IsEmpty())
        return kCommonErrAlreadyRegistered;
    if (m_table->AddTail(SMapFileTypeToExtension{code, Lowered(extension)}) == 0)
        return kCommonErrNoMemory;
    return kCommonOK;
}

CommonResult CommonObjectGlobal::RemoveFileType(CommonFourCC code)
{
    if (m_table == nullptr)
        return kCommonErrNotRegistered;
    for (auto* node = m_table->GetHead(); node != nullptr; node = node->m_next)
    {
        if (node->Get().m_fileType == code)
        {
            // The loop is left at once, since m_next of a removed node must not be followed. Later
            // rows of the code stay: after one removal MPEG gives "mpeg".
            m_table->Remove(node);
            return kCommonOK;
        }
    }
    return kCommonErrNotRegistered;
}

CommonFileTypeList::CommonFileTypeList(const CommonFileTypeList& other)
{
    Assign(other);
}

CommonFileTypeList& CommonFileTypeList::operator=(const CommonFileTypeList& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void CommonFileTypeList::Assign(const CommonFileTypeList& other)
{
    // RemoveAll below would empty the source too if both were the same list.
    if (this == &other)
        return;
    m_codes.RemoveAll();
    for (auto* node = other.m_codes.GetHead(); node != nullptr; node = node->m_next)
        m_codes.AddTail(node->Get());
}

int32_t CommonFileTypeList::Add(CommonFourCC code)
{
    if (code.IsEmpty() || Contains(code))
        return 0;
    return m_codes.AddTail(code.Word()) != 0 ? 1 : 0;
}

int32_t CommonFileTypeList::AddCodes(int32_t count, const CommonFourCC* codes)
{
    if (codes == nullptr)
        return 0;
    int32_t added = 0;
    // With a negative count only an empty code ends the loop, so the array must contain one. Count
    // 3 over WAVE, empty, AIFF adds just WAVE.
    for (int32_t i = 0; count < 0 || i < count; ++i)
    {
        if (codes[i].IsEmpty())
            break;
        added += Add(codes[i]);
    }
    return added;
}

int32_t CommonFileTypeList::Contains(CommonFourCC code) const
{
    for (auto* node = m_codes.GetHead(); node != nullptr; node = node->m_next)
        if (node->Get() == code.Word())
            return 1;
    return 0;
}

CommonFourCC CommonFileTypeList::GetAt(int32_t index) const
{
    auto* node = m_codes.GetAt(index);
    return node != nullptr ? CommonFourCC::FromWord(node->Get()) : CommonFourCC();
}
