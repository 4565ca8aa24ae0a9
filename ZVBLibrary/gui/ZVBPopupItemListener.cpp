/*
 * Connects popup menu items to parameters. UpdateItem brings an item's tick or text in line with
 * the parameter, and Execute carries out the choice and then reports the change through the
 * control. Both find the parameter by the listener's ID through the control they are given, so the
 * listener stores no parameter pointer. A missing control, parameter or item is thrown as an
 * error: Execute bodies run inside Guarded, which turns it into the answer 1, while UpdateItem
 * lets it pass to its caller.
 */
#include "ZVBLibrary/gui/ZVBPopupItemListener.h"

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/ZVBString.h"
#include "ZVBLibrary/gui/ZVBEditDialog.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "common/CommonResult.h"

#include <bit>
#include <cmath>

namespace ZVBLibrary
{

namespace
{

constexpr size_t kTextSize = 256;

} // namespace

// ---- ZVBPopupItemListener ----

ZVBParameterBase& ZVBPopupItemListener::RequireParameter(IZVBControl* control) const
{
    // A null control and an unknown ID end in the same error, so callers can use the reference
    // unchecked.
    ZVBParameterBase* parameter = control != nullptr ? control->GetParameter(m_id) : nullptr;
    if (parameter == nullptr)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    return *parameter;
}

ZVBPopupMenuItem& ZVBPopupItemListener::RequireItem() const
{
    if (m_item == nullptr)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    return *m_item;
}

// Does not check control. Callers test it themselves or call RequireParameter first, which throws
// on null; keep that order.
void ZVBPopupItemListener::Report(IZVBControl* control, ZVBDrawContext* context) const
{
    control->ValueChanged(context, m_id);
}

// Answers 0 when the action ran to its end and 1 when it threw anything at all. Changes made
// before the throw are not undone.
template <class Action> int32_t ZVBPopupItemListener::Guarded(Action action) const
{
    try
    {
        action();
        return 0;
    }
    catch (...)
    {
        return 1;
    }
}

// ---- Commands ----

int32_t ZVBCommandItemListener::Execute(IZVBControl* control, ZVBDrawContext* context)
{
    // Without a control or context nothing is reported, yet the answer is still 0.
    if (control != nullptr && context != nullptr)
    {
        Report(control, context);
    }
    return 0;
}

int32_t ZVBMultiCommandListener::UpdateItem(IZVBControl* control, ZVBDrawContext* context)
{
    const bool chosen = RequireParameter(control).GetValueInt() == GetChoice();
    RequireItem().SetFlags(kZVBMenuChecked, chosen);
    return 0;
}

int32_t ZVBMultiCommandListener::Execute(IZVBControl* control, ZVBDrawContext* context)
{
    return Guarded(
        [&]
        {
            // The choice is written as a plain value, not a normalized one, to match the
            // GetValueInt comparison that sets the tick.
            RequireParameter(control).SetValue(static_cast<float>(GetChoice()));
            Report(control, context);
        });
}

int32_t ZVBEditCommandListener::Execute(IZVBControl* control, ZVBDrawContext* context)
{
    return Guarded(
        [&]
        {
            ZVBParameterBase& parameter = RequireParameter(control);
            ZVBViewRect view;
            if (!control->GetViewRect(&view))
            {
                CommonThrow(kCommonErrNoMemory);
            }
            char display[kTextSize] = {0};
            parameter.GetDisplay(display, sizeof display);
            // The dialog is placed by the middle of the control: edges 10 and 50 give x = 30.
            const int32_t x = view.left + (view.right - view.left) / 2;
            const int32_t y = view.top + (view.bottom - view.top) / 2;

            ZVBEditDialog dialog(1);
            dialog.SetParentWindow(control->GetWindow());
            dialog.SetText(display);
            dialog.ResetState(1);
            // The text is handed to the parameter only after the dialog was accepted. A cancelled
            // dialog or a text answered with 0 reports nothing, but Execute still answers 0.
            if (dialog.RunAt(x, y, 1.0f, kSampleText) == kZVBEditAccepted &&
                parameter.SetFromText(dialog.GetText()) != 0)
            {
                Report(control, context);
            }
        });
}

int32_t ZVBResetCommandListener::Execute(IZVBControl* control, ZVBDrawContext* context)
{
    return Guarded(
        [&]
        {
            // Writes plain 0; no default is asked of the parameter.
            RequireParameter(control).SetValue(0.0f);
            Report(control, context);
        });
}

ZVBResetAllCommandListener::ZVBResetAllCommandListener(ZVBPopupMenuItem* item, int32_t count,
                                                       const int32_t* ids)
    : ZVBCommandItemListener(item, 0)
{
    if (ids != nullptr && count > 0)
    {
        // The IDs are copied, so the caller's array may go away afterwards. A null array or a
        // count below 1 leaves the list empty, and Execute then resets nothing.
        m_ids.assign(ids, ids + count);
    }
}

int32_t ZVBResetAllCommandListener::Execute(IZVBControl* control, ZVBDrawContext* context)
{
    return Guarded(
        [&]
        {
            if (control == nullptr)
            {
                CommonThrow(kCommonErrNoMemory);
            }
            // Every ID is checked before the first reset, so a missing one leaves all as they were.
            std::vector<ZVBParameterBase*> parameters;
            parameters.reserve(m_ids.size());
            for (const int32_t id : m_ids)
            {
                ZVBParameterBase* parameter = control->GetParameter(id);
                if (parameter == nullptr)
                {
                    CommonThrow(kCommonErrNoMemory);
                }
                parameters.push_back(parameter);
            }
            // Both lists have the same order and length, so one index gives a parameter and its
            // ID. Each reset is reported before the next one is made, and an ID listed twice is
            // reset and reported twice.
            for (size_t index = 0; index < parameters.size(); ++index)
            {
                parameters[index]->SetValue(0.0f);
                control->ValueChanged(context, m_ids[index]);
            }
        });
}

// ---- Values ----

ZVBRangeParameterListener::ZVBRangeParameterListener(ZVBPopupMenuItem* item, int32_t id, float value)
    : ZVBPopupItemListener(item, id, std::bit_cast<uint32_t>(value))
{
}

float ZVBRangeParameterListener::GetValue() const
{
    // Reads back the exact bits the constructor stored in the integer field. A numeric conversion
    // there would turn 1.5 into 1.
    return std::bit_cast<float>(m_data);
}

bool ZVBRangeParameterListener::Marks(float plainValue, float listenerValue)
{
    // Rounds the parameter's value to hundredths, halves away from zero: 2.504 becomes 250.4, then
    // 250, then 2.5, and -2.504 becomes -2.5. The listener's value is not rounded and the
    // comparison is exact.
    const float scaled = plainValue * 100.0f;
    const float rounded = plainValue >= 0.0f ? std::floor(scaled + 0.5f) : std::ceil(scaled - 0.5f);
    return rounded * 0.01f == listenerValue;
}

int32_t ZVBRangeParameterListener::UpdateItem(IZVBControl* control, ZVBDrawContext* context)
{
    ZVBParameterBase& parameter = RequireParameter(control);
    ZVBPopupMenuItem& item = RequireItem();
    char display[kTextSize] = {0};
    // The text shows the value this item would set, while the tick below depends on the
    // parameter's present value.
    parameter.GetDisplayWithUnit(display, sizeof display, GetValue());
    item.SetName((std::string(" ") + display).c_str());
    item.SetFlags(kZVBMenuChecked, Marks(parameter.GetValue(), GetValue()));
    return 0;
}

int32_t ZVBRangeParameterListener::Execute(IZVBControl* control, ZVBDrawContext* context)
{
    return Guarded(
        [&]
        {
            RequireParameter(control).SetValue(GetValue());
            Report(control, context);
        });
}

int32_t ZVBOnOffParameterListener::UpdateItem(IZVBControl* control, ZVBDrawContext* context)
{
    const bool on = RequireParameter(control).GetNormalized() >= 0.5f;
    // Data 1 marks the "on" item and other data the "off" item. At 0.3 the parameter counts as
    // off, so the "off" item is ticked because both sides are false; exactly 0.5 counts as on.
    RequireItem().SetFlags(kZVBMenuChecked, on == (m_data == 1));
    return 0;
}

int32_t ZVBOnOffParameterListener::Execute(IZVBControl* control, ZVBDrawContext* context)
{
    return Guarded(
        [&]
        {
            RequireParameter(control).SetNormalized(m_data == 1 ? 1.0f : 0.0f);
            Report(control, context);
        });
}

// ---- Sub-menu titles ----

ZVBDisplayListener::ZVBDisplayListener(ZVBPopupMenuItem* item, int32_t id)
    : ZVBPopupItemListener(item, id, 0), m_useParameterName(item == nullptr || item->GetName()[0] == '\0'),
      m_label(m_useParameterName ? std::string() : ZVBCutUtf8(item->GetName(), kMaxLabel))
{
}

void ZVBDisplayListener::SetTitle(ZVBParameterBase& parameter, const char* value)
{
    ZVBPopupMenuItem& item = RequireItem();
    // The label was taken from the item when the listener was built, because SetName below
    // replaces the item's text. Reading it back here would make "Gain = 3" grow into "Gain = 3 =
    // 4" at the next update.
    std::string label = m_label;
    if (m_useParameterName)
    {
        // For an item that had no text at construction the name is asked anew each time, so a
        // renamed parameter shows its present name.
        char name[kTextSize] = {0};
        parameter.GetName(name);
        label = name;
    }
    ZVBString title;
    title.Format("%s = %s", label.c_str(), value);
    item.SetName(title.GetText());
}

int32_t ZVBRangeDisplayListener::UpdateItem(IZVBControl* control, ZVBDrawContext* context)
{
    ZVBParameterBase& parameter = RequireParameter(control);
    char display[kTextSize] = {0};
    parameter.GetDisplay(display, sizeof display);
    SetTitle(parameter, display);
    return 0;
}

int32_t ZVBOnOffDisplayListener::UpdateItem(IZVBControl* control, ZVBDrawContext* context)
{
    ZVBParameterBase& parameter = RequireParameter(control);
    // Uses the same 0.5 limit as the on/off items, so title and ticks agree. Both words are three
    // characters long.
    SetTitle(parameter, parameter.GetNormalized() >= 0.5f ? "ON " : "OFF");
    return 0;
}

} // namespace ZVBLibrary
