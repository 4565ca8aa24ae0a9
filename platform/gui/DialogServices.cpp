/*
 * Holds the process-wide pointer to the dialog services in use, with a built-in set behind it that
 * acts as if the user dismissed every question. It also holds the editing of typed text: a single
 * byte passes the key rule in Type, EditText drops text that is still selected, and EditTypedText
 * makes the change within the byte limit. Longer characters skip the rule and go straight to
 * EditText.
 */
#include "platform/gui/DialogServices.h"

#include "platform/gui/GuiUtf8.h"

#include <atomic>
#include <cstring>

namespace platform::gui
{
namespace
{

// One object plays all four roles, so each accessor returns itself. Those bases are private, so
// outside code reaches them only through the accessors.
class NullDialogServices final : public DialogServices, MenuPresenter, TextEntry, FileChooser, Alert
{
public:
    MenuPresenter& Menus() override { return *this; }
    TextEntry& Entry() override { return *this; }
    FileChooser& Files() override { return *this; }
    Alert& Alerts() override { return *this; }

    MenuSelection Present(DialogWindow, int32_t, int32_t, bool, const std::vector<MenuSpec>&) override
    {
        return 0;
    }
    int32_t Run(DialogWindow, const EntryRect&, std::string&, EntryKeyRule) override
    {
        return kEntryCancelled;
    }
    TextSize Measure(const char* text, int32_t) override { return MeasureWithFixedMetrics(text); }
    bool Open(const FileRequest&, std::string&) override { return false; }
    bool Save(const FileRequest&, std::string&, std::string&) override { return false; }
    int32_t Show(DialogWindow, AlertKind, const std::string&, const std::vector<std::string>&) override
    {
        return -1;
    }
};

NullDialogServices g_nullServices;
std::atomic<DialogServices*> g_services{nullptr};

} // namespace

DialogServices& GetNullDialogServices()
{
    return g_nullServices;
}

DialogServices& GetDialogServices()
{
    // Acquire pairs with the release in SetDialogServices: a thread that sees a new pointer also
    // sees the writes that built the set.
    DialogServices* services = g_services.load(std::memory_order_acquire);
    return services != nullptr ? *services : g_nullServices;
}

DialogServices* SetDialogServices(DialogServices* services)
{
    DialogServices* previous = g_services.exchange(services, std::memory_order_acq_rel);
    // Never null, so a caller can hand the result back later to restore the earlier state.
    return previous != nullptr ? previous : &g_nullServices;
}

EntryKeyOutcome::Action EntryEditor::Type(EntryKeyRule rule, int character)
{
    const EntryKeyOutcome outcome = rule(character);
    if (outcome.action != EntryKeyOutcome::Action::Edit)
    {
        return outcome.action;
    }
    // The outcome's character counts from here on, not the argument, so a rule can swap one key
    // for another.
    const bool backspace = outcome.character == '\b';
    // Delete (127) is a control key, not a character of the text.
    const auto code = static_cast<unsigned char>(outcome.character);
    const bool printable = code >= 32 && code != 127;
    if (!backspace && !printable)
    {
        return outcome.action;
    }
    if (backspace)
    {
        EditText({}, true);
    }
    else
    {
        EditText(std::string_view(&outcome.character, 1), false);
    }
    return outcome.action;
}

EntryKeyOutcome::Action EntryEditor::TypeCharacter(EntryKeyRule rule, std::string_view character)
{
    if (character.size() == 1)
    {
        return Type(rule, static_cast<unsigned char>(character[0]));
    }
    if (!character.empty() && Utf8CharacterLength(character) == character.size())
    {
        EditText(character, false);
    }
    return EntryKeyOutcome::Action::Edit;
}

void EntryEditor::EditText(std::string_view added, bool backspace)
{
    if (m_selected)
    {
        // Backspace on selected text empties it all; EditTypedText then runs on an empty string,
        // for which LastUtf8CharacterStart must give 0.
        m_text.clear();
        m_selected = false;
    }
    EditTypedText(m_text, added, backspace);
}

void EditTypedText(std::string& text, std::string_view added, bool backspace)
{
    if (backspace)
    {
        // A whole character goes, so the text never ends in half of one.
        text.resize(LastUtf8CharacterStart(text));
    }
    else if (text.size() + added.size() <= EntryEditor::kEntryMaxBytes)
    {
        // At 254 bytes a one-byte character still fits, but a two-byte one would make 256 and is
        // dropped whole.
        text.append(added);
    }
}

TextSize MeasureWithFixedMetrics(const char* text)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // Counts bytes, not characters: "abc" gives 21 by 15, and null measures like empty text.
    return TextSize{static_cast<int32_t>(length) * 7, 15};
}

} // namespace platform::gui
