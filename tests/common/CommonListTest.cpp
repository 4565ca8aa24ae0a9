/*
 * Exercises CommonList through its links, its cursor, its iterator and its failure paths. GetAt
 * moves a cursor kept in the list, and the add and remove calls return the resulting element
 * count, so most checks read the state from return values. Tracked counts live elements,
 * LimitedAllocator makes allocation fail at a chosen block, and CountingHandler records the errors
 * reported.
 */
#include "common/CommonList.h"
#include "common/CommonString.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace
{

struct CountingHandler final : CommonListErrorHandler
{
    void OnError(int32_t kind) override { kinds.push_back(kind); }
    std::vector<int32_t> kinds;
};

// An element built from an int that counts live instances and refuses negative values.
struct Tracked
{
    static inline int s_alive = 0;
    // The throw comes before the count goes up. A refused object never gets its destructor call,
    // so s_alive stays balanced.
    explicit Tracked(long v) : value(v)
    {
        if (v < 0)
        {
            throw std::runtime_error("refused");
        }
        ++s_alive;
    }
    // Without a copy constructor, the list has to build the element in place from the long.
    Tracked(const Tracked&) = delete;
    ~Tracked() { --s_alive; }
    long value;
};

// Gives out a fixed number of blocks, then fails.
class LimitedAllocator : public CommonUnknown, public ICommonAllocator
{
public:
    // m_blocks is the number of allocations still allowed and m_live the number not yet freed.
    // Free does not raise m_blocks again.
    explicit LimitedAllocator(int blocks) : m_blocks(blocks) {}
    void* Allocate(size_t bytes) override
    {
        if (m_blocks == 0)
        {
            return nullptr;
        }
        --m_blocks;
        ++m_live;
        return ::operator new(bytes);
    }
    void Free(void* memory) override
    {
        --m_live;
        ::operator delete(memory);
    }
    int m_blocks;
    int m_live = 0;
};

// The caller owns the list. The element at index i holds i * 10, so index 3 holds 30.
CommonList<int, int>* MakeList(int count)
{
    auto* list = new CommonList<int, int>;
    for (int i = 0; i < count; ++i)
    {
        list->AddTail(i * 10);
    }
    return list;
}

std::vector<int> Values(CommonList<int, int>& list)
{
    std::vector<int> values;
    for (CommonListIterator<int, int> it(list); it.IsValid(); it.Next())
    {
        values.push_back(it.Get());
    }
    return values;
}

} // namespace

TEST(CommonList, AddTailCountsAndKeepsOrderAndCursor)
{
    CommonList<int, int> list;
    EXPECT_EQ(list.AddTail(1), 1);
    EXPECT_EQ(list.AddTail(2), 2);
    // Puts the cursor on index 1, so that the next AddTail has a cursor to preserve.
    ASSERT_NE(list.GetAt(1), nullptr);
    EXPECT_EQ(list.AddTail(3), 3);
    EXPECT_EQ(list.GetCursorIndex(), 1) << "AddTail keeps the cursor";
    EXPECT_EQ(list.GetCursor()->Get(), 2);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.GetHead()->m_prev, nullptr);
    EXPECT_EQ(list.GetTail()->m_next, nullptr);
}

TEST(CommonList, GetAtWalksFromTheCursor)
{
    std::unique_ptr<CommonList<int, int>> list(MakeList(10));
    auto* fifth = list->GetAt(5);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->Get(), 50);
    EXPECT_EQ(list->GetCursor(), fifth);
    auto* third = list->GetAt(3);
    // Index 3 lies two links before index 5, and the same node must come back, not just an equal
    // value.
    EXPECT_EQ(third, fifth->m_prev->m_prev);
    EXPECT_EQ(third->Get(), 30);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(list->GetAt(i)->Get(), i * 10);
    }
    for (int i = 9; i >= 0; --i)
    {
        EXPECT_EQ(list->GetAt(i)->Get(), i * 10);
    }
    for (int bad : {10, -1, INT32_MAX})
    {
        // Sets a valid cursor again before each bad index, so the checks below show that the
        // failed call cleared it.
        list->GetAt(4);
        EXPECT_EQ(list->GetAt(bad), nullptr);
        EXPECT_EQ(list->GetCursor(), nullptr);
        EXPECT_EQ(list->GetCursorIndex(), -1);
    }
}

