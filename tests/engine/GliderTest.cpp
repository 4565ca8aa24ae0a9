/*
 * Checks the values gliders pass through, step by step, and when the manager drops them from its
 * active list. A test configures a law and a time, sets a target, advances the manager and reads
 * the value back. Process makes one step directly, while Tick counts frames and decides when steps
 * and settle sweeps are due. The sample rate and the manager's step interval together turn a glide
 * time into a number of steps, so most tests set both before the target.
 */
#include "engine/Glider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "EngineTestBlocks.h"

using enginetest::GlideBlock;
using enginetest::Make;
using enginetest::Text;

namespace
{
// One glide block on a manager with the graphs' intervals.
struct GliderTest : ::testing::Test
{
    // No inputs and one output, which is within the limits GlideBlock gives its base.
    GliderTest() : block(Make<GlideBlock>(0, 1, 32))
    {
        manager.SetIntervals(8, 1000);
        block->SetGliderManager(&manager);
    }
    // Law over `steps` manager steps: sample rate x time / 8.
    void Configure(int law, double steps, double threshold = 1e-6)
    {
        // At 8000 Hz with a step every 8 frames there are 1000 steps per second, so steps / 1000.0
        // seconds is the wanted count: 4 steps take 0.004 s.
        block->SetSampleRate(8000.0);
        glider().Configure(law, steps / 1000.0, threshold);
    }
    Glider& glider() { return block->gain; }
    void Steps(int n)
    {
        // Calls Process directly, so no frames are counted and no settle sweep comes unasked;
        // tests that need one call RemoveSettled.
        for (int i = 0; i < n; ++i)
            manager.Process();
    }

    GliderManager manager;
    // Declared after the manager so that it is destroyed first, while the manager its glider uses
    // still exists.
    std::unique_ptr<GlideBlock> block;
};
} // namespace

TEST_F(GliderTest, LinearReachesTheTargetExactlyAfterNSteps)
{
    // Quarters are exact in binary, which allows EXPECT_EQ. The fifth expected value shows that
    // the glider stays put after arriving.
    Configure(Glider::LINEAR, 4.0);
    glider().SetTarget(1.0, 0);
    EXPECT_TRUE(glider().IsActive());
    const double expected[] = {0.25, 0.5, 0.75, 1.0, 1.0};
    for (double e : expected)
    {
        Steps(1);
        EXPECT_EQ(glider().GetValue(), e);
    }
    // A step that would overshoot stops at the target.
    Configure(Glider::LINEAR, 3.0);
    glider().SetTarget(0.0, 0);
    // A third is not exact in binary, so three steps may end a rounding error short of 0. The
    // fourth covers that remainder and must not run past the target.
    Steps(4);
    EXPECT_EQ(glider().GetValue(), 0.0);
    Steps(1);
    EXPECT_EQ(glider().GetValue(), 0.0);
}

TEST_F(GliderTest, GainGlideOfOneTenthSecondAt44100EndsAtStep552)
{
    block->SetSampleRate(44100.0);
    block->SetGlider("Gain", Glider::LINEAR, 0.1, 1e-6);
    glider().SetTarget(3.981, 0);
    // 44100 * 0.1 / 8 = 551.25 steps, so the value is still short after 551 and the 552nd step is
    // cut off at the target.
    Steps(551);
    EXPECT_LT(glider().GetValue(), 3.981);
    Steps(1);
    EXPECT_EQ(glider().GetValue(), 3.981);
}

TEST_F(GliderTest, StepJumpsAndNeverMoves)
{
    Configure(Glider::STEP, 4.0);
    glider().SetTarget(2.0, 0);
    // No manager step has run yet: SetTarget alone makes the jump.
    EXPECT_EQ(glider().GetValue(), 2.0);
    EXPECT_FALSE(glider().IsActive());
}

TEST_F(GliderTest, ExponentialRestsAboveTheTargetUntilTheSettleSweep)
{
    Configure(Glider::EXP1, 2.0);
    glider().SetTarget(1.0, 0);
    Steps(2000);
    // The law comes to rest 1e-7 above the target. That is within the 1e-6 threshold, so the sweep
    // drops the glider and puts it exactly on 1.0.
    EXPECT_NEAR(glider().GetValue(), 1.0 + 1e-7, 1e-12);
    manager.RemoveSettled();
    EXPECT_FALSE(glider().IsActive());
    EXPECT_EQ(glider().GetValue(), 1.0);

    // With a threshold of 1e-8 the same resting distance of 1e-7 is too large, so the sweep must
    // keep the glider active.
    Configure(Glider::EXP1, 2.0, 1e-8);
    glider().SetTarget(2.0, 0);
    Steps(2000);
    manager.RemoveSettled();
    EXPECT_TRUE(glider().IsActive());
}

