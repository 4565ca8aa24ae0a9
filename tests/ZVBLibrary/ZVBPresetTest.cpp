/*
 * Checks how programs own, copy and find their parameters, and how a bank builds programs from a
 * template. The bank clones the template's parameters, appends eight toolbar parameters and keeps
 * each program at a fixed address, because parameters point back to their owner. Through that link
 * a mark on a parameter reaches the changed flag of its program. A subclass that counts deletions
 * shows who frees what when a program only borrows its parameters.
 */
#include "ZVBLibrary/ZVBPreset.h"

#include <gtest/gtest.h>

#include <string>

#include "ZVBPresetTestSupport.h"

using namespace ZVBLibrary;
using ZVBTest::MakeTemplate;

namespace
{

// Counts the deletions of itself and of its clones.
class CountedParameter : public ZVBStdParameter<float>
{
public:
    explicit CountedParameter(int* deletions)
        : ZVBStdParameter<float>(0, 0.5f, 0, 1, "Counted", "", "%f", "%f", 0, 1), m_deletions(deletions)
    {
    }
    // Passes the counter on, so a clone and its original add to the same number.
    CountedParameter(const CountedParameter& other)
        : ZVBStdParameter<float>(other), m_deletions(other.m_deletions)
    {
    }
    using ZVBStdParameter<float>::operator=;
    ~CountedParameter() override { ++*m_deletions; }
    // Without this override a program would clone the base type, and the deletion of the clone
    // would go uncounted.
    ZVBParameterBase* Clone() const override { return new CountedParameter(*this); }

private:
    // Not owned; the counter has to outlive the parameter and its clones.
    int* m_deletions;
};

} // namespace

TEST(ZVBVstPresetBank, ToolbarParametersFollowTheTemplate)
{
    ZVBVstPreset tmpl =
        MakeTemplate({{1}, {1}, {1}, {1}, {1}, {2}, {2}, {2}, {2}, {2}, {2}, {2}, {2}, {16 | 2}, {128 | 2}});
    // Five entries carry flag 1. The two static ones are those with 16 and 128.
    EXPECT_EQ(tmpl.GetAutomatableCount(), 5);
    EXPECT_EQ(tmpl.GetStaticCount(), 2);
    ZVBVstPresetBank bank;
    EXPECT_EQ(bank.AddProgram(tmpl), 1);
    const ZVBVstPreset* program = bank.GetProgram(0);
    ASSERT_NE(program, nullptr);
    // 15 from the template plus 8 for the toolbar. The automatable count stays at 5, so the added
    // ones do not count as automatable.
    EXPECT_EQ(program->GetParameterCount(), 23);
    EXPECT_EQ(program->GetAutomatableCount(), 5);
    const char* names[] = {"A / B Button",       "Mem Button",        "Previous Preset Button",
                           "Next Preset Button", "(zvb file button)", "(zvb presetname)",
                           "Undo Button",        "Redo Button"};
    for (int32_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ(bank.GetToolbarParameterID(k), 15 + k);
        const ZVBParameterBase* p = program->GetParameter(15 + k);
        ASSERT_NE(p, nullptr);
        // Holds the longest name, "Previous Preset Button", with 22 characters and the terminator.
        char name[24];
        p->GetName(name);
        EXPECT_STREQ(name, names[k]);
        EXPECT_EQ(p->GetFlags(), 298u);
        // The first button has a range up to 2, the other seven up to 1.
        EXPECT_FLOAT_EQ(p->GetMax(), k == 0 ? 2.0f : 1.0f);
        EXPECT_FLOAT_EQ(p->GetValue(), 0.0f);
        EXPECT_EQ(p->GetOwnerPreset(), program);
    }

    ZVBVstPresetBank empty;
    // Toolbar IDs start at the template's parameter count, so an empty template gives 0 to 7.
    empty.AddProgram(ZVBVstPreset());
    EXPECT_EQ(empty.GetToolbarParameterID(0), 0);
    EXPECT_EQ(empty.GetToolbarParameterID(7), 7);
    EXPECT_EQ(empty.GetProgram(1), nullptr);
    EXPECT_EQ(empty.GetProgram(-1), nullptr);
}

TEST(ZVBVstPresetBank, ProgramsStayInPlaceAndOwnTheirParameters)
{
    ZVBVstPreset tmpl = MakeTemplate({{1}, {1}});
    ZVBVstPresetBank bank;
    bank.AddProgram(tmpl);
    ZVBVstPreset* first = bank.GetProgram(0);
    ZVBParameterBase* firstParam = first->GetParameter(0);
    // Enough additions to make a plain array of programs move its elements, which would leave the
    // pointers taken above dangling.
    for (int i = 0; i < 40; ++i)
        bank.AddProgram(tmpl);
    EXPECT_EQ(bank.GetProgram(0), first);
    EXPECT_EQ(first->GetParameter(0), firstParam);
    EXPECT_EQ(firstParam->GetOwnerPreset(), first);
    EXPECT_NE(bank.GetProgram(1)->GetParameter(0), firstParam);

    // The changed flag follows the last mark given to a parameter of the program.
    first->ClearChanged();
    bank.GetProgram(1)->ClearChanged();
    // The template default is 0.01, so this is a real change of value.
    firstParam->SetValue(0.5f);
    EXPECT_EQ(first->IsChanged(), 1);
    EXPECT_EQ(bank.GetProgram(1)->IsChanged(), 0);
    firstParam->SetChanged(0);
    EXPECT_EQ(first->IsChanged(), 0);
    first->MarkAllChanged();
    EXPECT_EQ(first->IsChanged(), 1);

    // Copying a program is no change to the program copied from.
    first->GetParameter(1)->SetChanged(0);
    // Set after parameter 1 was cleared, so program flag and parameter flag now differ. A copy
    // must carry each over as it is and not derive one from the other.
    first->SetChanged();
    // The source is a program of this same bank, so adding must not disturb it while it is being
    // read.
    bank.AddProgram(*first);
    const ZVBVstPreset copy(*first);
    EXPECT_EQ(first->IsChanged(), 1);
    EXPECT_EQ(copy.IsChanged(), 1);
    EXPECT_EQ(copy.GetParameter(1)->IsChanged(), 0);
    EXPECT_EQ(copy.GetParameter(1)->GetOwnerPreset(), &copy);
}

