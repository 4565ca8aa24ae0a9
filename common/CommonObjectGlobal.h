#pragma once
// The process-wide object of the utility library: the table between four-character file
// types and file-name extensions, and whether the platform has the extended (64-bit)
// file interface. CommonFileTypeList: a small set of file types used as a filter by
// folder scans and file dialogs.
//
// The table has no lock: it is filled when the object is made and otherwise used from
// the host's main thread.

#include "common/CommonFourCC.h"
#include "common/CommonList.h"
#include "common/CommonResult.h"
#include "common/CommonString.h"

#include <cstdint>
#include <memory>
#include <new>

class CommonObjectGlobal
{
public:
    struct SMapFileTypeToExtension
    {
        CommonFourCC m_fileType;
        CommonString m_extension; // lower case, no dot
    };
    using Table = CommonList<SMapFileTypeToExtension, SMapFileTypeToExtension>;

    static constexpr int32_t kMaxNameLength = 1023;

    // Reads the platform's file interface, copies the name (at most 1023 characters) and
    // fills the table with the built-in rows.
    explicit CommonObjectGlobal(const char* name);
    virtual ~CommonObjectGlobal();
    CommonObjectGlobal(const CommonObjectGlobal&) = delete;
    CommonObjectGlobal& operator=(const CommonObjectGlobal&) = delete;

    // The single instance of the process, made on first use with "ZVBPlugin Q5T Reverb".
    static CommonObjectGlobal& Get();

    const char* GetName() const { return m_name; }

    // The extension of the first row with the code; "" when none.
    CommonString GetExtensionForType(CommonFourCC code);
    // The code of the first row whose extension equals the lowered text; 0 when none.
    CommonFourCC GetTypeForExtension(const char* extension);
    // kCommonErrAlreadyRegistered when the code has an extension or the lowered extension a
    // code already (or there is no table); otherwise appends the row, 0.
    CommonResult AddFileType(CommonFourCC code, const char* extension);
    // Removes the first row with the code, 0; kCommonErrNotRegistered when there is none.
    CommonResult RemoveFileType(CommonFourCC code);
    bool HasExtendedFileSystem() const { return m_extendedFileSystem != 0; }

private:
    char m_name[kMaxNameLength + 1];
    int32_t m_extendedFileSystem = 0;
    std::unique_ptr<Table> m_table;
};

class CommonFileTypeList
{
public:
    CommonFileTypeList() = default;
    // count of the codes given; a negative count takes codes up to the first 0; a 0 code
    // always ends the list.
    template <class... Codes> explicit CommonFileTypeList(int32_t count, Codes... codes)
    {
        const CommonFourCC given[] = {CommonFourCC(codes)..., CommonFourCC()};
        const int32_t available = static_cast<int32_t>(sizeof...(Codes));
        AddCodes(count < 0 || count > available ? -1 : count, given);
    }
    CommonFileTypeList(const CommonFileTypeList& other);
    CommonFileTypeList& operator=(const CommonFileTypeList& other);
    virtual ~CommonFileTypeList() = default;

    void Assign(const CommonFileTypeList& other);
    // Appends a code not yet present: the number added (0 or 1). The code 0 is never added.
    int32_t Add(CommonFourCC code);
    // The constructor's rule over an array; the number added.
    int32_t AddCodes(int32_t count, const CommonFourCC* codes);
    int32_t Contains(CommonFourCC code) const;
    int32_t GetCount() const { return m_codes.GetCount(); }
    // The code at index; 0 when out of range.
    CommonFourCC GetAt(int32_t index) const;

private:
    mutable CommonList<uint32_t, uint32_t> m_codes;
};
