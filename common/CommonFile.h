#pragma once
// Files and file streams.
//
// CommonFile is the open or closed data of the file named by a CommonFileSpec;
// CommonFileStream makes it an ICommonStream, so files are read and written with the
// same operations as memory. Callers create file streams through
// CommonFileStreamWrapper, Open them with mode 1 (read), 2 (write) or 3 (read and
// write), and Close them when done. Opening for writing never truncates: a caller that
// rewrites a file sets its size first. Closing flushes the data to the disk.
//
// A file is used by one thread at a time, never the audio thread.

#include "common/CommonFileSpec.h"
#include "common/CommonLock.h"
#include "common/CommonStream.h"
#include "common/CommonUnknown.h"

#include <cstdint>
#include <memory>

inline constexpr int32_t kCommonFileClosed = 0;
inline constexpr int32_t kCommonFileRead = 1;
inline constexpr int32_t kCommonFileWrite = 2;
inline constexpr int32_t kCommonFileReadWrite = 3;

class ICommonFile : public virtual IUnknown
{
public:
    static constexpr CommonInterfaceId kInterfaceId = IID_ICommonFile;

    // Mode 1, 2 or 3; any other mode gives kCommonErrBadOpenMode. Codes thrown while a
    // missing file is created pass through to the caller (as CommonResult).
    virtual CommonResult Open(int32_t mode) = 0;
    // kCommonErrFileNotOpen when nothing is open; otherwise flushes and closes.
    virtual CommonResult Close() = 0;
    virtual int32_t GetOpenMode() = 0;
    // Copies the file reference (null: kCommonErrNoMemory); an open file stays open.
    virtual CommonResult SetFileSpec(const ICommonFileSpec* fileSpec) = 0;
    virtual CommonResult GetFileSpec(ICommonFileSpec* out) = 0;

protected:
    ~ICommonFile() = default;
};

// The lock part is made with the object and never taken by a file operation.
class CommonFile : public CommonLock, public virtual CommonUnknown, public virtual ICommonFile
{
public:
    CommonFile() : CommonLock(0) {}
    explicit CommonFile(const CommonFileSpec& fileSpec) : CommonLock(0), m_spec(fileSpec) {}
    // Closes an open file.
    ~CommonFile() override;

    CommonResult QueryInterface(CommonInterfaceId iid, void** out) override;
    CommonResult Open(int32_t mode) override;
    CommonResult Close() override;
    int32_t GetOpenMode() override { return m_openMode; }
    CommonResult SetFileSpec(const ICommonFileSpec* fileSpec) override;
    CommonResult GetFileSpec(ICommonFileSpec* out) override;

    CommonFileSpec* GetSpec() { return &m_spec; }
    // Closes, then copies the file reference.
    CommonResult SetSpec(const CommonFileSpec& fileSpec);

    // Opens with a platform permission (zvb::fs::FsPermission). When nothing exists at the
    // path and the permission writes, the file is created first in its existing parent
    // folder with the file reference's file type; a missing parent throws
    // kCommonErrInvalidFileSpec, a failed creation kCommonErrFileNotOpen. A failed open
    // returns the platform code.
    virtual CommonResult OpenWithPermission(int32_t permission);

protected:
    int m_fork = -1; // file descriptor, -1 when closed
    CommonFileSpec m_spec;
    int32_t m_openMode = kCommonFileClosed;
};

// The storage calls behind a file stream.
class ImpFileStream
{
public:
    virtual ~ImpFileStream() = default;
    // Origins as ICommonStream::Seek.
    virtual CommonResult Seek(int64_t offset, int32_t origin) = 0;
    virtual int64_t GetPosition() = 0;
    virtual CommonResult SetPosition(int64_t position) = 0;
    virtual int64_t GetSize() = 0;
    virtual CommonResult SetSize(int64_t size) = 0;
    virtual CommonResult Write(const void* buffer, uint32_t* count) = 0;
    virtual CommonResult Read(void* buffer, uint32_t* count) = 0;
    virtual int32_t GetStreamKind() = 0;

    void SetFork(int fork) { m_fork = fork; }
    int GetFork() const { return m_fork; }

    // The back end of this platform.
    static std::unique_ptr<ImpFileStream> Create();

protected:
    int m_fork = -1;
};

class CommonFileStream : public CommonStream, public CommonFile
{
public:
    // A new, closed stream holding one reference; kCommonErrNoMemory when it cannot be made.
    static CommonResult Create(ICommonStream** out, const CommonFileSpec& fileSpec);
    // The same without a file reference (opening it throws kCommonErrInvalidFileSpec).
    static CommonResult CreateUnnamed(ICommonStream** out);

    // ICommonStream and ICommonFile, both answered; IUnknown as the stream.
    CommonResult QueryInterface(CommonInterfaceId iid, void** out) override;

    int64_t GetPosition() override;
    CommonResult SetPosition(int64_t position) override;
    CommonResult Seek(int64_t offset, int32_t origin) override;
    int64_t GetSize() override;
    CommonResult SetSize(int64_t size) override;
    int32_t GetStreamKind() override;
    CommonResult Read(void* buffer, uint32_t* count) override;
    CommonResult Write(const void* buffer, uint32_t* count) override;
    CommonResult CopyFrom(ICommonStream* source, int64_t sourcePosition, int64_t destinationPosition,
                          int64_t count) override;

    CommonResult OpenMode(int32_t mode) { return Open(mode); }
    CommonResult Close() override;
    CommonResult OpenWithPermission(int32_t permission) override;

private:
    friend class CommonFileStreamWrapper;
    explicit CommonFileStream(const CommonFileSpec* fileSpec);
    // A new stream holding one reference; the factories' common part.
    static CommonResult Make(const CommonFileSpec* fileSpec, CommonFileStream** out);

    std::unique_ptr<ImpFileStream> m_backEnd;
};

// Holds a file stream; Read and Write throw negative codes (CommonStreamWrapper).
class CommonFileStreamWrapper : public CommonStreamWrapper
{
public:
    // Creates the (closed) file stream; failures are thrown.
    explicit CommonFileStreamWrapper(const CommonFileSpec& fileSpec);
    // A copy of the file reference; null gives a stream without a file.
    explicit CommonFileStreamWrapper(const ICommonFileSpec* fileSpec);

    CommonResult Open(int32_t mode) { return m_file->OpenMode(mode); }
    CommonResult Close() { return m_file->Close(); }
    CommonFileStream* GetFileStream() const { return m_file; }

private:
    void Take(const CommonFileSpec* fileSpec);

    CommonFileStream* m_file = nullptr;
};

// Replaces the file's content as one step: the bytes go to a temporary file beside the
// target, which is flushed, given the file type (and the host's creator) and renamed over
// the target. On any failure the target keeps its old content and the temporary file is
// removed. 0, or the first failure's code (a missing folder, a full disk, a size limit).
CommonResult ReplaceFileContent(const CommonFileSpec& target, const void* bytes, uint32_t size,
                                CommonFourCC fileType);
