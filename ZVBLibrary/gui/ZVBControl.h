#pragma once
// ZVBControl: the base of every framework control. It is the toolkit view (a tag, a
// normalised value, a wheel increment) and binds itself by its tag to the parameter of that
// ID in the effect's current program, looked up afresh each time, so a program switch needs
// no re-binding. Presses come from the frame's mouse event; the rest of a gesture (drags,
// release, hover) is polled from the window in the update pass. Every change reaches the
// editor, which talks to the host. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "ZVBLibrary/gui/IZVBControl.h"
#include "platform/gui/GuiBitmap.h"
#include "platform/gui/GuiColor.h"
#include "platform/gui/GuiView.h"
#include "platform/gui/GuiWindow.h"

namespace ZVBLibrary
{

class ZVBVstEditor;
class ZVBParaConnectionList;
class ZVBParameterBase;
class ZVBPopupButtonItem;
class ZVBControl;

// Text and value conversion: direction 0 writes the text of value into text (size bytes,
// NUL included) and answers value; direction 1 parses text and answers the plain value.
using ZVBValueConverter = float (*)(char* text, size_t size, float value, int32_t direction);

// Result of SetBitmapAt when the control takes no bitmaps.
inline constexpr int32_t kZVBErrBitmapNotSupported = static_cast<int32_t>(0x80160002u);
inline constexpr int32_t kZVBErrNoBitmap = static_cast<int32_t>(0x80000003u);

// Item groups of the assignment menu a right click opens.
enum ZVBContextMenuFlag : uint32_t
{
    kZVBMenuKeyShortcut = 1,       // assign and unassign a keyboard shortcut
    kZVBMenuMidiController = 2,    // assign and unassign a MIDI controller
    kZVBMenuIncreaseDecrease = 16, // with 1: shortcuts for increase and decrease instead
};

// Adds the caller's own items to a control's menu (after a separator when the menu holds
// items already).
using ZVBContextMenuCallback = std::function<void(ZVBPopupButtonItem* menu, ZVBControl* control)>;

// The sample text typed entry is sized for.
inline constexpr const char* kZVBEntrySampleText = "888.888";

class ZVBControl : public platform::gui::View, public IZVBControl
{
public:
    static constexpr int32_t kColourCount = 4;
    static const platform::gui::Color kDefaultColours[kColourCount];

    ZVBControl(const platform::gui::Rect& size, int32_t tag);
    // Disconnects from the editor's connection list.
    ~ZVBControl() override;

    // Binds to the editor and reads the wheel increment from the parameter's range; true
    // when the editor is set and the parameter found.
    virtual bool Attach(ZVBVstEditor* editor);
    ZVBVstEditor* GetEditor() const { return m_editor; }

    // Toolkit control state.
    int32_t GetTag() const { return m_tag; }
    void SetTag(int32_t tag) { m_tag = tag; }
    float GetValue() const { return m_value; }
    // Clamped to 0..1; NaN keeps the old value.
    virtual void SetValue(float value);
    float GetOldValue() const { return m_oldValue; }
    void SetOldValue(float value) { m_oldValue = value; }
    float GetWheelIncrement() const { return m_wheelIncrement; }
    void SetWheelIncrement(float increment) { m_wheelIncrement = increment; }

    // IZVBControl.
    ZVBParameterBase* GetParameter(int32_t index) override;
    void ValueChanged(ZVBDrawContext* context, int32_t tag) override;
    ZVBWindowRef GetWindow() override;
    bool GetViewRect(ZVBViewRect* rect) override;

    // A change of the parameter with the tag; fromControl takes the control's value.
    virtual void ReportChange(platform::gui::DrawContext* context, bool fromControl, int32_t tag);

    // The view: the press starts here, the update pass polls the rest.
    platform::gui::MouseResult mouse(platform::gui::DrawContext& context, platform::gui::Point where,
                                     int32_t buttons) override;
    void update(platform::gui::DrawContext& context) override;
    bool onWheel(platform::gui::DrawContext& context, platform::gui::Point where, float distance) override;

