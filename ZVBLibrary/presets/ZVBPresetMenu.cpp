/*
 * Fills the preset file menu and carries out the items chosen from it. BuildPresetMenu empties the
 * menu, adds the load and save items, then turns the scanned file list into entries, which are
 * hung below folder sub-menus made on demand. The listeners run later, when an item is chosen, and
 * reach the effect and the preset handling through the shared context pointer, which therefore has
 * to outlive them. Exceptions are stopped in BuildPresetMenu and in each Execute, so none passes
 * into the menu code.
 */
#include "ZVBLibrary/presets/ZVBPresetMenu.h"

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBPresetFile.h"
#include "ZVBLibrary/gui/ZVBFileDialog.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "ZVBLibrary/presets/ZVBMessageBox.h"
#include "common/CommonObjectGlobal.h"

#include <cctype>

namespace ZVBLibrary
{
namespace
{

// getProgramName is given no size, so this buffer must be larger than the longest name an effect
// writes.
constexpr size_t kProgramNameSize = 1024;

std::string UpperCase(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a signed char holds for bytes above 127.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The folder part of the file's path below root (names between ':'); "" at the top.
std::string RelativeFolder(const CommonFileSpec& file, const CommonFileSpec& root)
{
    const std::string relative = RelativePresetPath(file, root).GetText();
    // "Bass:Deep:Sub" gives "Bass:Deep"; a file directly below the root has no ':' and gives "".
    const size_t last = relative.rfind(':');
    return last == std::string::npos ? std::string() : relative.substr(0, last);
}

} // namespace

// A label that begins with '-' or equals the divider text gets a leading space, so that it no
// longer matches what the menu treats specially: "-12 dB" becomes " -12 dB".
std::string ZVBMenuSafeLabel(const std::string& text)
{
    if ((!text.empty() && text[0] == '-') || text == platform::gui::kMenuDividerText)
        return " " + text;
    return text;
}

// Cuts the extension and its dot: a name of 8 characters with an extension of 3 keeps 8 - 3 - 1 =
// 4. The size test keeps this subtraction from wrapping below zero. An extension reported with its
// own dot is not cut.
std::string ZVBPresetFileLabel(const CommonFileSpec& file)
{
    std::string name = file.GetName().GetCString();
    const size_t extension = static_cast<size_t>(file.GetExtension().GetLength());
    if (extension > 0 && file.GetExtension().GetCString()[0] != '.' && name.size() > extension)
        name.resize(name.size() - extension - 1);
    return ZVBMenuSafeLabel(name);
}

// Makes a file name from a program name: "A/B: Pad" becomes "A-B- Pad". An empty result means that
// nothing is proposed; null, blank names, "." and ".." all give it.
std::string ZVBProposedPresetName(const char* programName)
{
    std::string name = programName != nullptr ? programName : "";
    for (char& c : name)
    {
        if (c == ':' || c == '/')
            c = '-';
    }
    if (name.find_first_not_of(" \t") == std::string::npos || name == "." || name == "..")
        return {};
    return name;
}

// ---- Folder sub-menus ----

ZVBPopupButtonItem* ZVBFolderMenus::Find(ZVBPopupButtonItem* menu, const std::string& path)
{
    // Goes down one folder name at a time, creating the missing levels. An empty path returns menu
    // itself; a null menu, or a level that cannot be created, returns null. Leading, doubled and
    // trailing ':' are skipped, so "Bass::Deep:" is read as Bass, then Deep.
    ZVBPopupButtonItem* at = menu;
    size_t begin = 0;
    while (at != nullptr)
    {
        begin = path.find_first_not_of(':', begin);
        if (begin == std::string::npos)
            return at;
        // The last name has no ':' after it; min turns the npos of that search into the end of the
        // path.
        const size_t end = std::min(path.find(':', begin), path.size());
        const std::string label = ZVBMenuSafeLabel(path.substr(begin, end - begin));
        // Names are compared in upper case, so "bass" and "Bass" share one sub-menu, labelled with
        // the spelling met first.
        const std::string key = UpperCase(label);
        begin = end;

        ZVBPopupButtonItem* found = nullptr;
        for (int32_t i = 0; i < at->GetItemCount() && found == nullptr; ++i)
        {
            // Only items recorded in m_folders count as folders. A file item with the same text is
            // passed over, and the cast below holds because recorded items came from AddSubMenu.
            const auto folder = m_folders.find(at->GetChild(i));
            if (folder != m_folders.end() && folder->second == key)
                found = static_cast<ZVBPopupButtonItem*>(at->GetChild(i));
        }
        if (found == nullptr)
        {
            try
            {
                at->AddSubMenu(label.c_str(), &found);
            }
            catch (CommonResult)
            {
                found = nullptr;
            }
            if (found == nullptr)
                return nullptr;
            m_folders.emplace(found, key);
        }
        at = found;
    }
    return at;
}

// ---- The menu ----

void ZVBAddPresetFileItems(
    ZVBPopupButtonItem* menu, ZVBFolderMenus& folders, const std::vector<ZVBPresetMenuEntry>& entries,
    const std::function<ZVBPopupItemListener*(size_t, ZVBPopupButtonItem*)>& makeListener)
{
    menu->AddSeparator();
    ZVBPopupButtonItem* mine = nullptr;
    menu->AddSubMenu(kMyPresetsText, &mine);
    // The first pass only creates the folder sub-menus; the second finds them again and adds the
    // files. In this way a menu lists its sub-folders before its files, whatever the order of the
    // entries.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const ZVBPresetMenuEntry& entry = entries[i];
            // User files go below the "my presets" sub-menu and shared files straight into the
            // menu; an entry of another kind is not listed.
            ZVBPopupButtonItem* base =
                entry.kind == kPresetFileUser ? mine : (entry.kind == kPresetFileShared ? menu : nullptr);
            if (base == nullptr)
                continue;
            ZVBPopupButtonItem* holder = folders.Find(base, entry.folder);
            // If the folder's sub-menu could not be made, the file is still offered, one or more
            // levels higher.
            if (holder == nullptr)
                holder = base;
            if (pass == 1)
                holder->AddItemWithListener(entry.label.c_str(), makeListener(i, holder));
        }
    }
}

