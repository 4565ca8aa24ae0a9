/*
 * Answers menus, entry boxes, file choosers and alerts from a queue filled in advance, so code
 * that opens dialogs can run without a screen or a user. The queueing methods append one step
 * each; a question first records what it was asked to show and then takes the front step through
 * Take, so the queue has to be in the order of the questions. A step of the wrong kind stays
 * queued, a failure text is added, and the caller gets the answer of a dismissed dialog. Nothing
 * waits: a question is answered within the call.
 */
#include "platform/gui/ScriptedDialogs.h"

#include "platform/gui/DialogDrawing.h"
#include "platform/gui/GuiUtf8.h"

#include <algorithm>

namespace platform::gui
{

void ScriptedDialogs::PickMenu(std::vector<std::string> path)
{
    m_queue.push_back(Step{Kind::MenuPick, std::move(path)});
}

void ScriptedDialogs::DismissMenu()
{
    m_queue.push_back(Step{Kind::MenuDismiss, {}});
}

void ScriptedDialogs::TypeKeys(std::string keys)
{
    m_queue.push_back(Step{Kind::Keys, {std::move(keys)}});
}

void ScriptedDialogs::TypeThenClickOutside(std::string keys)
{
    m_queue.push_back(Step{Kind::KeysThenOutside, {std::move(keys)}});
}

void ScriptedDialogs::ChooseFile(std::string name)
{
    m_queue.push_back(Step{Kind::FileChoose, {std::move(name)}});
}

void ScriptedDialogs::ChoosePath(std::string posixPath)
{
    m_queue.push_back(Step{Kind::FilePath, {std::move(posixPath)}});
}

void ScriptedDialogs::SaveAs(std::string name, std::string folder)
{
    // Both texts are stored even when the folder is empty, because Save reads texts[0] and
    // texts[1] without looking at the count.
    m_queue.push_back(Step{Kind::FileSave, {std::move(name), std::move(folder)}});
}

void ScriptedDialogs::CancelFile()
{
    m_queue.push_back(Step{Kind::FileCancel, {}});
}

void ScriptedDialogs::PressButton(int32_t index)
{
    // The index cannot be checked yet, since the buttons are known only once the alert is shown;
    // Show does it.
    m_queue.push_back(Step{Kind::Button, {}, index});
}

void ScriptedDialogs::SetMetrics(int32_t pixelsPerByte, int32_t lineHeight)
{
    m_pixelsPerByte = pixelsPerByte;
    m_lineHeight = lineHeight;
}

void ScriptedDialogs::Fail(std::string text)
{
    m_failures.push_back(std::move(text));
}

bool ScriptedDialogs::Take(std::initializer_list<Kind> kinds, const char* question, Step& step)
{
    if (m_queue.empty())
    {
        Fail(std::string("unexpected ") + question + " with nothing queued");
        return false;
    }
    // The front step is removed only when its kind fits. After a mismatch it still waits for the
    // next question, and it counts in Pending if that question never comes.
    if (std::find(kinds.begin(), kinds.end(), m_queue.front().kind) == kinds.end())
    {
        Fail(std::string("unexpected ") + question + " while another interaction is queued");
        return false;
    }
    step = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

MenuSelection ScriptedDialogs::Present(DialogWindow parent, int32_t x, int32_t y, bool windowCoordinates,
                                       const std::vector<MenuSpec>& menus)
{
    m_menus.push_back(ShownMenu{parent, x, y, windowCoordinates, menus});
    Step step;
    if (!Take({Kind::MenuPick, Kind::MenuDismiss}, "menu", step) || step.kind == Kind::MenuDismiss)
    {
        return 0;
    }
    if (menus.empty() || step.texts.empty())
    {
        Fail("menu pick without a menu or a path");
        return 0;
    }
    // Points into the caller's menus, which stay unchanged for the whole call. The first text is
    // looked up in the first menu, each later one in the menu named by the item before it.
    const MenuSpec* menu = &menus.front();
    for (size_t level = 0; level < step.texts.size(); ++level)
    {
        const std::string& text = step.texts[level];
        // When two items carry the same text, the first one is taken.
        const auto item = std::find_if(menu->items.begin(), menu->items.end(),
                                       [&](const MenuItemSpec& candidate) { return candidate.text == text; });
        if (item == menu->items.end())
        {
            Fail("menu " + std::to_string(menu->id) + " has no item \"" + text + "\"");
            return 0;
        }
        if (!item->enabled || IsMenuDivider(item->text))
        {
            Fail("menu item \"" + text + "\" is disabled");
            return 0;
        }
        const bool last = level + 1 == step.texts.size();
        if (last)
        {
            // The last text has to end on a plain item; a path that stops at a sub-menu's title is
            // a mistake in the script.
            if (item->subMenuId != 0)
            {
                Fail("menu item \"" + text + "\" opens a sub-menu and cannot be chosen");
                return 0;
            }
            // Item numbers in a selection count from 1: the third item is at offset 2 and is
            // passed as 3.
            return MakeMenuSelection(menu->id, static_cast<int32_t>(item - menu->items.begin()) + 1);
        }
        const auto sub =
            std::find_if(menus.begin(), menus.end(),
                         [&](const MenuSpec& candidate) { return candidate.id == item->subMenuId; });
        // 0 means no sub-menu, so it is tested on its own; a menu that happened to have the id 0
        // would otherwise match.
        if (item->subMenuId == 0 || sub == menus.end())
        {
            Fail("menu item \"" + text + "\" opens no sub-menu");
            return 0;
        }
        menu = &*sub;
    }
    // A path that is not empty returns at its last level inside the loop, so this only completes
    // the function.
    return 0;
}

int32_t ScriptedDialogs::Run(DialogWindow parent, const EntryRect& rect, std::string& text, EntryKeyRule rule)
{
    m_entries.push_back(ShownEntry{parent, rect, text});
    Step step;
    if (!Take({Kind::Keys, Kind::KeysThenOutside}, "entry box", step))
    {
        return kEntryCancelled;
    }
    EntryEditor editor(text);
    // One key per character: a UTF-8 sequence is one key, an ill-formed byte one of its own.
    for (std::string_view keys = step.texts.front(); !keys.empty();)
    {
        // The length is raised to at least 1, so each round shortens the keys and the loop ends.
        const size_t length = std::max<size_t>(1, Utf8CharacterLength(keys));
        const EntryKeyOutcome::Action action = editor.TypeCharacter(rule, keys.substr(0, length));
        keys.remove_prefix(length);
        // Keys queued behind the one that closes the box are dropped without a failure. The
        // caller's text is assigned here only on Accept.
        if (action == EntryKeyOutcome::Action::Accept)
        {
            text = editor.GetText();
            return kEntryAccepted;
        }
        if (action == EntryKeyOutcome::Action::Cancel)
        {
            return kEntryCancelled;
        }
    }
    // The keys ran out with the box still open. For KeysThenOutside the click outside closes it,
    // which is a normal cancel; for plain Keys it is a failure, though the caller gets the same
    // answer.
    if (step.kind != Kind::KeysThenOutside)
    {
        Fail("entry box still open after the keys \"" + step.texts.front() + "\"");
    }
    return kEntryCancelled;
}

TextSize ScriptedDialogs::Measure(const char* text, int32_t)
{
    const TextSize fixed = MeasureWithFixedMetrics(text);
    // Divides before multiplying: a fixed width of 21 with m_pixelsPerByte 10 gives 21 / 7 * 10 =
    // 30. The division is integral, so a remainder below 7 is dropped first. The fixed height is
    // not used.
    return TextSize{fixed.width / 7 * m_pixelsPerByte, m_lineHeight};
}

namespace
{

// The names a chooser lists in the start folder, sorted, without "..".
std::vector<std::string> ListFolder(const FileRequest& request)
{
    std::vector<std::string> names;
    for (const ChooserEntry& entry : ListChooserFolder(request.startFolder, request))
    {
        if (entry.name != "..")
        {
            names.push_back(entry.name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

bool ScriptedDialogs::Open(const FileRequest& request, std::string& chosenPath)
{
    m_files.push_back(ShownFiles{false, request.title, request.startFolder, {}, ListFolder(request)});
    Step step;
    if (!Take({Kind::FileChoose, Kind::FilePath, Kind::FileCancel}, "open dialog", step) ||
        step.kind == Kind::FileCancel)
    {
        return false;
    }
    if (step.kind == Kind::FilePath)
    {
        chosenPath = step.texts.front();
        return true;
    }
    // This is the record pushed at the top of the call. Nothing is added to m_files in between, so
    // the reference stays valid.
    const std::vector<std::string>& listed = m_files.back().listed;
    if (std::find(listed.begin(), listed.end(), step.texts.front()) == listed.end())
    {
        Fail("open dialog does not list \"" + step.texts.front() + "\"");
        return false;
    }
    chosenPath = request.startFolder + "/" + step.texts.front();
    return true;
}

bool ScriptedDialogs::Save(const FileRequest& request, std::string& chosenFolder, std::string& chosenName)
{
    m_files.push_back(
        ShownFiles{true, request.title, request.startFolder, request.proposedName, ListFolder(request)});
    Step step;
    // FileCancel answers an open dialog as well as a save dialog; the other file steps fit just
    // one of the two.
    if (!Take({Kind::FileSave, Kind::FileCancel}, "save dialog", step) || step.kind == Kind::FileCancel)
    {
        return false;
    }
    // The name is not compared with the listing, so the name of an existing file is accepted like
    // a new one.
    chosenName = step.texts[0];
    chosenFolder = step.texts[1].empty() ? request.startFolder : step.texts[1];
    return true;
}

int32_t ScriptedDialogs::Show(DialogWindow, AlertKind kind, const std::string& text,
                              const std::vector<std::string>& buttons)
{
    m_alerts.push_back(ShownAlert{kind, text, buttons});
    Step step;
    if (!Take({Kind::Button}, "alert", step))
    {
        // -1 is no button index, so the caller can tell it from the first button, which is 0.
        return -1;
    }
    // The step is already used up here. With two buttons the indices 0 and 1 pass, and 2 is
    // recorded as a failure.
    if (step.index < 0 || step.index >= static_cast<int32_t>(buttons.size()))
    {
        Fail("alert has no button " + std::to_string(step.index));
        return -1;
    }
    return step.index;
}

} // namespace platform::gui