    virtual int32_t OnMouseDown(platform::gui::DrawContext& context, platform::gui::Point where,
                                int32_t buttons);
    virtual int32_t TrackMouse(platform::gui::DrawContext& context);
    virtual int32_t CheckEditModifiers(int32_t buttons);
    // Builds (does not show) the menu a right click opens; a menu left without items is
    // released. The items' numbers: 0 assign and 1 unassign a shortcut, 2 and 3 assign and 4
    // and 5 unassign the increase and decrease shortcuts, 6 assign and 7 unassign a MIDI
    // controller. The shortcut items need an editor that can assign keys.
    virtual void SetupContextMenu(uint32_t flags, const ZVBContextMenuCallback& callback = nullptr);
    virtual void ReleaseContextMenu();
    ZVBPopupButtonItem* GetContextMenu() const { return m_contextMenu.get(); }
    // Marks the rectangle as changed in the editor's window, its edges clamped to 16 bits.
    virtual void InvalidateRect(const platform::gui::Rect& rect);
    // Text of a plain value / of the parameter's current value into text (size bytes).
    virtual void FormatValue(char* text, size_t size, float value);
    virtual void GetValueText(char* text, size_t size);
    virtual uint32_t GetDoubleClickTime();
    virtual platform::gui::Color GetColour();
    virtual uint64_t GetTicks();
    virtual float TextToValue(const char* text);
    bool IsTextEntryEnabled() const { return m_textEntryEnabled; }
    void SetTextEntryEnabled(bool enabled) { m_textEntryEnabled = enabled; }
    virtual uint32_t GetParameterAssignment();
    virtual void BeginEdit();
    virtual void EndEdit();
    // Takes the bitmap from the picture cache; 0, kZVBErrNoBitmap or SetBitmapAt's code.
    int32_t SetBitmap(int32_t index, int32_t bitmapId);
    virtual int32_t SetBitmapAt(int32_t index, platform::gui::Bitmap* bitmap);

    virtual int32_t OnMouseButton(platform::gui::DrawContext& context, platform::gui::Point where,
                                  int32_t down);
    virtual int32_t OnClick(platform::gui::DrawContext& context, platform::gui::Point where);
    virtual int32_t EditValueAsText(platform::gui::DrawContext& context, platform::gui::Point where);
    virtual int32_t OnMouseDrag(platform::gui::DrawContext& context, platform::gui::Point where,
                                platform::gui::Point delta);
    virtual int32_t OnMouseEnter(platform::gui::DrawContext& context, platform::gui::Point where);
    virtual int32_t OnMouseExit(platform::gui::DrawContext& context, platform::gui::Point where);
    virtual int32_t ResetToDefault(platform::gui::DrawContext* context, ZVBParameterBase* parameter);
    // Menu items 0..7 of the assignment menu; items above 7 do nothing.
    virtual int32_t OnContextMenuItem(int32_t item);
    void SetValueConverter(ZVBValueConverter converter) { m_converter = converter; }
    // table must hold count colours; indices outside the table give entry 0.
    void SetColourTable(const platform::gui::Color* table, int32_t count);
    // Takes the parameter's value; false without a parameter.
    virtual bool UpdateFromParameter(ZVBParameterBase* parameter);

    bool IsTracking() const { return m_tracking; }
    bool IsHovering() const { return m_hovering; }
    int32_t GetPressButtons() const { return m_pressButtons; }

protected:
    // TextToValue for a given parameter (a control that shows several).
    float TextToValueOf(ZVBParameterBase* parameter, const char* text);
    // Sets the value from a wheel turn and reports it: a gesture of its own, or part of the
    // press being tracked (so the host never sees one gesture inside another).
    void ApplyWheelValue(platform::gui::DrawContext& context, float value);

    int32_t m_tag;
    float m_value = 0.0f;
    float m_oldValue = 0.0f;
    float m_wheelIncrement = 0.1f;
    int32_t m_pressButtons = 0;
    uint64_t m_lastClickTime = 0;
    bool m_textEntryEnabled = true;
    bool m_tracking = false;
    bool m_hovering = false;
    bool m_busy = false;
    ZVBVstEditor* m_editor = nullptr;
    const platform::gui::Color* m_colours = kDefaultColours;
    int32_t m_colourCount = kColourCount;
    ZVBValueConverter m_converter = nullptr;
    platform::gui::Point m_lastClick{-1, -1};
    platform::gui::Point m_pressPoint{-1, -1};
    platform::gui::Point m_lastDrag{-1, -1};
    std::unique_ptr<ZVBPopupButtonItem> m_contextMenu;
};

} // namespace ZVBLibrary
