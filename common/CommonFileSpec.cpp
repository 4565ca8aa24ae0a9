/*
 * Turns colon-separated path text into a file reference and answers questions about the item it
 * names, such as its type, date and parent; it also creates folders. Path text enters through
 * SetPath, which clears the object, splits the text and derives the POSIX path and extension type,
 * so these fields agree or are all empty. Queries ask the disk each time, so nothing about the
 * item's existence is remembered. Inner steps throw a CommonResult, which many public methods
 * catch and return as a code. Old-style records rely on a folder table kept here, while file types
 * are registered with CommonObjectGlobal.
 */
#include "common/CommonFileSpec.h"

#include "common/CommonObjectGlobal.h"
#include "common/CommonTime.h"
#include "platform/fs/FsFile.h"
#include "platform/fs/FsPath.h"
#include "platform/fs/FsTypeStore.h"

#include <ctime>
#include <mutex>
#include <vector>

namespace
{

constexpr CommonFourCC kUnknownType("????");

std::string Text(const CommonString& s)
{
    return std::string(s.GetCString(), static_cast<size_t>(s.GetLength()));
}

// A failed query becomes a default record, so callers test its fields and see no error code.
zvb::fs::FsItemInfo ItemInfo(const std::string& posixPath)
{
    zvb::fs::FsItemInfo info;
    if (zvb::fs::GetItemInfo(posixPath, info) != 0)
        info = zvb::fs::FsItemInfo{};
    return info;
}

// Cuts a UTF-8 text to at most limit bytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    // text[end] is the first byte to go. While it is a continuation byte (10xxxxxx) the cut lies
    // inside a character, so it moves back: "aé" is 61 C3 A9, and a limit of 2 keeps only "a".
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Folder IDs of old-style records, handed out per process (2 stands for a volume's root
// on the original platform, so they start above it).
class FolderIds
{
public:
    int32_t IdFor(const std::string& colonFolder)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Entries are only appended, so an ID keeps its folder for the life of the process. The
        // first folder gets 16, the second 17, and asking again for the first gives 16.
        for (size_t i = 0; i < m_folders.size(); ++i)
            if (m_folders[i] == colonFolder)
                return static_cast<int32_t>(i) + kFirstId;
        m_folders.push_back(colonFolder);
        return static_cast<int32_t>(m_folders.size() - 1) + kFirstId;
    }
    bool FolderFor(int32_t id, std::string& colonFolder)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (id < kFirstId || static_cast<size_t>(id - kFirstId) >= m_folders.size())
            return false;
        // Copied out under the lock, because an append on another thread may move the strings.
        colonFolder = m_folders[static_cast<size_t>(id - kFirstId)];
        return true;
    }

private:
    static constexpr int32_t kFirstId = 16;
    std::mutex m_lock;
    std::vector<std::string> m_folders;
};

FolderIds& GetFolderIds()
{
    static FolderIds ids;
    return ids;
}

// The length byte comes first: "ab" becomes 2, 'a', 'b'. Bytes behind the text are not written,
// and a long name is cut without regard to characters, so GetFSSpec zeroes the record and shortens
// the name beforehand.
void ToStr63(const std::string& name, unsigned char (&out)[64])
{
    size_t n = name.size() < 63 ? name.size() : 63;
    out[0] = static_cast<unsigned char>(n);
    for (size_t i = 0; i < n; ++i)
        out[i + 1] = static_cast<unsigned char>(name[i]);
}

} // namespace

// An empty path leaves the reference invalid, whatever the mode. Store mode keeps the code only
// when nothing exists at the path, so it describes a file still to be made; extension mode may add
// an extension to the name.
CommonFileSpec::CommonFileSpec(const ICommonString& path, CommonFourCC code, int32_t mode)
{
    if (path.GetLength() == 0)
        return;
    SetPath(path.GetCString());
    if (mode == kTypeModeExtension)
    {
        if (!code.IsEmpty() && code != m_extensionType)
            SetFileType(code, kTypeModeExtension);
    }
    else if (mode == kTypeModeStore)
    {
        if (!ItemInfo(m_posixPath).exists)
            m_fileType = code;
    }
    else
        CommonThrow(kCommonErrBadMode);
}

