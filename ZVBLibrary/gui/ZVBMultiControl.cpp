/*
 * Lets one view carry several tagged values and keeps each bound to its own parameter. A change
 * made in the view goes through NotifyValueAt to valueChanged, which writes the parameter and
 * tells the editor; a change made elsewhere comes back through UpdateFromParameter. Value 0 is the
 * control itself and the others are items it owns, so lookups that find no item fall back to value
 * 0 rather than to null. Drawing is shared: the items have no picture of their own, and the dirty
 * state of the control stands for all of them.
 */
#include "ZVBLibrary/gui/ZVBMultiControl.h"

#include <algorithm>
#include <cmath>

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/gui/ZVBEditDialog.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

namespace
{

constexpr int32_t kAltLeft = gui::kLButton | gui::kAlt;
constexpr uint32_t kFlagNoReset = 256;
// Marks a value as never drawn, so the next update draws it.
constexpr float kRedrawValue = -1.0f;

// Runs in the initialiser list of CControlItems, before anything is allocated: with a count of 0,
// the array size count - 1 would wrap to a huge size_t.
int32_t CheckedCount(int32_t count)
{
    if (count < 1)
        throw static_cast<long>(kZVBErrValueCount);
    return count;
}

} // namespace

// ---- CVirtualControl ----

CVirtualControl::CVirtualControl(const gui::Rect& size, CControlListener* listener, int32_t tag,
                                 CMultiControl* owner)
    : m_rect(size), m_listener(listener), m_owner(owner), m_tag(tag)
{
}

void CVirtualControl::SetValue(float value)
{
    // NaN compares false with both bounds, so clamp would let it through into m_value.
    if (!std::isnan(value))
        m_value = std::clamp(value, 0.0f, 1.0f);
}

float CVirtualControl::GetValueByTag(int32_t tag)
{
    return tag == GetTag() ? GetValue() : 0.0f;
}

void CVirtualControl::draw(gui::DrawContext& context)
{
    // A CMultiControl passes itself as its own owner, so without the comparison with this its draw
    // would call itself without end. The same test guards update.
    if (m_owner != nullptr && m_owner != this)
        m_owner->draw(context);
    setDirty(false);
}

void CVirtualControl::update(gui::DrawContext& context)
{
    if (m_owner != nullptr && m_owner != this)
        m_owner->update(context);
    else if (isDirty())
        draw(context);
}

// ---- CControlItems ----

CControlItems::CControlItems(CMultiControl* owner, int32_t count)
    : m_owner(owner), m_count(CheckedCount(count))
{
    // The owner is still being constructed here, but its CVirtualControl base is complete, and the
    // rectangle and listener come from non-virtual getters of that base. A count of 1 gives an
    // empty array.
    m_items = std::make_unique<std::unique_ptr<CVirtualControl>[]>(static_cast<size_t>(m_count - 1));
    for (int32_t k = 0; k + 1 < m_count; ++k)
        m_items[k] =
            std::make_unique<CVirtualControl>(owner->GetControlRect(), owner->GetListener(), k + 1, owner);
}

CControlItems::~CControlItems() = default;

CVirtualControl* CControlItems::GetItem(int32_t k) const
{
    // Written as k + 1 >= m_count because there is one item fewer than there are values: with 4
    // values, k runs from 0 to 2.
    if (k < 0 || k + 1 >= m_count)
        return m_owner;
    return m_items[k].get();
}

CVirtualControl* CControlItems::FindItemByTag(int32_t tag) const
{
    // With duplicate tags the lowest item wins. The owner's own tag is not searched for: it is
    // found by falling through, and so is an unknown tag.
    for (int32_t k = 0; k + 1 < m_count; ++k)
        if (m_items[k]->GetTag() == tag)
            return m_items[k].get();
    return m_owner;
}

// ---- CMultiControl ----

CMultiControl::CMultiControl(const gui::Rect& size, CControlListener* listener, const int32_t* tags,
                             int32_t count)
    : CVirtualControl(size, listener, tags != nullptr && count > 0 ? tags[0] : 0, this), m_items(this, count),
      m_count(count)
{
    m_tags = std::make_unique<int32_t[]>(static_cast<size_t>(m_count));
    for (int32_t i = 0; i < m_count; ++i)
        m_tags[i] = tags != nullptr ? tags[i] : i;
    // Value 0's tag is the control's own, given to the base above (its setter may not be
    // reached yet while the control is being made).
    for (int32_t i = 1; i < m_count; ++i)
        m_items.GetItem(i - 1)->SetTag(m_tags[i]);
}

CMultiControl::~CMultiControl() = default;

CVirtualControl* CMultiControl::GetControlAt(int32_t i)
{
    if (i <= 0 || i >= m_count)
        return this;
    return m_items.GetItem(i - 1);
}

