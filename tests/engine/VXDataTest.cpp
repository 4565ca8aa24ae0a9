/*
 * Checks what the value type stores for each kind of input: element count, allocated array, fill
 * cursor and dimensions. The tests look straight at the public fields and array pointers.
 * Comparing pointers tells a deep copy from a shared one, and reused storage from a new
 * allocation. The copy and assignment tests lean on the construction and append behaviour that the
 * tests before them check.
 */
#include "engine/VXData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VXDataTest, EmptyShapesHoldNoElements)
{
    // A zero anywhere in the shape gives zero elements, and so does a shape with no dimensions,
    // which is not treated as the empty product 1. The dimensions themselves are kept as passed.
    for (const std::vector<uint32_t>& dims : {std::vector<uint32_t>{}, {0}, {3, 0, 2}})
    {
        VXData value(dims, VXData::REAL);
        EXPECT_EQ(value.m_nElements, 0u);
        EXPECT_EQ(value.GetRealArray(), nullptr);
        EXPECT_EQ(value.m_nFill, 0u);
        EXPECT_EQ(value.m_Dims, dims);
    }
    // An empty vector of reals is recorded as one dimension of length 0, not as a value without
    // dimensions.
    VXData none(std::vector<double>{});
    EXPECT_EQ(none.m_Dims, std::vector<uint32_t>{0});
    EXPECT_EQ(none.m_nElements, 0u);
    EXPECT_EQ(none.m_nFill, 0u);
    // The element count comes from the shape alone, so it is 2 even for a type code that gets no
    // real array.
    VXData unknownType({2}, 9);
    EXPECT_EQ(unknownType.m_nElements, 2u);
    EXPECT_EQ(unknownType.GetRealArray(), nullptr);
}

TEST(VXDataTest, ScalarsAndRealScalarTest)
{
    VXData x(0.5);
    EXPECT_EQ(x.m_nType, VXData::REAL);
    EXPECT_EQ(x.m_Dims, std::vector<uint32_t>{1});
    EXPECT_EQ(x.m_nElements, 1u);
    EXPECT_EQ(x.m_nFill, 1u);
    EXPECT_TRUE(x.IsRealScalar());
    // One element is not enough: a 1 by 1 array with nothing appended does not count as a real
    // scalar.
    EXPECT_FALSE(VXData(std::vector<uint32_t>{1, 1}, VXData::REAL).IsRealScalar());
    EXPECT_FALSE(VXData("text").IsRealScalar());
    EXPECT_EQ(*VXData(std::string("abc")).GetFirstString(), "abc");
}

TEST(VXDataTest, ColumnMajorAccess)
{
    VXData m({2, 3}, VXData::REAL);
    // The first index runs fastest: 1 + 2 * 2 = 5, the last of the 6 elements.
    EXPECT_EQ(m.At(1, 2), m.GetRealPtr(5));
    VXData c({2, 3, 4}, VXData::REAL);
    // With three dimensions the offset is 1 + 2 * 2 + 3 * (2 * 3) = 23, the last of 24.
    EXPECT_EQ(c.At(1, 2, 3), c.GetRealPtr(23));
}

TEST(VXDataTest, IntValueTruncatesAndSaturates)
{
    // Fractions are cut toward zero, so -2.7 gives -2 where rounding down would give -3. NaN gives
    // 0 and values beyond the range stop at its ends; a bare cast of either would be undefined
    // behaviour in C++.
    const struct
    {
        double in;
        int32_t out;
    } cases[] = {{-2.7, -2},
                 {2.7, 2},
                 {2.9, 2},
                 {NAN, 0},
                 {1e300, std::numeric_limits<int32_t>::max()},
                 {-1e300, std::numeric_limits<int32_t>::min()},
                 {INFINITY, std::numeric_limits<int32_t>::max()}};
    for (const auto& c : cases)
        EXPECT_EQ(VXData(c.in).GetIntValue(), c.out) << c.in;
}

TEST(VXDataTest, NestedCopiesAreDeepInConstructionAndAssignment)
{
    VXData source({2}, VXData::NESTED);
    const VXData a(1.0), b("b");
    source.AppendNested(&a);
    source.AppendNested(&b);

    VXData copy(source);
    // The write goes through the copy's own child; if the two shared it, the source would read 7.0
    // below.
    copy.GetNestedArray()[0]->GetRealArray()[0] = 7.0;
    EXPECT_EQ(source.GetNestedAt(0)->GetRealValue(), 1.0);

    VXData assigned(3.0);
    assigned = source;
    EXPECT_EQ(assigned.m_nType, VXData::NESTED);
    EXPECT_NE(assigned.GetNestedAt(1), source.GetNestedAt(1));
    EXPECT_EQ(assigned.GetNestedAt(1)->GetStringAt(0), "b");

    const VXData& same = assigned; // through a reference: a plain assigned = assigned is a warning
    assigned = same;               // self-assignment keeps the value
    EXPECT_EQ(assigned.GetNestedAt(0)->GetRealValue(), 1.0);

    // Assigning a part of a value to the value itself copies before it releases.
    assigned = *assigned.GetNestedAt(1);
    EXPECT_EQ(assigned.m_nType, VXData::STRING);
    EXPECT_EQ(assigned.GetStringAt(0), "b");
}