CommonFileSpec::CommonFileSpec(const ICommonFileSpec* other)
{
    if (other != nullptr)
        SetFromInterface(other);
}

CommonFileSpec::CommonFileSpec(const CommonFSSpec& record, CommonFourCC code)
{
    CommonResult result = SetFSSpec(record);
    if (CommonFailed(result))
        CommonThrow(result);
    if (!code.IsEmpty())
        SetFileType(code, kTypeModeStore);
}

void CommonFileSpec::Clear()
{
    m_extensionType = CommonFourCC();
    m_fileType = CommonFourCC();
    m_fullPath = CommonString();
    m_root = CommonString();
    m_folder = CommonString();
    m_name = CommonString();
    m_extension = CommonString();
    m_posixPath.clear();
}

// Runs of colons become one, which leaves at most one to drop at each end: ":Disk::a:" turns into
// "Disk:a". Null counts as empty text.
std::string CommonFileSpec::NormalisePath(const char* text)
{
    std::string out;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p)
        if (*p != ':' || out.empty() || out.back() != ':')
            out += *p;
    if (!out.empty() && out.back() == ':')
        out.pop_back();
    if (!out.empty() && out.front() == ':')
        out.erase(0, 1);
    return out;
}

void CommonFileSpec::SetPath(const char* text)
{
    // text must not point into this object's own strings, as they are emptied before it is read;
    // callers build the new path in a separate string. A throw further down leaves the object
    // cleared and so invalid.
    Clear();
    std::string path = NormalisePath(text);
    size_t first = path.find(':');
    size_t last = path.rfind(':');
    // "Disk:Work:Song.WAV" gives root "Disk", folder "Disk:Work", name "Song.WAV" and extension
    // "wav". Without a colon the whole text is the name.
    std::string root = first == std::string::npos ? std::string() : path.substr(0, first);
    std::string folder = last == std::string::npos ? std::string() : path.substr(0, last);
    std::string name = last == std::string::npos ? path : path.substr(last + 1);
    std::string extension;
    size_t dot = name.rfind('.');
    // A name ending in a dot gets "." as its extension, so RemoveExtension still finds something
    // to take away.
    if (dot != std::string::npos)
        extension = dot + 1 == name.size() ? std::string(".") : name.substr(dot + 1);
    std::string posix;
    if (name.empty() || !zvb::fs::ColonToPosix(path, posix))
        CommonThrow(kCommonErrInvalidFileSpec);

    m_fullPath = path.c_str();
    m_root = root.c_str();
    m_folder = folder.c_str();
    m_name = name.c_str();
    m_extension = extension.c_str();
    m_extension.ToLower();
    m_posixPath = std::move(posix);
    m_extensionType = GetTypeForExtension(m_extension.GetCString());
}

bool CommonFileSpec::IsValid() const
{
    return m_name.GetLength() > 0 && m_fullPath.GetLength() > 0 && !m_posixPath.empty();
}

void CommonFileSpec::RequireValid() const
{
    if (!IsValid())
        CommonThrow(kCommonErrInvalidFileSpec);
}

CommonResult CommonFileSpec::GetPathText(ICommonString* out) const
{
    if (out == nullptr)
        return kCommonErrNoMemory;
    return out->Assign(m_fullPath);
}

void CommonFileSpec::SetPathText(const char* text)
{
    SetPath(text);
}

void CommonFileSpec::SetFromInterface(const ICommonFileSpec* other)
{
    if (other == nullptr)
        CommonThrow(kCommonErrNoMemory);
    if (other == this)
        return;
    CommonString path;
    CommonResult result = other->GetPathText(&path);
    if (CommonFailed(result))
        CommonThrow(result);
    CommonFourCC type = other->GetFileType();
    SetPathText(path.GetCString());
    // Kept only when it differs from the extension's type, which GetFileType falls back to by
    // itself.
    if (type != m_extensionType)
        m_fileType = type;
}

