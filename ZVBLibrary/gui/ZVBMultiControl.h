#pragma once
// Controls that carry several values in one view, each value with a tag of its own.
// CVirtualControl is a toolkit-level value with a tag but no view; CControlItems owns the
// extra values of a CMultiControl; CMultiControl is value 0 itself (its own tag) and
// addresses value i >= 1 as item i - 1. ZVBMultiControl joins it with the framework
// control, so that one view is bound to several parameters: the base of the level meters
// and of the meter menu. Main (editor) thread only.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ZVBLibrary/gui/ZVBControl.h"
#include "platform/gui/GuiDrawContext.h"
#include "platform/gui/GuiGeometry.h"

namespace ZVBLibrary
{

class CMultiControl;
class CVirtualControl;
class ZVBVstPreset;

// A multi-control with fewer than one value (CControlItems would own "count - 1" items).
inline constexpr int32_t kZVBErrValueCount = static_cast<int32_t>(0x80000004u);

// The toolkit listener of virtual controls: told when a value was changed by the user.
class CControlListener
{
public:
    virtual void valueChanged(platform::gui::DrawContext* context, CVirtualControl* control) = 0;

protected:
    ~CControlListener() = default;
};

class CVirtualControl
{
public:
    // A value 0 (limited to 0..1) with the tag; owner draws it (null: nobody does).
    CVirtualControl(const platform::gui::Rect& size, CControlListener* listener, int32_t tag,
                    CMultiControl* owner = nullptr);
    virtual ~CVirtualControl() = default;
    CVirtualControl(const CVirtualControl&) = delete;
    CVirtualControl& operator=(const CVirtualControl&) = delete;

    virtual int32_t GetTag() const { return m_tag; }
    virtual void SetTag(int32_t tag) { m_tag = tag; }
    virtual float GetValue() const { return m_value; }
    // Limited to 0..1; NaN keeps the old value.
    virtual void SetValue(float value);
    virtual float GetOldValue() const { return m_oldValue; }
    virtual void SetOldValue(float value) { m_oldValue = value; }
    virtual bool isDirty() const { return m_dirty; }
    virtual void setDirty(bool dirty = true) { m_dirty = dirty; }
    // The value of the tag; this control's own value when the tag is its own, else 0.
    virtual float GetValueByTag(int32_t tag);
    // Passed to the owner, which draws every value.
    virtual void draw(platform::gui::DrawContext& context);
    virtual void update(platform::gui::DrawContext& context);

    CMultiControl* GetOwner() const { return m_owner; }
    CControlListener* GetListener() const { return m_listener; }
    void SetListener(CControlListener* listener) { m_listener = listener; }
    const platform::gui::Rect& GetControlRect() const { return m_rect; }

private:
    platform::gui::Rect m_rect;
    CControlListener* m_listener;
    CMultiControl* m_owner;
    int32_t m_tag;
    float m_value = 0.0f;
    float m_oldValue = 0.0f;
    bool m_dirty = false;
};

class CControlItems
{
public:
    // count - 1 items over the owner's rectangle with its listener; item k carries tag k + 1.
    // Throws kZVBErrValueCount (as long) for a count below 1.
    CControlItems(CMultiControl* owner, int32_t count);
    ~CControlItems();
    CControlItems(const CControlItems&) = delete;
    CControlItems& operator=(const CControlItems&) = delete;

    int32_t GetCount() const { return m_count; }
    // Item k, or the owner when k is out of range.
    CVirtualControl* GetItem(int32_t k) const;
    int32_t GetItemTag(int32_t k) const { return GetItem(k)->GetTag(); }
    // The first item with the tag, else the owner.
    CVirtualControl* FindItemByTag(int32_t tag) const;

private:
    CMultiControl* m_owner;
    int32_t m_count;
    std::unique_ptr<std::unique_ptr<CVirtualControl>[]> m_items;
};

class CMultiControl : public CVirtualControl
{
public:
    // count values; value i takes tags[i] (null tags: i). Throws kZVBErrValueCount (as long)
    // for a count below 1.
    CMultiControl(const platform::gui::Rect& size, CControlListener* listener, const int32_t* tags,
                  int32_t count);
    ~CMultiControl() override;

    int32_t GetValueCount() const { return m_count; }
    // Value i: 0 is this control, i >= 1 item i - 1; any other index addresses value 0.
    CVirtualControl* GetControlAt(int32_t i);
    int32_t GetTagAt(int32_t i) { return GetControlAt(i)->GetTag(); }
    const CControlItems& GetItems() const { return m_items; }
    // This control's and every item's listener.
    void SetAllListeners(CControlListener* listener);

