#pragma once
// The modal questions the editor asks the user: a pop-up menu, a one-line text entry, a
// file chooser and an alert. The editor reaches them through one process-wide set of
// services: the null set (no display: every question is answered as dismissed), a
// scripted set in tests, the X11 set in hosts. Nothing here starts a process or a shell.
//
// Coordinates are pixels; "window coordinates" are relative to the top-left corner of the
// parent window. A parent window is the pointer-sized handle of the window system in use
// (an X11 window id for the X11 set); 0 means none.
//
// Main thread only: every question runs a modal loop on the calling thread and returns
// when it is answered. The registry itself may be read from any thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gui
{

using DialogWindow = std::uintptr_t;

// ---- Pop-up menus ----

// The text of an item that is drawn as a disabled divider.
inline constexpr const char* kMenuDividerText = "(-";

// Items drawn as a divider line: kMenuDividerText, and a lone "-" (the separator the button
// menus add with a command of its own), which as a text item would be a pickable "-" row.
inline bool IsMenuDivider(const std::string& text)
{
    return text == kMenuDividerText || text == "-";
}

struct MenuItemSpec
{
    std::string text;
    bool checked = false;
    bool enabled = true;
    // The ID of the menu that opens from this item; 0 for none.
    int32_t subMenuId = 0;
};

struct MenuSpec
{
    int32_t id = 0; // 1..32767
    std::string title;
    std::vector<MenuItemSpec> items;
};

// (menu ID << 16) | item number (1-based); 0 when nothing was chosen.
using MenuSelection = uint32_t;

inline constexpr MenuSelection MakeMenuSelection(int32_t menuId, int32_t itemNumber)
{
    return (static_cast<uint32_t>(menuId) & 0xFFFFu) << 16 | (static_cast<uint32_t>(itemNumber) & 0xFFFFu);
}

class MenuPresenter
{
public:
    // Shows menus[0] with its top-left corner at (x, y), in window coordinates of parent when
    // windowCoordinates is set and in screen coordinates otherwise; the other menus open as
    // sub-menus from the items naming their IDs. Dividers and disabled items cannot be chosen.
    virtual MenuSelection Present(DialogWindow parent, int32_t x, int32_t y, bool windowCoordinates,
                                  const std::vector<MenuSpec>& menus) = 0;

protected:
    ~MenuPresenter() = default;
};

// ---- Text entry ----

struct EntryRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct TextSize
{
    int32_t width = 0;
    int32_t height = 0; // ascent + descent
};

// What a typed character does in an entry box.
struct EntryKeyOutcome
{
    enum class Action
    {
        Edit,   // the box handles `character` as typed (printable text, backspace, ...)
        Accept, // the box closes and the text is taken
        Cancel, // the box closes and the text is dropped
    };
    Action action = Action::Edit;
    char character = 0;
};

// The rule an entry box applies to every typed character before it edits its text.
using EntryKeyRule = EntryKeyOutcome (*)(int character);

// One edit of UTF-8 text as every typed field of ours makes it: backspace removes the last whole
// character; added bytes go in only when all of them fit within 255 bytes.
void EditTypedText(std::string& text, std::string_view added, bool backspace);

// The text of an entry box as the user types, in UTF-8: it opens selected, so the first edit
// replaces it; backspace (8) removes the last character, printable characters are appended
// while the text stays within 255 bytes, others are ignored. Shared by every entry box so
// they all edit alike.
class EntryEditor
{
public:
    static constexpr size_t kEntryMaxBytes = 255;

    explicit EntryEditor(std::string text) : m_text(std::move(text)) {}

    // Applies rule to the character (a byte) and, for an edit, edits the text; what the rule
    // decided.
    EntryKeyOutcome::Action Type(EntryKeyRule rule, int character);
    // One typed character as its UTF-8 bytes. A single byte goes through Type; a character
    // beyond ASCII is text the rule has no say over (its keys are ASCII) and is appended
    // whole, or not at all when it would not fit or is not one well-formed character.
    EntryKeyOutcome::Action TypeCharacter(EntryKeyRule rule, std::string_view character);
    void Deselect() { m_selected = false; }
    bool IsSelected() const { return m_selected; }
    const std::string& GetText() const { return m_text; }

private:
    void EditText(std::string_view added, bool backspace);

    std::string m_text;
    bool m_selected = true;
};

inline constexpr int32_t kEntryAccepted = 1;
inline constexpr int32_t kEntryCancelled = 2;

class TextEntry
{
public:
    // Shows an entry box over rect (window coordinates of parent) holding text, all of it
    // selected, so the first typed character replaces it. Characters go through rule; a press
    // outside the box cancels. kEntryAccepted with text replaced by what was entered, or
    // kEntryCancelled with text unchanged.
    virtual int32_t Run(DialogWindow parent, const EntryRect& rect, std::string& text, EntryKeyRule rule) = 0;
    // The size of text in the entry box's font (fontId 0: the system font).
    virtual TextSize Measure(const char* text, int32_t fontId) = 0;

protected:
    ~TextEntry() = default;
};

// ---- File chooser ----

struct FileRequest
{
    DialogWindow parent = 0;
    std::string title;
    // POSIX path of an existing folder to start in.
    std::string startFolder;
    // Which entries of a folder are listed (folders are always listed). Null lists all files.
    std::function<bool(const std::string& posixPath)> showFile;
    // Save only: the name the name field starts with ("" for none).
    std::string proposedName;
};

class FileChooser
{
public:
    // One existing file: true with its POSIX path, false when cancelled.
    virtual bool Open(const FileRequest& request, std::string& chosenPath) = 0;
    // A folder and a name typed by the user: true with both, false when cancelled. The name
    // is the user's text as typed; the caller checks it.
    virtual bool Save(const FileRequest& request, std::string& chosenFolder, std::string& chosenName) = 0;

protected:
    ~FileChooser() = default;
};

// ---- Alert ----

enum class AlertKind
{
    Caution = 1,
    Stop = 2,
    Note = 3,
};

class Alert
{
public:
    // A modal message with buttons (the first is the default); the index of the button
    // pressed, or -1 when the alert was dismissed otherwise.
    virtual int32_t Show(DialogWindow parent, AlertKind kind, const std::string& text,
                         const std::vector<std::string>& buttons) = 0;

protected:
    ~Alert() = default;
};

// ---- The set and the registry ----

class DialogServices
{
public:
    virtual MenuPresenter& Menus() = 0;
    virtual TextEntry& Entry() = 0;
    virtual FileChooser& Files() = 0;
    virtual Alert& Alerts() = 0;

protected:
    ~DialogServices() = default;
};

// The set in use: the one installed last, or the null set.
DialogServices& GetDialogServices();
// Installs a set (not owned; it must outlive its use); null puts the null set back.
// Answers the set installed before (the null set's address when none was).
DialogServices* SetDialogServices(DialogServices* services);
// The set that answers every question as dismissed: no menu item, entry cancelled, open
// nothing, save nothing, alert -1. It measures text with fixed metrics.
DialogServices& GetNullDialogServices();

// Installs a set for the life of the object and puts the previous one back.
class ScopedDialogServices
{
public:
    explicit ScopedDialogServices(DialogServices& services) : m_previous(SetDialogServices(&services)) {}
    ~ScopedDialogServices() { SetDialogServices(m_previous); }
    ScopedDialogServices(const ScopedDialogServices&) = delete;
    ScopedDialogServices& operator=(const ScopedDialogServices&) = delete;

private:
    DialogServices* m_previous;
};

// Fixed metrics used where no font is at hand: 7 pixels a byte, 15 pixels high.
TextSize MeasureWithFixedMetrics(const char* text);

} // namespace platform::gui
