/*
 * Opens, creates, reads, writes and closes files through the platform's fork calls, and replaces a
 * whole file in one step. CommonFile owns the descriptor and opens it from the path in its
 * CommonFileSpec. CommonFileStream lends that descriptor to a PosixFileStream back end and sends
 * the stream operations there, so the two copies have to change together at each open and close.
 * It also keeps m_position and m_size in step with the fork. CommonFileStreamWrapper holds a
 * counted stream and throws when one cannot be made; ReplaceFileContent is built on it.
 */
#include "common/CommonFile.h"

#include "common/CommonSaturate.h"

#include "platform/fs/FsFile.h"
#include "platform/fs/FsTypeStore.h"

#include <atomic>
#include <new>
#include <string>
#include <unistd.h>

namespace
{

int32_t PermissionForMode(int32_t mode)
{
    switch (mode)
    {
    case kCommonFileRead:
        return zvb::fs::kFsPermRead;
    case kCommonFileWrite:
        return zvb::fs::kFsPermWrite;
    case kCommonFileReadWrite:
        return zvb::fs::kFsPermReadWrite;
    default:
        return 0;
    }
}

// The back end over POSIX descriptors: 64-bit positions, like the platform's fork calls.
class PosixFileStream : public ImpFileStream
{
public:
    // From the end the offset counts backwards: with a size of 100, an offset of 10 leads to 90.
    // An unknown origin keeps the current position as the target.
    CommonResult Seek(int64_t offset, int32_t origin) override
    {
        int64_t target = GetPosition();
        if (origin == kCommonSeekFromStart)
            target = offset;
        else if (origin == kCommonSeekFromEnd)
            target = CommonSaturatingSubtract(GetSize(), offset);
        else if (origin == kCommonSeekFromCurrent)
            target = CommonSaturatingAdd(target, offset);
        return SetPosition(target);
    }
    int64_t GetPosition() override
    {
        int64_t position = 0;
        zvb::fs::GetForkPosition(m_fork, position);
        return position;
    }
    CommonResult SetPosition(int64_t position) override { return zvb::fs::SetForkPosition(m_fork, position); }
    int64_t GetSize() override
    {
        int64_t size = 0;
        zvb::fs::GetForkSize(m_fork, size);
        return size;
    }
    CommonResult SetSize(int64_t size) override
    {
        CommonResult result = zvb::fs::SetForkSize(m_fork, size);
        // As on the original platform, a position beyond the new end moves to the end.
        if (result == 0 && GetPosition() > size)
            zvb::fs::SetForkPosition(m_fork, size);
        return result;
    }
    // count is followed without a test; CommonFileStream refuses a null one before it calls Write
    // or Read here.
    CommonResult Write(const void* buffer, uint32_t* count) override
    {
        return zvb::fs::WriteFork(m_fork, buffer, *count);
    }
    CommonResult Read(void* buffer, uint32_t* count) override
    {
        return zvb::fs::ReadFork(m_fork, buffer, *count);
    }
    int32_t GetStreamKind() override { return kCommonStreamKindFork; }
};

} // namespace

std::unique_ptr<ImpFileStream> ImpFileStream::Create()
{
    return std::make_unique<PosixFileStream>();
}

// ---------------------------------------------------------------------------------------

CommonFile::~CommonFile()
{
    // A derived part is already destroyed at this point, a stream's back end included, so only the
    // descriptor is left to close.
    if (m_fork >= 0)
        zvb::fs::CloseFork(m_fork);
}

CommonResult CommonFile::QueryInterface(CommonInterfaceId iid, void** out)
{
    // The caller reads the untyped pointer back as ICommonFile, so it has to address exactly that
    // base, which can differ from this. The added reference belongs to the caller.
    if (out != nullptr && iid == IID_ICommonFile)
    {
        *out = static_cast<ICommonFile*>(this);
        AddRef();
        return kCommonOK;
    }
    return CommonUnknown::QueryInterface(iid, out);
}

