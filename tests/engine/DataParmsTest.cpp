/*
 * Exercises a store of named parameters whose values are checked against properties, written to
 * bound variables and passed to handlers. Entries are registered first; a set then runs a handler
 * once its inputs have values and the handlers it depends on have run. The handlers log what they
 * ran with in a recorder shared with the test, which reads order and count from there. Failures
 * travel as thrown C strings, both from the store's checks and from a refusing handler. Functor
 * comparison is tested apart, since handler identity decides which inputs belong together.
 */
#include "engine/DataParms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "engine/DataParmFunctor.h"

namespace
{
// A stand-in block: handlers record which entry they ran with and refuse on request.
struct Recorder
{
    virtual ~Recorder() = default;
    // Names in the order the handlers ran; OnRate and OnTrigger add a prefix so that one log can
    // tell the handlers apart.
    std::vector<std::string> calls;
    // REAL values given to OnInput or Halves, refused ones included.
    std::vector<double> seen;
    // Limit for OnInput; a value equal to it still passes. At INFINITY nothing is refused, since
    // no double is greater and NaN compares false.
    double refuseAbove = INFINITY;
    // Needed by SetsOther and Halves, which call back into the store; a test that uses them must
    // set it first.
    DataParms* parms = nullptr;

    // Logs before it may throw, so a refused run still shows in both logs. Values that are not
    // REAL are logged by name only and cannot be refused.
    void OnInput(DataParmEntry* entry, VXData* value)
    {
        calls.push_back(entry->m_Name);
        if (value->m_nType == VXData::REAL)
        {
            seen.push_back(value->GetRealValue());
            if (value->GetRealValue() > refuseAbove)
                throw "refused";
        }
    }
    void OnRate(DataParmEntry* entry, VXData*) { calls.push_back("rate:" + entry->m_Name); }
    void OnTrigger(DataParmEntry* entry, VXData*) { calls.push_back("trigger:" + entry->m_Name); }
    // The begin and end marks show whether the handler of "other" runs inside the nested set or
    // after this handler has returned.
    void SetsOther(DataParmEntry* entry, VXData*)
    {
        calls.push_back("outer-begin");
        parms->SetDataParm("other", new VXData(1.0));
        calls.push_back("outer-end");
    }
    void OnOther(DataParmEntry*, VXData*) { calls.push_back("other"); }
    // Halves its own value until it is below 1.
    void Halves(DataParmEntry* entry, VXData* value)
    {
        seen.push_back(value->GetRealValue());
        if (value->GetRealValue() >= 1.0)
            parms->SetDataParm(entry->m_Name, new VXData(value->GetRealValue() / 2));
    }
};

// Makes a new functor on each call. Handlers count as the same when recorder and key match, so
// entries given the same key share one handler, and AddDependency can name a handler with a fresh
// object.
DataParmFunctorBase* Handler(Recorder& r, DataParmHandler<Recorder>::Function f, const char* key)
{
    return new DataParmFunctor<Recorder>(&r, f, key);
}

// Runs f and hands back the C string it throws, or null if it throws nothing, which makes
// EXPECT_STREQ fail on a missing refusal. Exceptions of other types pass through and fail the
// test.
const char* Text(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const char* text)
    {
        return text;
    }
    return nullptr;
}

class DataParmsTest : public ::testing::Test
{
protected:
    // Inputs added here use the key "OnInput", so within one test they all feed a single handler,
    // which waits until each of them has a value. Adding a second input therefore changes when the
    // first one runs.
    void AddInput(const std::string& name, double** var)
    {
        parms.RegisterDataParm(
            name, new DataParmEntry(name, nullptr, var, Handler(rec, &Recorder::OnInput, "OnInput")));
    }
    // "$SampleRate" and an input "dep" whose handler waits for the rate handler.
    void AddRateAndDependentInput(double** rate, double** dep)
    {
        parms.RegisterDataParm("$SampleRate",
                               new DataParmEntry("$SampleRate", nullptr, rate,
                                                 Handler(rec, &Recorder::OnRate, "SampleRateChanged")));
        AddInput("dep", dep);
        // The first handler waits for the second. This holds for the key, hence for all inputs
        // added through AddInput and not for "dep" alone.
        parms.AddDependency(Handler(rec, &Recorder::OnInput, "OnInput"),
                            Handler(rec, &Recorder::OnRate, "SampleRateChanged"));
    }
    // Declared before parms and so destroyed after it: the store's handlers point to this
    // recorder.
    Recorder rec;
    DataParms parms;
};
} // namespace

