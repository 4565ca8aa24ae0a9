/*
 * Checks the parameter table that CreateParameters writes into a preset. A literal list of
 * expected rows is compared field by field, the preset then serves as the template for bank
 * programs, and single parameters are driven through values and typed text. The fixture builds a
 * fresh template for each test, so a value set in one cannot reach another.
 */
#include "product/CreateParameters.h"

#include <gtest/gtest.h>

#include <string>

#include "ZVBLibrary/ZVBVexilFloat.h"

using namespace ZVBLibrary;

namespace
{

// A row's position in the array is the id it describes, so inserting or moving a row shifts the
// ids checked after it.
struct ExpectedRow
{
    const char* name;
    const char* blockParameter; // null: a plain parameter
    // Plain values as GetValue, GetMin and GetMax return them, which for Decay Time are not the
    // seconds on display.
    float defaultValue, minimum, maximum;
    const char* unit;
    const char* format;
    uint32_t flags; // after normalisation
};

// clang-format off
const ExpectedRow kExpected[] = {
    {"Decay Time",    "decay",    7,  7,   290, "ms",    "%.1f", 69},
    {"Color",         "hiColor",  0,  -50, 50,  "",      "%.1f", 69},
    {"Pre Delay",     "preDelay", 0,  0,   100, "ms",    "%.1f", 69},
    {"Wet Dry Mix",   nullptr,    50, 0,   100, "",      "%.1f", 69},
    {"Kill Dry",      nullptr,    0,  0,   1,   "",      "%.1f", 69},
    {"Wet Level",     "reverb",   0,  -49, 0,   "dB",    "%.1f", 6},
    {"Early Level",   "early",    0,  -49, 0,   "dB",    "%.1f", 6},
    {"Dry Level",     "dry",      0,  -49, 0,   "dB",    "%.1f", 6},
    {"MeterDummy",    nullptr,    0,  0,   1,   "",      "%.2f", 6},
    {"MeterFallBack", nullptr,    30, 0,   999, "dB/s",  "%.2f", 6},
    {"MeterHoldTime", nullptr,    10, 0,   999, "s",     "%.2f", 6},
    {"MeterHoldFall", nullptr,    30, 0,   999, "dB/s",  "%.2f", 6},
    {"Reverb Type",   "revType",  0,  0,   2,   "",      "%.1f", 6},
    {"Disabled",      nullptr,    0,  0,   1,   "state", "%f",   1066},
    {"Power Off",     nullptr,    0,  0,   1,   "",      "%.1f", 1066},
};
// clang-format on

std::string Display(const ZVBParameterBase& p)
{
    char text[64];
    p.GetDisplay(text, sizeof text);
    return text;
}

class ParameterTable : public ::testing::Test
{
protected:
    void SetUp() override { CreateParameters(&m_template); }
    // Dereferences without a check, so it is only for ids the table holds.
    ZVBParameterBase& Param(int32_t id) { return *m_template.GetParameter(id); }
    ZVBVstPreset m_template;
};

} // namespace

TEST_F(ParameterTable, FifteenRowsInIdOrderWithTheirDescriptions)
{
    ASSERT_EQ(m_template.GetParameterCount(), 15);
    EXPECT_EQ(m_template.GetAutomatableCount(), 5);
    for (int32_t id = 0; id < 15; ++id)
    {
        SCOPED_TRACE(id);
        const ExpectedRow& e = kExpected[id];
        // Fetched by position and then asked for its id, which shows that the two agree.
        const ZVBParameterBase* p = m_template.GetParameterAt(id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetID(), id);
        char text[32];
        p->GetName(text);
        EXPECT_STREQ(text, e.name);
        p->GetUnit(text);
        EXPECT_STREQ(text, e.unit);
        EXPECT_STREQ(p->GetDisplayFormat(), e.format);
        EXPECT_STREQ(p->GetEditFormat(), e.format);
        EXPECT_EQ(p->GetFlags(), e.flags);
        EXPECT_EQ(p->GetValue(), e.defaultValue);
        EXPECT_EQ(p->GetMin(), e.minimum);
        EXPECT_EQ(p->GetMax(), e.maximum);
        EXPECT_EQ(p->GetExtraWord(), 0u);
        // The cast tells the two kinds apart: a row with a block parameter must be a
        // ZVBVexilFloat, and a plain row must not be one.
        const auto* vexil = dynamic_cast<const ZVBVexilFloat*>(p);
        ASSERT_EQ(vexil != nullptr, e.blockParameter != nullptr);
        if (vexil != nullptr)
        {
            EXPECT_STREQ(vexil->GetBlockName(), "CoeffComput");
            EXPECT_STREQ(vexil->GetBlockParameterName(), e.blockParameter);
            EXPECT_STREQ(vexil->GetScalingName(), "lin");
            EXPECT_EQ(vexil->GetFactor1(), 1.0f);
            EXPECT_EQ(vexil->GetFactor2(), 1.0f);
            EXPECT_EQ(vexil->GetScaler() != nullptr, id == kParamDecayTime);
        }
    }
}

