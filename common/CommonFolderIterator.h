#pragma once
// StCommonFolderIterator: the direct entries of one folder, filtered by kind and file
// type, handed out one by one as CommonFileSpecs. Entries are fetched from the file
// system in batches of 28, in the order it gives them (nothing is sorted). "." and ".."
// are never listed, and links to folders are not followed.
//
// Typical use: construct (the first match is then current); while the last result was
// not kCommonErrNoMoreEntries: GetCurrent, use it, Next. Main thread only.

#include "common/CommonFileSpec.h"
#include "common/CommonObjectGlobal.h"
#include "common/CommonResult.h"
#include "platform/fs/FsFolderReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Owns one array made with new[].
template <class T> class CommonSmartPointerArray
{
public:
    explicit CommonSmartPointerArray(size_t count) : m_items(new (std::nothrow) T[count]) {}
    virtual ~CommonSmartPointerArray() { delete[] m_items; }
    CommonSmartPointerArray(const CommonSmartPointerArray&) = delete;
    CommonSmartPointerArray& operator=(const CommonSmartPointerArray&) = delete;

    T* Get() const { return m_items; }
    T& operator[](size_t index) const { return m_items[index]; }

private:
    T* m_items;
};

class StCommonFolderIterator
{
public:
    static constexpr int32_t kIncludeFiles = 1;
    static constexpr int32_t kIncludeFolders = 2;
    static constexpr size_t kBatchSize = 28;

    // Throws (as CommonResult) kCommonErrNoFolder when the folder is missing or not a folder,
    // kCommonErrInvalidFileSpec for an invalid file reference, kCommonErrSystemObject when the
    // batch arrays cannot be made, and any failure of First other than the end.
    // typeFilter (not owned, may be null) must outlive the iterator.
    StCommonFolderIterator(const CommonFileSpec& folder, int32_t flags, const CommonFileTypeList* typeFilter);
    virtual ~StCommonFolderIterator();
    StCommonFolderIterator(const StCommonFolderIterator&) = delete;
    StCommonFolderIterator& operator=(const StCommonFolderIterator&) = delete;

    // Starts over: the first match becomes current; kCommonErrNoMoreEntries when there is
    // none. A folder that cannot be opened throws its platform code.
    virtual CommonResult First();
    // The next match: 0, or kCommonErrNoMoreEntries at the end of the folder.
    virtual CommonResult Next();
    // kCommonErrNoMoreEntries when there is no current entry.
    virtual CommonResult GetCurrent(CommonFileSpec* out);
    virtual bool IsFolder();

private:
    struct Entry
    {
        std::string m_posixName;
        bool m_isFolder = false;
    };

    void FetchBatch();
    bool Matches(const Entry& entry) const;
    std::string EntryPath(const Entry& entry) const;

    int32_t m_flags;
    int32_t m_current = -1;
    const CommonFileTypeList* m_typeFilter;
    int32_t m_batchCount = 0;
    zvb::fs::FsFolderReader m_reader;
    CommonFSRef m_folder;
    CommonSmartPointerArray<Entry> m_entries;
};