CommonFourCC CommonFileSpec::GetFileType() const
{
    // The type stored on the disk wins, then the one set on this object, then the extension's. The
    // test is needed because GetFinderType throws for an invalid reference.
    if (IsValid())
    {
        CommonFourCC finder = GetFinderType();
        if (!finder.IsEmpty())
            return finder;
    }
    return !m_fileType.IsEmpty() ? m_fileType : m_extensionType;
}

CommonResult CommonFileSpec::SetFileType(CommonFourCC code, int32_t mode)
{
    try
    {
        if (mode == kTypeModeExtension)
        {
            if (code == m_extensionType)
                return kCommonOK;
            // The extension is added, not swapped: "Song.txt" with a type registered as "wav"
            // becomes "Song.txt.wav". This is read now because SetPath replaces m_extension; it
            // also clears a type set in store mode.
            const bool hadExtension = m_extension.GetLength() > 0;
            std::string path = m_folder.GetLength() > 0 ? Text(m_folder) + ":" : std::string();
            path += Text(m_name);
            CommonString extension = GetExtensionForType(code);
            if (extension.GetLength() > 0)
            {
                path += '.';
                path += Text(extension);
            }
            SetPath(path.c_str());
            return hadExtension ? kCommonNoteHadExtension : kCommonOK;
        }
        if (mode == kTypeModeStore)
        {
            // Changes this object only; a type stored on the disk still comes first in
            // GetFileType.
            m_fileType = code;
            return code != m_extensionType ? kCommonNoteTypeDiffers : kCommonOK;
        }
        return kCommonErrBadMode;
    }
    catch (CommonResult failure)
    {
        return failure;
    }
    catch (...)
    {
        return kCommonErrUnexpected;
    }
}

CommonResult CommonFileSpec::SetFileTypeAndShorten(CommonFourCC code, bool shortenAllowed, bool shorten)
{
    CommonResult result = SetFileType(code, kTypeModeExtension);
    if (CommonFailed(result) || !(shortenAllowed && shorten))
        return result;
    try
    {
        CommonString path(m_fullPath);
        if (ShortenName(path, kMaxNameLength))
            SetPath(path.GetCString());
        return kCommonOK;
    }
    catch (CommonResult failure)
    {
        return failure;
    }
}

int32_t CommonFileSpec::RemoveExtension()
{
    if (m_extension.GetLength() == 0)
        return 0;
    std::string name = Text(m_name);
    // A non-empty m_extension means the name has a dot, so rfind finds one. Only the last part
    // goes: "a.tar.gz" becomes "a.tar".
    name.erase(name.rfind('.'));
    std::string path = m_folder.GetLength() > 0 ? Text(m_folder) + ":" + name : name;
    SetPath(path.c_str());
    return 1;
}

CommonResult CommonFileSpec::AppendPath(const char* relative)
{
    try
    {
        // Only an existing file refuses; a path with nothing there yet can be extended. On an
        // empty reference the joining colon leads the text and is dropped by NormalisePath.
        if (IsValid() && IsFile())
            return kCommonErrIsFile;
        const char* rest = relative != nullptr ? relative : "";
        while (*rest == ':')
            ++rest;
        std::string path = Text(m_fullPath) + ":" + rest;
        SetPathText(path.c_str());
        return kCommonOK;
    }
    catch (CommonResult code)
    {
        return code;
    }
}

CommonResult CommonFileSpec::GetFSRef(CommonFSRef* out) const
{
    RequireValid();
    if (!ItemInfo(m_posixPath).exists)
        return kCommonErrNothingAtPath;
    if (out != nullptr)
        out->m_posixPath = m_posixPath;
    return kCommonOK;
}

bool CommonFileSpec::Exists() const
{
    RequireValid();
    return ItemInfo(m_posixPath).exists;
}

bool CommonFileSpec::IsFile() const
{
    RequireValid();
    zvb::fs::FsItemInfo info = ItemInfo(m_posixPath);
    return info.exists && !info.isFolder;
}

bool CommonFileSpec::IsFolder() const
{
    RequireValid();
    zvb::fs::FsItemInfo info = ItemInfo(m_posixPath);
    return info.exists && info.isFolder;
}

