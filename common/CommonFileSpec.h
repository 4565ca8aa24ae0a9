#pragma once
// CommonFileSpec: the name of a file or folder that may or may not exist yet.
//
// The path is kept in the system's colon form (volume, folders and name joined by colons,
// as in Disk:Presets:Hall.zvb), normalised and split into root, folder, name and
// extension, with two four-character type codes: the one the file-type table gives the
// extension and one set explicitly. On this system the colon path maps onto a POSIX
// path (see platform/fs/FsPath.h): its first component is a top-level folder, a ':' in
// a POSIX name shows as '/', and empty, "." and ".." components make a file reference
// invalid. Stored Finder types come from the per-file type store of platform/fs.
//
// Main thread only (the file-type table is unlocked).

#include "common/CommonFourCC.h"
#include "common/CommonResult.h"
#include "common/CommonString.h"
#include "platform/fs/FsFolders.h"

#include <cstdint>
#include <string>

class CommonDateTime;

// The reference to an existing item that files and folder iteration use: its POSIX path.
struct CommonFSRef
{
    std::string m_posixPath;
};

// The old-style file record: volume reference, parent folder ID and a length-prefixed
// name of at most 63 characters. On this system the volume reference is always
// kCommonFSSpecVolume and the folder IDs are handed out per process.
struct CommonFSSpec
{
    int16_t m_volume = 0;
    int32_t m_parentId = 0;
    unsigned char m_name[64] = {0};
};
inline constexpr int16_t kCommonFSSpecVolume = -1;

class ICommonFileSpec
{
public:
    static constexpr CommonInterfaceId kInterfaceId = IID_ICommonFileSpec;

    // Assigns the full path to out; 0 (kCommonErrNoMemory for a null out).
    virtual CommonResult GetPathText(ICommonString* out) const = 0;
    // The stored Finder type when there is one, else the explicit type, else the extension's.
    virtual CommonFourCC GetFileType() const = 0;
    // Sets the file reference from a path; throws kCommonErrInvalidFileSpec (as CommonResult)
    // when the result is not valid.
    virtual void SetPathText(const char* text) = 0;
    // Copies another file reference; throws as SetPathText.
    virtual void SetFromInterface(const ICommonFileSpec* other) = 0;
    // Mode 0 appends the code's extension, mode 1 stores it as the file type.
    virtual CommonResult SetFileType(CommonFourCC code, int32_t mode) = 0;
    virtual ~ICommonFileSpec() = default;
};

class CommonFileSpec : public ICommonFileSpec
{
public:
    // Name limits: a file name with its extension, and the name in the old-style record.
    static constexpr int32_t kMaxNameLength = 255;
    static constexpr int32_t kMaxStr63Length = 63;

    // Type-code modes of the constructor and SetFileType.
    static constexpr int32_t kTypeModeExtension = 0;
    static constexpr int32_t kTypeModeStore = 1;

    CommonFileSpec() = default;
    CommonFileSpec(const CommonFileSpec& other) = default;
    CommonFileSpec& operator=(const CommonFileSpec& other) = default;
    // An empty path gives the empty file reference; otherwise the path is set (throwing
    // kCommonErrInvalidFileSpec) and the code applied: mode 0 appends its extension when it
    // is not 0 and differs from the extension's type, mode 1 stores it as the file type
    // when nothing exists at the path yet; any other mode throws kCommonErrBadMode.
    CommonFileSpec(const ICommonString& path, CommonFourCC code = CommonFourCC(), int32_t mode = 0);
    // A copy through SetFromInterface; null gives the empty file reference.
    explicit CommonFileSpec(const ICommonFileSpec* other);
    // SetFSSpec, then SetFileType(code, 1) for a code other than 0 (failures are thrown).
    CommonFileSpec(const CommonFSSpec& record, CommonFourCC code);
    ~CommonFileSpec() override = default;

    // ICommonFileSpec
    CommonResult GetPathText(ICommonString* out) const override;
    CommonFourCC GetFileType() const override;
    void SetPathText(const char* text) override;
    void SetFromInterface(const ICommonFileSpec* other) override;
    CommonResult SetFileType(CommonFourCC code, int32_t mode) override;

    const CommonString& GetFullPath() const { return m_fullPath; }
    const CommonString& GetRoot() const { return m_root; }
    const CommonString& GetFolderPath() const { return m_folder; }
    const CommonString& GetName() const { return m_name; }
    const CommonString& GetExtension() const { return m_extension; }
    CommonFourCC GetExtensionType() const { return m_extensionType; }
    CommonFourCC GetStoredFileType() const { return m_fileType; }
    // The POSIX path the file reference maps to ("" when it is not valid).
    const std::string& GetPosixPath() const { return m_posixPath; }