TEST_F(ParameterTable, BankProgramsGetToolbarIdsAfterTheTable)
{
    ZVBVstPresetBank bank;
    bank.AddProgram(m_template);
    bank.AddProgram(m_template);
    // The table takes ids 0 to 14, so the first tool-bar id is 15 and the eighth is 22, which
    // makes 23 parameters in a program.
    EXPECT_EQ(bank.GetToolbarParameterID(0), 15);
    EXPECT_EQ(bank.GetToolbarParameterID(7), 22);
    const ZVBVstPreset* program = bank.GetProgram(1);
    EXPECT_EQ(program->GetParameterCount(), 23);
    EXPECT_EQ(program->GetAutomatableCount(), 5);
    // 13 parameters in program content; the hidden state (13, 14) and the tool-bar never.
    EXPECT_EQ(program->CountParameters(kZVBModeBank), 13);
    EXPECT_EQ(program->CountParameters(kZVBModeProgram), 13);
    EXPECT_EQ(program->CountParameters(kZVBModeSnapshot), 13);
    // Every copy of "Decay Time" shares the one scaler.
    const auto* decay = dynamic_cast<const ZVBVexilFloat*>(program->GetParameter(kParamDecayTime));
    EXPECT_EQ(decay->GetScaler(), dynamic_cast<ZVBVexilFloat&>(Param(kParamDecayTime)).GetScaler());
    // Three holders: the template and the two programs added above. Each copy has to take its own
    // reference, or the scaler could be released while another parameter still points to it.
    EXPECT_EQ(decay->GetScaler()->GetRefCount(), 3);
}

TEST_F(ParameterTable, DecayTimeShowsSecondsWhileItsPlainValueIsSent)
{
    ZVBParameterBase& decay = Param(kParamDecayTime);
    EXPECT_EQ(Display(decay), "0.0"); // the default
    // The curve is not linear: the first second takes about 96 plain units, from 9.83 to 106.05,
    // while the ten seconds from 10 to 20 take about 99. Plain values below 9.83, such as the
    // default 7, still show 0.0.
    const struct
    {
        float plain;
        const char* shown;
    } shown[] = {{7, "0.0"},      {50, "0.5"},       {120.495f, "2.4"},
                 {148.5f, "5.0"}, {190.95f, "10.0"}, {290, "20.0"}};
    for (const auto& c : shown)
    {
        decay.SetValue(c.plain);
        EXPECT_EQ(Display(decay), c.shown) << c.plain;
    }
    // The way back from typed seconds to the plain value. 25 lies past the end of the curve and is
    // held at 290, the same as 20.
    const struct
    {
        const char* typed;
        float plain;
    } typed[] = {{"0", 9.83f}, {"1", 106.05f}, {"10", 190.95f}, {"20", 290}, {"25", 290}};
    for (const auto& c : typed)
    {
        ASSERT_EQ(decay.SetFromText(c.typed), 1) << c.typed;
        // The conversion runs in floating point, so the result is compared within 0.001 and not
        // exactly.
        EXPECT_NEAR(decay.GetValue(), c.plain, 1e-3) << c.typed;
    }
    EXPECT_EQ(decay.SetFromText("abc"), 0);
    // Text that is no number leaves the value from the last row in place.
    EXPECT_NEAR(decay.GetValue(), 290, 1e-3);
}

TEST_F(ParameterTable, LevelsNearZeroShowNoMinusSign)
{
    ZVBParameterBase& wet = Param(kParamWetLevel);
    // Rounded to one decimal this is zero, which printf formatting alone would write as -0.0. The
    // sign is dropped only in that case: -12.7222 keeps its own.
    wet.SetValue(-0.01f);
    EXPECT_EQ(Display(wet), "0.0");
    wet.SetValue(-12.7222f);
    EXPECT_EQ(Display(wet), "-12.7");
}
