/*
 * Checks how Ref, Retain and Release count references, how Array and Dictionary hold their items,
 * how Number converts between types and how Equal compares object trees. The first two tests
 * follow RetainCount through each copy, move, insert and removal, so every expected count is the
 * sum of the holders alive at that point. The number test runs one table of sources through all
 * four GetValue overloads. The last test builds separate but identical trees, so that equality has
 * to come from contents and not from shared pointers.
 */
#include "platform/cf/CfPlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace platform::cf;

TEST(CfObject, RefsCountReferencesAndTheLastReleaseFreesTheObject)
{
    Ref<Data> data = Data::Create("abc", 3);
    EXPECT_EQ(data->RetainCount(), 1);
    {
        Ref<Data> copy = data;
        EXPECT_EQ(data->RetainCount(), 2);
        // The move hands over the reference that copy held and leaves copy empty, so the count
        // stays at 2. When the block ends only moved has something to release, which brings it
        // back to 1.
        Ref<Data> moved = std::move(copy);
        EXPECT_EQ(data->RetainCount(), 2);
    }
    EXPECT_EQ(data->RetainCount(), 1);
    // A hand-out across a C boundary: the receiver owns what Retain gave it.
    Data* handedOut = Retain(data.Get());
    EXPECT_EQ(data->RetainCount(), 2);
    Release(handedOut);
    // Releasing null is accepted and does nothing, so callers need no check of their own.
    Release(nullptr);
    EXPECT_EQ(data->RetainCount(), 1);
}

TEST(CfObject, ContainersKeepTheirOwnReferencesAndAnswerNullForMissingItems)
{
    Ref<String> name = String::Create("Hall");
    Ref<Array> array = Array::Create();
    Ref<Dictionary> dictionary = Dictionary::Create();
    EXPECT_TRUE(array->Append(name.Get()));
    EXPECT_FALSE(array->Append(nullptr));
    EXPECT_TRUE(dictionary->Set("name", name.Get()));
    EXPECT_FALSE(dictionary->Set("none", nullptr));
    // Three holders: the local Ref, the array and the dictionary. The two refused null inserts
    // added nothing.
    EXPECT_EQ(name->RetainCount(), 3);

    EXPECT_EQ(array->Count(), 1u);
    EXPECT_EQ(array->At(0), name.Get());
    EXPECT_EQ(array->At(1), nullptr);
    EXPECT_EQ(dictionary->Get("name"), name.Get());
    EXPECT_EQ(dictionary->Get("none"), nullptr);

    // Replacing a value releases the old one.
    dictionary->Set("name", Number::Create(int32_t{1}).Get());
    // The local Ref and the array remain. The dictionary now holds the Number, whose temporary Ref
    // is gone by the end of the Set statement.
    EXPECT_EQ(name->RetainCount(), 2);
    EXPECT_EQ(As<String>(dictionary->Get("name")), nullptr);
    EXPECT_NE(As<Number>(dictionary->Get("name")), nullptr);
    EXPECT_TRUE(dictionary->Remove("name"));
    EXPECT_FALSE(dictionary->Remove("name"));
    // This was the only reference to the array, so it is freed here and releases its items: name
    // drops from 2 to 1.
    array = nullptr;
    EXPECT_EQ(name->RetainCount(), 1);
}

// Each row: a number, and what reading it as each type gives (nullopt: the read fails).
struct NumberCase
{
    const char* what;
    Ref<Number> number;
    std::optional<int32_t> asInt32;
    std::optional<int64_t> asInt64;
    std::optional<double> asDouble;
    std::optional<float> asFloat;
};

