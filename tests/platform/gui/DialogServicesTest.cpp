#include "platform/gui/DialogServices.h"
#include "platform/gui/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace platform::gui;

TEST(DialogServicesTest, NullSetAnswersEveryQuestionAsDismissed)
{
    DialogServices& services = GetDialogServices();
    ASSERT_EQ(&services, &GetNullDialogServices());

    EXPECT_EQ(services.Menus().Present(0, 1, 2, true, {MenuSpec{30000, "", {MenuItemSpec{"a"}}}}), 0u);
    std::string text = "kept";
    EXPECT_EQ(services.Entry().Run(
                  0, EntryRect{}, text,
                  [](int c) {
                      return EntryKeyOutcome{EntryKeyOutcome::Action::Accept, static_cast<char>(c)};
                  }),
              kEntryCancelled);
    EXPECT_EQ(text, "kept");
    std::string path = "unchanged";
    std::string name;
    EXPECT_FALSE(services.Files().Open(FileRequest{}, path));
    EXPECT_FALSE(services.Files().Save(FileRequest{}, path, name));
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(services.Alerts().Show(0, AlertKind::Stop, "x", {"OK"}), -1);
    EXPECT_GT(services.Entry().Measure("-000.0", 0).width, 0);
}

TEST(DialogServicesTest, ScopedSetIsUsedAndThePreviousOneComesBack)
{
    ScriptedDialogs outer;
    ScriptedDialogs inner;
    {
        ScopedDialogServices outerScope(outer);
        {
            ScopedDialogServices innerScope(inner);
            EXPECT_EQ(&GetDialogServices(), &inner);
        }
        EXPECT_EQ(&GetDialogServices(), &outer);
    }
    EXPECT_EQ(&GetDialogServices(), &GetNullDialogServices());
}

TEST(DialogServicesTest, ScriptedSetRecordsUnexpectedQuestionsAsFailures)
{
    ScriptedDialogs dialogs;
    const std::vector<MenuSpec> menus = {
        MenuSpec{30000,
                 "",
                 {MenuItemSpec{"On"}, MenuItemSpec{"Off", false, false},
                  MenuItemSpec{"Sub", false, true, 30001}, MenuItemSpec{"-"}}},
        MenuSpec{30001, "Sub", {MenuItemSpec{"Leaf"}}}};

    // Nothing queued, a disabled item, a missing text, a sub-menu item as the last step, a
    // divider, the wrong kind queued: each is a failure answered as dismissed.
    EXPECT_EQ(dialogs.Present(0, 0, 0, true, menus), 0u);
    for (const char* text : {"Off", "Nope", "Sub", "-"})
    {
        dialogs.PickMenu({text});
        EXPECT_EQ(dialogs.Present(0, 0, 0, true, menus), 0u) << text;
    }
    dialogs.CancelFile();
    EXPECT_EQ(dialogs.Present(0, 0, 0, true, menus), 0u);
    EXPECT_EQ(dialogs.Failures().size(), 6u);
    EXPECT_EQ(dialogs.Pending(), 1u); // the cancel waits for a file dialog
    std::string path;
    EXPECT_FALSE(dialogs.Open(FileRequest{}, path));

    dialogs.PickMenu({"Sub", "Leaf"});
    EXPECT_EQ(dialogs.Present(0, 0, 0, true, menus), MakeMenuSelection(30001, 1));
    EXPECT_EQ(dialogs.Failures().size(), 6u);
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(dialogs.ShownMenus().size(), 7u);
}

TEST(DialogServicesTest, EntryEditorReplacesTheSelectionAndEditsWholeCharacters)
{
    const auto plain = [](int character) {
        return EntryKeyOutcome{EntryKeyOutcome::Action::Edit, char(character)};
    };
    struct Case
    {
        const char* start;
        const char* keys;
        const char* expected;
    };
    const Case cases[] = {
        {"0.25", "7", "7"},            // the first key replaces the selected text
        {"0.25", "12\b", "1"},         // backspace removes one character
        {"0.25", "3\x7f", "3"},        // Delete types nothing
        {"0.25", "\x01", "0.25"},      // other control keys keep the selection and text
        {"a", "x\xC2\xB5\b", "x"},     // backspace removes all of a two-byte character
        {"a", "\xE2\x82\xAC\b\b", ""}, // and of a three-byte one
    };
    for (const Case& c : cases)
    {
        EntryEditor editor(c.start);
        for (const char* key = c.keys; *key != '\0'; ++key)
        {
            editor.Type(plain, static_cast<unsigned char>(*key));
        }
        EXPECT_EQ(editor.GetText(), c.expected) << c.keys;
    }

    // Characters typed whole: one goes in only when all of it fits in 255 bytes.
    EntryEditor editor("");
    editor.TypeCharacter(plain, "\xD0\xB6"); // ж
    EXPECT_EQ(editor.GetText(), "\xD0\xB6");
    editor.TypeCharacter(plain, "\xC2(");    // not one character
    editor.TypeCharacter(plain, "\xE2\x82"); // half of one
    EXPECT_EQ(editor.GetText(), "\xD0\xB6");
    for (int i = 0; i < 126; ++i)
        editor.TypeCharacter(plain, "\xD0\xB6");
    EXPECT_EQ(editor.GetText().size(), 254u);
    editor.TypeCharacter(plain, "\xD0\xB6");
    editor.TypeCharacter(plain, "\xE2\x82\xAC");
    EXPECT_EQ(editor.GetText().size(), 254u);
    editor.TypeCharacter(plain, ",");
    EXPECT_EQ(editor.GetText().size(), 255u);
    editor.TypeCharacter(plain, "\b");
    editor.TypeCharacter(plain, "\b");
    EXPECT_EQ(editor.GetText().size(), 252u);
}