ZVBPopupButtonItem* ZVBPresetHandling::GetSubMenuForPath(ZVBPopupButtonItem* menu, const std::string& path)
{
    return m_folderMenus.Find(menu, path);
}

CommonResult ZVBPresetHandling::BuildPresetMenu(ZVBPopupButtonItem* menu)
{
    if (menu == nullptr)
        return kCommonErrNoMemory;
    try
    {
        // Both must be emptied together: m_folderMenus is keyed by item pointers, and a key left
        // from a deleted child could match a new item at the same address.
        menu->DeleteChildren();
        m_folderMenus.Clear();
        menu->AddItemWithListener(kLoadPresetText,
                                  new DialogHandlingListener(menu, m_context.userFolder,
                                                             DialogHandlingListener::kModeLoad, &m_context,
                                                             m_presetFileType));
        menu->AddItemWithListener(kSavePresetText,
                                  new DialogHandlingListener(menu, m_context.userFolder,
                                                             DialogHandlingListener::kModeSave, &m_context,
                                                             m_presetFileType));
        if (m_layout.word[kLayoutSysExModel] != 0)
            AddSysExItems(menu);
        // Without files the menu ends here, with neither the separator nor the user's sub-menu.
        if (m_presetFiles.empty())
            return kCommonOK;

        // Entries must keep the order of m_presetFiles, one for each file, because the listener
        // factory below uses an entry's index to pick the file.
        std::vector<ZVBPresetMenuEntry> entries;
        entries.reserve(m_presetFiles.size());
        for (const CommonFileSpec& file : m_presetFiles)
        {
            CommonFileSpec root;
            ZVBPresetMenuEntry entry;
            // This also fills root, which the relative folder on the next line is measured from.
            entry.kind = ClassifyPresetFile(file, &root);
            entry.folder = RelativeFolder(file, root);
            entry.label = ZVBPresetFileLabel(file);
            entries.push_back(std::move(entry));
        }
        ZVBAddPresetFileItems(menu, m_folderMenus, entries,
                              [&](size_t index, ZVBPopupButtonItem* holder) -> ZVBPopupItemListener*
                              { return new FileHandlingListener(holder, m_presetFiles[index], &m_context); });
        return kCommonOK;
    }
    catch (CommonResult code)
    {
        // Items added before the exception stay in the menu.
        return code;
    }
    catch (...)
    {
        return kCommonErrNoMemory;
    }
}

// ---- Listeners ----