TEST(CommonList, RemoveUnlinksAndClearsTheCursor)
{
    std::unique_ptr<CommonList<int, int>> list(MakeList(4));
    list->GetAt(2);
    EXPECT_EQ(list->RemoveIndex(1), 3);
    EXPECT_EQ(list->GetCursor(), nullptr);
    EXPECT_EQ(Values(*list), (std::vector<int>{0, 20, 30}));
    // An index out of range removes nothing and returns the unchanged count.
    EXPECT_EQ(list->RemoveIndex(7), 3);
    EXPECT_EQ(list->Remove(list->GetTail()), 2);
    EXPECT_EQ(list->Remove(list->GetHead()), 1);
    EXPECT_EQ(list->GetHead(), list->GetTail());
    EXPECT_EQ(list->Remove(list->GetHead()), 0);
    EXPECT_EQ(list->GetHead(), nullptr);
    EXPECT_EQ(list->GetTail(), nullptr);
    EXPECT_EQ(list->Remove(nullptr), 0);
}

TEST(CommonList, RemoveAtMovesTheIteratorFirst)
{
    std::unique_ptr<CommonList<int, int>> list(MakeList(3));
    CommonListIterator<int, int> it(*list);
    // With true the iterator steps to the previous node before its node is removed; with false it
    // steps to the next.
    EXPECT_EQ(list->RemoveAt(it, true), 2);
    EXPECT_FALSE(it.IsValid()) << "backwards from the head leaves no node";
    // The iterator has no node now, so nothing is removed and the count stays 2.
    EXPECT_EQ(list->RemoveAt(it, false), 2);
    it.First();
    EXPECT_EQ(list->RemoveAt(it, false), 1);
    ASSERT_TRUE(it.IsValid());
    EXPECT_EQ(it.Get(), 20);
    EXPECT_EQ(Values(*list), (std::vector<int>{20}));
}

TEST(CommonList, ClassElementsAreDestroyedPointeesAreNot)
{
    {
        CommonList<Tracked, long> list;
        list.AddTail(1);
        list.AddTail(2);
        EXPECT_EQ(Tracked::s_alive, 2);
        // Remembers where the first value lives, to compare after another element is added.
        const long* address = &list.GetAt(0)->Get().value;
        list.AddTail(3);
        EXPECT_EQ(address, &list.GetAt(0)->Get().value) << "cells do not move";
        list.RemoveIndex(1);
        EXPECT_EQ(Tracked::s_alive, 2);
    }
    EXPECT_EQ(Tracked::s_alive, 0);

    CommonString pointee("kept");
    {
        CommonList<CommonString*, CommonString*> pointers;
        pointers.AddTail(&pointee);
        // Drops the stored pointers only; the string they point to lives on the stack and must
        // survive.
        pointers.RemoveAll();
        EXPECT_EQ(pointers.GetCount(), 0);
    }
    EXPECT_STREQ(pointee.GetCString(), "kept");

    CommonList<CommonString, const CommonString&> strings;
    strings.AddTail(CommonString("copy"));
    EXPECT_STREQ(strings.GetAt(0)->Get().GetCString(), "copy");
}

TEST(CommonList, FailuresCallTheHandlerOnceAndChangeNothing)
{
    {
        CountingHandler handler;
        CommonList<Tracked, long> refusing(&handler);
        refusing.AddTail(1);
        // A successful AddTail returns at least 1, which leaves 0 free to mean failure.
        EXPECT_EQ(refusing.AddTail(-1), 0) << "the element's constructor failed";
        EXPECT_EQ(refusing.GetCount(), 1);
        EXPECT_EQ(handler.kinds, (std::vector<int32_t>{1}));
    }
    EXPECT_EQ(Tracked::s_alive, 0);

    for (int blocks : {0, 1})
    {
        // Each element takes two blocks, a node and then a cell; the extra two pay for the first
        // element.
        auto* allocator = new LimitedAllocator(blocks + 2);
        // This reference keeps the allocator alive after the list is gone, so m_live can still be
        // read.
        allocator->AddRef();
        CountingHandler counted;
        {
            CommonList<int, int> list(&counted, allocator);
            EXPECT_EQ(allocator->GetRefCount(), 2u);
            EXPECT_EQ(list.AddTail(7), 1);
            allocator->m_blocks = blocks; // the node (0) or the cell (1) cannot be had
            EXPECT_EQ(list.AddTail(8), 0);
            EXPECT_EQ(list.GetCount(), 1);
            EXPECT_EQ(counted.kinds, (std::vector<int32_t>{1}));
            // With one block left the node is obtained and the cell is not, so the node must be
            // freed to get back to 2.
            EXPECT_EQ(allocator->m_live, 2) << "what was got is given back";
        }
        EXPECT_EQ(allocator->m_live, 0);
        EXPECT_EQ(allocator->GetRefCount(), 1u);
        allocator->Release();
    }
}