CommonFourCC CommonFileSpec::GetFinderType() const
{
    RequireValid();
    if (m_folder.GetLength() == 0 || !ItemInfo(m_posixPath).exists)
        return CommonFourCC();
    uint32_t type = 0;
    uint32_t creator = 0;
    if (!zvb::fs::GetItemTypes(m_posixPath, type, creator))
        return CommonFourCC();
    CommonFourCC code = CommonFourCC::FromWord(type);
    return code == kUnknownType ? CommonFourCC() : code;
}

CommonResult CommonFileSpec::GetModificationDate(CommonDateTime* date) const
{
    if (date == nullptr)
        return kCommonErrNoMemory;
    RequireValid();
    zvb::fs::FsItemInfo info = ItemInfo(m_posixPath);
    // A missing item is no error: date keeps what the caller put in it.
    if (!info.exists)
        return kCommonOK;
    // The platform's dates: seconds since 1904 in local time with a 16-bit fraction.
    constexpr int64_t kSeconds1904To1970 = 2082844800;
    const time_t utc = static_cast<time_t>(info.modifiedSeconds);
    struct tm local{};
    if (::localtime_r(&utc, &local) == nullptr)
        return kCommonOK;
    // tm_gmtoff is the zone's offset from UTC at that moment, daylight saving included. Unix
    // second 0 in a zone one hour ahead gives 2082844800 + 3600 = 2082848400.
    const int64_t seconds = info.modifiedSeconds + kSeconds1904To1970 + local.tm_gmtoff;
    // The time goes through steps of 1/65536 second and back, which rounds it down: 500000000 ns
    // gives 32768, then 500000 microseconds. The cast keeps the product from overflowing 32 bits.
    const int64_t fraction = static_cast<int64_t>(info.modifiedNanoseconds) * 65536 / 1000000000;
    date->SetMicroseconds(seconds * 1000000 + fraction * 1000000 / 65536);
    return kCommonOK;
}

CommonResult CommonFileSpec::GetParent(CommonFileSpec* parent) const
{
    if (parent == nullptr)
        return kCommonErrNoMemory;
    try
    {
        RequireValid();
        // A top-level path is its own parent; CreateFolderTree compares the two paths to notice
        // this.
        if (m_folder.GetLength() == 0)
        {
            *parent = *this;
            return kCommonOK;
        }
        // Built in a local, so a throw leaves parent untouched.
        CommonFileSpec result;
        result.SetPathText(m_folder.GetCString());
        *parent = result;
        return kCommonOK;
    }
    catch (CommonResult code)
    {
        return code;
    }
}

CommonResult CommonFileSpec::GetParentFolder(CommonFileSpec* parent) const
{
    CommonResult result = GetParent(parent);
    if (CommonFailed(result))
        return result;
    // On this failure parent comes back empty, so a path that is no folder cannot be used by
    // mistake.
    if (!parent->IsFolder())
    {
        *parent = CommonFileSpec();
        return kCommonErrParentNotFolder;
    }
    return kCommonOK;
}

CommonResult CommonFileSpec::SetFromFSRef(const CommonFSRef& ref)
{
    std::string colon = zvb::fs::PosixToColon(ref.m_posixPath);
    bool usable = !colon.empty();
    size_t start = 0;
    // Walks the parts between colons until one is longer than kMaxNameLength. For "Disk:ab" the
    // ends are 4 and 7; start then becomes 8, past the size, and the loop stops.
    while (usable && start <= colon.size())
    {
        size_t end = colon.find(':', start);
        if (end == std::string::npos)
            end = colon.size();
        usable = end - start <= static_cast<size_t>(kMaxNameLength);
        start = end + 1;
    }
    if (!usable)
    {
        Clear();
        CommonThrow(kCommonErrInvalidFileSpec);
    }
    SetPath(colon.c_str());
    return kCommonOK;
}