// OpenWithPermission is virtual, so a stream runs its override, which also updates the back end. A
// bad mode returns before an already open file is touched.
CommonResult CommonFile::Open(int32_t mode)
{
    const int32_t permission = PermissionForMode(mode);
    if (permission == 0)
        return kCommonErrBadOpenMode;
    CommonResult result = OpenWithPermission(permission);
    if (CommonSucceeded(result))
        m_openMode = mode;
    return result;
}

CommonResult CommonFile::OpenWithPermission(int32_t permission)
{
    // Closing comes first, so a failure or throw further down leaves the object closed and not on
    // the old file.
    if (m_fork >= 0)
        Close();
    CommonFSRef ref;
    CommonResult found = m_spec.GetFSRef(&ref); // throws for an invalid file reference
    const std::string& path = m_spec.GetPosixPath();
    if (found == kCommonErrNothingAtPath && zvb::fs::PermissionWrites(permission))
    {
        // Parent and name length are checked before anything is created, so a refusal leaves
        // nothing on the disk and each cause throws its own code.
        CommonFileSpec parent;
        if (CommonFailed(m_spec.GetParentFolder(&parent)))
            CommonThrow(kCommonErrInvalidFileSpec);
        if (m_spec.GetName().GetLength() > CommonFileSpec::kMaxNameLength)
            CommonThrow(kCommonErrNameToUnicode);
        if (zvb::fs::CreateFile(path) != 0)
            CommonThrow(kCommonErrFileNotOpen);
        zvb::fs::SetItemTypes(path, m_spec.GetFileType().Word(), CommonFileSpec::GetHostCreator().Word());
    }
    CommonResult result = zvb::fs::OpenFork(path, permission, m_fork);
    // Restores the closed mark whatever OpenFork left here, since Close and the destructor take 0
    // or more as an open descriptor.
    if (result != 0)
        m_fork = -1;
    return result;
}

CommonResult CommonFile::Close()
{
    if (m_fork < 0)
        return kCommonErrFileNotOpen;
    CommonResult result = zvb::fs::CloseFork(m_fork);
    // Forgotten even when closing reported an error: a second close could hit a number the system
    // has since given to another file.
    m_fork = -1;
    m_openMode = kCommonFileClosed;
    return result;
}

CommonResult CommonFile::SetFileSpec(const ICommonFileSpec* fileSpec)
{
    if (fileSpec == nullptr)
        return kCommonErrNoMemory;
    try
    {
        m_spec.SetFromInterface(fileSpec);
        return kCommonOK;
    }
    catch (CommonResult code)
    {
        return code;
    }
    catch (...)
    {
        return kCommonErrUnexpected;
    }
}

CommonResult CommonFile::GetFileSpec(ICommonFileSpec* out)
{
    if (out == nullptr)
        return kCommonErrNoMemory;
    try
    {
        // A CommonFileSpec is assigned whole; another implementation takes what it can read
        // through the interface.
        if (auto* fileSpec = dynamic_cast<CommonFileSpec*>(out))
            *fileSpec = m_spec;
        else
            out->SetFromInterface(&m_spec);
        return kCommonOK;
    }
    catch (CommonResult code)
    {
        return code;
    }
    catch (...)
    {
        return kCommonErrUnexpected;
    }
}

CommonResult CommonFile::SetSpec(const CommonFileSpec& fileSpec)
{
    // The descriptor belongs to the old path, so it is closed before the reference changes;
    // SetFileSpec leaves it open.
    if (m_fork >= 0)
        Close();
    try
    {
        m_spec = fileSpec;
        return kCommonOK;
    }
    catch (CommonResult code)
    {
        return code;
    }
}

// ---------------------------------------------------------------------------------------

CommonFileStream::CommonFileStream(const CommonFileSpec* fileSpec) : m_backEnd(ImpFileStream::Create())
{
    if (m_backEnd == nullptr)
        CommonThrow(kCommonErrNoMemory);
    if (fileSpec != nullptr)
        m_spec = *fileSpec;
}