void CMultiControl::SetAllListeners(CControlListener* listener)
{
    SetListener(listener);
    for (int32_t k = 0; k + 1 < m_count; ++k)
        m_items.GetItem(k)->SetListener(listener);
}

float CMultiControl::GetValueByTag(int32_t tag)
{
    return m_items.FindItemByTag(tag)->GetValue();
}

void CMultiControl::SetValueByTag(int32_t tag, float value)
{
    setDirty(true);
    m_items.FindItemByTag(tag)->SetValue(value);
}

float CMultiControl::GetValueAt(int32_t i)
{
    return GetControlAt(i)->GetValue();
}

void CMultiControl::SetValueAt(int32_t i, float value)
{
    // The flag goes on the whole control, not on the item: UpdateMulti compares only value 0 with
    // its old value, so a change of value 1 or above would otherwise go undrawn.
    setDirty(true);
    GetControlAt(i)->SetValue(value);
}

void CMultiControl::SetTagAt(int32_t i, int32_t tag)
{
    // GetControlAt answers a bad index with value 0, so without this check a wrong index would
    // retag the control itself.
    if (i < 0 || i >= m_count)
        return;
    m_tags[i] = tag;
    GetControlAt(i)->SetTag(tag);
}

void CMultiControl::NotifyValueAt(gui::DrawContext* context, int32_t i)
{
    CVirtualControl* control = GetControlAt(i);
    if (CControlListener* listener = control->GetListener())
        listener->valueChanged(context, control);
}

// ---- ZVBMultiControl ----

ZVBMultiControl::ZVBMultiControl(const gui::Rect& size, ZVBVstEditor* editor, const int32_t* tags,
                                 int32_t count)
    : ZVBControl(size, tags != nullptr && count > 0 ? tags[0] : 0), CMultiControl(size, nullptr, tags, count)
{
    // The qualified call binds the editor only; this class's own Attach would also register the
    // control and connect its tags.
    ZVBControl::Attach(editor);
    // CMultiControl was built with a null listener; from here on a change of any value arrives at
    // valueChanged.
    SetAllListeners(this);
}

ZVBMultiControl::~ZVBMultiControl()
{
    if (GetEditor() != nullptr)
        GetEditor()->DisconnectControl(this);
}

bool ZVBMultiControl::Attach(ZVBVstEditor* editor)
{
    if (editor == nullptr)
        return false;
    ZVBControl::Attach(editor);
    if (editor->AddControl(this) == 0)
        return false;
    // Starts at 1 because AddControl has already bound value 0. When the editor refuses the
    // control, none of these tags is connected.
    for (int32_t i = 1; i < GetValueCount(); ++i)
        editor->ConnectControl(this, GetTagAt(i));
    return true;
}

gui::MouseResult ZVBMultiControl::mouse(gui::DrawContext& context, gui::Point where, int32_t buttons)
{
    MouseMulti(context, where, buttons);
    return gui::MouseResult::kHandled;
}

void ZVBMultiControl::valueChanged(gui::DrawContext* context, CVirtualControl* control)
{
    if (control == nullptr)
        return;
    const int32_t tag = control->GetTag();
    // Value 0 is the CVirtualControl base of this very object, so the pointer tells it apart from
    // the items even if tags are equal.
    if (control == static_cast<CVirtualControl*>(this))
    {
        ReportChange(context, true, tag);
        return;
    }
    // The own parameter decides whether anything is reported, as for a single value.
    ZVBParameterBase* own = GetParameter(-1);
    ZVBVstPreset* program = own != nullptr ? own->GetOwnerPreset() : nullptr;
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(tag) : nullptr;
    // A nonzero answer from the editor stops the change here: the parameter keeps its value
    // although the control already holds the new one.
    if (parameter == nullptr || GetEditor() == nullptr ||
        GetEditor()->InterceptValueChange(context, this, parameter) != 0)
        return;
    const float normalised = control->GetValue();
    // The parameter is written before the editor is told, so code reached from the editor call
    // already finds the new value in it.
    parameter->SetNormalized(normalised);
    GetEditor()->ParameterChangedFromGUI(tag, normalised);
}

int32_t ZVBMultiControl::OnMouseDown(gui::DrawContext& context, gui::Point where, int32_t buttons)
{
    // An exact match: with a further modifier held, the press goes to the framework control
    // instead.
    if (buttons != kAltLeft)
        return ZVBControl::OnMouseDown(context, where, buttons);
    for (int32_t i = 0; i < GetValueCount(); ++i)
    {
        ZVBParameterBase* parameter = GetParameterAt(i);
        if (parameter != nullptr && parameter->HasFlags(kFlagNoReset) == 0)
            ResetToDefault(&context, parameter);
    }
    // Answers 1 even if no parameter allowed the reset, so MouseMulti does not pass the press on
    // to MouseContents.
    return 1;
}