TEST_F(DataParmsTest, ValidationAgainstProperties)
{
    double* bound = nullptr;
    AddInput("x", &bound);
    parms.SetProperty("x", "Min", new VXData(0.0));
    parms.SetProperty("x", "Max", new VXData(1.0));
    // Both limits are inclusive, and NaN passes, as it compares neither below nor above a limit.
    parms.SetDataParm("x", new VXData(std::vector<double>{0.0, 1.0, NAN}));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound[1], 1.0);
    const double* before = bound;
    EXPECT_STREQ(Text(
                     [&] {
                         // Each element counts: 0.5 would fit, 1.5 does not, and the whole vector
                         // is refused.
                         parms.SetDataParm("x", new VXData(std::vector<double>{0.5, 1.5}));
                     }),
                 "Data above parameter maximum.");
    EXPECT_STREQ(Text([&] { parms.SetDataParm("x", new VXData(-0.1)); }), "Data below parameter minimum.");
    // A value that fails the check leaves everything as it was: the same storage, still three
    // elements and no second handler call.
    EXPECT_EQ(bound, before);
    EXPECT_EQ(parms.GetDataParm("x")->m_nElements, 3u);
    EXPECT_EQ(rec.calls.size(), 1u);

    parms.RegisterDataParm("typed", new DataParmEntry("typed"));
    // No whole type code equals 2.9, yet a REAL passes below and a string does not, so the
    // property is reduced to a whole number before it is compared.
    parms.SetProperty("typed", "DataType", new VXData(2.9));
    EXPECT_STREQ(Text([&] { parms.SetDataParm("typed", new VXData("s")); }), "Data type mismatch.");
    parms.SetDataParm("typed", new VXData(3.0));

    parms.RegisterDataParm("bounded", new DataParmEntry("bounded"));
    // A limit cannot be compared with a string, so the set is refused instead of letting the value
    // through unchecked.
    parms.SetProperty("bounded", "Min", new VXData(0.0));
    EXPECT_STREQ(Text([&] { parms.SetDataParm("bounded", new VXData("s")); }),
                 "Property 'Min' is not valid for non-REAL data types.");
    parms.RegisterDataParm("capped", new DataParmEntry("capped"));
    parms.SetProperty("capped", "Max", new VXData(0.0));
    EXPECT_STREQ(Text([&] { parms.SetDataParm("capped", new VXData("s")); }),
                 "Property 'Max' is not valid for non-REAL data types.");

    // A value of another element type never reaches a typed array variable.
    EXPECT_STREQ(Text([&] { parms.SetDataParm("x", new VXData("s")); }), "Data type mismatch.");
}

TEST_F(DataParmsTest, OneHandlerWithThreeInputsRunsOncePerInputInDirtyOrder)
{
    double *a = nullptr, *b = nullptr, *c = nullptr;
    AddInput("a", &a);
    AddInput("b", &b);
    AddInput("c", &c);
    // "a" and "b" get values that can be read at once, but the handler holds back until "c" has
    // one too.
    parms.SetDataParm("a", new VXData(1.0));
    parms.SetDataParm("b", new VXData(2.0));
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_TRUE(parms.IsPending("a"));
    EXPECT_EQ(parms.GetDataParm("b")->GetRealValue(), 2.0);
    parms.SetDataParm("c", new VXData(3.0));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(parms.IsPending("a"));
    rec.calls.clear();
    // A new value for one input runs the handler for all three: the changed one first, then the
    // others.
    parms.SetDataParm("b", new VXData(5.0));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(DataParmsTest, RefusedFirstValueLeavesTheEntryEmptyAndPending)
{
    double* x = nullptr;
    AddInput("x", &x);
    rec.refuseAbove = 0.0;
    EXPECT_STREQ(Text([&] { parms.SetDataParm("x", new VXData(1.0)); }), "refused");
    // There is no earlier value to return to, so the entry and its variable go back to null, and
    // the dirty mark keeps the input waiting.
    EXPECT_EQ(parms.GetDataParm("x"), nullptr);
    EXPECT_EQ(x, nullptr);
    EXPECT_TRUE(parms.IsPending("x"));
    EXPECT_EQ(parms.FindEntry("x")->m_bDirty, true);
}

TEST_F(DataParmsTest, AnInputWhoseFirstValueWasRefusedHoldsTheHandlerBack)
{
    double *a = nullptr, *b = nullptr;
    AddInput("a", &a);
    AddInput("b", &b);
    rec.refuseAbove = 0.0;
    parms.SetDataParm("a", new VXData(-1.0)); // waits for "b"
    // Setting "b" completes the inputs. The handler runs for "a" first, as it was set first, and
    // accepts -1.0; then it refuses 1.0 for "b". Only "b" stays pending, which puts it ahead of
    // "a" when that is set again.
    EXPECT_STREQ(Text([&] { parms.SetDataParm("b", new VXData(1.0)); }), "refused");
    EXPECT_EQ(parms.GetDataParm("b"), nullptr);
    rec.refuseAbove = INFINITY;
    rec.calls.clear();
    parms.SetDataParm("a", new VXData(-2.0)); // "b" is empty again: nothing runs
    EXPECT_TRUE(rec.calls.empty());
    parms.SetDataParm("b", new VXData(2.0)); // "b" kept its place in the pending order
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"b", "a"}));
}

