#pragma once
// A small intrusive collection family: elements carry their own links, and a list that owns its
// elements deletes them. One thread at a time.

#include <cstdint>

class CollectionElement
{
public:
    virtual ~CollectionElement() = default;
    // 0 when this element equals the other under the list's context word; anything else when not.
    // The base is never equal (-1).
    virtual int32_t Compare(const CollectionElement& other, int32_t context) const { return -1; }
};

// An element of a TDoubleList: its links are null while it is in no list.
class TListElement : public CollectionElement
{
public:
    TListElement() = default;
    TListElement(const TListElement&) = delete;
    TListElement& operator=(const TListElement&) = delete;

    TListElement* GetNext() const { return m_next; }
    TListElement* GetPrevious() const { return m_previous; }

private:
    friend class TDoubleList;
    TListElement* m_next = nullptr;
    TListElement* m_previous = nullptr;
};

class TCollection
{
public:
    // Owns its elements (deletes them when it is destroyed) when owns is set.
    explicit TCollection(bool owns) : m_flags(owns ? kOwnsElements : 0u) {}
    virtual ~TCollection() = default;

    bool OwnsElements() const { return (m_flags & kOwnsElements) != 0; }
    int32_t GetCount() const { return m_count; }

protected:
    static constexpr uint32_t kOwnsElements = 1;
    uint32_t m_flags;
    int32_t m_count = 0;
};

class TDoubleList : public TCollection
{
public:
    explicit TDoubleList(bool owns) : TCollection(owns) {}
    TDoubleList(const TDoubleList&) = delete;
    TDoubleList& operator=(const TDoubleList&) = delete;
    // An owning list deletes its elements; any other leaves them alive and linked to each other.
    ~TDoubleList() override;

    // Links the element behind the last one.
    void Append(TListElement* element);
    // The first element whose Compare(key, context) is 0, or null.
    TListElement* Find(const CollectionElement& key) const;
    // Unlinks the element and deletes it.
    void Remove(TListElement* element);

    TListElement* GetFirst() const { return m_first; }
    TListElement* GetLast() const { return m_last; }
    int32_t GetContext() const { return m_context; }

private:
    int32_t m_context = 0;
    TListElement* m_first = nullptr;
    TListElement* m_last = nullptr;
};