    // Name, full path and POSIX path are not empty.
    bool IsValid() const;
    bool IsEmpty() const { return m_fullPath.GetLength() == 0; }

    // SetFileType(code, 0); with both flags the name is then shortened to 255 characters;
    // 0 then.
    CommonResult SetFileTypeAndShorten(CommonFourCC code, bool shortenAllowed, bool shorten);
    // Removes the extension with its dot: 1, or 0 when there was none.
    int32_t RemoveExtension();
    // kCommonErrIsFile when this names an existing file; otherwise the relative path,
    // stripped of leading colons, is appended after one colon (throws as SetPathText).
    CommonResult AppendPath(const char* relative);

    // Queries. All throw kCommonErrInvalidFileSpec for a file reference that is not valid.
    // 0, or kCommonErrNothingAtPath when nothing exists at the path.
    CommonResult GetFSRef(CommonFSRef* out) const;
    bool Exists() const;
    bool IsFile() const;
    bool IsFolder() const;
    // The stored type; 0 when there is none, it is '????', or the item is a volume.
    CommonFourCC GetFinderType() const;
    // The content modification date in local time; *date stays 0 when it cannot be read.
    CommonResult GetModificationDate(CommonDateTime* date) const;
    // The file reference of the folder path (a copy of this one when the folder part is
    // empty); kCommonErrInvalidFileSpec for an invalid one.
    CommonResult GetParent(CommonFileSpec* parent) const;
    // The same; the parent must be an existing folder, else kCommonErrParentNotFolder and
    // an empty *parent.
    CommonResult GetParentFolder(CommonFileSpec* parent) const;

    // Platform references.
    // Sets the file reference from an item reference; a name longer than 255 characters or
    // a path that cannot be mapped empties the file reference and throws
    // kCommonErrInvalidFileSpec.
    CommonResult SetFromFSRef(const CommonFSRef& ref);
    // The old-style record: for a file its folder and name, for a folder the folder itself
    // and an empty name, for an item that does not exist yet the existing parent folder and
    // the name shortened to 63 characters (extension kept).
    CommonResult GetFSSpec(CommonFSSpec* record) const;
    CommonResult SetFSSpec(const CommonFSSpec& record);

    // Folder creation.
    CommonResult CreateThisFolder();
    CommonResult CreateFolder(bool recursive, int32_t reserved = 0);
    CommonResult CreateFolderTree();

    // The system folder of a kind in a domain (Preferences, Application Support, Documents;
    // see platform/fs/FsFolders.h), made with its missing parents when create is set. The
    // folder layer's code on failure, *folder then empty.
    static CommonResult FindFolder(zvb::fs::FsDomain domain, zvb::fs::FsFolderKind kind, bool create,
                                   CommonFileSpec* folder);

    // The file-type table (CommonObjectGlobal).
    static CommonString GetExtensionForType(CommonFourCC code);
    static CommonFourCC GetTypeForExtension(const char* extension);
    static CommonResult RegisterFileType(CommonFourCC code, const char* extension);
    static CommonResult UnregisterFileType(CommonFourCC code);
    // The host process's signature, read once per process; this system has none ('????').
    static CommonFourCC GetHostCreator();

    // Cuts characters from the end of the name (never from the extension) until name and
    // extension fit in limit characters. When the extension alone is longer than the limit
    // the name is dropped and the extension cut to the limit. Returns true when it changed.
    static bool ShortenName(CommonString& path, int32_t limit);
    // Replaces (flag 1: only a registered one) or removes the path's extension and appends
    // the new one, which must be registered with flag 2 (else kCommonErrExtensionNotRegistered);
    // the name is shortened to 255 characters unless flag 4 is set. 0.
    static CommonResult ReplaceExtension(CommonString& path, const char* newExtension, int32_t flags);
    static constexpr int32_t kReplaceOnlyRegistered = 1;
    static constexpr int32_t kReplaceNeedsRegistered = 2;
    static constexpr int32_t kReplaceNoShorten = 4;

    // Normalises a path text: runs of colons collapse to one, then one trailing and one
    // leading colon are removed.
    static std::string NormalisePath(const char* text);

private:
    // Clears both types, normalises, splits, maps to POSIX and sets the extension type;
    // throws kCommonErrInvalidFileSpec when the result is not valid.
    void SetPath(const char* text);
    void Clear();
    // Throws kCommonErrInvalidFileSpec when not valid.
    void RequireValid() const;

    CommonFourCC m_extensionType;
    CommonFourCC m_fileType;
    CommonString m_fullPath;
    CommonString m_root;
    CommonString m_folder;
    CommonString m_name;
    CommonString m_extension;
    std::string m_posixPath;
};