TEST_F(DataParmsTest, RefusedLaterValueRestoresTheEarlierOneAndRunsItAgain)
{
    double* x = nullptr;
    AddInput("x", &x);
    parms.RegisterDataParm(
        "y", new DataParmEntry("y", nullptr, nullptr, Handler(rec, &Recorder::OnTrigger, "OnTrigger")));
    parms.SetDataParm("x", new VXData(0.25));
    rec.refuseAbove = 0.5;
    EXPECT_STREQ(Text([&] { parms.SetDataParm("x", new VXData(0.75)); }), "refused");
    EXPECT_EQ(parms.GetDataParm("x")->GetRealValue(), 0.25);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x[0], 0.25);
    // The last value the handler saw was the refused 0.75, so it has to run again with the
    // restored 0.25 before block and store agree.
    EXPECT_TRUE(parms.IsPending("x"));
    rec.seen.clear();
    parms.SetDataParm("y", new VXData(1.0)); // any set on the block runs the waiting handler
    // OnTrigger logs no value, so the single number comes from the repeated run of "x".
    EXPECT_EQ(rec.seen, std::vector<double>{0.25});
    EXPECT_FALSE(parms.IsPending("x"));
}

TEST_F(DataParmsTest, DependentTriggerWaitsForTheSampleRateHandler)
{
    double* rate = nullptr;
    parms.RegisterDataParm("$SampleRate",
                           new DataParmEntry("$SampleRate", nullptr, &rate,
                                             Handler(rec, &Recorder::OnRate, "SampleRateChanged")));
    parms.RegisterDataParm("GLD_G", new DataParmEntry("GLD_G", nullptr, nullptr,
                                                      Handler(rec, &Recorder::OnTrigger, "OnTrigger")));
    double* dep = nullptr;
    AddInput("dep", &dep);
    parms.AddDependency(Handler(rec, &Recorder::OnTrigger, "OnTrigger"),
                        Handler(rec, &Recorder::OnRate, "SampleRateChanged"));
    parms.AddDependency(Handler(rec, &Recorder::OnInput, "OnInput"),
                        Handler(rec, &Recorder::OnRate, "SampleRateChanged"));
    // Both inputs get their values here, but their handlers depend on the rate handler, which has
    // no rate yet.
    parms.SetDataParm("GLD_G", new VXData("Linear"));
    parms.SetDataParm("dep", new VXData(1.0));
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_TRUE(parms.IsPending("GLD_G"));
    parms.SetDataParm("$SampleRate", new VXData(44100.0));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"rate:$SampleRate", "trigger:GLD_G", "dep"}));
    rec.calls.clear();
    // The new rate repeats "dep", which has a bound variable, but not "GLD_G", which was
    // registered without one and has already had its run for "Linear".
    parms.SetDataParm("$SampleRate", new VXData(48000.0));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"rate:$SampleRate", "dep"}));
}

