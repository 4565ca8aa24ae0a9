#pragma once
// SysExHandlingListener: the preset menu item of one SysEx dump file. Choosing it converts
// the dump's preset messages of the product's model into preset files below the output
// base (ZVBSysExConversion.h). Owned by its menu item; it keeps a copy of the dump's file
// reference, so a rescan while the menu is open cannot pull it away. Main thread only.

#include "ZVBLibrary/gui/ZVBPopupItemListener.h"
#include "ZVBLibrary/presets/ZVBPresetHandling.h"
#include "common/CommonFileSpec.h"
#include "common/CommonStream.h"
#include "common/CommonString.h"

#include <cstdint>

namespace ZVBLibrary
{

class SysExHandlingListener : public ZVBPopupItemListener
{
public:
    // item: the menu the listener's item is added to; outputBase: a colon path without a
    // trailing separator.
    SysExHandlingListener(ZVBPopupMenuItem* item, const CommonFileSpec& file, ZVBPresetContext* context,
                          int16_t modelCode, const CommonString& outputBase);

    int32_t UpdateItem(IZVBControl* control, ZVBDrawContext* context) override { return 0; }
    // 0 converted, 1 failed (nothing is shown to the user).
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;

    // The position of the next message start, the stream set there; -1 when there is none.
    static int64_t FindNextMessage(ICommonStream& stream);

    const CommonFileSpec& GetFile() const { return m_file; }
    const CommonString& GetOutputBase() const { return m_outputBase; }
    int16_t GetModelCode() const { return m_modelCode; }

private:
    CommonFileSpec m_file;
    CommonString m_outputBase;
    ZVBPresetContext* m_context;
    int16_t m_modelCode;
};

} // namespace ZVBLibrary
