/*
 * Checks how parameters with flag 8, the global ones, spread between the programs of a bank.
 * CarryGlobalParameters copies them from one program to another and SyncGlobalParameters from one
 * program to the rest; other parameters keep each program's own values. A carried value is clamped
 * to the target's range, its default stays, and an index without a program makes either call do
 * nothing.
 */
#include "ZVBLibrary/ZVBGlobalParameters.h"

#include <gtest/gtest.h>

#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBPresetTestSupport.h"

using namespace ZVBLibrary;
using ZVBTest::MakeTemplate;

namespace
{

// Parameter 0 plain, 1 global, 2 plain, 3 global with a narrower range in program 5.
class GlobalParameters : public ::testing::Test
{
protected:
    // The tests count on the starting values that FillBank gives: 0.01 for ID 0 and 0.03 for ID 2.
    void SetUp() override { ZVBTest::FillBank(m_bank, MakeTemplate({{1}, {8 | 1}, {1}, {8 | 1, 0, 10}}), 8); }
    float Value(int32_t program, int32_t id)
    {
        return m_bank.GetProgram(program)->GetParameter(id)->GetValue();
    }
    ZVBVstPresetBank m_bank;
};

} // namespace

TEST_F(GlobalParameters, CarryCopiesOnlyGlobalValues)
{
    ZVBVstPreset* from = m_bank.GetProgram(2);
    from->GetParameter(0)->SetValue(0.9f);
    from->GetParameter(1)->SetValue(0.8f);
    from->GetParameter(3)->SetValue(7.0f);
    m_bank.GetProgram(5)->GetParameter(0)->SetValue(0.3f);
    // Setting up program 5 may have marked it; clearing here ties the IsChanged check below to the
    // carry.
    m_bank.GetProgram(5)->ClearChanged();

    CarryGlobalParameters(m_bank, 2, 5);
    EXPECT_FLOAT_EQ(Value(5, 0), 0.3f);
    EXPECT_FLOAT_EQ(Value(5, 1), 0.8f);
    // 7 fits the range of 0 to 10, so it arrives unchanged.
    EXPECT_FLOAT_EQ(Value(5, 3), 7.0f);
    EXPECT_FLOAT_EQ(Value(5, 2), 0.03f);
    EXPECT_EQ(m_bank.GetProgram(5)->IsChanged(), 1);
    // The hidden tool-bar parameters are global too.
    from->GetParameter(m_bank.GetToolbarParameterID(0))->SetValue(2);
    CarryGlobalParameters(m_bank, 2, 5);
    EXPECT_FLOAT_EQ(Value(5, m_bank.GetToolbarParameterID(0)), 2);

    // Equal or missing indexes copy nothing.
    from->GetParameter(1)->SetValue(0.1f);
    CarryGlobalParameters(m_bank, 2, 2);
    CarryGlobalParameters(m_bank, 2, 99);
    CarryGlobalParameters(m_bank, -1, 5);
    EXPECT_FLOAT_EQ(Value(5, 1), 0.8f);
}

TEST_F(GlobalParameters, ValueOutsideTheTargetRangeArrivesClamped)
{
    // Same IDs as in the other program, but parameter 3 ends at 5 instead of 10, so the 9 set
    // below arrives as 5.
    ZVBVstPreset narrow = MakeTemplate({{1}, {8 | 1}, {1}, {8 | 1, 0, 5}});
    ZVBVstPresetBank bank;
    ZVBTest::FillBank(bank, MakeTemplate({{1}, {8 | 1}, {1}, {8 | 1, 0, 10}}), 1);
    bank.AddProgram(narrow);
    bank.GetProgram(0)->GetParameter(3)->SetValue(9.0f);
    auto* target = static_cast<ZVBStdParameter<float>*>(bank.GetProgram(1)->GetParameter(3));
    const float defaultBefore = target->GetDefault();
    CarryGlobalParameters(bank, 0, 1);
    EXPECT_FLOAT_EQ(target->GetValue(), 5.0f);
    EXPECT_FLOAT_EQ(target->GetDefault(), defaultBefore);
}

TEST_F(GlobalParameters, SyncCopiesTheCurrentProgramsGlobalsEverywhere)
{
    ZVBVstPresetBank bank;
    ZVBTest::FillBank(bank, MakeTemplate({{1}, {8 | 1}}), 36);
    // With the marks cleared, those found on the other 35 programs after the sync can only come
    // from it.
    for (int32_t i = 0; i < 36; ++i)
        bank.GetProgram(i)->ClearChanged();
    bank.GetProgram(4)->GetParameter(1)->SetValue(0.6f);
    bank.GetProgram(4)->GetParameter(0)->SetValue(0.7f);
    SyncGlobalParameters(bank, 4);
    for (int32_t i = 0; i < 36; ++i)
    {
        EXPECT_FLOAT_EQ(bank.GetProgram(i)->GetParameter(1)->GetValue(), 0.6f);
        EXPECT_EQ(bank.GetProgram(i)->IsChanged(), 1) << i;
        // Program 4 holds 0.7 in its plain parameter, which must not reach the others.
        if (i != 4)
        {
            EXPECT_FLOAT_EQ(bank.GetProgram(i)->GetParameter(0)->GetValue(), 0.01f);
        }
    }
    SyncGlobalParameters(bank, 36); // no such program: nothing
}