TEST_F(DataParmsTest, ValueInForceRefusedOnARerunStaysAndRunsAgainLater)
{
    double* rate = nullptr;
    double* dep = nullptr;
    AddRateAndDependentInput(&rate, &dep);
    parms.SetDataParm("$SampleRate", new VXData(44100.0));
    parms.SetDataParm("dep", new VXData(0.75));
    // The new rate makes the handler refuse the value it took before.
    rec.refuseAbove = 0.5;
    // The text comes from the dependent handler, as OnRate refuses nothing: the rerun of "dep"
    // meets 0.75 > 0.5 and throws out of the set of the rate.
    EXPECT_STREQ(Text([&] { parms.SetDataParm("$SampleRate", new VXData(96000.0)); }), "refused");
    ASSERT_NE(parms.GetDataParm("dep"), nullptr);
    EXPECT_EQ(parms.GetDataParm("dep")->GetRealValue(), 0.75);
    ASSERT_NE(dep, nullptr);
    EXPECT_EQ(dep[0], 0.75);
    // Unlike after a refused new value, nothing was replaced here, so nothing is left waiting; the
    // next rate change brings the rerun.
    EXPECT_FALSE(parms.IsPending("dep"));
    // A later rate the handler accepts runs it with the value again.
    rec.refuseAbove = INFINITY;
    rec.seen.clear();
    parms.SetDataParm("$SampleRate", new VXData(48000.0));
    EXPECT_EQ(rec.seen, std::vector<double>{0.75});
}

TEST_F(DataParmsTest, RefusedValueSetBeforeTheFirstRunRestoresAnUnappliedOne)
{
    double* rate = nullptr;
    double* dep = nullptr;
    AddRateAndDependentInput(&rate, &dep);
    parms.SetDataParm("dep", new VXData(0.25)); // waits for the rate
    parms.SetDataParm("dep", new VXData(0.75)); // replaces it, still waiting
    rec.refuseAbove = 0.5;
    EXPECT_STREQ(Text([&] { parms.SetDataParm("$SampleRate", new VXData(44100.0)); }), "refused");
    // The fallback goes one step back, not to empty: 0.25 becomes current again although no
    // handler has run with it, which is why it is still pending.
    EXPECT_EQ(parms.GetDataParm("dep")->GetRealValue(), 0.25);
    EXPECT_TRUE(parms.IsPending("dep"));
}

TEST_F(DataParmsTest, HandlerSettingItsOwnBlockRunsTheOtherHandlerAfterwards)
{
    rec.parms = &parms;
    parms.RegisterDataParm("outer", new DataParmEntry("outer", nullptr, nullptr,
                                                      Handler(rec, &Recorder::SetsOther, "SetsOther")));
    parms.RegisterDataParm(
        "other", new DataParmEntry("other", nullptr, nullptr, Handler(rec, &Recorder::OnOther, "OnOther")));
    parms.SetDataParm("outer", new VXData(1.0));
    // The nested set returns without running anything; "other" follows once the outer handler is
    // done, so handlers do not run inside each other.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"outer-begin", "outer-end", "other"}));
}

TEST_F(DataParmsTest, HandlerSettingItsOwnEntryRunsAgainWithTheNewValue)
{
    rec.parms = &parms;
    parms.RegisterDataParm(
        "h", new DataParmEntry("h", nullptr, nullptr, Handler(rec, &Recorder::Halves, "Halves")));
    parms.SetDataParm("h", new VXData(4.0));
    // Each nested set leads to one more run: 4, 2 and 1 are halved, as 1.0 still meets the >= 1.0
    // test, and 0.5 ends the chain.
    EXPECT_EQ(rec.seen, (std::vector<double>{4.0, 2.0, 1.0, 0.5}));
    EXPECT_FALSE(parms.IsPending("h"));
    EXPECT_EQ(parms.GetDataParm("h")->GetRealValue(), 0.5);
}

TEST_F(DataParmsTest, UnregisteringLeavesNoDanglingHandler)
{
    double *a = nullptr, *b = nullptr;
    AddInput("a", &a);
    AddInput("b", &b);
    parms.SetDataParm("a", new VXData(1.0)); // marks "b" dirty while it has no value
    ::testing::internal::CaptureStderr();
    // Allowed because "b" never got a value; being dirty only earns a warning on stderr, captured
    // here to check its text.
    parms.UnregisterDataParm("b");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Warning in DataParms::UnregisterDataParm() : Unregistering parameter 'b' which is dirty.\n");
    EXPECT_FALSE(parms.IsRegistered("b"));
    // The handler key stays in the maps as a value; "a" is now its only input.
    EXPECT_TRUE(rec.calls.empty());
    parms.SetDataParm("a", new VXData(2.0));
    EXPECT_EQ(rec.calls, std::vector<std::string>{"a"});
    // The value already given blocks the removal of "a", while "b" is gone, so a second removal
    // finds no such name.
    EXPECT_STREQ(Text([&] { parms.UnregisterDataParm("a"); }),
                 "A data-parameter may not be unregistered, after it has been given a value.");
    EXPECT_STREQ(Text([&] { parms.UnregisterDataParm("b"); }),
                 "A data-parameter of this name has not been registered.");
}

