/*
 * Runs the chooser of the process's dialog services and translates between its POSIX paths and the
 * colon paths of CommonFileSpec. Open and Save each build a request with the start folder, block
 * in the chooser, then turn the answer into a file reference and append it to the caller's list.
 * For Save that list is also input, since its head carries the proposed name. The facade only
 * forwards to the implementation it owns.
 */
#include "ZVBLibrary/gui/ZVBFileDialog.h"

#include "ZVBLibrary/ZVBString.h"
#include "platform/fs/FsPath.h"
#include "platform/gui/DialogServices.h"

#include <cstdlib>
#include <new>

namespace ZVBLibrary
{

namespace
{

constexpr CommonFourCC kPresetType("ZVBp");
constexpr CommonFourCC kCurveType("CURV");

// A file reference from an absolute POSIX path; false when the path gives no valid one.
bool FileSpecFromPosix(const std::string& posixPath, CommonFileSpec& file)
{
    // Only absolute paths are converted; an empty or relative one is refused before the
    // conversion.
    if (posixPath.empty() || posixPath.front() != '/')
    {
        return false;
    }
    const std::string colon = zvb::fs::PosixToColon(posixPath);
    if (colon.empty())
    {
        return false;
    }
    // SetPathText reports a bad path by throwing; turning that into false lets the callers treat
    // it like any other unusable path.
    try
    {
        file.SetPathText(colon.c_str());
    }
    catch (CommonResult)
    {
        return false;
    }
    return file.IsValid();
}

} // namespace

std::string ZVBFileNameComponent(const char* name)
{
    // Cutting before replacing is enough, as '/' and '-' are one byte each and the length stays
    // the same: "a/b" becomes "a-b".
    std::string component = ZVBCutUtf8(name, CommonFileSpec::kMaxNameLength);
    for (char& character : component)
    {
        if (character == '/')
        {
            character = '-';
        }
    }
    // Joined to a folder, these two would name a folder instead of a file. "../x" has already
    // become "..-x" and passes.
    if (component == "." || component == "..")
    {
        return std::string();
    }
    return component;
}

bool ZVBFileDialogShows(const CommonFileSpec& file, const CommonFileTypeList& types)
{
    CommonFourCC type;
    try
    {
        type = file.GetFileType();
    }
    catch (CommonResult)
    {
        return false;
    }
    // A file without a type is not looked up in the list, so an empty entry there cannot match it.
    return type == kPresetType || type == kCurveType || (!type.IsEmpty() && types.Contains(type) != 0);
}

// ---- ZVBFileDialogImp ----

ZVBFileDialogImp::ZVBFileDialogImp(const CommonFileSpec* defaultFolder, const CommonFileTypeList* types,
                                   platform::gui::DialogWindow parent, uint32_t flags)
    : m_flags(flags), m_parent(parent)
{
    if (defaultFolder != nullptr)
    {
        m_defaultFolder = *defaultFolder;
    }
    if (types != nullptr)
    {
        m_types.Assign(*types);
    }
}

std::string ZVBFileDialogImp::StartFolder() const
{
    try
    {
        if (!m_defaultFolder.IsEmpty() && m_defaultFolder.IsValid() && m_defaultFolder.IsFolder())
        {
            return m_defaultFolder.GetPosixPath();
        }
    }
    catch (CommonResult)
    {
        // An unusable default folder: start where a user keeps documents.
    }
    CommonFileSpec documents;
    if (CommonSucceeded(CommonFileSpec::FindFolder(zvb::fs::FsDomain::User, zvb::fs::FsFolderKind::Documents,
                                                   false, &documents)) &&
        !documents.GetPosixPath().empty())
    {
        return documents.GetPosixPath();
    }
    // HOME counts only when it is absolute; otherwise the dialog starts at the root.
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? std::string(home) : std::string("/");
}

// ---- FileDialogServices ----

CommonResult FileDialogServices::Open(ZVBFileSpecList* results, const char* title)
{
    if (results == nullptr)
    {
        return kCommonErrNoMemory;
    }
    platform::gui::FileRequest request;
    request.parent = m_parent;
    request.title = title != nullptr ? title : "";
    request.startFolder = StartFolder();
    // The filter reads m_types through this, so the dialog object must live until the chooser
    // returns. A path that gives no valid reference is not shown.
    request.showFile = [this](const std::string& posixPath)
    {
        CommonFileSpec file;
        return FileSpecFromPosix(posixPath, file) && ZVBFileDialogShows(file, m_types);
    };
    std::string chosen;
    // Cancelling is a success here, unlike in Save; the caller learns of it only from the list not
    // having grown.
    if (!platform::gui::GetDialogServices().Files().Open(request, chosen))
    {
        return kCommonOK;
    }
    CommonFileSpec file;
    if (FileSpecFromPosix(chosen, file))
    {
        results->AddTail(std::move(file));
    }
    return kCommonOK;
}

CommonResult FileDialogServices::Save(ZVBFileSpecList* results, const char* title)
{
    if (results == nullptr)
    {
        return kCommonErrNoMemory;
    }
    // Checked before the list is touched, so the throw leaves the proposed name in place.
    if (m_types.GetCount() == 0)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    platform::gui::FileRequest request;
    request.parent = m_parent;
    request.title = title != nullptr ? title : "";
    request.startFolder = StartFolder();
    if (!results->IsEmpty())
    {
        // A program name from a host, a chunk or a preset file: its colon form may hold '/'
        // for a POSIX ':'.
        std::string posixName;
        if (zvb::fs::ColonNameToPosix(results->GetHead()->Get().GetName().GetCString(), posixName))
        {
            request.proposedName = ZVBFileNameComponent(posixName.c_str());
        }
        // Removed even when the name could not be converted, so the proposal cannot be taken for
        // the chosen file. After a cancel it is gone too, and a retry must add it again.
        results->RemoveIndex(0);
    }
    std::string folder;
    std::string name;
    if (!platform::gui::GetDialogServices().Files().Save(request, folder, name))
    {
        return kCommonErrChunkSearch;
    }
    // The name that comes back is reduced to one component as well, so it stays in the chosen
    // folder: "/home/u" with "a/b" gives "/home/u/a-b".
    const std::string component = ZVBFileNameComponent(name.c_str());
    CommonFileSpec file;
    if (component.empty() || !FileSpecFromPosix(folder + "/" + component, file) ||
        file.GetName().GetLength() == 0)
    {
        return kCommonErrChunkSearch;
    }
    results->AddTail(std::move(file));
    return results->IsEmpty() ? kCommonErrChunkSearch : kCommonOK;
}

// ---- ZVBFileDialog ----

ZVBFileDialog::ZVBFileDialog(const CommonFileSpec* defaultFolder, const CommonFileTypeList* types,
                             platform::gui::DialogWindow parent, uint32_t flags)
    : m_imp(new (std::nothrow) FileDialogServices(defaultFolder, types, parent, flags))
{
    // The nothrow new yields null only when memory runs out; this turns it into the CommonResult
    // that callers catch. Exceptions from copying the folder or types pass through unchanged.
    if (m_imp == nullptr)
    {
        CommonThrow(kCommonErrNoMemory);
    }
}

CommonResult ZVBFileDialog::Open(ZVBFileSpecList* results, const char* title)
{
    return m_imp->Open(results, title);
}

CommonResult ZVBFileDialog::Save(ZVBFileSpecList* results, const char* title)
{
    return m_imp->Save(results, title);
}

} // namespace ZVBLibrary
