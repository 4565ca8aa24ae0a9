#pragma once
// The class table: class ids (four-character codes such as 'KFlt') mapped to functions that make
// an object of the class. Registration order is kept; registering an id again replaces its
// creator in place. One thread at a time.

#include "common/CommonBaseObject.h"
#include "common/CommonCollection.h"
#include "common/CommonFourCC.h"

// Makes a new object and returns its common base face; null when it cannot.
using CommonClassCreator = CommonBaseObject* (*)();

class CommonClassTableEntry : public TListElement
{
public:
    CommonClassTableEntry(CommonFourCC classId, CommonClassCreator creator)
        : m_classId(classId), m_creator(creator)
    {
    }

    // Equal exactly when both entries have the same class id.
    int32_t Compare(const CollectionElement& other, int32_t context) const override;

    CommonFourCC GetClassId() const { return m_classId; }
    CommonClassCreator GetCreator() const { return m_creator; }
    void Set(CommonFourCC classId, CommonClassCreator creator)
    {
        m_classId = classId;
        m_creator = creator;
    }

private:
    CommonFourCC m_classId;
    CommonClassCreator m_creator;
};

class CommonClassTable
{
public:
    CommonClassTable() = default;
    CommonClassTable(const CommonClassTable&) = delete;
    CommonClassTable& operator=(const CommonClassTable&) = delete;
    ~CommonClassTable();

    // Allocation failures (std::bad_alloc) leave the table as it was and reach the caller.
    void RegisterClass(CommonFourCC classId, CommonClassCreator creator);
    // The registered creator's object; null for an id never registered (or a creator that
    // failed). Makes no list.
    CommonBaseObject* CreateObject(CommonFourCC classId) const;

    // The entries in registration order; null before the first registration.
    const TDoubleList* GetEntries() const { return m_entries; }

private:
    TDoubleList* m_entries = nullptr;
};