TEST_F(DataParmsTest, UnregisteringRemovesTheParametersOwnProperties)
{
    double *a = nullptr, *ab = nullptr;
    AddInput("a", &a);
    AddInput("a$b", &ab);
    parms.RegisterDataParm("aa", new DataParmEntry("aa"));
    // Properties can be set for a name that is not registered. Their keys join name, '$' and
    // property, so "a$b$Min" also starts with "a$": deleting by that prefix alone would take the
    // properties of "a$b" along with those of "a".
    for (const char* parameter : {"a", "a$b", "aa", "unregistered"})
    {
        parms.SetProperty(parameter, "Min", new VXData(0.0));
        parms.SetProperty(parameter, "Unit", new VXData("dB"));
    }
    parms.UnregisterDataParm("a");
    EXPECT_FALSE(parms.HasProperty("a", "Min"));
    EXPECT_FALSE(parms.HasProperty("a", "Unit"));
    // Keys that only begin alike belong to other parameters and stay.
    for (const char* parameter : {"a$b", "aa", "unregistered"})
    {
        EXPECT_TRUE(parms.HasProperty(parameter, "Min")) << parameter;
        EXPECT_TRUE(parms.HasProperty(parameter, "Unit")) << parameter;
    }
    parms.UnregisterDataParm("a$b");
    EXPECT_FALSE(parms.HasProperty("a$b", "Min"));
    EXPECT_TRUE(parms.HasProperty("aa", "Min"));
}

TEST_F(DataParmsTest, MovedValueBindingHoldsTheCurrentValueFromThenOn)
{
    VXData* first = nullptr;
    VXData* second = nullptr;
    parms.RegisterDataParm(
        "v", new DataParmEntry("v", &first, nullptr, Handler(rec, &Recorder::OnInput, "OnInput")));
    parms.SetDataParm("v", new VXData(1.0));
    // The move writes the current value to the new variable at once, without waiting for the next
    // set.
    parms.MoveValueBinding("v", &second);
    EXPECT_EQ(second, parms.GetDataParm("v"));
    // Kept for an address comparison only; nothing reads through it after the next set.
    VXData* const old = first;
    parms.SetDataParm("v", new VXData(2.0));
    EXPECT_EQ(second->GetRealValue(), 2.0);
    EXPECT_EQ(first, old); // no longer written
    // "arr" is bound to an array variable and has no value binding, so there is nothing to move. A
    // null target is refused as well.
    double* array = nullptr;
    AddInput("arr", &array);
    EXPECT_STREQ(Text([&] { parms.MoveValueBinding("arr", &second); }),
                 "A value binding can only move from one variable to another.");
    EXPECT_STREQ(Text([&] { parms.MoveValueBinding("v", nullptr); }),
                 "A value binding can only move from one variable to another.");
    EXPECT_STREQ(Text([&] { parms.MoveValueBinding("none", &second); }),
                 "No parameter of name 'none' has been registered.");
}

TEST_F(DataParmsTest, FailureTexts)
{
    parms.RegisterDataParm("p", new DataParmEntry("p"));
    // The cases run in order on one store where only "p" is registered. Each call must throw,
    // since Text returns null otherwise and the comparison fails.
    const struct
    {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { parms.RegisterDataParm("p", new DataParmEntry("p")); },
         "A data-parameter of name 'p' has already been registered."},
        {[&] { parms.SetProperty("p", "Min", nullptr); },
         "NULL-valued parameter-property is not allowed (p.Min)."},
        {[&] { parms.SetProperty("p", "X", new VXData(std::vector<uint32_t>{1}, VXData::COMPLEX)); },
         "Illegal data-type for parameter properies."},
        {[&] {
             // The list holds the dimensions here, so this is a 2 by 2 value.
             parms.SetProperty("p", "X", new VXData(std::vector<uint32_t>{2, 2}, VXData::REAL));
         },
         "Dimension > 1 not allowed for parameter properies."},
        {[&] { parms.SetProperty("p", "Min", new VXData(std::vector<double>{})); },
         "Property 'Min' must be a REAL value with at least one element."},
        {[&] { parms.SetProperty("p", "DataType", new VXData("2")); },
         "Property 'DataType' must be a REAL value with at least one element."},
        {[&] { parms.GetProperty("Freq", "Min"); },
         "No parameter-property of name 'Freq$Min' has been registered."},
        {[&] { parms.SetDataParm("q", new VXData(1.0)); },
         "No data-parameter named 'q' has been registered."},
        {[&] { parms.SetDataParm("p", nullptr); }, "NULL-valued data-parameter is not allowed (p)."},
        {[&] { parms.GetDataParm("q"); }, "No parameter of name 'q' has been registered."},
        {[&] { parms.IsPending("q"); }, "No parameter of name 'q' has been registered."},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Text(c.call), c.text);
    // A vector property is accepted and replaced by a second one.
    parms.SetProperty("p", "Max", new VXData(std::vector<double>{1.0, 2.0, 3.0}));
    parms.SetProperty("p", "Max", new VXData(5.0));
    EXPECT_EQ(parms.GetProperty("p", "Max")->GetRealValue(), 5.0);
    EXPECT_TRUE(parms.HasProperty("p", "Max"));
}

