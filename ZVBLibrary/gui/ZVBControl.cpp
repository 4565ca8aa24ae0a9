/*
 * Binds a toolkit view to one parameter of the editor's current program. A press enters through
 * mouse; update then polls pointer and buttons to produce drags, the release, hover changes and
 * the redraw. New values are stored with SetValue and passed by ReportChange to the parameter and
 * the editor, between BeginEdit and EndEdit for gestures. Attach has to run first, since
 * parameters, window and clock are reached through the editor. The same class builds the
 * assignment menu, carries out its items and runs the typed entry.
 */
#include "ZVBLibrary/gui/ZVBControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/gui/ZVBContextListener.h"
#include "ZVBLibrary/gui/ZVBDrawContext.h"
#include "ZVBLibrary/gui/ZVBEditDialog.h"
#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"
#include "platform/gui/GuiDrawContext.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

namespace
{

// These are compared for equality with the button state, so a press with a further modifier held
// matches neither.
constexpr int32_t kAltLeft = gui::kLButton | gui::kAlt;
constexpr int32_t kShiftLeft = gui::kLButton | gui::kShift;
constexpr uint32_t kFlagNoReset = 256;
// Lies far outside 0..1, so an m_oldValue set to it can never equal a real value.
constexpr float kRedrawNextUpdate = -9999999.0f;

bool Inside(const gui::Rect& rect, gui::Point where)
{
    // Right and bottom edges count as inside.
    return where.x >= rect.left && where.x <= rect.right && where.y >= rect.top && where.y <= rect.bottom;
}

bool SamePoint(gui::Point a, gui::Point b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

const gui::Color ZVBControl::kDefaultColours[kColourCount] = {
    {144, 48, 48, 0}, {48, 144, 48, 0}, {48, 48, 144, 0}, {144, 144, 48, 0}};

ZVBControl::ZVBControl(const gui::Rect& size, int32_t tag) : gui::View(size), m_tag(tag) {}

ZVBControl::~ZVBControl()
{
    // The editor holds pointers to this control, so both have to be dropped before it goes. The
    // editor must therefore still exist when an attached control is destroyed.
    if (m_editor != nullptr)
    {
        m_editor->SetTrackingControl(this, false);
        m_editor->DisconnectControl(this);
    }
}

bool ZVBControl::Attach(ZVBVstEditor* editor)
{
    m_editor = editor;
    ZVBParameterBase* parameter = GetParameter(-1);
    if (parameter != nullptr)
    {
        const float range = parameter->GetMax() - parameter->GetMin();
        // One wheel unit moves the parameter by 1 in its own units: a range of 0..10 gives 0.1. An
        // empty or non-finite range gives 0, and the wheel then changes nothing.
        m_wheelIncrement = range != 0.0f && std::isfinite(range) ? 1.0f / range : 0.0f;
    }
    return m_editor != nullptr && parameter != nullptr;
}

void ZVBControl::SetValue(float value)
{
    // Clamping would let NaN through, so it is dropped and the old value stays. Infinities end at
    // 0 or 1.
    if (std::isnan(value))
        return;
    m_value = std::clamp(value, 0.0f, 1.0f);
}

// ---- IZVBControl ----

ZVBParameterBase* ZVBControl::GetParameter(int32_t index)
{
    // Looked up afresh on each call because the current program can change; keep no pointer across
    // anything that may switch programs.
    if (m_editor == nullptr)
        return nullptr;
    ZVBVstPreset* program = m_editor->GetCurrentProgram();
    if (program == nullptr)
        return nullptr;
    return program->GetParameter(index < 0 ? m_tag : index);
}

void ZVBControl::ValueChanged(ZVBDrawContext*, int32_t tag)
{
    ReportChange(nullptr, false, tag);
}

ZVBWindowRef ZVBControl::GetWindow()
{
    if (m_editor == nullptr || m_editor->GetWindow() == nullptr)
        return 0;
    return m_editor->GetWindow()->GetSystemHandle();
}

bool ZVBControl::GetViewRect(ZVBViewRect* rect)
{
    if (rect == nullptr)
        return false;
    *rect = getViewSize();
    return true;
}

// Works in two directions: with fromControl set, the control's value is written into the
// parameter; otherwise the parameter already holds the new value and is only read and marked as
// changed. Either way the editor is told the normalised value.
void ZVBControl::ReportChange(gui::DrawContext* context, bool fromControl, int32_t tag)
{
    ZVBParameterBase* parameter = GetParameter(-1);
    if (parameter == nullptr)
        return;
    if (tag != parameter->GetID())
    {
        // Another tag is resolved in the preset that owns this control's parameter, so both belong
        // to the same program.
        ZVBVstPreset* program = parameter->GetOwnerPreset();
        parameter = program != nullptr ? program->GetParameter(tag) : nullptr;
        if (parameter == nullptr)
            return;
    }
    // A non-zero answer means the editor has dealt with the change, and nothing more is stored or
    // sent. This has to come before the parameter is written.
    if (m_editor == nullptr ||
        m_editor->InterceptValueChange(context, fromControl ? this : nullptr, parameter) != 0)
        return;
    float normalised = 0.0f;
    if (fromControl)
    {
        normalised = m_value;
        parameter->SetNormalized(normalised);
    }
    else
    {
        normalised = parameter->GetNormalized();
        parameter->SetChanged(1);
    }
    m_editor->ParameterChangedFromGUI(tag, normalised);
}

// ---- Mouse ----

gui::MouseResult ZVBControl::mouse(gui::DrawContext& context, gui::Point where, int32_t buttons)
{
    OnMouseDown(context, where, buttons);
    return gui::MouseResult::kHandled;
}

void ZVBControl::update(gui::DrawContext& context)
{
    TrackMouse(context);
}

bool ZVBControl::onWheel(gui::DrawContext& context, gui::Point, float distance)
{
    if (!getMouseEnabled() || GetParameter(-1) == nullptr || !std::isfinite(distance))
        return false;
    // The limit keeps a huge distance from producing an extreme step. With a range of 10, a
    // distance of 2 adds 0.2 to the current value.
    const float step = std::clamp(distance, -1000.0f, 1000.0f) * m_wheelIncrement;
    ApplyWheelValue(context, m_value + step);
    return true;
}

void ZVBControl::ApplyWheelValue(gui::DrawContext& context, float value)
{
    // During a drag the edit is already open, and ending it here would close the drag's edit
    // early. Only a wheel move on its own opens and closes one.
    const bool ownGesture = !m_tracking;
    if (ownGesture)
        BeginEdit();
    SetValue(value);
    ReportChange(&context, true, m_tag);
    setDirty(true);
    if (ownGesture)
        EndEdit();
}

int32_t ZVBControl::CheckEditModifiers(int32_t buttons)
{
    ZVBParameterBase* parameter = GetParameter(-1);
    if (!getMouseEnabled() || parameter == nullptr)
        return 1;
    // Shift with the left button sets the edit flag to 0, any other button state sets it to 1. A
    // return of 1 means the control cannot be edited.
    parameter->SetEditFlag(buttons == kShiftLeft ? 0 : 1);
    return 0;
}

int32_t ZVBControl::OnMouseDown(gui::DrawContext& context, gui::Point where, int32_t buttons)
{
    ZVBParameterBase* parameter = GetParameter(-1);
    if (!getMouseEnabled() || parameter == nullptr)
        return 1;
    // Once result is non-zero the press has been used up, by a reset or the entry dialog, and no
    // drag starts.
    int32_t result = 0;
    if (buttons == kAltLeft && parameter->HasFlags(kFlagNoReset) == 0)
        result = ResetToDefault(&context, parameter);
    else
        CheckEditModifiers(buttons);
    const gui::Point position = where;
    if (buttons == gui::kLButton && result == 0)
    {
        const uint64_t now = GetTicks();
        const uint64_t dt = now - m_lastClickTime;
        // A double click needs the same point and a gap of more than 1 tick but less than the
        // window's limit. Without a window the limit is 0, so none is recognised.
        if (SamePoint(position, m_lastClick) && now > m_lastClickTime && dt > 1 && dt < GetDoubleClickTime())
        {
            result = EditValueAsText(context, where);
            // Forgetting the click keeps a third quick press from counting as another double
            // click.
            m_lastClickTime = 0;
            m_lastClick = gui::Point(-1, -1);
        }
        else
        {
            m_lastClickTime = now;
            m_lastClick = position;
        }
    }
    if (buttons == gui::kRButton && m_contextMenu)
    {
        ZVBDrawContext menuContext(&context);
        m_contextMenu->ShowAt(&menuContext, gui::Point(where.x - 2, where.y - 2), this);
    }
    // Opens the gesture that TrackMouse later closes. Tracking is set and the edit begun before
    // the press handler runs, so a value it reports already lies inside the edit. A second press
    // during tracking opens no second one.
    if (result == 0 && (buttons & gui::kLButton) != 0 && !m_tracking)
    {
        m_pressButtons = buttons;
        m_tracking = true;
        m_pressPoint = position;
        m_lastDrag = position;
        if (m_editor != nullptr)
            m_editor->SetTrackingControl(this, true);
        BeginEdit();
        return OnMouseButton(context, where, 1);
    }
    return result;
}

int32_t ZVBControl::TrackMouse(gui::DrawContext& context)
{
    // Handlers called below may lead back here; the flag turns such a nested call into a no-op.
    if (m_busy)
        return 0;
    m_busy = true;
    int32_t result = 0;
    gui::Window* window = m_editor != nullptr ? m_editor->GetWindow() : nullptr;
    // Without a window the buttons read as 0, so a gesture still open is finished as a release at
    // the last known point.
    const gui::Point position = window != nullptr ? window->GetPointer() : m_lastDrag;
    const int32_t buttons = window != nullptr ? window->GetButtons() : 0;
    if (m_tracking && (buttons & gui::kLButton) != 0)
    {
        if (!SamePoint(position, m_lastDrag))
        {
            // The first movement discards the press point, so coming back to it is no click: press
            // at (40,40), move to (42,40), return and release, and OnClick is not called.
            if (SamePoint(m_pressPoint, m_lastDrag))
                m_pressPoint = gui::Point(-1, -1);
            const gui::Point delta(position.x - m_lastDrag.x, position.y - m_lastDrag.y);
            m_lastDrag = position;
            result |= OnMouseDrag(context, position, delta);
        }
    }
    else if (m_tracking)
    {
        // The order matters: click, then release handler, then EndEdit, so that values reported by
        // either handler still fall inside the edit.
        if (SamePoint(position, m_pressPoint))
            result |= OnClick(context, position);
        result |= OnMouseButton(context, position, 0);
        m_tracking = false;
        m_pressButtons = 0;
        m_pressPoint = gui::Point(-1, -1);
        m_lastDrag = gui::Point(-1, -1);
        if (m_editor != nullptr)
            m_editor->SetTrackingControl(this, false);
        EndEdit();
    }
    if (window != nullptr)
    {
        const bool inside = Inside(getViewSize(), position);
        if (inside && !m_hovering)
        {
            m_hovering = true;
            result |= OnMouseEnter(context, position);
        }
        else if (!inside && m_hovering)
        {
            m_hovering = false;
            result |= OnMouseExit(context, position);
        }
    }
    // Draws last, so changes made by the handlers above show in the same pass.
    if (isDirty() && isVisible())
    {
        draw(context);
        setDirty(false);
    }
    m_busy = false;
    return result;
}

// ---- The assignment menu ----

void ZVBControl::SetupContextMenu(uint32_t flags, const ZVBContextMenuCallback& callback)
{
    ReleaseContextMenu();
    // The number is what OnContextMenuItem receives, so a new entry needs a case there and a wider
    // bound check. Entries marked unassign get the listener that shows the key shortcut; the MIDI
    // entry is not marked, as that text would not fit it.
    struct Item
    {
        const char* text;
        int32_t number;
        bool unassign;
    };
    static constexpr Item kIncreaseDecrease[] = {{"Assign Shortcut for Increase", 2, false},
                                                 {"Assign Shortcut for Decrease", 3, false},
                                                 {"Unassign Inc Shortcut", 4, true},
                                                 {"Unassign Dec Shortcut", 5, true}};
    static constexpr Item kShortcut[] = {{"Assign keyboard shortcut", 0, false},
                                         {"Unassign shortcut", 1, true}};
    static constexpr Item kMidi[] = {{"Assign Midi Controller", 6, false},
                                     {"Unassign Midi Controller", 7, false}};
    try
    {
        m_contextMenu = std::make_unique<ZVBPopupButtonItem>("");
        m_contextMenu->SetWindow(GetWindow());
        auto add = [this](const Item& item)
        {
            ZVBPopupItemListener* listener = item.unassign ? new ZVBKeyUnassignListener(nullptr, item.number)
                                                           : new ZVBContextListener(nullptr, item.number);
            m_contextMenu->AddItemWithListener(item.text, listener);
        };
        // Shortcut entries need the flag, an editor, and an editor that can assign keys. The
        // increase and decrease set replaces the plain pair.
        if ((flags & kZVBMenuKeyShortcut) != 0 && m_editor != nullptr && m_editor->CanAssignKeys() != 0)
        {
            if ((flags & kZVBMenuIncreaseDecrease) != 0)
            {
                for (const Item& item : kIncreaseDecrease)
                    add(item);
                m_contextMenu->AddSeparator();
            }
            else
                for (const Item& item : kShortcut)
                    add(item);
        }
        if ((flags & kZVBMenuMidiController) != 0)
            for (const Item& item : kMidi)
                add(item);
        if (callback)
        {
            if (m_contextMenu->GetItemCount() > 0)
                m_contextMenu->AddSeparator();
            // The callback may add its own entries, but the menu stays owned by the control. If it
            // throws, the whole menu is dropped.
            callback(m_contextMenu.get(), this);
        }
    }
    catch (...)
    {
        // A menu that cannot be built is not offered.
        m_contextMenu.reset();
        return;
    }
    // An empty menu is removed, so a right click opens nothing.
    if (m_contextMenu->GetItemCount() == 0)
        ReleaseContextMenu();
}

void ZVBControl::ReleaseContextMenu()
{
    m_contextMenu.reset();
}

void ZVBControl::InvalidateRect(const gui::Rect& rect)
{
    gui::Window* window = m_editor != nullptr ? m_editor->GetWindow() : nullptr;
    if (window == nullptr)
        return;
    window->Invalidate(rect.Clamped16());
}

// ---- Texts ----

void ZVBControl::FormatValue(char* text, size_t size, float value)
{
    if (text == nullptr || size == 0)
        return;
    text[0] = '\0';
    // A converter takes precedence over the parameter's own formatting. Its last argument selects
    // the direction: 0 writes text from the value, 1 reads a value from the text. The terminator
    // is set afterwards in case it filled the buffer.
    if (m_converter != nullptr)
    {
        m_converter(text, size, value, 0);
        text[size - 1] = '\0';
        return;
    }
    if (ZVBParameterBase* parameter = GetParameter(-1))
        parameter->GetDisplayWithUnit(text, size, value);
}

void ZVBControl::GetValueText(char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    text[0] = '\0';
    ZVBParameterBase* parameter = GetParameter(-1);
    if (parameter == nullptr)
        return;
    if (m_converter != nullptr)
    {
        m_converter(text, size, parameter->GetValue(), 0);
        text[size - 1] = '\0';
        return;
    }
    // Without the unit, unlike FormatValue; EditValueAsText offers this text for editing.
    parameter->GetDisplay(text, size);
}

uint32_t ZVBControl::GetDoubleClickTime()
{
    gui::Window* window = m_editor != nullptr ? m_editor->GetWindow() : nullptr;
    return window != nullptr ? window->GetDoubleClickMilliseconds() : 0;
}

gui::Color ZVBControl::GetColour()
{
    ZVBParameterBase* parameter = GetParameter(-1);
    const int32_t index = parameter != nullptr ? parameter->GetColourIndex() : 0;
    if (m_colours == nullptr || m_colourCount <= 0)
        return kDefaultColours[0];
    // An index outside the table falls back to its first colour.
    return index >= 0 && index < m_colourCount ? m_colours[index] : m_colours[0];
}

void ZVBControl::SetColourTable(const gui::Color* table, int32_t count)
{
    if (table == nullptr || count <= 0)
    {
        m_colours = kDefaultColours;
        m_colourCount = kColourCount;
        return;
    }
    // Only the pointer is kept, so the table has to outlive its use here. A null or empty table
    // restores the defaults.
    m_colours = table;
    m_colourCount = count;
}

uint64_t ZVBControl::GetTicks()
{
    return m_editor != nullptr ? m_editor->GetTicks() : 0;
}

float ZVBControl::TextToValue(const char* text)
{
    return TextToValueOf(GetParameter(-1), text);
}

float ZVBControl::TextToValueOf(ZVBParameterBase* parameter, const char* text)
{
    if (parameter == nullptr || text == nullptr)
        return 0.0f;
    float value = 0.0f;
    if (m_converter != nullptr)
    {
        // The converter takes a writable buffer, so the text is copied; anything beyond 255
        // characters is cut off.
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), "%s", text);
        value = m_converter(buffer, sizeof(buffer), parameter->GetValue(), 1);
    }
    else
    {
        // The parameter does the parsing itself, so it already holds the typed value when this
        // returns.
        parameter->SetFromText(text);
        value = parameter->GetValue();
    }
    // The limits may be given in reverse order, and clamp needs the lower one first. With limits
    // 100 and 0, a typed 150 becomes 100.
    const float low = std::min(parameter->GetMin(), parameter->GetMax());
    const float high = std::max(parameter->GetMin(), parameter->GetMax());
    if (!std::isfinite(value))
        value = parameter->GetValue();
    return std::clamp(value, low, high);
}

