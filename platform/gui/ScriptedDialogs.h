#pragma once
// A set of dialog services that answers from a queue of expected interactions and records
// everything it was asked to show. Tests queue what the user will do (pick a menu item by
// the path of its texts, type keys, click outside, choose or cancel a file, press a button);
// a question that comes when something else is queued, or when nothing is, is recorded as a
// failure and answered as dismissed. A test checks Failures() and Pending() at its end.
//
// Main thread only.

#include "platform/gui/DialogServices.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform::gui
{

class ScriptedDialogs final : public DialogServices, MenuPresenter, TextEntry, FileChooser, Alert
{
public:
    struct ShownMenu
    {
        DialogWindow parent = 0;
        int32_t x = 0;
        int32_t y = 0;
        bool windowCoordinates = false;
        std::vector<MenuSpec> menus;
    };
    struct ShownEntry
    {
        DialogWindow parent = 0;
        EntryRect rect;
        std::string text; // the text the box opened with
    };
    struct ShownFiles
    {
        bool save = false;
        std::string title;
        std::string startFolder;
        std::string proposedName;
        std::vector<std::string> listed; // names in the start folder that were listed, sorted
    };
    struct ShownAlert
    {
        AlertKind kind = AlertKind::Stop;
        std::string text;
        std::vector<std::string> buttons;
    };

    // ---- What the user will do, in order ----
    // Picks the item reached by the texts: path[0] in the top menu, path[1] in the sub-menu
    // it opens, ...
    void PickMenu(std::vector<std::string> path);
    // Closes the menu without choosing.
    void DismissMenu();
    // Types the keys into the next entry box, one UTF-8 character each ('\r' Return, '\x03' Enter,
    // '\x1b' Escape, '\b' backspace). The box must close by the rule within them.
    void TypeKeys(std::string keys);
    // Types the keys, then clicks outside the box.
    void TypeThenClickOutside(std::string keys);
    // Chooses the listed entry name of the start folder in an open dialog.
    void ChooseFile(std::string name);
    // Answers an open dialog with this path as it is, listed or not.
    void ChoosePath(std::string posixPath);
    // Types name into a save dialog and confirms it in the start folder, or in folder.
    void SaveAs(std::string name, std::string folder = {});
    void CancelFile();
    void PressButton(int32_t index);

    // ---- Records ----
    const std::vector<ShownMenu>& ShownMenus() const { return m_menus; }
    const std::vector<ShownEntry>& ShownEntries() const { return m_entries; }
    const std::vector<ShownFiles>& ShownFileDialogs() const { return m_files; }
    const std::vector<ShownAlert>& ShownAlerts() const { return m_alerts; }
    const std::vector<std::string>& Failures() const { return m_failures; }
    // Interactions queued but never asked for.
    size_t Pending() const { return m_queue.size(); }
    // Fixed metrics of Measure: pixels a byte and the line height.
    void SetMetrics(int32_t pixelsPerByte, int32_t lineHeight);

    // DialogServices
    MenuPresenter& Menus() override { return *this; }
    TextEntry& Entry() override { return *this; }
    FileChooser& Files() override { return *this; }
    Alert& Alerts() override { return *this; }

    MenuSelection Present(DialogWindow parent, int32_t x, int32_t y, bool windowCoordinates,
                          const std::vector<MenuSpec>& menus) override;
    int32_t Run(DialogWindow parent, const EntryRect& rect, std::string& text, EntryKeyRule rule) override;
    TextSize Measure(const char* text, int32_t fontId) override;
    bool Open(const FileRequest& request, std::string& chosenPath) override;
    bool Save(const FileRequest& request, std::string& chosenFolder, std::string& chosenName) override;
    int32_t Show(DialogWindow parent, AlertKind kind, const std::string& text,
                 const std::vector<std::string>& buttons) override;

private:
    enum class Kind
    {
        MenuPick,
        MenuDismiss,
        Keys,
        KeysThenOutside,
        FileChoose,
        FilePath,
        FileSave,
        FileCancel,
        Button,
    };
    struct Step
    {
        Kind kind;
        std::vector<std::string> texts;
        int32_t index = 0;
    };

    // The next step when it is one of the kinds; otherwise records a failure naming what was
    // asked and answers false.
    bool Take(std::initializer_list<Kind> kinds, const char* question, Step& step);
    void Fail(std::string text);

    std::deque<Step> m_queue;
    std::vector<ShownMenu> m_menus;
    std::vector<ShownEntry> m_entries;
    std::vector<ShownFiles> m_files;
    std::vector<ShownAlert> m_alerts;
    std::vector<std::string> m_failures;
    int32_t m_pixelsPerByte = 7;
    int32_t m_lineHeight = 15;
};

} // namespace platform::gui