CommonResult CommonFileSpec::GetFSSpec(CommonFSSpec* record) const
{
    if (record == nullptr)
        return kCommonErrNoMemory;
    try
    {
        RequireValid();
        *record = CommonFSSpec{};
        record->m_volume = kCommonFSSpecVolume;
        zvb::fs::FsItemInfo info = ItemInfo(m_posixPath);
        // A folder is recorded by its own ID with an empty name, anything else by its parent's ID
        // and its name. SetFSSpec reads an empty name as the folder itself.
        if (info.exists && info.isFolder)
        {
            record->m_parentId = GetFolderIds().IdFor(Text(m_fullPath));
            return kCommonOK;
        }
        CommonFileSpec parent;
        if (CommonFailed(GetParentFolder(&parent)))
            return kCommonErrFSSpec;
        record->m_parentId = GetFolderIds().IdFor(Text(parent.m_fullPath));
        CommonString name(m_name);
        ShortenName(name, kMaxStr63Length);
        ToStr63(Text(name), record->m_name);
        return kCommonOK;
    }
    catch (CommonResult code)
    {
        return code;
    }
}

CommonResult CommonFileSpec::SetFSSpec(const CommonFSSpec& record)
{
    std::string folder;
    // The ID has to come from this process's table; one from another run is unknown or names a
    // different folder.
    if (record.m_volume != kCommonFSSpecVolume || !GetFolderIds().FolderFor(record.m_parentId, folder))
        return kCommonErrFSSpec;
    // The length byte can claim up to 255, but the field holds only 63 bytes after it.
    std::string name(reinterpret_cast<const char*>(record.m_name + 1), record.m_name[0] <= 63 ? record.m_name[0] : 63);
    if (name.find(':') != std::string::npos)
        return kCommonErrFSSpec;
    try
    {
        SetPathText(name.empty() ? folder.c_str() : (folder + ":" + name).c_str());
        return kCommonOK;
    }
    catch (CommonResult)
    {
        return kCommonErrFSSpec;
    }
}

CommonResult CommonFileSpec::CreateThisFolder()
{
    CommonFileSpec parent;
    CommonResult result = GetParentFolder(&parent);
    if (CommonFailed(result))
        return result;
    if (m_name.GetLength() > kMaxNameLength)
        return kCommonErrNameToUnicode;
    return zvb::fs::CreateFolder(m_posixPath) == 0 ? kCommonOK : kCommonErrCreateFolder;
}

CommonResult CommonFileSpec::CreateFolder(bool recursive, int32_t)
{
    if (!IsValid())
        return kCommonErrInvalidFileSpec;
    // The parent is required up front, so the tree call below has just this one level to make.
    if (!recursive)
    {
        CommonFileSpec parent;
        if (CommonFailed(GetParentFolder(&parent)))
            return kCommonErrParentMissing;
    }
    return CreateFolderTree();
}

// Climbs to the nearest existing ancestor and creates on the way back: with only "Disk:A" present,
// "Disk:A:B:C" makes B, then C. Each parent path is shorter and a missing top level is refused, so
// the recursion ends. Folders already made stay when a later one fails.
CommonResult CommonFileSpec::CreateFolderTree()
{
    if (!IsValid())
        return kCommonErrInvalidFileSpec;
    zvb::fs::FsItemInfo info = ItemInfo(m_posixPath);
    if (info.exists)
        return info.isFolder ? kCommonNoteFolderExists : kCommonErrFileInTheWay;
    if (m_root.GetLength() == 0 && m_folder.GetLength() == 0)
        return kCommonErrCreateVolume;
    CommonFileSpec parent;
    CommonResult result = GetParent(&parent);
    if (CommonFailed(result))
        return result;
    if (!parent.m_fullPath.Equals(m_fullPath))
    {
        zvb::fs::FsItemInfo parentInfo = ItemInfo(parent.m_posixPath);
        if (parentInfo.exists && !parentInfo.isFolder)
            return kCommonErrFileInTheWay;
        if (!parentInfo.exists)
        {
            result = parent.CreateFolderTree();
            if (CommonFailed(result))
                return result;
        }
    }
    return CreateThisFolder();
}