TEST(CfNumber, ConversionsWithoutAnExactFormFailAndNeverWrap)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // 2^40 is too wide for int32_t, but as a power of two it is exact in both double and float.
    const int64_t big = int64_t{1} << 40;
    // The rows sit at the edges of the types. 2^53 + 1 is the first positive integer a double
    // cannot hold, 2^63 is one past the largest int64_t, and 1e300 is far above the largest float,
    // about 3.4e38. Infinity does have a float form, so that read succeeds.
    const NumberCase cases[] = {
        {"small int32", Number::Create(int32_t{-7}), -7, -7, -7.0, -7.0f},
        {"int64 beyond int32", Number::Create(int64_t{5000000000}), std::nullopt, 5000000000, 5e9,
         std::nullopt},
        {"int64 at int32 min", Number::Create(int64_t{INT32_MIN}), INT32_MIN, INT32_MIN, double(INT32_MIN),
         std::nullopt},
        {"int64 beyond 2^53", Number::Create((int64_t{1} << 53) + 1), std::nullopt, (int64_t{1} << 53) + 1,
         std::nullopt, std::nullopt},
        {"integral double", Number::Create(3.0), 3, 3, 3.0, 3.0f},
        {"fraction", Number::Create(3.5), std::nullopt, std::nullopt, 3.5, 3.5f},
        {"double beyond int32", Number::Create(double(big)), std::nullopt, big, double(big), float(big)},
        {"double at 2^63", Number::Create(9223372036854775808.0), std::nullopt, std::nullopt,
         9223372036854775808.0, 9223372036854775808.0f},
        {"double beyond float", Number::Create(1e300), std::nullopt, std::nullopt, 1e300, std::nullopt},
        {"infinity", Number::Create(kInf), std::nullopt, std::nullopt, kInf,
         std::numeric_limits<float>::infinity()},
        {"float", Number::Create(0.25f), std::nullopt, std::nullopt, 0.25, 0.25f},
    };
    for (const NumberCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // 99 marks an untouched output: a failed read must return false and also leave the
        // variable alone, which is why value_or falls back to the same 99.
        int32_t i32 = 99;
        EXPECT_EQ(c.number->GetValue(i32), c.asInt32.has_value());
        EXPECT_EQ(i32, c.asInt32.value_or(99));
        int64_t i64 = 99;
        EXPECT_EQ(c.number->GetValue(i64), c.asInt64.has_value());
        EXPECT_EQ(i64, c.asInt64.value_or(99));
        double d = 99.0;
        EXPECT_EQ(c.number->GetValue(d), c.asDouble.has_value());
        EXPECT_EQ(d, c.asDouble.value_or(99.0));
        float f = 99.0f;
        EXPECT_EQ(c.number->GetValue(f), c.asFloat.has_value());
        EXPECT_EQ(f, c.asFloat.value_or(99.0f));
    }
    // NaN stays a float: it never becomes an integer.
    int32_t i32 = 99;
    EXPECT_FALSE(Number::Create(kNaN)->GetValue(i32));
    EXPECT_EQ(i32, 99);
    // Starting from 0 shows that the read really wrote a NaN. NaN is unequal to itself, so as a
    // table row it would fail EXPECT_EQ even when read correctly.
    float f = 0.0f;
    EXPECT_TRUE(Number::Create(kNaN)->GetValue(f));
    EXPECT_TRUE(std::isnan(f));
}

TEST(CfObject, EqualComparesTypesAndValuesDeeply)
{
    // Each call builds a new tree, so two results share no objects. The containers keep their own
    // references, which lets the temporaries passed to Set and Append go away at the end of each
    // statement.
    auto make = [](int32_t program)
    {
        Ref<Dictionary> d = Dictionary::Create();
        d->Set("data", Data::Create("\x01\x02", 2).Get());
        d->Set("current program", Number::Create(program).Get());
        Ref<Array> a = Array::Create();
        a->Append(String::Create("x").Get());
        d->Set("list", a.Get());
        return d;
    };
    EXPECT_TRUE(Equal(make(3).Get(), make(3).Get()));
    EXPECT_FALSE(Equal(make(3).Get(), make(4).Get()));
    // Equal looks at the stored type before the value: int32 1 differs from double 1.0, and empty
    // Data differs from an empty String.
    EXPECT_FALSE(Equal(Number::Create(int32_t{1}).Get(), Number::Create(1.0).Get()));
    EXPECT_FALSE(Equal(Data::Create(nullptr, 0).Get(), String::Create("").Get()));
    // With length 0 the pointer does not matter, so null and "" give the same empty Data.
    EXPECT_TRUE(Equal(Data::Create(nullptr, 0).Get(), Data::Create("", 0).Get()));
}