TEST_F(DataParmsTest, DependencyCyclesAreRefused)
{
    parms.RegisterDataParm("a",
                           new DataParmEntry("a", nullptr, nullptr, Handler(rec, &Recorder::OnInput, "A")));
    parms.RegisterDataParm("b",
                           new DataParmEntry("b", nullptr, nullptr, Handler(rec, &Recorder::OnTrigger, "B")));
    // A now waits for B. Letting B wait for A as well would leave each waiting for the other.
    parms.AddDependency(Handler(rec, &Recorder::OnInput, "A"), Handler(rec, &Recorder::OnTrigger, "B"));
    EXPECT_STREQ(Text(
                     [&] {
                         parms.AddDependency(Handler(rec, &Recorder::OnTrigger, "B"),
                                             Handler(rec, &Recorder::OnInput, "A"));
                     }),
                 "A handler dependency may not form a cycle.");
    EXPECT_STREQ(Text(
                     [&] {
                         // The shortest cycle: a handler that waits for itself.
                         parms.AddDependency(Handler(rec, &Recorder::OnInput, "A"),
                                             Handler(rec, &Recorder::OnInput, "A"));
                     }),
                 "A handler dependency may not form a cycle.");
}

TEST(DataParmFunctorTest, HandlersAreEqualByBlockAndKey)
{
    Recorder r1, r2;
    DataParmFunctor<Recorder> a(&r1, &Recorder::OnInput, "OnInput");
    DataParmFunctor<Recorder> a2(&r1, &Recorder::OnInput, "OnInput");
    DataParmFunctor<Recorder> b(&r1, &Recorder::OnRate, "OnRate");
    DataParmFunctor<Recorder> other(&r2, &Recorder::OnInput, "OnInput");
    EXPECT_TRUE(a == a2);
    // Neither is less than the other, which an ordered container takes as the same key.
    EXPECT_FALSE(a < a2 || a2 < a);
    EXPECT_TRUE(a != b);
    // Exactly one direction may hold, or the order could not serve for sorted lookup.
    EXPECT_TRUE((a < b) != (b < a));
    EXPECT_TRUE(a != other);
    // Same key but another recorder: the block takes part in both identity and order.
    EXPECT_TRUE((a < other) != (other < a));
}

TEST(DataParmFunctorTest, HandlersOfDifferentClassesAreEqualByBlockAndKey)
{
    // A block whose Recorder part does not start the object: a handler made through either
    // class names the same block.
    struct Other
    {
        virtual ~Other() = default;
        int padding = 0;
    };
    // Recorder comes after Other, so a Recorder pointer into a Block normally holds another
    // address than the Block pointer itself. Comparing the two as they stand would split one
    // handler into two.
    struct Block : Other, Recorder
    {
    };
    Block block;
    DataParmFunctor<Block> derived(&block, &Block::OnInput, "OnInput");
    DataParmFunctor<Recorder> base(&block, &Recorder::OnInput, "OnInput");
    DataParmFunctor<Recorder> rate(&block, &Recorder::OnRate, "OnRate");
    EXPECT_TRUE(derived == base && base == derived);
    EXPECT_FALSE(derived != base || base != derived);
    EXPECT_FALSE(derived < base || base < derived);
    EXPECT_TRUE(derived != rate && rate != derived);
    EXPECT_TRUE((derived < rate) != (rate < derived));
    // Equal handlers must also sort alike against a third one; otherwise a lookup could depend on
    // which class made the key.
    EXPECT_EQ(derived < rate, base < rate);
}