DialogHandlingListener::DialogHandlingListener(ZVBPopupMenuItem* item, const CommonFileSpec& folder,
                                               uint32_t mode, ZVBPresetContext* context,
                                               CommonFourCC fileType)
    : ZVBPopupItemListener(item, 0, mode), m_folder(folder), m_fileType(fileType), m_context(context)
{
}

int32_t DialogHandlingListener::Execute(IZVBControl*, ZVBDrawContext*)
{
    if (m_context == nullptr || m_context->effect == nullptr)
        return 0;
    try
    {
        switch (m_data)
        {
        case kModeLoad:
            return Load();
        case kModeSave:
            return Save();
        default:
            return 0;
        }
    }
    catch (...)
    {
        return 1;
    }
}

int32_t DialogHandlingListener::Load()
{
    const CommonFileTypeList types(1, m_fileType);
    ZVBFileSpecList results;
    const auto window = static_cast<platform::gui::DialogWindow>(m_item != nullptr ? m_item->GetWindow() : 0);
    ZVBFileDialog dialog(&m_folder, &types, window, 0);
    if (CommonFailed(dialog.Open(&results, kLoadPresetText)))
        return 1;
    // The dialog succeeded but no file was chosen: a cancel, not a failure.
    if (results.GetHead() == nullptr)
        return 0;
    const CommonFileSpec file = results.GetHead()->Get();
    CommonFileSpec root;
    // Without a handling object root stays as constructed and is passed on like that.
    if (m_context->handling != nullptr)
        m_context->handling->ClassifyPresetFile(file, &root);
    return CommonFailed(m_context->effect->LoadPresetFile(file, root)) ? 1 : 0;
}

int32_t DialogHandlingListener::Save()
{
    ZVBAudioEffectX& effect = *m_context->effect;
    const CommonFileTypeList types(1, m_fileType);
    ZVBFileSpecList results;
    const auto window = static_cast<platform::gui::DialogWindow>(m_item != nullptr ? m_item->GetWindow() : 0);
    ZVBFileDialog dialog(&m_folder, &types, window, 0);
    char name[kProgramNameSize] = {0};
    effect.getProgramName(name);
    // The proposal travels into the dialog through the same list from which the chosen file is
    // read afterwards.
    const std::string proposal = ZVBProposedPresetName(name);
    if (!proposal.empty())
    {
        try
        {
            results.AddTail(CommonFileSpec(CommonString(proposal.c_str())));
        }
        catch (CommonResult)
        {
            // A name the file layer cannot take is not proposed.
        }
    }
    if (CommonFailed(dialog.Save(&results, kSavePresetText)))
        return 1;
    if (results.GetHead() == nullptr)
        return 0;
    CommonFileSpec file = results.GetHead()->Get();
    // The type is set first, so that the program name below is taken from the final, possibly
    // shortened, file name.
    file.SetFileTypeAndShorten(m_fileType, true, true);

    // A copy loses its extension here because file itself still needs it for saving.
    CommonFileSpec bare(file);
    bare.RemoveExtension();
    std::string programName = bare.GetName().GetCString();
    // The program is renamed before the save, so it already bears the file's name when it is
    // written.
    effect.setProgramName(programName.data());

    CommonFileSpec root;
    if (m_context->handling != nullptr)
        m_context->handling->ClassifyPresetFile(file, &root);
    if (CommonFailed(effect.SavePresetFile(file, root)))
        return 1;
    // Rescanned only after a successful save, so that the new file gets into the list from which
    // the next menu is built.
    if (m_context->handling != nullptr)
        m_context->handling->RescanPresetFolders();
    return 0;
}

FileHandlingListener::FileHandlingListener(ZVBPopupMenuItem* item, const CommonFileSpec& file,
                                           ZVBPresetContext* context)
    : ZVBPopupItemListener(item, 0, 0), m_file(file), m_context(context)
{
}

int32_t FileHandlingListener::Execute(IZVBControl*, ZVBDrawContext*)
{
    if (m_context == nullptr || m_context->effect == nullptr)
        return 0;
    try
    {
        CommonFileSpec root;
        if (m_context->handling != nullptr)
            m_context->handling->ClassifyPresetFile(m_file, &root);
        if (m_context->effect->LoadPresetFile(m_file, root) != kCommonOK)
            ZVBMessageBox(kPresetReadErrorText, kZVBMessageStop).Show();
    }
    catch (...)
    {
    }
    return 0;
}

} // namespace ZVBLibrary
