#pragma once
// Pop-up menu trees. Every pop-up menu of the editor is a tree of ZVBPopupMenuItem built on
// demand, handed to the menu presenter of platform/gui only while it is shown, and deleted
// by its user. ZVBPopupButtonItem adds one item listener per item (ZVBPopupItemListener.h)
// and builders for the usual parameter menus.
//
// Menu IDs are 16-bit and handed out per tree from 30000 by one counted ID_Maker: an item
// takes the next ID when it gets its first child; a leaf keeps the menu ID of its parent.
// IDs past 32767 are refused (the item is then not added), so a selection word can never
// name a menu of another branch. Command numbers of button items come from one
// process-wide counter (the first is 1) and are never handed out twice.
//
// Main thread only (the command counter alone is atomic).

#include "ZVBLibrary/gui/IZVBControl.h"
#include "common/CommonList.h"
#include "common/CommonResult.h"
#include "platform/gui/DialogServices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZVBLibrary
{

class ZVBPopupItemListener;

enum ZVBMenuItemFlag : uint32_t
{
    kZVBMenuChecked = 1,
    kZVBMenuDisabled = 2,
};

inline constexpr int16_t kZVBFirstMenuId = 30000;
inline constexpr size_t kZVBMaxMenuName = 255;

class ZVBPopupMenuItem
{
public:
    class ID_Maker
    {
    public:
        explicit ID_Maker(int16_t base) : m_next(base) {}
        virtual ~ID_Maker() = default;

        void AddRef() { ++m_refCount; }
        // Deletes the maker when the count reaches 0; answers the new count.
        int32_t Release();
        // The next menu ID, or 0 when the 16-bit range is used up.
        int16_t Take();

    private:
        int32_t m_refCount = 0;
        int32_t m_next;
    };

    // A null name gives "".
    ZVBPopupMenuItem(const char* name, uint32_t flags, int16_t menuId);
    virtual ~ZVBPopupMenuItem();
    ZVBPopupMenuItem(const ZVBPopupMenuItem&) = delete;
    ZVBPopupMenuItem& operator=(const ZVBPopupMenuItem&) = delete;

    // A new item of the same kind.
    virtual ZVBPopupMenuItem* NewItem(const char* name, int32_t command, uint32_t flags);

    // At most 255 bytes (cut at a character boundary); null gives "".
    void SetName(const char* text);
    const char* GetName() const { return m_name.c_str(); }
    int32_t GetItemCount() const { return m_children.GetCount(); }
    // Null out of range.
    ZVBPopupMenuItem* GetChild(int32_t index) const;
    // Sets (on) or clears the mask bits; answers mask & the new flags.
    uint32_t SetFlags(uint32_t mask, bool on);
    uint32_t GetFlags() const { return m_flags; }
    int32_t GetCommand() const { return m_command; }
    int16_t GetMenuId() const { return m_menuId; }
    ZVBWindowRef GetWindow() const { return m_window; }
    // Set on the root before children are added; children copy it.
    void SetWindow(ZVBWindowRef window) { m_window = window; }

    // Appends a child; command 0 makes it disabled. Null when the child cannot be made or
    // the tree has no menu ID left for this item's first child (nothing is added then).
    ZVBPopupMenuItem* AddItem(const char* name, int32_t command, uint32_t flags);
    // The divider "(-" with command 0.
    ZVBPopupMenuItem* AddSeparator();

    // Depth first, each child before its own children; null when none has the command
    // (command 0 is never found).
    ZVBPopupMenuItem* FindItemByCommand(int32_t command);
    // Shows the tree at (x, y) (window coordinates when convert is 1, else screen) and
    // answers the chosen item's command, 0 when nothing was chosen.
    int32_t PopUp(int32_t x, int32_t y, int32_t convert);
    // The menus the presenter gets: this item's menu first, then its sub-menus depth first.
    std::vector<platform::gui::MenuSpec> BuildMenus() const;
    // The leaf a selection word names; null when it names none.
    ZVBPopupMenuItem* FindSelected(platform::gui::MenuSelection selection);
    void DeleteChildren();

private:
    void BuildMenu(std::vector<platform::gui::MenuSpec>& menus) const;
    void DropIdMaker();

    CommonList<ZVBPopupMenuItem*, ZVBPopupMenuItem*> m_children;
    ID_Maker* m_idMaker = nullptr;
    bool m_holdsIdReference = false;
    int16_t m_menuId;
    std::string m_name;
    uint32_t m_flags;
    int32_t m_command = 0;
    ZVBWindowRef m_window = 0;
};

class ZVBPopupButtonItem : public ZVBPopupMenuItem
{
public:
    explicit ZVBPopupButtonItem(const char* name = "", uint32_t flags = 0, int16_t menuId = 0);
    ~ZVBPopupButtonItem() override;

    ZVBPopupMenuItem* NewItem(const char* name, int32_t command, uint32_t flags) override;

    // The next number of the process-wide command counter.
    static int32_t NextCommand();

    // Builders. Each answers the new item's command number unless said otherwise; an item
    // that cannot be made throws 0x80000003 (as CommonResult).
    using ZVBPopupMenuItem::AddItem;
    virtual int32_t AddItem(const char* name, uint32_t flags);
    // An item "-" that carries a command (unlike the divider of the base).
    virtual int32_t AddSeparator();
    // Null out: nothing added, 0. Otherwise *out becomes null, then the new item.
    virtual int32_t AddSubMenu(const char* name, ZVBPopupButtonItem** out);
    // Takes the listener over (a null listener throws 0x80000003 after the item was added).
    virtual int32_t AddItemWithListener(const char* name, ZVBPopupItemListener* listener);
    virtual int32_t AddCommandItem(const char* name, int32_t id);
    virtual int32_t AddEditItem(const char* name, int32_t id);
    virtual int32_t AddResetItem(const char* name, int32_t id);
    // A null array or a negative count throws 0x80000003 and adds nothing.
    virtual int32_t AddResetAllItem(const char* name, int32_t count, const int32_t* ids);
    // Null labels throw 0x80000003; a negative count adds nothing and answers 0; a null
    // label gives an empty text.
    virtual int32_t AddChoiceSubMenu(const char* name, int32_t id, int32_t count, const char* const* labels);
    virtual int32_t AddOnOffSubMenu(const char* name, int32_t id);
    // Null values throw 0x80000003; a negative count adds nothing and answers 0.
    virtual int32_t AddRangeSubMenu(const char* name, int32_t id, int32_t count, const float* values);
    // The range sub-menu, then in it a separator, "Enter value...", the divider and "Reset
    // value". A range sub-menu that is not made throws 0x80000001. Answers 0.
    virtual int32_t AddParameterSubMenu(const char* name, int32_t id, int32_t count, const float* values);

    // Null throws 0x80000003, a second listener 0x80000001; the item owns the listener.
    void SetListener(ZVBPopupItemListener* listener);
    ZVBPopupItemListener* GetListener() const { return m_listener; }

    // Refreshes every listener, shows the tree at point moved by the context's offset (a null
    // context moves nothing) and runs the chosen item's listener. A failure of a listener's refresh shows no
    // menu and is answered; 0 otherwise. Nothing is thrown.
    virtual CommonResult ShowAt(ZVBDrawContext* context, ZVBMenuPoint point, IZVBControl* control);
    // The listener's Execute, 0 without one.
    virtual int32_t ExecuteListener(IZVBControl* control, ZVBDrawContext* context);
    // Children first (a non-zero answer stops the walk), then the own listener.
    virtual int32_t UpdateItems(IZVBControl* control, ZVBDrawContext* context);

private:
    // AddItem(name, flags) as a button item; throws 0x80000003 when it cannot be made.
    ZVBPopupButtonItem* AddButtonItem(const char* name, uint32_t flags);
    // A sub-menu item whose children come from the caller.
    ZVBPopupButtonItem* AddButtonSubMenu(const char* name);

    ZVBPopupItemListener* m_listener = nullptr;
};

} // namespace ZVBLibrary