TEST_F(DataParmsTest, PropertyLookupsByPartsAgreeWithTheWholeKeys)
{
    // Names around the separator in byte order ('#' < '$' < '%') and names that hold it.
    const char* parameters[] = {"a", "a#", "a%", "a$b", "ab", "", "$"};
    const char* properties[] = {"Min", "b$Min", "", "M", "Max"};
    std::set<std::string> stored;
    // Counts the pairs across both loops, stored or not; every third one is set, which makes 11 of
    // 35.
    int k = 0;
    for (const char* parameter : parameters)
        for (const char* property : properties)
            if (++k % 3 == 0)
            {
                parms.SetProperty(parameter, property, new VXData(static_cast<double>(k)));
                stored.insert(std::string(parameter) + "$" + property);
            }
    // The expectation uses the joined string because different splits can give the same key: "a"
    // with "b$Min" and "a$b" with "Min" both make "a$b$Min".
    for (const char* parameter : parameters)
        for (const char* property : properties)
            EXPECT_EQ(parms.HasProperty(parameter, property),
                      stored.count(std::string(parameter) + "$" + property) == 1)
                << parameter << " / " << property;
}

TEST_F(DataParmsTest, CopiedValuesReuseTheStorageOfValuesLetGo)
{
    double* bound = nullptr;
    AddInput("x", &bound);
    std::vector<const double*> storage;
    for (double v : {1.0, 2.0, 3.0, 4.0})
    {
        const VXData value(std::vector<double>{v, -v});
        parms.SetDataParmCopy("x", value);
        EXPECT_EQ(value.GetRealAt(0), v); // the caller's value is only read
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound[1], -v);
        storage.push_back(bound);
    }
    // Two storages take turns: the current value and the one kept from the value before.
    EXPECT_EQ(storage[2], storage[0]);
    // Traced over the four sets: the third lets go of the value from the first and takes over its
    // memory, and the fourth does the same with the second.
    EXPECT_EQ(storage[3], storage[1]);
    EXPECT_NE(storage[0], storage[1]);
    EXPECT_EQ(rec.calls.size(), 4u);
    // Validation and refusals work as for SetDataParm.
    parms.SetProperty("x", "Max", new VXData(10.0));
    EXPECT_STREQ(Text([&] { parms.SetDataParmCopy("x", VXData(11.0)); }), "Data above parameter maximum.");
    EXPECT_STREQ(Text([&] { parms.SetDataParmCopy("nope", VXData(1.0)); }),
                 "No data-parameter named 'nope' has been registered.");
    // Neither the refused 11.0 nor the unknown name has touched the fourth value, 4.0 and -4.0.
    EXPECT_EQ(bound[1], -4.0);
}

TEST_F(DataParmsTest, PropertiesSetAfterAValueWasCheckedHoldForTheNextValue)
{
    double* bound = nullptr;
    AddInput("x", &bound);
    // All later sets go through this one reference, so a property changed by name has to reach the
    // checks made through it.
    DataParmEntry& entry = *parms.FindEntry("x");
    parms.SetDataParmCopy(entry, VXData(0.5));
    struct Step
    {
        const char* property; // null: no property change before the value
        double bound;
        double value;
        const char* refusal; // null: accepted
    };
    // Traced from 0.5: 1.5 fails against Max 1 and passes once Max is 2; 0.5 then fails against
    // Min 1; 1.25 lies between the two and passes; after the type changes to STRING, a REAL fails.
    // The last accepted value, 1.25, is what remains.
    const Step steps[] = {
        {"Max", 1.0, 1.5, "Data above parameter maximum."},       {"Max", 2.0, 1.5, nullptr},
        {"Min", 1.0, 0.5, "Data below parameter minimum."},       {nullptr, 0.0, 1.25, nullptr},
        {"DataType", VXData::STRING, 1.0, "Data type mismatch."},
    };
    for (const Step& step : steps)
    {
        if (step.property)
            parms.SetProperty("x", step.property, new VXData(step.bound));
        const char* text = Text([&] { parms.SetDataParmCopy(entry, VXData(step.value)); });
        if (step.refusal)
            EXPECT_STREQ(text, step.refusal) << step.property << " " << step.value;
        else
            EXPECT_EQ(text, nullptr) << step.value;
    }
    EXPECT_EQ(parms.GetDataParm("x")->GetRealValue(), 1.25);
}