CommonResult CommonFileStream::Make(const CommonFileSpec* fileSpec, CommonFileStream** out)
{
    *out = nullptr;
    try
    {
        auto* stream = new CommonFileStream(fileSpec);
        // This reference goes to the caller, who has to release it.
        stream->AddRef();
        *out = stream;
        return kCommonOK;
    }
    catch (CommonResult code)
    {
        return code;
    }
    catch (...)
    {
        return kCommonErrNoMemory;
    }
}

CommonResult CommonFileStream::Create(ICommonStream** out, const CommonFileSpec& fileSpec)
{
    if (out == nullptr)
        return kCommonErrNoMemory;
    CommonFileStream* stream = nullptr;
    CommonResult result = Make(&fileSpec, &stream);
    *out = stream;
    return result;
}

CommonResult CommonFileStream::CreateUnnamed(ICommonStream** out)
{
    if (out == nullptr)
        return kCommonErrNoMemory;
    CommonFileStream* stream = nullptr;
    CommonResult result = Make(nullptr, &stream);
    *out = stream;
    return result;
}

CommonResult CommonFileStream::QueryInterface(CommonInterfaceId iid, void** out)
{
    // IUnknown is answered here, before the base sees it, so it yields the stream side of the
    // object; ICommonFile goes on to CommonFile.
    if (out != nullptr && (iid == IID_ICommonStream || iid == IID_IUnknown))
    {
        *out = static_cast<ICommonStream*>(this);
        AddRef();
        return kCommonOK;
    }
    return CommonFile::QueryInterface(iid, out);
}

int64_t CommonFileStream::GetPosition()
{
    m_position = m_backEnd->GetPosition();
    return m_position;
}

CommonResult CommonFileStream::SetPosition(int64_t position)
{
    CommonResult result = m_backEnd->SetPosition(position);
    // Read back even after a failure, so m_position shows where the fork stands and not where the
    // caller wanted it.
    m_position = m_backEnd->GetPosition();
    return result;
}

CommonResult CommonFileStream::Seek(int64_t offset, int32_t origin)
{
    CommonResult result = m_backEnd->Seek(offset, origin);
    m_position = m_backEnd->GetPosition();
    return result;
}

int64_t CommonFileStream::GetSize()
{
    m_size = m_backEnd->GetSize();
    return m_size;
}

CommonResult CommonFileStream::SetSize(int64_t size)
{
    CommonResult result = m_backEnd->SetSize(size);
    // The size is taken over only on success; the position is read back either way, as the back
    // end may have moved it to the new end.
    if (result == 0)
        m_size = size;
    m_position = m_backEnd->GetPosition();
    return result;
}

int32_t CommonFileStream::GetStreamKind()
{
    return m_backEnd->GetStreamKind();
}

CommonResult CommonFileStream::Read(void* buffer, uint32_t* count)
{
    if (count == nullptr)
        return kCommonErrNoMemory;
    CommonResult result = m_backEnd->Read(buffer, count);
    m_position = m_backEnd->GetPosition();
    return result;
}

CommonResult CommonFileStream::Write(const void* buffer, uint32_t* count)
{
    if (count == nullptr)
        return kCommonErrNoMemory;
    CommonResult result = m_backEnd->Write(buffer, count);
    m_position = m_backEnd->GetPosition();
    // Only a write past the known end grows the size: with a size of 100, 20 bytes at 90 give 110,
    // while 5 bytes at 10 leave it at 100.
    if (m_position > m_size)
        m_size = m_position;
    return result;
}

CommonResult CommonFileStream::CopyFrom(ICommonStream* source, int64_t sourcePosition,
                                        int64_t destinationPosition, int64_t count)
{
    return CopyFromSource(source, sourcePosition, destinationPosition, count, CopyRules::File);
}

CommonResult CommonFileStream::Close()
{
    // The back end only borrows the descriptor. Its copy is cleared after the close, so no later
    // read or write uses a dead number.
    CommonResult result = CommonFile::Close();
    m_backEnd->SetFork(-1);
    return result;
}

