/*
 * Links elements through their own pointers, so appending and removing need no search or
 * allocation, while finding walks from the first element.
 */
#include "common/CommonCollection.h"

TDoubleList::~TDoubleList()
{
    if (OwnsElements())
    {
        while (m_first != nullptr)
        {
            // Remove moves m_first on to the next element, which ends the loop.
            Remove(m_first);
        }
    }
}

void TDoubleList::Append(TListElement* element)
{
    element->m_next = nullptr;
    element->m_previous = m_last;
    if (m_last != nullptr)
    {
        m_last->m_next = element;
    }
    else
    {
        m_first = element;
    }
    m_last = element;
    ++m_count;
}

TListElement* TDoubleList::Find(const CollectionElement& key) const
{
    for (TListElement* element = m_first; element != nullptr; element = element->m_next)
    {
        // The first match in list order wins.
        if (element->Compare(key, m_context) == 0)
        {
            return element;
        }
    }
    return nullptr;
}

// For a sole element both neighbours are null, so m_first and m_last become null before it is
// deleted.
void TDoubleList::Remove(TListElement* element)
{
    if (element == nullptr)
    {
        return;
    }
    (element->m_previous != nullptr ? element->m_previous->m_next : m_first) = element->m_next;
    (element->m_next != nullptr ? element->m_next->m_previous : m_last) = element->m_previous;
    element->m_next = nullptr;
    element->m_previous = nullptr;
    --m_count;
    delete element;
}