    float GetValueByTag(int32_t tag) override;
    virtual void SetValueByTag(int32_t tag, float value);
    virtual float GetValueAt(int32_t i);
    // Marks the control dirty, then sets the value.
    virtual void SetValueAt(int32_t i, float value);
    // Ignored for an index out of range.
    virtual void SetTagAt(int32_t i, int32_t tag);
    // Tells the listener of the change of value i.
    virtual void NotifyValueAt(platform::gui::DrawContext* context, int32_t i);

private:
    CControlItems m_items;
    std::unique_ptr<int32_t[]> m_tags;
    int32_t m_count;
};

class ZVBMultiControl : public ZVBControl, public CMultiControl, public CControlListener
{
public:
    // Value i bound to tags[i] (count values; throws kZVBErrValueCount as long for a count
    // below 1). The control binds to the editor but is not registered: see Attach.
    ZVBMultiControl(const platform::gui::Rect& size, ZVBVstEditor* editor, const int32_t* tags,
                    int32_t count);
    // Disconnects every tag.
    ~ZVBMultiControl() override;

    // Registration: adds the control to the editor (binding value 0) and connects the tags
    // of values 1..N-1. True when the editor took it.
    bool Attach(ZVBVstEditor* editor) override;

    // Value 0 is the framework control's own state.
    int32_t GetTag() const override { return ZVBControl::GetTag(); }
    void SetTag(int32_t tag) override { ZVBControl::SetTag(tag); }
    float GetValue() const override { return ZVBControl::GetValue(); }
    void SetValue(float value) override { ZVBControl::SetValue(value); }
    float GetOldValue() const override { return ZVBControl::GetOldValue(); }
    void SetOldValue(float value) override { ZVBControl::SetOldValue(value); }
    bool isDirty() const override { return ZVBControl::isDirty(); }
    void setDirty(bool dirty = true) override { ZVBControl::setDirty(dirty); }

    // The view.
    void draw(platform::gui::DrawContext& context) override { DrawMulti(context); }
    platform::gui::MouseResult mouse(platform::gui::DrawContext& context, platform::gui::Point where,
                                     int32_t buttons) override;
    void update(platform::gui::DrawContext& context) override { UpdateMulti(context); }

    // The toolkit listener of every value: the parameter of the value's tag takes its value.
    void valueChanged(platform::gui::DrawContext* context, CVirtualControl* control) override;

    // Alt+left resets every value's parameter (those allowing it) and answers 1; any other
    // press is the framework control's.
    int32_t OnMouseDown(platform::gui::DrawContext& context, platform::gui::Point where,
                        int32_t buttons) override;
    // The editor's beginEdit / endEdit for the tag of every value.
    void BeginEdit() override;
    void EndEdit() override;
    // Every value takes its own parameter's value (in the given parameter's program).
    bool UpdateFromParameter(ZVBParameterBase* parameter) override;
    // Typed entry of the value under the point (ItemAt).
    int32_t EditValueAsText(platform::gui::DrawContext& context, platform::gui::Point where) override;

    // Draws the contents, records the value as drawn and clears the dirty state.
    virtual void DrawMulti(platform::gui::DrawContext& context);
    virtual void DrawContents(platform::gui::DrawContext& context) = 0;
    // The framework control's press first; the contents only when it did not take it.
    virtual int32_t MouseMulti(platform::gui::DrawContext& context, platform::gui::Point where,
                               int32_t buttons);
    virtual int32_t MouseContents(platform::gui::DrawContext& context, platform::gui::Point where,
                                  int32_t buttons) = 0;
    // The value index under a point.
    virtual int32_t ItemAt(platform::gui::DrawContext& context, platform::gui::Point where) { return 0; }
    // The parameter of value i's tag in the current program, or null.
    virtual ZVBParameterBase* GetParameterAt(int32_t i);
    // Tracks the mouse, then draws when the value moved or the control is dirty.
    virtual void UpdateMulti(platform::gui::DrawContext& context);
    // The display text of a plain value of parameter, with unit (or the converter's).
    virtual void FormatItemValue(ZVBParameterBase* parameter, char* text, size_t size, float value);
    // The plain value of a typed text, limited to the parameter's range.
    virtual float ItemTextToValue(ZVBParameterBase* parameter, const char* text);

private:
    ZVBParameterBase* FindParameter(ZVBVstPreset* program, int32_t i);
};

} // namespace ZVBLibrary