CommonResult CommonFileStream::OpenWithPermission(int32_t permission)
{
    // Cleared first because the base closes the old descriptor and may then throw. The call after
    // it hands over the new one, or -1 when the open failed.
    m_backEnd->SetFork(-1);
    CommonResult result = CommonFile::OpenWithPermission(permission);
    m_backEnd->SetFork(m_fork);
    if (m_fork >= 0)
    {
        // Loads m_size and m_position for the new file; Write compares against m_size without
        // asking the fork.
        GetSize();
        GetPosition();
    }
    return result;
}

// ---------------------------------------------------------------------------------------

CommonFileStreamWrapper::CommonFileStreamWrapper(const CommonFileSpec& fileSpec)
{
    Take(&fileSpec);
}

CommonFileStreamWrapper::CommonFileStreamWrapper(const ICommonFileSpec* fileSpec)
{
    if (fileSpec == nullptr)
    {
        Take(nullptr);
        return;
    }
    // Make needs the concrete class, so an object known only by its interface is copied into one.
    CommonFileSpec copy(fileSpec);
    Take(&copy);
}

void CommonFileStreamWrapper::Take(const CommonFileSpec* fileSpec)
{
    CommonFileStream* stream = nullptr;
    CommonResult result = CommonFileStream::Make(fileSpec, &stream);
    if (CommonFailed(result))
        CommonThrow(result);
    // Make's reference is released whether or not Attach succeeds, so a failure does not leak the
    // stream.
    result = Attach(static_cast<ICommonStream*>(stream));
    stream->Release(); // the wrapper's own reference stays
    if (CommonFailed(result))
        CommonThrow(result);
    // A plain pointer without a reference of its own; it stays good as long as the base holds the
    // stream.
    m_file = stream;
}

CommonResult ReplaceFileContent(const CommonFileSpec& target, const void* bytes, uint32_t size,
                                CommonFourCC fileType)
{
    // A short hidden name beside the target: rename() stays within one file system, and a
    // target name of 255 bytes still leaves room. The counter keeps two replacements of one
    // process apart.
    static std::atomic<uint32_t> counter{0};
    const std::string tempName = ".zvb-" + std::to_string(static_cast<long>(::getpid())) + "-" +
                                 std::to_string(counter.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
    CommonFileSpec temp;
    CommonResult result = kCommonOK;
    try
    {
        const CommonString& folder = target.GetFolderPath();
        temp.SetPathText((std::string(folder.GetCString()) + ":" + tempName).c_str());
        temp.SetFileType(fileType, CommonFileSpec::kTypeModeStore);
        CommonFileStreamWrapper file(temp);
        result = file.Open(kCommonFileWrite);
        if (CommonSucceeded(result))
        {
            // A throwing write is caught inside, so Close still runs before the file is removed,
            // and the write's code wins over the one from Close.
            try
            {
                // Opening does not truncate, so a leftover file of the same name would keep its
                // tail behind shorter content.
                result = file->SetSize(0);
                if (CommonSucceeded(result) && size > 0)
                    file.Write(bytes, size);
            }
            catch (CommonResult code)
            {
                result = code;
            }
            const CommonResult closed = file.Close(); // flushes to the disk
            if (CommonSucceeded(result))
                result = closed;
        }
    }
    catch (CommonResult code)
    {
        result = code;
    }
    // Only a fully written and closed file gets past here, so a failed write does not reach the
    // target.
    if (CommonSucceeded(result))
    {
        zvb::fs::SetItemTypes(temp.GetPosixPath(), fileType.Word(), CommonFileSpec::GetHostCreator().Word());
        result = zvb::fs::ReplaceFile(temp.GetPosixPath(), target.GetPosixPath());
    }
    // The path is empty when setting it failed; then there is no temporary file to remove.
    if (CommonFailed(result) && !temp.GetPosixPath().empty())
        zvb::fs::RemoveFile(temp.GetPosixPath());
    return result;
}
