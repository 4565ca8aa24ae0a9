#pragma once
// ZVBPresetHandling: the preset manager of one open editor. It finds (and makes when
// missing) the user's and the shared preset folders, keeps the list of preset files found
// in them, builds the file menu with its load and save items, and owns the preset tool-bar
// with its A/B memory, preset stepping, name field and undo history.
//
// Folders: <application data>/<sub-path>/<preset folder name>/Presets in the user domain
// ($XDG_DATA_HOME) and in the shared one (the first of $XDG_DATA_DIRS), made 0755 when
// missing; the icon-data folder "Marquell Data" below the user's documents folder, looked
// up only for SysEx conversion. When both domains name one folder it is the user's and is
// scanned once.
//
// Scan order: in each folder the files of its sub-folders (depth first, in the order the
// file system gives) before its own; the shared folder before the user's. A file is listed
// when its stored type is 'ZVBp' or 'TEXT' (or, without one, its extension's type is) and
// its extension is "zvb". The list is not sorted.
//
// Nothing of it throws to its callers: a folder that cannot be read is left out, and an
// application-data folder that cannot be had is told to the user once per handling.
//
// Main thread only; it takes no lock.

#include "ZVBLibrary/presets/IZVBPresetHandling.h"
#include "ZVBLibrary/presets/ZVBPresetLayout.h"
#include "ZVBLibrary/presets/ZVBUndoRing.h"
#include "common/CommonFileSpec.h"
#include "common/CommonFourCC.h"
#include "common/CommonMemStream.h"
#include "common/CommonResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ZVBLibrary
{

class ZVBAudioEffectX;
class ZVBControl;
class ZVBPopupButtonItem;
class ZVBPopupItemListener;
class ZVBPopupMenuItem;
class ZVBPresetHandling;
class ZVBVstEditor;

using ZVBPresetFileList = std::vector<CommonFileSpec>;

// What the menu's item listeners are handed: the effect, its handling and the two preset
// folders (the "Presets" folders themselves; empty until the first scan, the shared one also
// when it is the user's).
struct ZVBPresetContext
{
    ZVBAudioEffectX* effect = nullptr;
    ZVBPresetHandling* handling = nullptr;
    CommonFileSpec userFolder;
    CommonFileSpec sharedFolder;
};

// Where a file lies (ClassifyPresetFile).
enum ZVBPresetFileKind : int32_t
{
    kPresetFileOutside = 0,
    kPresetFileUser = 1,
    kPresetFileShared = 2,
};

// Tool-bar parameter indices k (the control's tag is the effect's GetToolbarParameterID(k);
// its tool-tip tag kToolTipTagBase + k).
enum ZVBToolbarIndex : int32_t
{
    kToolbarAB = 0,
    kToolbarMem = 1,
    kToolbarPrevious = 2,
    kToolbarNext = 3,
    kToolbarFile = 4,
    kToolbarName = 5,
    kToolbarUndo = 6,
    kToolbarRedo = 7,
    kToolbarCount = 8,
};
inline constexpr int32_t kToolTipTagBase = 0x1000000;

// The texts the user meets.
inline constexpr const char* kPresetFolderErrorText = "Error while getting the preset folder !";
inline constexpr const char* kPresetReadErrorText = "Cannot read Preset. Maybe it is not for this Plug-In?";
inline constexpr const char* kLoadPresetText = "Load Preset";
inline constexpr const char* kSavePresetText = "Save Preset";
inline constexpr const char* kMyPresetsText = "My Presets";
inline constexpr const char* kPresetsFolderText = "Presets";
inline constexpr const char* kIconDataFolderText = "Marquell Data";

// A menu text that the menu would take for a divider ("-..." or "(-") gets a blank before it.
std::string ZVBMenuSafeLabel(const std::string& text);
// The label of a preset file item: its name without the extension at the end, menu-safe.
std::string ZVBPresetFileLabel(const CommonFileSpec& file);
// The name proposed when saving the program: ':' and '/' become '-'; "" (propose none) for
// an empty or blank name, "." and "..".
std::string ZVBProposedPresetName(const char* programName);

// The folder sub-menus of one menu tree. Only sub-menus made here count as folders, so a
// file item (or "Load Preset", a divider, "My Presets") never receives children; names are
// matched ignoring case and the first name met names the sub-menu.
class ZVBFolderMenus
{
public:
    // Empties the record (the tree was cleared).
    void Clear() { m_folders.clear(); }
    // The sub-menu of menu that stands for the folder path (names between ':'), made when
    // missing; an empty path (or only separators) answers menu. Null when a sub-menu cannot be
    // made (the menu's IDs are used up): the caller then adds to menu itself.
    ZVBPopupButtonItem* Find(ZVBPopupButtonItem* menu, const std::string& path);
    bool IsFolder(const ZVBPopupMenuItem* item) const { return m_folders.count(item) != 0; }

private:
    // Each folder sub-menu with its upper-cased name.
    std::unordered_map<const ZVBPopupMenuItem*, std::string> m_folders;
};

// One listed preset file as the menu places it.
struct ZVBPresetMenuEntry
{
    int32_t kind = kPresetFileOutside; // kPresetFileUser under "My Presets", kPresetFileShared in the menu
    std::string folder;                // folder path below its preset folder, names between ':'
    std::string label;
};

// Adds the preset file part of the file menu: a divider, the sub-menu "My Presets", then
// every folder sub-menu (a first pass, so that in each menu the folders stand before the
// files) and one item per entry, whose listener makeListener gives (index of the entry, the
// (sub-)menu that holds it). Entries of neither kind are left out. Throws 0x80000003 (as
// CommonResult) when an item cannot be made.
void ZVBAddPresetFileItems(
    ZVBPopupButtonItem* menu, ZVBFolderMenus& folders, const std::vector<ZVBPresetMenuEntry>& entries,
    const std::function<ZVBPopupItemListener*(size_t, ZVBPopupButtonItem*)>& makeListener);

class ZVBPresetHandling : public IZVBPresetHandling
{
public:
    static constexpr int32_t kUndoSteps = 20;
    static constexpr uint32_t kCompareGrowthStep = 16384;
    static constexpr CommonFourCC kPresetFileType{"ZVBp"};

    // layout and info are copied (null: all zero, and without info no Undo, Redo or
    // history). Nothing is scanned and no control is made here.
    ZVBPresetHandling(ZVBAudioEffectX* effect, const ZVBPresetLayout* layout, const ZVBToolbarInfo* info);
    ~ZVBPresetHandling() override;
    ZVBPresetHandling(const ZVBPresetHandling&) = delete;
    ZVBPresetHandling& operator=(const ZVBPresetHandling&) = delete;

    // ---- IZVBPresetHandling ----
    // Makes the tool-bar controls in the editor's frame; throws long 0x80000003 when one
    // cannot be made (those made stay with the frame). 0.
    CommonResult CreateToolbarControls(ZVBVstEditor* editor) override;
    // Forgets the layout, the tool-bar info and the controls; keeps whether info was given.
    CommonResult ClearLayout() override;
    // Draws the controls of the mask (1 A/B, 2 Mem, 4 previous, 8 next, 16 file button, 32
    // name field, 64 Undo, 128 Redo). With a container, the selected controls (with their
    // tool-tip views) move into it first, keeping their frame coordinates; then each is drawn
    // over its parent's background.
    void RedrawToolbarControls(uint32_t mask, platform::gui::ViewContainer* container) override;
    void OnToolbarParameter(int32_t parameterId, float normalised) override;
    void OnParameterEdited(int32_t parameterId) override;
    // The name field shows the program's name; both memories take the program, A/B goes
    // off and a new undo history starts.
    void UpdateToolbar() override;
    // Finds the folders again and lists their preset files. Never throws.
    void RescanPresetFolders() override;

    // ---- Folders and the preset file list ----
    // Finds the application-data folders and makes the preset folders when missing; 0, or
    // the code of a user folder that cannot be had (told to the user once per handling).
    virtual CommonResult InitPresetFolders();
    // The icon-data folder (not made); 0, 0x80000003 for null, 0x80160000 without a
    // documents folder.
    virtual CommonResult GetIconDataFolder(CommonFileSpec* folder);
    // Appends the preset files below folder; 0, or the code of the folder's own file pass.
    // Sub-folders that cannot be read are left out.
    virtual CommonResult ScanPresetFolder(const CommonFileSpec& folder);
    // kPresetFileShared / kPresetFileUser when the file lies below that folder (a ':' follows
    // the folder's path, letter case aside), else kPresetFileOutside; *root receives that
    // folder (empty for outside). root may be null.
    virtual int32_t ClassifyPresetFile(const CommonFileSpec& file, CommonFileSpec* root) const;
    // 1 when the list holds the file's full path (case counts): it becomes the current preset
    // file; else 0.
    virtual int32_t FindPresetFileIndex(const CommonFileSpec& file);
    // 1 when the current program's file path names a listed file (user folder first), else
    // 0. Paths with empty, "." or ".." parts never match; nothing is opened.
    virtual int32_t LocateCurrentPresetFile();

    // ---- The file menu ----
    // Fills menu (the file button's) anew: "Load Preset", "Save Preset", then, when files are
    // listed, a divider, "My Presets" with the user's files and folders, the shared folders
    // and the shared files.
    virtual CommonResult BuildPresetMenu(ZVBPopupButtonItem* menu);
    // The folder sub-menu of menu for the relative path; see ZVBFolderMenus.
    virtual ZVBPopupButtonItem* GetSubMenuForPath(ZVBPopupButtonItem* menu, const std::string& path);

    // ---- A/B memory and undo ----
    void StoreCompareSlot(int32_t slot);
    void RecallCompareSlot(int32_t slot);
    void StoreMemory();
    void PushUndoStep();
    void Undo();
    void Redo();
    void ResetUndoHistory();
    void UpdateUndoRedoButtons();
    // One step through the preset file list (forwards or backwards), skipping files that do
    // not load; wraps at both ends.
    void StepPreset(bool forwards);

    // ---- State ----
    ZVBPresetContext* GetContext() { return &m_context; }
    ZVBAudioEffectX* GetEffect() const { return m_context.effect; }
    const ZVBPresetFileList& GetPresetFiles() const { return m_presetFiles; }
    int32_t GetCurrentPresetFileIndex() const { return m_currentPresetFile; }
    const CommonFileSpec& GetIconDataFolderSpec() const { return m_iconDataFolder; }
    const std::string& GetSubPath() const { return m_subPath; }
    const ZVBPresetLayout& GetLayout() const { return m_layout; }
    const ZVBToolbarInfo& GetToolbarInfo() const { return m_info; }
    bool HasToolbarInfo() const { return m_hasToolbarInfo; }
    int32_t GetABState() const { return m_abState; }
    // Whether the A/B button shows the armed state (set when an edit arms A/B, cleared by
    // Mem and program changes).
    bool IsABArmed() const { return m_abArmed; }
    bool IsUndoStepPending() const { return m_undoPending; }
    const ZVBUndoRing& GetUndoRing() const { return m_undoRing; }
    ZVBControl* GetToolbarControl(int32_t k) const;
    CommonFourCC GetPresetFileType() const { return m_presetFileType; }

protected:
    // The SysEx conversion items of the menu (layout word 26 not 0); none here.
    virtual void AddSysExItems(ZVBPopupButtonItem* menu) {}

private:
    void ShowFolderError();
    // One step back or forward through the undo ring, the program read back.
    void ReadUndoStep(bool forwards);
    void SetABParameter(float normalised);
    void SetABViewFlag(bool on);

    ZVBPresetContext m_context;
    ZVBPresetFileList m_presetFiles;
    ZVBPresetFileList m_userSysExFiles;
    ZVBPresetFileList m_iconDataSysExFiles;
    CommonFourCC m_presetFileType = kPresetFileType;
    ZVBPresetLayout m_layout;
    ZVBToolbarInfo m_info;
    ZVBControl* m_controls[kToolbarCount] = {};
    ZVBVstEditor* m_editor = nullptr;
    std::string m_subPath;
    int32_t m_currentPresetFile = -1;
    CommonFileSpec m_iconDataFolder;
    CommonMemStreamWrapper m_compare[2];
    int32_t m_abState = 0;
    bool m_abArmed = false;
    ZVBUndoRing m_undoRing;
    bool m_undoPending = false;
    bool m_hasToolbarInfo = false;
    bool m_folderErrorShown = false;
    ZVBFolderMenus m_folderMenus;
};

} // namespace ZVBLibrary