uint32_t ZVBControl::GetParameterAssignment()
{
    ZVBParameterBase* parameter = GetParameter(-1);
    return parameter != nullptr ? parameter->GetAssignmentWord() : 0;
}

void ZVBControl::BeginEdit()
{
    if (m_editor != nullptr)
        m_editor->beginEdit(m_tag);
}

void ZVBControl::EndEdit()
{
    if (m_editor != nullptr)
        m_editor->endEdit(m_tag);
}

int32_t ZVBControl::SetBitmap(int32_t index, int32_t bitmapId)
{
    gui::Bitmap* bitmap = ZVBPictureList::GetBitmap(bitmapId);
    if (bitmap == nullptr)
        return kZVBErrNoBitmap;
    const int32_t result = SetBitmapAt(index, bitmap);
    if (result < 0)
        return result;
    setDirty(true);
    // Dirty mark and impossible old value together make the next update redraw even though the
    // value itself has not changed.
    m_oldValue = kRedrawNextUpdate;
    return 0;
}

int32_t ZVBControl::SetBitmapAt(int32_t, gui::Bitmap*)
{
    return kZVBErrBitmapNotSupported;
}

int32_t ZVBControl::OnMouseButton(gui::DrawContext&, gui::Point, int32_t)
{
    return 0;
}

