/*
 * Walks one folder's direct entries in batches and stops at those that pass the kind and type
 * filter. First opens the reader and loads a batch; Next scans it from m_current and fetches
 * another once it is used up. GetCurrent and IsFolder only read the slot that m_current points to,
 * so they change nothing, and -1 there means no current entry.
 */
#include "common/CommonFolderIterator.h"

#include "platform/fs/FsTypeStore.h"

#include <vector>

StCommonFolderIterator::StCommonFolderIterator(const CommonFileSpec& folder, int32_t flags,
                                               const CommonFileTypeList* typeFilter)
    : m_flags(flags), m_typeFilter(typeFilter), m_entries(kBatchSize)
{
    if (folder.GetFSRef(&m_folder) != kCommonOK || !folder.IsFolder()) // GetFSRef throws when invalid
        CommonThrow(kCommonErrNoFolder);
    if (m_entries.Get() == nullptr)
        CommonThrow(kCommonErrSystemObject);
    CommonResult result = First();
    if (CommonFailed(result) && result != kCommonErrNoMoreEntries)
    {
        m_reader.Close();
        CommonThrow(result);
    }
}

StCommonFolderIterator::~StCommonFolderIterator() = default;

CommonResult StCommonFolderIterator::First()
{
    m_reader.Close();
    CommonResult result = m_reader.Open(m_folder.m_posixPath);
    if (result != 0)
        CommonThrow(result);
    FetchBatch();
    return Next();
}

void StCommonFolderIterator::FetchBatch()
{
    std::vector<zvb::fs::FsFolderEntry> batch;
    CommonResult result = m_reader.ReadBatch(kBatchSize, batch);
    // Slots are reused between batches, so only those below m_batchCount hold current data; a
    // count of 0 is what ends the loop in Next.
    m_batchCount = 0;
    // Entries delivered together with kFsNoMoreItems are still copied.
    if (result == 0 || result == zvb::fs::kFsNoMoreItems)
    {
        for (zvb::fs::FsFolderEntry& entry : batch)
        {
            m_entries[static_cast<size_t>(m_batchCount)].m_posixName = std::move(entry.posixName);
            m_entries[static_cast<size_t>(m_batchCount)].m_isFolder = entry.isFolder;
            ++m_batchCount;
        }
    }
    m_current = -1;
}

CommonResult StCommonFolderIterator::Next()
{
    while (m_batchCount > 0)
    {
        // With m_current at 27 in a full batch of 28, i starts at 28, nothing is scanned, and
        // FetchBatch resets m_current to -1 so the scan resumes at slot 0.
        for (int32_t i = m_current + 1; i < m_batchCount; ++i)
        {
            if (Matches(m_entries[static_cast<size_t>(i)]))
            {
                m_current = i;
                return kCommonOK;
            }
        }
        FetchBatch();
    }
    m_current = -1;
    return kCommonErrNoMoreEntries;
}

std::string StCommonFolderIterator::EntryPath(const Entry& entry) const
{
    return m_folder.m_posixPath + "/" + entry.m_posixName;
}

bool StCommonFolderIterator::Matches(const Entry& entry) const
{
    // Folders are decided by the flag alone; the type filter applies only to files.
    if (entry.m_isFolder)
        return (m_flags & kIncludeFolders) != 0;
    if ((m_flags & kIncludeFiles) == 0)
        return false;
    if (m_typeFilter == nullptr)
        return true;
    uint32_t word = 0;
    uint32_t creator = 0;
    zvb::fs::GetItemTypes(EntryPath(entry), word, creator);
    CommonFourCC type = CommonFourCC::FromWord(word);
    if (type == CommonFourCC("????"))
        type = CommonFourCC();
    if (type.IsEmpty())
    {
        try
        {
            CommonFileSpec fileSpec;
            fileSpec.SetFromFSRef(CommonFSRef{EntryPath(entry)});
            type = fileSpec.GetExtensionType();
        }
        catch (CommonResult)
        {
            // A name that cannot be mapped to a file reference is skipped, and the iteration goes
            // on.
            return false;
        }
    }
    return !type.IsEmpty() && m_typeFilter->Contains(type) != 0;
}

CommonResult StCommonFolderIterator::GetCurrent(CommonFileSpec* out)
{
    if (m_current < 0)
        return kCommonErrNoMoreEntries;
    if (out == nullptr)
        return kCommonErrNoMemory;
    try
    {
        // SetFromFSRef throws for an unmappable path; the catch hands that code back as the
        // result.
        return out->SetFromFSRef(CommonFSRef{EntryPath(m_entries[static_cast<size_t>(m_current)])});
    }
    catch (CommonResult code)
    {
        return code;
    }
}

bool StCommonFolderIterator::IsFolder()
{
    return m_current >= 0 && m_entries[static_cast<size_t>(m_current)].m_isFolder;
}