TEST_F(GliderTest, LawsEndAtTheirTargets)
{
    // The exponential laws stop a little off the target, hence their tolerances; the splines must
    // arrive to within the 1e-12 added below.
    const struct
    {
        int law;
        double tolerance;
    } cases[] = {{Glider::SPLINE, 0.0}, {Glider::SPLINE2, 0.0}, {Glider::EXP2, 3e-7}, {Glider::EXP3, 4e-7}};
    for (const auto& c : cases)
    {
        Configure(c.law, 10.0);
        // The glider is shared by all cases, so each one starts where the last ended.
        const double from = glider().GetValue();
        glider().SetTarget(from + 1.0, 0);
        Steps(5);
        if (c.law == Glider::SPLINE)
        {
            EXPECT_DOUBLE_EQ(glider().GetValue(), from + 0.5); // smoothstep at half time
        }
        Steps(3000);
        EXPECT_NEAR(glider().GetValue(), from + 1.0, c.tolerance + 1e-12) << Glider::GetTypeName(c.law);
    }
}

TEST_F(GliderTest, SmallChangesDoNotStartAGlide)
{
    Configure(Glider::LINEAR, 4.0);
    // The change of 5e-7 is below the 1e-6 threshold that Configure sets by default.
    glider().SetTarget(5e-7, 0);
    EXPECT_FALSE(glider().IsActive());
}

TEST_F(GliderTest, TickCadence)
{
    Configure(Glider::LINEAR, 1000.0);
    glider().SetTarget(1.0, 0);
    // Restarts the countdowns, so the frames in the table count from here. The first tick steps at
    // once and later steps fall on multiples of 8: by frame 16 there were three, at 1, 8 and 16.
    manager.SetIntervals(8, 1000);
    const double step = 1.0 / 1000.0;
    const struct
    {
        int frame;
        int steps;
    } cases[] = {{1, 1}, {7, 1}, {8, 2}, {15, 2}, {16, 3}, {24, 4}};
    int frame = 0;
    for (const auto& c : cases)
    {
        while (frame < c.frame)
        {
            manager.Tick();
            ++frame;
        }
        EXPECT_NEAR(glider().GetValue(), c.steps * step, 1e-12) << c.frame;
    }

    // The settle sweep runs at frames 1, 1000, 2000: a Step glider put in the list is
    // dropped by the next sweep.
    Glider loose;
    block->GetGliderBank().Register(&loose, "Loose");
    // Restarts the countdowns again, so the next tick is frame 1 and brings a sweep.
    manager.SetIntervals(8, 1000);
    manager.Activate(&loose);
    manager.Tick();
    EXPECT_FALSE(loose.IsActive());
    manager.Activate(&loose);
    // Frames 2 to 999 bring no sweep; the tick after the loop is frame 1000.
    for (int f = 2; f < 1000; ++f)
        manager.Tick();
    EXPECT_TRUE(loose.IsActive());
    manager.Tick();
    EXPECT_FALSE(loose.IsActive());
}

TEST(GliderManagerTest, TicksInOneGoWhileIdleKeepTheCadenceOfSingleTicks)
{
    // An idle stretch ticked in one go (from the fresh countdowns, or from within the intervals),
    // then a glide started on both managers: it must step and settle at the same frames.
    for (int before : {0, 3})
        for (int idle : {1, 2, 7, 8, 9, 31, 999, 1000, 1001, 2500})
        {
            GliderManager single, batched;
            std::unique_ptr<GlideBlock> a(Make<GlideBlock>(0, 1, 32)), b(Make<GlideBlock>(0, 1, 32));
            for (auto [manager, block] : {std::pair{&single, a.get()}, std::pair{&batched, b.get()}})
            {
                manager->SetIntervals(8, 1000);
                block->SetGliderManager(manager);
                block->SetSampleRate(8000.0);
                block->gain.Configure(Glider::EXP1, 0.2, 1e-3);
            }
            for (int f = 0; f < before + idle; ++f)
                single.Tick();
            // With before at 0 this call must change nothing, since the single manager gets no
            // ticks for it.
            batched.Tick(before);
            batched.Tick(idle);
            a->gain.SetTarget(1.0, 0);
            b->gain.SetTarget(1.0, 0);
            // 2100 frames hold at least two settle sweeps, wherever the idle stretch left the
            // countdown.
            for (int f = 0; f < 2100; ++f)
            {
                single.Tick();
                batched.Tick();
                ASSERT_EQ(a->gain.GetValue(), b->gain.GetValue())
                    << before << " + " << idle << ", frame " << f;
                ASSERT_EQ(single.GetActiveCount(), batched.GetActiveCount()) << before << " + " << idle;
            }
        }
}

TEST_F(GliderTest, ANewSampleRateStopsAGlideWhereItIs)
{
    Configure(Glider::LINEAR, 4.0);
    glider().SetTarget(1.0, 0);
    Steps(2);
    block->SetSampleRate(16000.0);
    // Two of four steps were made, so the glider stands at 0.5. The new rate makes that its
    // target, and further steps leave it there.
    EXPECT_EQ(glider().GetTarget(), 0.5);
    Steps(4);
    EXPECT_EQ(glider().GetValue(), 0.5);
}

