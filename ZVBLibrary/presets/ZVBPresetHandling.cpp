/*
 * Finds and makes the preset folders, lists the preset files in them and matches files against
 * that list. RescanPresetFolders drives the work: InitPresetFolders fills the two folders in
 * m_context, then ScanPresetFolder appends to m_presetFiles, once for each folder that exists.
 * FindPresetFileIndex and LocateCurrentPresetFile search the list and record a hit as an index in
 * m_currentPresetFile. That index refers to the list as it stood at the search, so after a rescan
 * the file has to be looked up again.
 */
#include "ZVBLibrary/presets/ZVBPresetHandling.h"

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/ZVBPresetFile.h"
#include "ZVBLibrary/presets/ZVBMessageBox.h"
#include "common/CommonFolderIterator.h"
#include "common/CommonObjectGlobal.h"
#include "platform/fs/FsFolders.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ZVBLibrary
{
namespace
{

constexpr CommonResult kNoSystemFolder = CommonResultCode(0x80160000u);
constexpr CommonFourCC kTextFileType("TEXT");
constexpr size_t kFolderNameSize = 64;

// Appends a relative path to a folder reference; false (folder unchanged) when the result is
// no valid reference.
bool AppendTo(CommonFileSpec& folder, const std::string& relative)
{
    if (relative.empty())
        return true;
    // The append works on a copy, so folder changes only once it has succeeded, whether a failure
    // comes as a code or as an exception.
    CommonFileSpec next(folder);
    try
    {
        if (CommonFailed(next.AppendPath(relative.c_str())))
            return false;
    }
    catch (CommonResult)
    {
        return false;
    }
    folder = next;
    return true;
}

bool IsExistingFolder(const CommonFileSpec& folder)
{
    if (folder.IsEmpty())
        return false;
    try
    {
        return folder.IsFolder();
    }
    catch (CommonResult)
    {
        return false;
    }
}

// Two references naming one folder on the disk (a link or a repeated XDG entry).
bool SameFolder(const CommonFileSpec& a, const CommonFileSpec& b)
{
    if (a.GetPosixPath().empty() || b.GetPosixPath().empty())
        return false;
    // With an error_code the comparison reports a path it cannot examine instead of throwing; that
    // counts as two different folders.
    std::error_code error;
    return std::filesystem::equivalent(a.GetPosixPath(), b.GetPosixPath(), error) && !error;
}

} // namespace

ZVBPresetHandling::ZVBPresetHandling(ZVBAudioEffectX* effect, const ZVBPresetLayout* layout,
                                     const ZVBToolbarInfo* info)
    : m_compare{{true, kCompareGrowthStep}, {true, kCompareGrowthStep}}, m_undoRing(kUndoSteps)
{
    m_context.effect = effect;
    m_context.handling = this;
    if (layout != nullptr)
    {
        m_layout = *layout;
        if (layout->subPath != nullptr)
        {
            m_subPath = layout->subPath;
            const size_t slash = m_subPath.find('/');
            // The first slash becomes a colon, so "A/B" is kept as "A:B", the form
            // InitPresetFolders joins with further parts.
            if (slash != std::string::npos)
                m_subPath[slash] = ':';
        }
    }
    if (info != nullptr)
    {
        m_info = *info;
        m_hasToolbarInfo = true;
    }
}

ZVBPresetHandling::~ZVBPresetHandling() = default;

ZVBControl* ZVBPresetHandling::GetToolbarControl(int32_t k) const
{
    // Null means either an index outside 0 to 7 or a control that has not been made, so callers
    // must test the result.
    return k >= 0 && k < kToolbarCount ? m_controls[k] : nullptr;
}

void ZVBPresetHandling::ShowFolderError()
{
    if (m_folderErrorShown)
        return;
    // Set before the alert opens, so neither a rescan during the alert nor an alert that fails
    // brings it up again.
    m_folderErrorShown = true;
    try
    {
        ZVBMessageBox(kPresetFolderErrorText, kZVBMessageStop).Show();
    }
    catch (CommonResult)
    {
        // No alert can be made: the folder stays unreported, as a folder that cannot be made.
    }
}

CommonResult ZVBPresetHandling::InitPresetFolders()
{
    // Zero-filled, so the name is an empty text when there is no effect to supply one, and the
    // loop below skips it.
    char name[kFolderNameSize] = {0};
    if (m_context.effect != nullptr)
        m_context.effect->GetPresetFolderName(name, sizeof name);
    std::string below = m_subPath;
    for (const std::string& part : {std::string(name), std::string(kPresetsFolderText)})
    {
        if (part.empty())
            continue;
        // The colon goes only between parts: sub-path "A:B" and name "Synth" give
        // "A:B:Synth:Presets", while "Presets" stands alone when both are empty.
        below += below.empty() ? part : ":" + part;
    }

    // A preset folder that cannot be made is not reported: it is then missing and not scanned.
    const auto presetFolder = [&](zvb::fs::FsDomain domain, CommonFileSpec& folder) -> CommonResult
    {
        // Emptied first, so that after any early return the folder is empty and the rescan passes
        // over it.
        folder = CommonFileSpec();
        CommonFileSpec base;
        const CommonResult found =
            CommonFileSpec::FindFolder(domain, zvb::fs::FsFolderKind::ApplicationSupport, true, &base);
        if (CommonFailed(found) || base.IsEmpty())
            return CommonFailed(found) ? found : kNoSystemFolder;
        // Only a missing system folder yields a failing code; a path that cannot be appended
        // leaves the folder empty and still answers 0.
        if (!AppendTo(base, below))
            return kCommonOK;
        folder = base;
        if (!IsExistingFolder(folder))
            zvb::fs::CreateFolderPath(folder.GetPosixPath());
        return kCommonOK;
    };

    const CommonResult user = presetFolder(zvb::fs::FsDomain::User, m_context.userFolder);
    // A machine without a shared domain (or one the user may not write) has no shared presets.
    presetFolder(zvb::fs::FsDomain::Local, m_context.sharedFolder);
    // This has to follow the creation of both folders, because the comparison needs them on the
    // disk. Dropping the shared reference keeps the same files from being listed twice.
    if (SameFolder(m_context.userFolder, m_context.sharedFolder))
        m_context.sharedFolder = CommonFileSpec();
    // Reported only after the shared folder is settled, so shared presets stay available when the
    // user folder cannot be had.
    if (CommonFailed(user))
    {
        ShowFolderError();
        return user;
    }
    return kCommonOK;
}

CommonResult ZVBPresetHandling::GetIconDataFolder(CommonFileSpec* folder)
{
    if (folder == nullptr)
        return kCommonErrNoMemory;
    *folder = CommonFileSpec();
    // The search uses a local reference, so the caller's stays empty on failure. Whether the
    // folder exists is not checked here; AddSysExItems does that before scanning.
    CommonFileSpec documents;
    if (CommonFailed(CommonFileSpec::FindFolder(zvb::fs::FsDomain::User, zvb::fs::FsFolderKind::Documents,
                                                true, &documents)) ||
        documents.IsEmpty() || !AppendTo(documents, kIconDataFolderText))
        return kNoSystemFolder;
    *folder = documents;
    return kCommonOK;
}

void ZVBPresetHandling::RescanPresetFolders()
{
    m_presetFiles.clear();
    try
    {
        // The result is deliberately not tested: a missing user folder must not stop the scan of
        // the shared one.
        InitPresetFolders();
        m_iconDataFolder = CommonFileSpec();
        // Only SysEx conversion reads the icon-data folder.
        if (m_layout.word[kLayoutSysExModel] != 0)
            GetIconDataFolder(&m_iconDataFolder);
        if (IsExistingFolder(m_context.sharedFolder))
            ScanPresetFolder(CommonFileSpec(m_context.sharedFolder));
        if (IsExistingFolder(m_context.userFolder))
            ScanPresetFolder(CommonFileSpec(m_context.userFolder));
    }
    catch (...)
    {
        // The files found so far stay listed; a host call must never see this.
    }
}

CommonResult ZVBPresetHandling::ScanPresetFolder(const CommonFileSpec& folder)
{
    // Sub-folders first, depth first. A sub-folder that cannot be read, or an entry whose
    // name the folder layer cannot map, is left out; the scan goes on.
    try
    {
        StCommonFolderIterator folders(folder, StCommonFolderIterator::kIncludeFolders, nullptr);
        // The iterator already stands on its first entry once constructed, so each pass reads the
        // current entry before Next moves on.
        for (CommonResult step = kCommonOK; CommonSucceeded(step); step = folders.Next())
        {
            CommonFileSpec sub;
            // This inner block limits a failure to one entry; without it the first bad sub-folder
            // would end the loop for those after it.
            try
            {
                if (CommonSucceeded(folders.GetCurrent(&sub)))
                    ScanPresetFolder(sub);
            }
            catch (CommonResult)
            {
            }
        }
    }
    catch (CommonResult)
    {
    }

    // The iterator lets both types through, but the loop then keeps only files whose extension
    // maps to the preset type. A plain text file of type TEXT is therefore dropped there.
    const CommonFileTypeList types(2, m_presetFileType, kTextFileType);
    CommonResult step = kCommonOK;
    try
    {
        StCommonFolderIterator files(folder, StCommonFolderIterator::kIncludeFiles, &types);
        for (; CommonSucceeded(step); step = files.Next())
        {
            CommonFileSpec file;
            try
            {
                if (CommonSucceeded(files.GetCurrent(&file)) && file.GetExtensionType() == m_presetFileType)
                    m_presetFiles.push_back(file);
            }
            catch (CommonResult)
            {
            }
        }
    }
    catch (CommonResult code)
    {
        // A failure to open or step through the folder becomes the answer; files already appended
        // stay in the list.
        step = code;
    }
    // Running out of entries is the normal end of the loop, so it is turned into 0; other codes
    // pass through.
    return step == kCommonErrNoMoreEntries ? kCommonOK : step;
}

int32_t ZVBPresetHandling::ClassifyPresetFile(const CommonFileSpec& file, CommonFileSpec* root) const
{
    int32_t kind = kPresetFileOutside;
    const CommonFileSpec* folder = nullptr;
    // The shared folder is tested first, so if one preset folder lies inside the other, a file in
    // both counts as shared.
    if (!m_context.sharedFolder.IsEmpty() && PresetPathLiesIn(file, m_context.sharedFolder))
    {
        kind = kPresetFileShared;
        folder = &m_context.sharedFolder;
    }
    else if (!m_context.userFolder.IsEmpty() && PresetPathLiesIn(file, m_context.userFolder))
    {
        kind = kPresetFileUser;
        folder = &m_context.userFolder;
    }
    if (root != nullptr)
        *root = folder != nullptr ? *folder : CommonFileSpec();
    return kind;
}

int32_t ZVBPresetHandling::FindPresetFileIndex(const CommonFileSpec& file)
{
    const char* wanted = file.GetFullPath().GetCString();
    for (size_t i = 0; i < m_presetFiles.size(); ++i)
    {
        if (std::strcmp(m_presetFiles[i].GetFullPath().GetCString(), wanted) == 0)
        {
            m_currentPresetFile = static_cast<int32_t>(i);
            return 1;
        }
    }
    // A miss leaves m_currentPresetFile at its earlier value, so only a result of 1 says that the
    // index belongs to this file.
    return 0;
}

int32_t ZVBPresetHandling::LocateCurrentPresetFile()
{
    ZVBVstPreset* program = m_context.effect != nullptr ? m_context.effect->GetCurrentProgram() : nullptr;
    if (program == nullptr)
        return 0;
    std::string path = program->GetFilePath().GetText();
    // Leading colons are dropped: "::Bank:Lead.zvb" is looked up as "Bank:Lead.zvb". An empty
    // path, or one of colons only, names no file.
    const size_t start = path.find_first_not_of(':');
    if (start == std::string::npos)
        return 0;
    path.erase(0, start);
    // Listed paths are normalised, so a path with an empty, "." or ".." part names no listed
    // file; it is compared as text and never opened or made.
    for (size_t begin = 0; begin <= path.size();)
    {
        // Clamping to the size lets the last part end the loop: for "A:B" begin goes 0, 2, 4, past
        // size 3. With "A:" begin reaches 2, equal to the size, and the empty part there rejects
        // the path.
        const size_t end = std::min(path.find(':', begin), path.size());
        const std::string part = path.substr(begin, end - begin);
        if (part.empty() || part == "." || part == "..")
            return 0;
        begin = end + 1;
    }
    const auto matchIn = [&](const CommonFileSpec& folder) -> int32_t
    {
        if (folder.IsEmpty())
            return 0;
        // The program stores a path relative to a preset folder, while the list holds full paths,
        // so the folder is put in front before comparing.
        const std::string full = std::string(folder.GetFullPath().GetCString()) + ":" + path;
        for (size_t i = 0; i < m_presetFiles.size(); ++i)
        {
            if (full == m_presetFiles[i].GetFullPath().GetCString())
            {
                m_currentPresetFile = static_cast<int32_t>(i);
                return 1;
            }
        }
        return 0;
    };
    // The user folder is tried first although the list holds shared files first; a path present in
    // both therefore selects the user's file.
    return matchIn(m_context.userFolder) != 0 ? 1 : matchIn(m_context.sharedFolder);
}

} // namespace ZVBLibrary