TEST(VXDataTest, SetNestedWithItsOwnElementCopiesBeforeDeleting)
{
    VXData value({2}, VXData::NESTED);
    const VXData inner(std::vector<double>{1.0, 2.0});
    value.SetNested(&inner, 0);
    // The argument is the very element being replaced, so deleting the old one first would leave
    // the copy reading freed memory.
    value.SetNested(value.GetNestedAt(0), 0);
    ASSERT_NE(value.GetNestedAt(0), nullptr);
    EXPECT_EQ(value.GetNestedAt(0)->GetRealAt(1), 2.0);
    // Here the source sits in another slot of the same value, and slot 1 has not been set before.
    value.SetNested(value.GetNestedAt(0), 1);
    EXPECT_EQ(value.GetNestedAt(1)->GetRealAt(0), 1.0);
    VXData copy(value);
    // A slot that was never set is null, and copying has to carry the null over instead of
    // following it.
    VXData unset({1}, VXData::NESTED);
    VXData unsetCopy(unset);
    EXPECT_EQ(unsetCopy.GetNestedAt(0), nullptr);
}

TEST(VXDataTest, FillCursorOfAppendsAndCopies)
{
    VXData texts({3}, VXData::STRING);
    for (const char* t : {"x", "y", "z"})
        texts.AppendString(t);
    EXPECT_EQ(texts.m_nFill, 3u);
    EXPECT_EQ(texts.GetStringAt(2), "z");
    EXPECT_EQ(VXData(texts).m_nFill, 3u);

    VXData reals({4}, VXData::REAL);
    const double one = 1.0, two = 2.0;
    reals.AppendReal(&one);
    reals.AppendReal(&two);
    EXPECT_EQ(reals.m_nFill, 2u);
    VXData copy(reals);
    // A copied real array counts as full: the cursor goes to 4 although the source stopped at 2,
    // and the elements not appended read as 0.0.
    EXPECT_EQ(copy.m_nFill, 4u);
    EXPECT_EQ(copy.GetRealAt(1), 2.0);
    EXPECT_EQ(copy.GetRealAt(3), 0.0);

    VXData pairs({1}, VXData::COMPLEX);
    const VXComplex z{1.5, -2.5};
    pairs.AppendComplex(&z);
    VXData pairsCopy(pairs);
    EXPECT_EQ(pairsCopy.GetComplexArray()[0].im, -2.5);
}

TEST(VXDataTest, CopyFromReusesStorageThatHoldsTheElements)
{
    VXData target(std::vector<double>{1, 2, 3, 4});
    // The address is kept to show that one element moving into room for four leaves the allocation
    // in place.
    const double* const storage = target.GetRealArray();
    target.CopyFrom(VXData(7.5));
    EXPECT_EQ(target.GetRealArray(), storage);
    EXPECT_TRUE(target.IsRealScalar());
    EXPECT_EQ(target.GetFill(), 1u);
    EXPECT_EQ(target.GetRealAt(0), 7.5);
    target.AssignReal(-2.0);
    EXPECT_EQ(target.GetRealArray(), storage);
    EXPECT_EQ(target.GetRealAt(0), -2.0);

    // More elements than it holds, another type or nested values: an ordinary copy.
    const VXData five(std::vector<double>{5, 4, 3, 2, 1});
    target.CopyFrom(five);
    EXPECT_EQ(target.m_Dims, std::vector<uint32_t>{5});
    EXPECT_EQ(std::vector<double>(target.GetRealArray(), target.GetRealArray() + 5),
              (std::vector<double>{5, 4, 3, 2, 1}));
    target.CopyFrom(VXData("text"));
    EXPECT_EQ(target.GetType(), VXData::STRING);
    EXPECT_EQ(target.GetStringAt(0), "text");
    // Slot 1 stays unset, so this copy also meets a null child.
    VXData nested({2}, VXData::NESTED);
    nested.SetNested(&five, 0);
    target.CopyFrom(nested);
    ASSERT_NE(target.GetNestedAt(0), nullptr);
    EXPECT_NE(target.GetNestedAt(0), nested.GetNestedAt(0));
    EXPECT_EQ(target.GetNestedAt(0)->GetRealAt(4), 1.0);
    // The target holds nested values at this point, so assigning a real has to change its type as
    // well.
    target.AssignReal(3.0);
    EXPECT_TRUE(target.IsRealScalar());
}