TEST_F(GliderTest, TargetsBeforeTheSampleRateAreTakenAtOnce)
{
    block->SetGlider("Gain", Glider::LINEAR, 0.1, 1e-6); // pending until the rate arrives
    // Reaches the glider through GlideBlock::SetTarget, the handler of this data-parameter.
    block->SetDataParmReal("Target", 0.75);
    EXPECT_EQ(glider().GetValue(), 0.75);
    block->SetSampleRate(44100.0);
    // The pending law is now in force, and taking it on must not move the value.
    EXPECT_EQ(glider().GetType(), Glider::LINEAR);
    EXPECT_EQ(glider().GetValue(), 0.75);
}

TEST_F(GliderTest, ZeroTimeJumpsAtTheNextStepAndBadTargetsAreIgnored)
{
    for (int law : {Glider::LINEAR, Glider::SPLINE, Glider::SPLINE2, Glider::EXP1, Glider::EXP3})
    {
        block->SetSampleRate(44100.0);
        // A time of zero gives zero steps, which must not turn into a division that leaves the
        // value infinite or NaN.
        glider().Configure(law, 0.0, 1e-6);
        const double target = glider().GetValue() + 1.0;
        glider().SetTarget(target, 0);
        Steps(1);
        // The tolerance leaves room for the exponential laws, which rest slightly off the target.
        EXPECT_NEAR(glider().GetValue(), target, 1e-6) << Glider::GetTypeName(law);
        EXPECT_TRUE(std::isfinite(glider().GetValue()));
    }
    const double before = glider().GetValue();
    // Tried with both values of the second argument, so neither way of setting a target lets a
    // non-finite number in.
    glider().SetTarget(NAN, 0);
    glider().SetTarget(INFINITY, 1);
    Steps(3);
    EXPECT_EQ(glider().GetValue(), before);

    // A manager whose step interval is not set yet: still no infinities.
    GliderManager unset;
    std::unique_ptr<GlideBlock> other(Make<GlideBlock>(0, 1, 32));
    other->SetGliderManager(&unset);
    other->SetSampleRate(44100.0);
    other->gain.Configure(Glider::LINEAR, 0.1, 1e-6);
    other->gain.SetTarget(1.0, 0);
    unset.Process();
    EXPECT_EQ(other->gain.GetValue(), 1.0);
}

TEST_F(GliderTest, BankLookupsAndGroups)
{
    EXPECT_STREQ(Text([&] { block->GetGliderBank().Configure("Nope", "Linear", 0.1, 1e-6); }),
                 "No glider of name 'Nope' has been registered.");
    EXPECT_STREQ(Text([&] { glider().ConfigureByName("Cubic", 0.1, 1e-6); }), "Unknown glider type.");

    Glider stray, member1, member2;
    EXPECT_STREQ(Text([&] { member1.SetGroupMaster(&stray); }),
                 "The glider-group master must be Register'ed before using it with SetGroupMaster().");
    member1.SetGroupMaster(&glider());
    member2.SetGroupMaster(&member1); // the chain leads to the same root
    EXPECT_EQ(member2.GetGroupMaster(), &glider());
    // A member answers with the name of its group master, though it was not registered itself.
    EXPECT_EQ(member1.GetName(), "Gain");
    EXPECT_EQ(block->GetGliderBank().Find("Gain"), &glider());

    block->SetSampleRate(8000.0);
    // Only the master is configured; the member takes its law from there.
    block->SetGlider("Gain", Glider::LINEAR, 4.0 / 1000.0, 1e-6);
    EXPECT_EQ(member2.GetType(), Glider::LINEAR);

    // Active members of one group stay next to each other in the active list.
    Glider outsider;
    block->GetGliderBank().Register(&outsider, "Outsider");
    outsider.Configure(Glider::LINEAR, 4.0 / 1000.0, 1e-6);
    // The outsider starts between the two members, so the second member has to join its group past
    // a foreign glider.
    member1.SetTarget(1.0, 0);
    outsider.SetTarget(1.0, 0);
    member2.SetTarget(1.0, 0);
    // Counts the two members and the outsider; the master has no glide of its own.
    EXPECT_EQ(manager.GetActiveCount(), 3);
    // All three glides take 4 steps at 8000 Hz, so they have arrived and one sweep empties the
    // list.
    Steps(4);
    EXPECT_EQ(member2.GetValue(), 1.0);
    manager.RemoveSettled();
    EXPECT_EQ(manager.GetActiveCount(), 0);

    EXPECT_EQ(GliderBank::AddPrefix("Gain"), "GLD_Gain");
    EXPECT_EQ(GliderBank::StripPrefix("GLD_Gain"), "Gain");
}
