#pragma once
// ZVBMeterPopUpMenu: an invisible control laid over a level meter whose press pops up a
// menu of the meter's tuning: value 0 the display fall-back rate, value 1 the peak hold
// time, value 2 the peak fall rate, value 3 a peak reset. The parameters' plain range is
// 0..999, so a normalised value v stands for 999 x v; 999 is the endless setting (a hold
// that never ends, a display that never falls, a peak fall without delay).
// Main thread only; the menu runs modally.

#include <cstdint>

#include "ZVBLibrary/gui/ZVBMeter.h"

namespace ZVBLibrary
{

// The command of the top-level peak reset item.
inline constexpr int32_t kZVBMeterResetCommand = 50009;

class ZVBMeterPopUpMenu : public ZVBMeterValues
{
public:
    static constexpr int32_t kMaxValues = 4;

    // Null for a missing editor, a null tag array with a count above 0, or a refused
    // registration.
    static ZVBMeterPopUpMenu* Create(ZVBVstEditor* editor, const platform::gui::Rect& size,
                                     const int32_t* tags, int32_t count);

    ZVBMeterPopUpMenu(ZVBVstEditor* editor, const platform::gui::Rect& size, const int32_t* tags,
                      int32_t count);

    virtual void SetItemHidden(int32_t index, bool hidden);
    virtual void SetRightClickOnly(bool rightClickOnly) { m_rightClickOnly = rightClickOnly; }
    // Inside the rectangle (its edges included); with right-click-only, only the right
    // button alone or a word carrying the Control bit (64).
    virtual bool IsMenuClick(platform::gui::Point where, int32_t buttons) const;

    void draw(platform::gui::DrawContext&) override {}
    bool hitTest(platform::gui::Point where, int32_t buttons) override { return IsMenuClick(where, buttons); }
    platform::gui::MouseResult mouse(platform::gui::DrawContext& context, platform::gui::Point where,
                                     int32_t buttons) override;

    // The command of table entry v in the section of value index.
    static constexpr int32_t CommandOf(int32_t index, int32_t v) { return index + 1 + 50 * v + 5; }
    // Applies a chosen command: false when it changes nothing.
    bool ApplyCommand(platform::gui::DrawContext* context, int32_t command);

private:
    bool IsPressForMenu(int32_t buttons) const;

    bool m_rightClickOnly = false;
    bool m_hidden[kMaxValues] = {};
};

} // namespace ZVBLibrary
