/*
 * Checks a float parameter that is bound to a named engine block and may show its value through a
 * piecewise linear curve. A plain value is first normalised over the range 7 to 290, and the curve
 * then maps that position to the number shown; typed text takes the same path backwards. The later
 * tests follow the curve object, which is reference counted and shared between parameter copies,
 * through banks and assignments until its single deletion.
 */
#include "ZVBLibrary/ZVBVexilFloat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZVBLibrary/ZVBPreset.h"

using namespace ZVBLibrary;

namespace
{

// The product's "Decay Time" curve.
const ZVBDisplayPair kDecayCurve[] = {{0.01f, 0.01f}, {0.5f, 0.16f}, {1, 0.35f}, {5, 0.5f},
                                      {10, 0.65f},    {15, 0.85f},   {20, 1.0f}};

// Builds the parameter at its minimum, 7. A given scaler must come from new, since the parameters
// holding it delete it with the last reference; null leaves the parameter without a curve.
std::unique_ptr<ZVBVexilFloat> MakeDecay(ZVBScaler* scaler)
{
    auto p = std::make_unique<ZVBVexilFloat>(0, 7, 7, 290, "Decay Time", "s", "%.1f", "%.1f", 0, 0,
                                             "CoeffComput", "decay", "lin", 1.0f, 1.0f);
    if (scaler != nullptr)
        p->SetScaler(scaler);
    return p;
}

std::string Display(const ZVBParameterBase& p)
{
    char text[kVstMaxParamStrLen];
    p.GetDisplay(text, sizeof text);
    return text;
}

// Counts its deletions.
class CountingScaler : public ZVBDisplayPWLScaler
{
public:
    // The counter belongs to the caller and must outlive the scaler, because the destructor writes
    // to it.
    CountingScaler(int* deletions) : ZVBDisplayPWLScaler(7, 290, 7, kDecayCurve), m_deletions(deletions) {}
    ~CountingScaler() override { ++*m_deletions; }

private:
    int* m_deletions;
};

} // namespace

TEST(ZVBVexilFloat, DecayTimeCurve)
{
    auto p = MakeDecay(new ZVBDisplayPWLScaler(7, 290, 7, kDecayCurve));
    EXPECT_STREQ(p->GetBlockName(), "CoeffComput");
    EXPECT_STREQ(p->GetBlockParameterName(), "decay");
    // Position is (plain - 7) / 283. For 148.5 that is 0.5, a breakpoint showing 5. Position 0.75
    // lies halfway between 0.65 (shown 10) and 0.85 (shown 15), which gives 12.5.
    const struct
    {
        float plain;
        const char* shown;
    } cases[] = {
        {7, "0.0"}, {148.5f, "5.0"}, {290, "20.0"}, {7 + 283 * 0.16f, "0.5"}, {7 + 283 * 0.75f, "12.5"}};
    for (const auto& c : cases)
    {
        p->SetValue(c.plain);
        EXPECT_EQ(Display(*p), c.shown) << c.plain;
    }
    // Below the first breakpoint (position 0.01) the first display value holds.
    p->SetValue(7 + 283 * 0.005f);
    EXPECT_EQ(Display(*p), "0.0");

    // The curve read backwards: 10 sits at position 0.65, and 7 + 283 * 0.65 = 190.95.
    EXPECT_EQ(p->SetFromText("10"), 1);
    EXPECT_NEAR(p->GetNormalizedValue(), 0.65f, 1e-6);
    EXPECT_NEAR(p->GetValue(), 190.95f, 1e-3);
    // Text that is not a number is refused and the value from the step before stays.
    EXPECT_EQ(p->SetFromText("abc"), 0);
    EXPECT_NEAR(p->GetValue(), 190.95f, 1e-3);
    EXPECT_EQ(p->SetFromText("1e999"), 0);
    // A finite number beyond the curve is accepted and held at its last point, 20, so the plain
    // value becomes the maximum. The overflowing number above is refused instead.
    EXPECT_EQ(p->SetFromText("100"), 1);
    EXPECT_FLOAT_EQ(p->GetValue(), 290);

    // No unit in the scaled text; the host still has it through GetUnit.
    char text[kVstMaxParamStrLen];
    p->GetDisplayWithUnit(text, sizeof text, 148.5f);
    EXPECT_STREQ(text, "5.0");
    p->GetUnit(text);
    EXPECT_STREQ(text, "s");
    // The plain value and its normalised form stay linear.
    EXPECT_FLOAT_EQ(p->NormalizedToPlain(0.5f), 148.5f);
}