int32_t ZVBControl::OnClick(gui::DrawContext&, gui::Point)
{
    return 0;
}

int32_t ZVBControl::OnMouseDrag(gui::DrawContext&, gui::Point, gui::Point)
{
    return 0;
}

int32_t ZVBControl::OnMouseEnter(gui::DrawContext&, gui::Point)
{
    return 0;
}

int32_t ZVBControl::OnMouseExit(gui::DrawContext&, gui::Point)
{
    return 0;
}

int32_t ZVBControl::EditValueAsText(gui::DrawContext& context, gui::Point where)
{
    ZVBParameterBase* parameter = GetParameter(-1);
    // Returning 0 lets OnMouseDown treat the press as an ordinary one. Once the dialog has run the
    // answer is 1 even if it was cancelled, so no drag starts.
    if (!m_textEntryEnabled || parameter == nullptr)
        return 0;
    char text[256];
    GetValueText(text, sizeof(text));
    ZVBEditDialog dialog(1);
    dialog.SetParentWindow(GetWindow());
    dialog.SetText(text);
    dialog.ResetState(1);
    const gui::Point offset = context.GetOffset();
    if (dialog.RunAt(where.x + offset.x, where.y + offset.y, 1.0f, kZVBEntrySampleText) == 1)
    {
        const float value = TextToValue(dialog.GetText());
        BeginEdit();
        // Fetched again because the program may have changed while the dialog was open.
        parameter = GetParameter(-1);
        if (parameter != nullptr)
        {
            // The value is in the parameter's units and is normalised through the parameter: with
            // a range of 0..200, a linear parameter turns 50 into 0.25. The control has to take it
            // over before ReportChange, which writes the control's value back.
            parameter->SetValue(value);
            SetValue(parameter->GetNormalized());
            parameter->SetChanged(1);
            ReportChange(&context, true, m_tag);
        }
        EndEdit();
    }
    return 1;
}

