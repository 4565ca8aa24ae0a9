#pragma once
// Menu item listeners. Each item of a ZVBPopupButtonItem tree may carry one listener: it
// refreshes its item just before the menu is shown (UpdateItem: text, check mark) and does
// the item's action when it is chosen (Execute). The parameter listeners act on the
// parameter with their ID of the control that opened the menu and report the change through
// the control, so it reaches the effect like any other edit.
//
// A missing control, parameter, view or item throws 0x80000003 (as CommonResult). Execute of
// a listener that acts on a parameter catches that and answers 1 (0 otherwise); UpdateItem
// lets it pass to ZVBPopupButtonItem::ShowAt, which answers it.
//
// Main thread only.

#include "ZVBLibrary/gui/IZVBControl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZVBLibrary
{

class ZVBPopupMenuItem;

class ZVBPopupItemListener
{
public:
    ZVBPopupItemListener(ZVBPopupMenuItem* item, int32_t id, uint32_t data)
        : m_id(id), m_data(data), m_item(item)
    {
    }
    virtual ~ZVBPopupItemListener() = default;
    ZVBPopupItemListener(const ZVBPopupItemListener&) = delete;
    ZVBPopupItemListener& operator=(const ZVBPopupItemListener&) = delete;

    virtual int32_t UpdateItem(IZVBControl* control, ZVBDrawContext* context) { return 0; }
    virtual int32_t Execute(IZVBControl* control, ZVBDrawContext* context) { return 0; }

    int32_t GetID() const { return m_id; }
    uint32_t GetData() const { return m_data; }
    ZVBPopupMenuItem* GetItem() const { return m_item; }
    void SetItem(ZVBPopupMenuItem* item) { m_item = item; }

protected:
    // The control's parameter with the listener's ID; throws 0x80000003 when there is none.
    ZVBParameterBase& RequireParameter(IZVBControl* control) const;
    ZVBPopupMenuItem& RequireItem() const;
    // ValueChanged(context, no toolkit control, ID).
    void Report(IZVBControl* control, ZVBDrawContext* context) const;
    // Runs an action on the parameter: 0, or 1 when something was missing.
    template <class Action> int32_t Guarded(Action action) const;

    int32_t m_id;
    uint32_t m_data;
    ZVBPopupMenuItem* m_item;
};

class ZVBCommandItemListener : public ZVBPopupItemListener
{
public:
    ZVBCommandItemListener(ZVBPopupMenuItem* item, int32_t id, uint32_t data = 0)
        : ZVBPopupItemListener(item, id, data)
    {
    }
    // Reports the ID when control and context are both given; 0.
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;
};

// One choice of a parameter with integer values.
class ZVBMultiCommandListener : public ZVBCommandItemListener
{
public:
    ZVBMultiCommandListener(ZVBPopupMenuItem* item, int32_t id, int32_t choice)
        : ZVBCommandItemListener(item, id, static_cast<uint32_t>(choice))
    {
    }
    int32_t UpdateItem(IZVBControl* control, ZVBDrawContext* context) override;
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;

    int32_t GetChoice() const { return static_cast<int32_t>(m_data); }
};

// "Enter value...": a value-entry box at the centre of the control's view.
class ZVBEditCommandListener : public ZVBCommandItemListener
{
public:
    ZVBEditCommandListener(ZVBPopupMenuItem* item, int32_t id) : ZVBCommandItemListener(item, id) {}
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;

    static constexpr const char* kSampleText = "-000.0";
};

// Sets the plain value 0 (clamped into the parameter's range), not the default.
class ZVBResetCommandListener : public ZVBCommandItemListener
{
public:
    ZVBResetCommandListener(ZVBPopupMenuItem* item, int32_t id) : ZVBCommandItemListener(item, id) {}
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;
};

// Resets several parameters; all of them must exist, else none is changed.
class ZVBResetAllCommandListener : public ZVBCommandItemListener
{
public:
    // Copies count IDs (a null array or a negative count copies none).
    ZVBResetAllCommandListener(ZVBPopupMenuItem* item, int32_t count, const int32_t* ids);
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;

    const std::vector<int32_t>& GetIDs() const { return m_ids; }

private:
    std::vector<int32_t> m_ids;
};

// One value of a sub-menu of values.
class ZVBRangeParameterListener : public ZVBPopupItemListener
{
public:
    ZVBRangeParameterListener(ZVBPopupMenuItem* item, int32_t id, float value);
    int32_t UpdateItem(IZVBControl* control, ZVBDrawContext* context) override;
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;

    float GetValue() const;
    // Whether a parameter at plainValue marks the item for listenerValue: the value rounded
    // to two decimals, in 32-bit float arithmetic, equals the listener's value exactly.
    static bool Marks(float plainValue, float listenerValue);
};

// " OFF" (0) and " ON" (1) of an on/off sub-menu.
class ZVBOnOffParameterListener : public ZVBPopupItemListener
{
public:
    ZVBOnOffParameterListener(ZVBPopupMenuItem* item, int32_t id, int32_t on)
        : ZVBPopupItemListener(item, id, on != 0 ? 1u : 0u)
    {
    }
    int32_t UpdateItem(IZVBControl* control, ZVBDrawContext* context) override;
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;
};

// The title of a sub-menu, "label = value". The label is the item's name at construction,
// or the parameter's name each time when the item had none.
class ZVBDisplayListener : public ZVBPopupItemListener
{
public:
    ZVBDisplayListener(ZVBPopupMenuItem* item, int32_t id);

    bool UsesParameterName() const { return m_useParameterName; }
    const std::string& GetLabel() const { return m_label; }

protected:
    void SetTitle(ZVBParameterBase& parameter, const char* value);

private:
    static constexpr size_t kMaxLabel = 63;

    bool m_useParameterName;
    std::string m_label;
};

class ZVBRangeDisplayListener : public ZVBDisplayListener
{
public:
    using ZVBDisplayListener::ZVBDisplayListener;
    int32_t UpdateItem(IZVBControl* control, ZVBDrawContext* context) override;
};

class ZVBOnOffDisplayListener : public ZVBDisplayListener
{
public:
    using ZVBDisplayListener::ZVBDisplayListener;
    int32_t UpdateItem(IZVBControl* control, ZVBDrawContext* context) override;
};

} // namespace ZVBLibrary