TEST(ZVBVexilFloat, TinyAndDegenerateCurves)
{
    // Plain 7 is position 0, whose display value is the tiny negative number; the text must not
    // carry its sign.
    const ZVBDisplayPair tiny[] = {{-4e-6f, 0}, {4e-6f, 1}};
    auto p = MakeDecay(new ZVBDisplayPWLScaler(7, 290, 2, tiny));
    p->SetValue(7);
    EXPECT_EQ(Display(*p), "0.0"); // -4e-6 would print -0.0

    // One point makes no segment to interpolate on: the text is zero whatever the value, not the
    // point's own 5, and typed text leads to position 0.
    const ZVBDisplayPair single[] = {{5, 0.5f}};
    auto one = MakeDecay(new ZVBDisplayPWLScaler(7, 290, 1, single));
    one->SetValue(200);
    EXPECT_EQ(Display(*one), "0.0");
    EXPECT_EQ(one->SetFromText("5"), 1);
    EXPECT_FLOAT_EQ(one->GetNormalizedValue(), 0);

    // The first two points share position 0.5, a segment of zero width. The first of them wins,
    // hence 1.0 and not 2.0.
    const ZVBDisplayPair flat[] = {{1, 0.5f}, {2, 0.5f}, {3, 1}};
    auto f = MakeDecay(new ZVBDisplayPWLScaler(7, 290, 3, flat));
    f->SetNormalized(0.5f);
    EXPECT_EQ(Display(*f), "1.0"); // no division by zero
}

TEST(ZVBVexilFloat, WithoutScalerBehavesAsTheBase)
{
    auto p = MakeDecay(nullptr);
    p->SetValue(12.25f);
    // 12.25 is exact in binary, so the one-decimal format meets a true tie and rounds to the even
    // digit, 12.2.
    EXPECT_EQ(Display(*p), "12.2");
    EXPECT_EQ(p->SetFromText("20.5"), 1);
    EXPECT_FLOAT_EQ(p->GetValue(), 20.5f);
    char text[kVstMaxParamStrLen];
    p->GetDisplayWithUnit(text, sizeof text, 20.5f);
    // Without a curve the unit follows the number directly, with no space between; with one it is
    // left out.
    EXPECT_STREQ(text, "20.5s");
}

TEST(ZVBVexilFloat, ScalerIsSharedByCopiesAndDeletedOnce)
{
    int deletions = 0;
    auto* scaler = new CountingScaler(&deletions);
    {
        ZVBVstPreset program;
        // The program takes over the parameter, and with it the single reference to the scaler.
        program.AddParameter(MakeDecay(scaler).release());
        EXPECT_EQ(scaler->GetRefCount(), 1);
        ZVBVstPresetBank bank;
        bank.AddProgram(program);
        bank.AddProgram(program);
        // Each AddProgram copies the program and its parameter, but the copies refer to the same
        // scaler: one original and two copies make 3.
        EXPECT_EQ(scaler->GetRefCount(), 3);
        // The cast succeeds only if copying a program keeps the parameter's real type and does not
        // reduce it to the base.
        auto* copy = dynamic_cast<ZVBVexilFloat*>(bank.GetProgram(1)->GetParameter(0));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetScaler(), scaler);
        EXPECT_STREQ(copy->GetBlockParameterName(), "decay");

        // Assign takes only a parameter of the same kind.
        ZVBStdParameter<float> plain(0, 100, 7, 290, "x", "", "%f", "%f", 0, 0);
        copy->Assign(plain);
        EXPECT_EQ(copy->GetScaler(), scaler);
        EXPECT_STREQ(copy->GetBlockName(), "CoeffComput");
    }
    // Bank and program have gone out of scope by now, so all three references are released, yet
    // the deletion happens once.
    EXPECT_EQ(deletions, 1);
}

TEST(ZVBVexilFloat, AssignmentThroughTheBaseCopiesTheWholeParameter)
{
    int deletions = 0;
    auto* scaler = new CountingScaler(&deletions);
    {
        auto source = MakeDecay(scaler);
        source->SetValue(120);
        // Differs from the source in names, range and scaling, so anything the assignment fails to
        // copy shows up below.
        ZVBVexilFloat target(1, 0, 0, 10, "Other", "", "%f", "%f", 0, 0, "Other", "other", "log", 2.0f, 3.0f);
        // Assigning through a base reference would copy just the base part unless the operator is
        // virtual, leaving the block names and scaler of the target behind.
        ZVBStdParameter<float>& base = target;
        base = *source; // as a program copying its parameters assigns them
        EXPECT_EQ(target.GetScaler(), scaler);
        EXPECT_EQ(scaler->GetRefCount(), 2);
        EXPECT_STREQ(target.GetBlockName(), "CoeffComput");
        EXPECT_STREQ(target.GetBlockParameterName(), "decay");
        EXPECT_STREQ(target.GetScalingName(), "lin");
        EXPECT_FLOAT_EQ(target.GetValue(), 120);

        // A plain parameter gives only its plain part; the binding stays.
        ZVBStdParameter<float> plain(0, 50, 7, 290, "x", "", "%f", "%f", 0, 0);
        // The source has no binding or scaler to give, so the target must keep its own and hold on
        // to its reference.
        base = plain;
        EXPECT_EQ(target.GetScaler(), scaler);
        EXPECT_STREQ(target.GetBlockName(), "CoeffComput");
    }
    EXPECT_EQ(deletions, 1);
}