int32_t ZVBControl::ResetToDefault(gui::DrawContext* context, ZVBParameterBase* parameter)
{
    if (parameter == nullptr || parameter->HasFlags(kFlagNoReset) != 0)
        return 0;
    parameter->SetEditFlag(0);
    parameter->ResetToDefault();
    // Reported as not coming from the control, so the default just set is read from the parameter
    // rather than overwritten with the control's old value.
    ReportChange(context, false, parameter->GetID());
    return 1;
}

int32_t ZVBControl::OnContextMenuItem(int32_t item)
{
    ZVBParameterBase* parameter = GetParameter(-1);
    if (parameter == nullptr || m_editor == nullptr || item < 0 || item > 7)
        return 0;
    switch (item)
    {
    case 0:
    case 2:
    case 3:
        return m_editor->AssignKeyShortcut(parameter->GetID());
    case 1:
    case 4:
    case 5:
        parameter->ClearKeyAssignment();
        return 1;
    case 6:
        return m_editor->AssignMidiController(parameter->GetID());
    default:
        return m_editor->UnassignMidiController(parameter->GetID());
    }
}

bool ZVBControl::UpdateFromParameter(ZVBParameterBase* parameter)
{
    if (parameter == nullptr)
        return false;
    // Brings a parameter change to the screen without reporting it, so nothing is sent back to the
    // editor.
    SetValue(parameter->GetNormalized());
    setDirty(true);
    return true;
}

} // namespace ZVBLibrary