CommonResult CommonFileSpec::FindFolder(zvb::fs::FsDomain domain, zvb::fs::FsFolderKind kind, bool create,
                                        CommonFileSpec* folder)
{
    if (folder == nullptr)
        return kCommonErrNoMemory;
    *folder = CommonFileSpec();
    std::string posix;
    CommonResult result = zvb::fs::FindFolder(domain, kind, create, posix);
    if (result != 0)
        return result;
    try
    {
        return folder->SetFromFSRef(CommonFSRef{posix});
    }
    catch (CommonResult code)
    {
        return code;
    }
}

CommonString CommonFileSpec::GetExtensionForType(CommonFourCC code)
{
    return CommonObjectGlobal::Get().GetExtensionForType(code);
}

CommonFourCC CommonFileSpec::GetTypeForExtension(const char* extension)
{
    return CommonObjectGlobal::Get().GetTypeForExtension(extension);
}

// Types are looked up when a path is set, so existing references keep their extension type until
// their path is set again.
CommonResult CommonFileSpec::RegisterFileType(CommonFourCC code, const char* extension)
{
    return CommonObjectGlobal::Get().AddFileType(code, extension);
}

CommonResult CommonFileSpec::UnregisterFileType(CommonFourCC code)
{
    return CommonObjectGlobal::Get().RemoveFileType(code);
}

CommonFourCC CommonFileSpec::GetHostCreator()
{
    return kUnknownType;
}

// Works on the part behind the last colon and counts bytes. The base gives way to the extension:
// with a limit of 10, "Disk:LongTitle.wav" has 9 + 4 bytes and becomes "Disk:LongTi.wav". True
// means the text was cut.
bool CommonFileSpec::ShortenName(CommonString& path, int32_t limit)
{
    if (limit < 0)
        limit = 0;
    const std::string text = Text(path);
    const size_t colon = text.rfind(':');
    const std::string prefix = colon == std::string::npos ? std::string() : text.substr(0, colon + 1);
    const std::string name = colon == std::string::npos ? text : text.substr(colon + 1);
    const size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    const size_t max = static_cast<size_t>(limit);
    if (base.size() + extension.size() <= max)
        return false;
    // An extension that fills the limit leaves no room for a base: ".wav" with a limit of 3
    // becomes ".wa". The test also keeps the unsigned subtraction below from wrapping.
    if (extension.size() >= max)
    {
        base.clear();
        extension = CutUtf8(extension, max);
    }
    else
        base = CutUtf8(base, max - extension.size());
    path = (prefix + base + extension).c_str();
    return true;
}

CommonResult CommonFileSpec::ReplaceExtension(CommonString& path, const char* newExtension, int32_t flags)
{
    std::string extension = newExtension != nullptr ? newExtension : "";
    // Everything up to the last dot is dropped, so "wav", ".WAV" and "a.wav" ask for the same
    // extension.
    size_t newDot = extension.rfind('.');
    if (newDot != std::string::npos)
        extension.erase(0, newDot + 1);
    CommonString lowered(extension.c_str());
    lowered.ToLower();
    extension = Text(lowered);
    if ((flags & kReplaceNeedsRegistered) != 0 && GetTypeForExtension(extension.c_str()).IsEmpty())
        return kCommonErrExtensionNotRegistered;

    std::string text = Text(path);
    size_t colon = text.rfind(':');
    size_t nameStart = colon == std::string::npos ? 0 : colon + 1;
    size_t dot = text.rfind('.');
    // A dot before the name belongs to a folder: "Disk:v1.2:Song" has no extension to remove.
    if (dot != std::string::npos && dot >= nameStart)
    {
        std::string current = text.substr(dot + 1);
        // With kReplaceOnlyRegistered an unknown ending counts as part of the name: if "5" is not
        // registered, "Mix 1.5" with "wav" becomes "Mix 1.5.wav".
        if ((flags & kReplaceOnlyRegistered) == 0 || !GetTypeForExtension(current.c_str()).IsEmpty())
            text.erase(dot);
    }
    // An empty new extension only strips the old one; the name cannot have grown, so shortening is
    // skipped.
    if (!extension.empty())
    {
        text += "." + extension;
        path = text.c_str();
        if ((flags & kReplaceNoShorten) == 0)
            ShortenName(path, kMaxNameLength);
        return kCommonOK;
    }
    path = text.c_str();
    return kCommonOK;
}
