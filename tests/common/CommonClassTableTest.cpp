/*
 * Checks the class table, which maps four-character ids to creator functions, and the doubly
 * linked list type that such entries hang from. The creators return objects tagged with a number,
 * so a test can tell which creator ran. The list tests count destructor calls to show when
 * elements are deleted, and follow the neighbour links to show that they stay consistent.
 */
#include "common/CommonClassTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Made : CommonBaseObject
{
    explicit Made(int k) : kind(k) {}
    int kind;
};

CommonBaseObject* MakeOne()
{
    return new Made(1);
}

CommonBaseObject* MakeTwo()
{
    return new Made(2);
}

CommonBaseObject* MakeNothing()
{
    return nullptr;
}

// Takes ownership and deletes the object. A null pointer or another type answers 0, which no
// creator here uses as a kind.
int KindOf(CommonBaseObject* object)
{
    auto* made = dynamic_cast<Made*>(object);
    const int kind = made != nullptr ? made->kind : 0;
    delete object;
    return kind;
}

// Needs at least one registration first, because GetEntries is null until then.
std::vector<std::string> Ids(const CommonClassTable& table)
{
    std::vector<std::string> ids;
    for (auto* e = table.GetEntries()->GetFirst(); e != nullptr; e = e->GetNext())
    {
        ids.push_back(static_cast<CommonClassTableEntry*>(e)->GetClassId().Text());
    }
    return ids;
}

// Counts its destruction.
struct Counted : TListElement
{
    explicit Counted(int* destroyed) : m_destroyed(destroyed) {}
    ~Counted() override { ++*m_destroyed; }
    int* m_destroyed;
};

} // namespace

TEST(CommonClassTable, CreatesByClassIdInRegistrationOrder)
{
    CommonClassTable table;
    EXPECT_EQ(table.CreateObject(CommonFourCC("KFlt")), nullptr);
    EXPECT_EQ(table.GetEntries(), nullptr) << "a lookup before any registration makes no list";

    table.RegisterClass(CommonFourCC("KDef"), MakeOne);
    table.RegisterClass(CommonFourCC("KFlt"), MakeOne);
    table.RegisterClass(CommonFourCC("KStr"), MakeNothing);
    // Registering KFlt again swaps its creator but keeps its place, so the count stays 3.
    table.RegisterClass(CommonFourCC("KFlt"), MakeTwo);
    EXPECT_EQ(Ids(table), (std::vector<std::string>{"KDef", "KFlt", "KStr"}));
    EXPECT_EQ(table.GetEntries()->GetCount(), 3);

    EXPECT_EQ(KindOf(table.CreateObject(CommonFourCC("KFlt"))), 2) << "the second creator, in place";
    EXPECT_EQ(KindOf(table.CreateObject(CommonFourCC("KDef"))), 1);
    // A creator that returns null looks the same to the caller as an id that was not registered.
    EXPECT_EQ(table.CreateObject(CommonFourCC("KStr")), nullptr);
    EXPECT_EQ(table.CreateObject(CommonFourCC("KBoo")), nullptr);
}

TEST(TDoubleList, AppendFindRemoveKeepTheLinks)
{
    int destroyed = 0;
    TDoubleList list(true);
    std::vector<Counted*> elements;
    for (int i = 0; i < 3; ++i)
    {
        elements.push_back(new Counted(&destroyed));
        list.Append(elements.back());
    }
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetFirst(), elements[0]);
    EXPECT_EQ(elements[1]->GetPrevious(), elements[0]);
    EXPECT_EQ(elements[1]->GetNext(), elements[2]);
    // Find compares elements instead of addresses, so even a linked element is not found here.
    EXPECT_EQ(list.Find(*elements[1]), nullptr) << "base elements never compare equal";

    // The owning list deletes what it removes, so elements[1] dangles from here on and must not be
    // used.
    list.Remove(elements[1]);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(elements[0]->GetNext(), elements[2]);
    EXPECT_EQ(elements[2]->GetPrevious(), elements[0]);
    list.Remove(elements[2]);
    EXPECT_EQ(list.GetLast(), elements[0]);
    EXPECT_EQ(elements[0]->GetNext(), nullptr);
}

TEST(TDoubleList, OnlyAnOwningListDeletesItsElements)
{
    int destroyed = 0;
    {
        TDoubleList owning(true);
        owning.Append(new Counted(&destroyed));
        owning.Append(new Counted(&destroyed));
    }
    EXPECT_EQ(destroyed, 2);

    // These live on the stack, so a list that deleted them would be wrong. Being declared before
    // the list, they also outlive it and their links can be read afterwards.
    Counted first(&destroyed);
    Counted second(&destroyed);
    {
        TDoubleList borrowing(false);
        EXPECT_FALSE(borrowing.OwnsElements());
        borrowing.Append(&first);
        borrowing.Append(&second);
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(first.GetNext(), &second) << "left alive and linked to each other";
    EXPECT_EQ(second.GetPrevious(), &first);
}
