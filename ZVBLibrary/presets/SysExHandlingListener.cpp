/*
 * Offers SysEx dump files as conversion items in the preset file menu and runs the conversion when
 * one is chosen. AddSysExItems scans the user folder and the icon-data folder and gives each dump
 * an item whose listener carries the file, the output base and the model code; Execute passes
 * these to ZVBConvertSysExDump. The listeners hold a pointer to the handling's m_context, not a
 * copy, so the handling must outlive the menu items. RescanPresetFolders has to run first, since
 * it sets both folders.
 */
#include "ZVBLibrary/presets/SysExHandlingListener.h"

#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "ZVBLibrary/presets/ZVBPresetMenu.h"
#include "ZVBLibrary/presets/ZVBSysExConversion.h"
#include "ZVBLibrary/presets/ZVBSysExPreset.h"

#include <string>

namespace ZVBLibrary
{

namespace
{

constexpr const char* kConvertText = "Convert:";
constexpr const char* kIconDataMenuText = "Marquell";

// The file's full path without its extension.
std::string WithoutExtension(const CommonFileSpec& file)
{
    std::string path(file.GetFullPath().GetCString());
    const size_t extension = file.GetExtension().GetLength();
    // One character more than the extension is cut, for the dot: "A:bank.syx" has 10 characters
    // and keeps 10 - 3 - 1 = 6, "A:bank".
    if (extension > 0 && path.size() > extension)
        path.erase(path.size() - extension - 1);
    return path;
}

// The file's name without its extension.
std::string BaseName(const CommonFileSpec& file)
{
    std::string name(file.GetName().GetCString());
    const size_t extension = file.GetExtension().GetLength();
    // A name no longer than its extension has nothing in front of it and ends up empty; "bank.syx"
    // gives "bank".
    if (extension > 0 && name.size() > extension)
        name.erase(name.size() - extension - 1);
    else if (extension > 0)
        name.clear();
    return name;
}

} // namespace

SysExHandlingListener::SysExHandlingListener(ZVBPopupMenuItem* item, const CommonFileSpec& file,
                                             ZVBPresetContext* context, int16_t modelCode,
                                             const CommonString& outputBase)
    : ZVBPopupItemListener(item, 0, 0), m_file(file), m_outputBase(outputBase), m_context(context),
      m_modelCode(modelCode)
{
}

int32_t SysExHandlingListener::Execute(IZVBControl*, ZVBDrawContext*)
{
    // Without an effect there is nothing to convert for, so this counts as a failure and the dump
    // is not touched.
    if (m_context == nullptr || m_context->effect == nullptr)
        return 1;
    return ZVBConvertSysExDump(*m_context->effect, m_file, m_outputBase, m_modelCode);
}

int64_t SysExHandlingListener::FindNextMessage(ICommonStream& stream)
{
    return ZVBFindNextSysExMessage(stream);
}

// ---- The handling's SysEx parts ----

CommonResult ZVBPresetHandling::ScanSysExFolder(const CommonFileSpec& folder, ZVBPresetFileList& list,
                                                bool recurse)
{
    return ZVBScanSysExFolder(folder, list, recurse);
}

void ZVBPresetHandling::AddSysExItems(ZVBPopupButtonItem* menu)
{
    // Cleared even when a folder is then skipped, so the emptiness test below reflects this scan
    // alone.
    m_userSysExFiles.clear();
    m_iconDataSysExFiles.clear();
    auto isFolder = [](const CommonFileSpec& folder)
    {
        // IsFolder may throw a CommonResult; such a folder is treated as absent and the menu is
        // still built.
        try
        {
            return folder.IsValid() && folder.IsFolder();
        }
        catch (CommonResult)
        {
            return false;
        }
    };
    // The user folder is read at its top level only, the icon-data folder with its sub-folders.
    if (isFolder(m_context.userFolder))
        ScanSysExFolder(m_context.userFolder, m_userSysExFiles, false);
    if (isFolder(m_iconDataFolder))
        ScanSysExFolder(m_iconDataFolder, m_iconDataSysExFiles, true);
    // Leaving here keeps the separator and the heading out of a menu that has no dumps to list.
    if (m_userSysExFiles.empty() && m_iconDataSysExFiles.empty())
        return;
    menu->AddSeparator();
    menu->AddItem(kConvertText, kZVBMenuDisabled);
    const auto model = static_cast<int16_t>(m_layout.word[kLayoutSysExModel]);
    for (const CommonFileSpec& file : m_iconDataSysExFiles)
    {
        // Asked for each file, so the sub-menu appears only when there is an icon-data dump; later
        // calls find the one already made.
        ZVBPopupButtonItem* sub = GetSubMenuForPath(menu, kIconDataMenuText);
        if (sub == nullptr)
            sub = menu;
        // Results of an icon-data dump go below the user's preset folder, not beside the dump:
        // with user folder P, "bank.syx" gets the base "P:bank".
        const std::string base =
            std::string(m_context.userFolder.GetFullPath().GetCString()) + ":" + BaseName(file);
        sub->AddItemWithListener(
            ZVBMenuSafeLabel(file.GetName().GetCString()).c_str(),
            new SysExHandlingListener(sub, file, &m_context, model, CommonString(base.c_str())));
    }
    // A user dump converts beside itself: its base is its own path without the extension.
    for (const CommonFileSpec& file : m_userSysExFiles)
        menu->AddItemWithListener(ZVBMenuSafeLabel(file.GetName().GetCString()).c_str(),
                                  new SysExHandlingListener(menu, file, &m_context, model,
                                                            CommonString(WithoutExtension(file).c_str())));
}

} // namespace ZVBLibrary
