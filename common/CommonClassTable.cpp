/*
 * Maps class ids to creator functions through a linked list that the first registration makes;
 * registering and creating both search it from the front.
 */
#include "common/CommonClassTable.h"

#include <memory>

int32_t CommonClassTableEntry::Compare(const CollectionElement& other, int32_t) const
{
    const auto* entry = dynamic_cast<const CommonClassTableEntry*>(&other);
    // An element of another type casts to null and counts as unequal.
    return entry != nullptr && entry->m_classId == m_classId ? 0 : -1;
}

CommonClassTable::~CommonClassTable()
{
    delete m_entries;
    m_entries = nullptr;
}

void CommonClassTable::RegisterClass(CommonFourCC classId, CommonClassCreator creator)
{
    // Serves as the search key first; if the id is already present, it is freed on return.
    auto entry = std::make_unique<CommonClassTableEntry>(classId, creator);
    if (m_entries == nullptr)
    {
        m_entries = new TDoubleList(true);
    }
    if (auto* found = static_cast<CommonClassTableEntry*>(m_entries->Find(*entry)))
    {
        found->Set(classId, creator);
        return;
    }
    m_entries->Append(entry.release());
}

CommonBaseObject* CommonClassTable::CreateObject(CommonFourCC classId) const
{
    if (m_entries == nullptr)
    {
        return nullptr;
    }
    // Compare reads the id alone, so the key needs no creator.
    const CommonClassTableEntry key(classId, nullptr);
    const auto* found = static_cast<const CommonClassTableEntry*>(m_entries->Find(key));
    return found != nullptr && found->GetCreator() != nullptr ? found->GetCreator()() : nullptr;
}
