#pragma once
// The item listeners of the preset file menu (ZVBPresetHandling::BuildPresetMenu).
// DialogHandlingListener runs "Load Preset" and "Save Preset" through the file dialog;
// FileHandlingListener loads one listed preset file. Each is owned by its menu item. They
// keep copies of their files, so a rescan while the menu is open cannot pull a file out
// from under them. Main thread only.

#include "ZVBLibrary/gui/ZVBPopupItemListener.h"
#include "ZVBLibrary/presets/ZVBPresetHandling.h"
#include "common/CommonFileSpec.h"
#include "common/CommonFourCC.h"

#include <cstdint>

namespace ZVBLibrary
{

class DialogHandlingListener : public ZVBPopupItemListener
{
public:
    static constexpr uint32_t kModeLoad = 1;
    static constexpr uint32_t kModeSave = 2;

    // item: the menu the listener's item is added to; folder: where the dialog opens.
    DialogHandlingListener(ZVBPopupMenuItem* item, const CommonFileSpec& folder, uint32_t mode,
                           ZVBPresetContext* context, CommonFourCC fileType);

    int32_t UpdateItem(IZVBControl* control, ZVBDrawContext* context) override { return 0; }
    // Load: 0 loaded or cancelled, 1 when the dialog or the load failed. Save: 0 saved, 1
    // cancelled or failed (a failed write leaves an old file whole). Other modes: 0. Nothing
    // is thrown and the user is not told.
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;

    const CommonFileSpec& GetFolder() const { return m_folder; }
    uint32_t GetMode() const { return m_data; }

private:
    int32_t Load();
    int32_t Save();

    CommonFileSpec m_folder;
    CommonFourCC m_fileType;
    ZVBPresetContext* m_context;
};

class FileHandlingListener : public ZVBPopupItemListener
{
public:
    // file is copied.
    FileHandlingListener(ZVBPopupMenuItem* item, const CommonFileSpec& file, ZVBPresetContext* context);

    int32_t UpdateItem(IZVBControl* control, ZVBDrawContext* context) override { return 0; }
    // Loads the file into the current program; a failure is told with a stop alert. 0.
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;

    const CommonFileSpec& GetFile() const { return m_file; }

private:
    CommonFileSpec m_file;
    ZVBPresetContext* m_context;
};

} // namespace ZVBLibrary