void ZVBMultiControl::BeginEdit()
{
    if (GetEditor() == nullptr || GetEditor()->GetCurrentProgram() == nullptr)
        return;
    for (int32_t i = 0; i < GetValueCount(); ++i)
        GetEditor()->beginEdit(GetTagAt(i));
}

void ZVBMultiControl::EndEdit()
{
    if (GetEditor() == nullptr || GetEditor()->GetCurrentProgram() == nullptr)
        return;
    // Uses the same conditions and tags as BeginEdit, so the calls pair up as long as neither the
    // tags nor the presence of a program change during the gesture.
    for (int32_t i = 0; i < GetValueCount(); ++i)
        GetEditor()->endEdit(GetTagAt(i));
}

ZVBParameterBase* ZVBMultiControl::FindParameter(ZVBVstPreset* program, int32_t i)
{
    return program != nullptr ? program->GetParameter(GetTagAt(i)) : nullptr;
}

ZVBParameterBase* ZVBMultiControl::GetParameterAt(int32_t i)
{
    return FindParameter(GetEditor() != nullptr ? GetEditor()->GetCurrentProgram() : nullptr, i);
}

bool ZVBMultiControl::UpdateFromParameter(ZVBParameterBase* parameter)
{
    if (parameter == nullptr)
        return false;
    for (int32_t i = 0; i < GetValueCount(); ++i)
    {
        // Looks in the program of the given parameter, which need not be the current one that
        // GetParameterAt uses. A value whose tag has no parameter there keeps its state.
        if (ZVBParameterBase* own = FindParameter(parameter->GetOwnerPreset(), i))
        {
            CVirtualControl* control = GetControlAt(i);
            control->SetValue(own->GetNormalized());
            control->SetOldValue(kRedrawValue);
        }
    }
    setDirty(true);
    return true;
}

int32_t ZVBMultiControl::EditValueAsText(gui::DrawContext& context, gui::Point where)
{
    const int32_t i = ItemAt(context, where);
    if (!IsTextEntryEnabled() || i < 0 || i >= GetValueCount())
        return 0;
    ZVBParameterBase* parameter = GetParameterAt(i);
    if (parameter == nullptr)
        return 0;
    char text[256];
    FormatItemValue(parameter, text, sizeof(text), parameter->GetValue());
    ZVBEditDialog dialog(1);
    dialog.SetParentWindow(GetWindow());
    dialog.SetText(text);
    dialog.ResetState(1);
    // The box opens at the point itself: the multi-control's values lie in frame pixels.
    if (dialog.RunAt(where.x, where.y, 1.0f, kZVBEntrySampleText) == kZVBEditAccepted)
    {
        // Looked up again because the dialog ran in between and the current program may have
        // changed; the earlier pointer is not reused.
        parameter = GetParameterAt(i);
        if (parameter != nullptr)
        {
            parameter->SetValue(ItemTextToValue(parameter, dialog.GetText()));
            // Read back from the parameter, so the control takes the value the parameter accepted,
            // turned from plain to normalised.
            GetControlAt(i)->SetValue(parameter->GetNormalized());
            parameter->SetChanged(1);
            NotifyValueAt(&context, i);
        }
    }
    return 1;
}

void ZVBMultiControl::DrawMulti(gui::DrawContext& context)
{
    DrawContents(context);
    SetOldValue(GetValue());
    setDirty(false);
}

int32_t ZVBMultiControl::MouseMulti(gui::DrawContext& context, gui::Point where, int32_t buttons)
{
    const int32_t result = OnMouseDown(context, where, buttons);
    return result != 0 ? result : MouseContents(context, where, buttons);
}

void ZVBMultiControl::UpdateMulti(gui::DrawContext& context)
{
    TrackMouse(context);
    // While hidden, a dirty control stays dirty and is drawn by the first update after it becomes
    // visible.
    if (isVisible() && (isDirty() || GetValue() != GetOldValue()))
        DrawMulti(context);
    // DrawMulti clears the dirty state, but it is virtual; if an override leaves the state set,
    // the control is drawn once more and cleared here.
    if (isDirty() && isVisible())
    {
        DrawMulti(context);
        setDirty(false);
    }
}

void ZVBMultiControl::FormatItemValue(ZVBParameterBase* parameter, char* text, size_t size, float value)
{
    if (text == nullptr || size == 0)
        return;
    // Leaves an empty string when there is neither a converter nor a parameter. The converter wins
    // when both exist.
    text[0] = '\0';
    if (m_converter != nullptr)
    {
        m_converter(text, size, value, 0);
        // Ends the text even if the converter filled the whole buffer.
        text[size - 1] = '\0';
    }
    else if (parameter != nullptr)
        parameter->GetDisplayWithUnit(text, size, value);
}

float ZVBMultiControl::ItemTextToValue(ZVBParameterBase* parameter, const char* text)
{
    return TextToValueOf(parameter, text);
}

} // namespace ZVBLibrary