TEST(ZVBVstPreset, NamesLookupsAndAssignment)
{
    ZVBVstPreset program = MakeTemplate({{1}, {1}});
    program.SetName("A name of thirty characters!!!");
    // The name is cut to 24 characters, and the terminator makes 25.
    char name[25];
    program.GetName(name);
    EXPECT_STREQ(name, "A name of thirty charact");
    program.SetName("");
    program.GetName(name);
    EXPECT_STREQ(name, "");

    // Two parameters with one ID: the first in list order answers.
    auto* twin = new ZVBStdParameter<float>(1, 0.9f, 0, 1, "Twin", "", "%f", "%f", 0, 1);
    program.AddParameter(twin);
    // GetParameter searches by ID, GetParameterAt takes the list position. The twin has ID 1 but
    // position 2.
    EXPECT_NE(program.GetParameter(1), twin);
    EXPECT_EQ(program.GetParameterAt(2), twin);
    EXPECT_EQ(program.GetParameterAt(3), nullptr);
    EXPECT_EQ(program.GetParameter(42), nullptr);
    // An unknown ID is reported with 0, success with 1.
    EXPECT_EQ(program.SetParameterValue(42, 1), 0);
    EXPECT_EQ(program.SetParameterFromText(0, "0.75"), 1);
    EXPECT_FLOAT_EQ(program.GetParameter(0)->GetValue(), 0.75f);

    VstKeyCode key;
    key.character = 'k';
    key.modifier = 1;
    twin->SetKeyAssignment(key);
    EXPECT_EQ(program.FindParameterByKey(key), twin);
    // The character alone is not enough; the modifier has to match too.
    key.modifier = 2;
    EXPECT_EQ(program.FindParameterByKey(key), nullptr);

    program.SetName("Kept");
    program.SetFilePath("\\Hall 1.zvb");
    program.SetDataWord(1, 7);
    program.SetDataWord(2, 9);
    // Word 2 is out of range: the write of 9 is dropped and reading gives 0.
    EXPECT_EQ(program.GetDataWord(2), 0u);
    ZVBParameterBase* before = program.GetParameterAt(0);
    const ZVBVstPreset& same = program; // through a reference: a plain program = program is a warning
    // Assignment to itself has to be recognised, since deleting the old parameters first would
    // destroy the source. The unchanged pointer shows that nothing was rebuilt.
    program = same;
    EXPECT_EQ(program.GetParameterAt(0), before);
    EXPECT_STREQ(program.GetFullName().GetText(), "Kept");

    ZVBVstPreset other;
    other = program;
    EXPECT_EQ(other.GetParameterCount(), 3);
    EXPECT_STREQ(other.GetFilePath().GetText(), "\\Hall 1.zvb");
    EXPECT_EQ(other.GetDataWord(1), 7u);
    // The clones must name the new program as owner, or their marks would reach the wrong changed
    // flag.
    EXPECT_EQ(other.GetParameterAt(0)->GetOwnerPreset(), &other);
    EXPECT_NE(other.GetParameterAt(0), program.GetParameterAt(0));
}

TEST(ZVBVstPreset, CountParametersPerMode)
{
    const ZVBVstPreset program =
        MakeTemplate({{1}, {1}, {1}, {1}, {1}, {16}, {128}, {32 | 2}, {1024 | 1}, {8 | 1}});
    // None of the modes counts all ten parameters; the mode decides which flags leave a parameter
    // out.
    const struct
    {
        int32_t mode;
        int32_t count;
    } cases[] = {{kZVBModeProgram, 6}, {kZVBModeBank, 7}, {kZVBModeSnapshot, 5}, {kZVBModePresetFile, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(program.CountParameters(c.mode), c.count) << c.mode;
}

TEST(ZVBVstPreset, CopiesOfABorrowingProgramOwnTheirClones)
{
    int deletions = 0;
    // Belongs to this test, which deletes it at the end; the programs below only borrow it.
    auto* borrowed = new CountedParameter(&deletions);
    {
        // False makes the program borrow: it will not delete what is added to it.
        ZVBVstPreset borrowing(false);
        borrowing.AddParameter(borrowed);
        {
            const ZVBVstPreset copy(borrowing);
            EXPECT_TRUE(copy.IsOwning());
        }
        EXPECT_EQ(deletions, 1) << "the clone dies with the copy that made it";

        // Assignment replaces the borrowed parameter without deleting it.
        ZVBVstPreset target(false);
        target.AddParameter(borrowed);
        // The target switches from borrowing to owning here, and the counter must not move.
        target = MakeTemplate({{1}});
        EXPECT_TRUE(target.IsOwning());
        // Deletes the template's clone, which is not counted, and makes a counted clone of the
        // borrowed parameter.
        target = borrowing;
        EXPECT_EQ(target.GetParameterCount(), 1);
        EXPECT_NE(target.GetParameterAt(0), borrowed);
    }
    // Asserted, because the delete below would free the parameter twice if a program had already
    // deleted it. The 2 is one clone from the copy and one from the target.
    ASSERT_EQ(deletions, 2) << "the clones of the copy and of the target, never the borrowed one";
    delete borrowed;
}