TEST_F(DataParmsTest, AnEqualValueIsDroppedOnlyWhereNothingWaits)
{
    double *a = nullptr, *b = nullptr, *rate = nullptr, *dep = nullptr;
    AddInput("a", &a);
    AddInput("b", &b);
    parms.SkipEqualValues("a");
    parms.SetDataParmCopy("b", VXData(2.0));
    // Nothing taken yet ("b" waits for "a"): the first value of "a" runs both.
    parms.SetDataParmCopy("a", VXData(1.0));
    // "b" was set first and so runs first, although the set of "a" is what completes the inputs.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"b", "a"}));

    struct Case
    {
        double value;
        bool runs;
    };
    // Equality here is not that of ==: -0.0 differs from 0.0, and NaN equals NaN. Each row is
    // compared with the value the rows before it left in force, so the first 1.0 is dropped
    // against the 1.0 set above.
    const Case cases[] = {{1.0, false}, {0.0, true}, {-0.0, true}, {-0.0, false}, {NAN, true}, {NAN, false}};
    for (const Case& c : cases)
    {
        rec.calls.clear();
        parms.SetDataParmCopy("a", VXData(c.value));
        EXPECT_EQ(!rec.calls.empty(), c.runs) << c.value;
    }
    // Another shape is another value, and so is the scalar after it.
    parms.SetDataParmCopy("a", VXData(1.0));
    rec.calls.clear();
    parms.SetDataParmCopy("a", VXData(std::vector<double>{1.0, 1.0}));
    parms.SetDataParmCopy("a", VXData(1.0));
    // Two runs, each for both "a" and "b", give four calls.
    EXPECT_EQ(rec.calls.size(), 4u);

    // An equal value is still checked first.
    parms.SetProperty("a", "Max", new VXData(0.5));
    EXPECT_STREQ(Text([&] { parms.SetDataParmCopy("a", VXData(1.0)); }), "Data above parameter maximum.");
    // Raises the limit again so that 1.0 passes the check in the sets that follow.
    parms.SetProperty("a", "Max", new VXData(2.0));

    // Another input of the handler waits (its value was refused): an equal value runs the
    // handler, which takes the waiting input along.
    rec.refuseAbove = 2.5;
    // 3.0 is above 2.5, so "b" falls back to 2.0 and waits for another run.
    EXPECT_STREQ(Text([&] { parms.SetDataParmCopy("b", VXData(3.0)); }), "refused");
    rec.refuseAbove = INFINITY;
    rec.calls.clear();
    parms.SetDataParmCopy("a", VXData(1.0));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"b", "a"}));

    // A handler with dependencies always runs.
    AddRateAndDependentInput(&rate, &dep);
    // "dep" has joined the handler that "a" and "b" already feed, because AddInput gives it the
    // same key; that handler now depends on the rate handler.
    parms.SkipEqualValues("dep");
    parms.SetDataParmCopy("$SampleRate", VXData(44100.0));
    parms.SetDataParmCopy("dep", VXData(1.0));
    rec.calls.clear();
    // The value equals the one in force and nothing waits, yet the handler has to run.
    parms.SetDataParmCopy("dep", VXData(1.0));
    EXPECT_FALSE(rec.calls.empty());
    EXPECT_STREQ(Text([&] { parms.SkipEqualValues("nope"); }),
                 "No parameter of name 'nope' has been registered.");
}

TEST_F(DataParmsTest, AnEqualValueStillRunsWhatAnotherHandlerLeftWaiting)
{
    double* a = nullptr;
    AddInput("a", &a);
    parms.SkipEqualValues("a");
    // Uses the function of "a" under another key, which makes it a handler of its own: "a" does
    // not wait for it, but refuseAbove applies to both.
    parms.RegisterDataParm("t",
                           new DataParmEntry("t", nullptr, nullptr, Handler(rec, &Recorder::OnInput, "T")));
    parms.SetDataParmCopy("a", VXData(1.0));
    parms.SetDataParmCopy("t", VXData(1.0));
    // A refused trigger value goes back to the one in force and waits for the next value set on
    // the block: an equal "a" is that value, so the trigger runs again before "a".
    rec.refuseAbove = 2.0;
    EXPECT_STREQ(Text([&] { parms.SetDataParmCopy("t", VXData(3.0)); }), "refused");
    rec.refuseAbove = INFINITY;
    rec.calls.clear();
    parms.SetDataParmCopy("a", VXData(1.0));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"t", "a"}));
    EXPECT_FALSE(parms.IsPending("t"));
    rec.calls.clear();
    parms.SetDataParmCopy("a", VXData(1.0)); // nothing waits now
    EXPECT_TRUE(rec.calls.empty());
}
