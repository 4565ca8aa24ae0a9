#pragma once
// CommonList<T, ARG>: a doubly linked list whose nodes each own a separately allocated element
// cell, so element addresses stay fixed while the list changes. T is the element type, ARG the
// type in which an element is handed in. A cursor remembers the node found by the last
// positional lookup, so GetAt(0), GetAt(1), ... cost one step each.
//
// Removing a node destroys a class element with it; for pointer elements only the cell is
// freed, never the object pointed to. One thread at a time (GetAt moves the cursor, so it writes).

#include "common/CommonResult.h"
#include "common/CommonUnknown.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

class CommonListErrorHandler
{
public:
    // Error kinds.
    static constexpr int32_t kAllocationFailed = 1;

    virtual void OnError(int32_t kind) = 0;

protected:
    ~CommonListErrorHandler() = default;
};

class DefCommonListErrorHandler final : public CommonListErrorHandler
{
public:
    void OnError(int32_t) override {}
};

// Memory for nodes and cells in place of the heap.
class ICommonAllocator : public virtual IUnknown
{
public:
    // Null when the memory cannot be had.
    virtual void* Allocate(size_t bytes) = 0;
    virtual void Free(void* memory) = 0;

protected:
    ~ICommonAllocator() = default;
};

template <class T, class ARG> class CommonListIterator;

template <class T, class ARG = const T&> class CommonList
{
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "element cells come from plain operator new");

public:
    struct Node
    {
        T* m_cell;
        Node* m_next;
        Node* m_prev;

        T& Get() { return *m_cell; }
        const T& Get() const { return *m_cell; }
    };

    // Both may be null (the embedded do-nothing handler, the heap).
    explicit CommonList(CommonListErrorHandler* errorHandler = nullptr, ICommonAllocator* allocator = nullptr)
        : m_errorHandler(errorHandler != nullptr ? errorHandler : &m_defaultHandler), m_allocator(allocator)
    {
        if (m_allocator != nullptr)
        {
            m_allocator->AddRef();
        }
    }
    CommonList(const CommonList&) = delete;
    CommonList& operator=(const CommonList&) = delete;
    virtual ~CommonList()
    {
        RemoveAll();
        if (m_allocator != nullptr)
        {
            m_allocator->Release();
        }
    }

    // Links a new element made from value behind the tail; the new count, or 0 (list unchanged)
    // when the node or the element could not be made. The cursor stays valid.
    int32_t AddTail(ARG value)
    {
        Node* node = NewNode(std::forward<ARG>(value));
        if (node == nullptr)
        {
            return 0;
        }
        node->m_prev = m_tail;
        if (m_tail != nullptr)
        {
            m_tail->m_next = node;
        }
        else
        {
            m_head = node;
        }
        m_tail = node;
        return ++m_count;
    }

    // The node at index for 0 <= index < count, walking from the cursor (forward or back) or the
    // head; the cursor moves to it. Any other index clears the cursor and gives null.
    Node* GetAt(int32_t index)
    {
        if (index < 0 || index >= m_count)
        {
            ClearCursor();
            return nullptr;
        }
        Node* node = m_head;
        int32_t at = 0;
        if (m_cursor != nullptr)
        {
            node = m_cursor;
            at = m_cursorIndex;
        }
        while (at < index)
        {
            node = node->m_next;
            ++at;
        }
        while (at > index)
        {
            node = node->m_prev;
            --at;
        }
        m_cursor = node;
        m_cursorIndex = index;
        return node;
    }

    // Unlinks and destroys the node (null changes nothing); the cursor is cleared either way.
    // Returns the count.
    int32_t Remove(Node* node)
    {
        ClearCursor();
        if (node == nullptr)
        {
            return m_count;
        }
        (node->m_prev != nullptr ? node->m_prev->m_next : m_head) = node->m_next;
        (node->m_next != nullptr ? node->m_next->m_prev : m_tail) = node->m_prev;
        node->m_cell->~T();
        FreeMemory(node->m_cell);
        FreeMemory(node);
        return --m_count;
    }

    // Removes the iterator's node after moving the iterator to the previous (backwards) or the
    // next node; an iterator without a node leaves the list as it is. Returns the count.
    int32_t RemoveAt(CommonListIterator<T, ARG>& iterator, bool backwards)
    {
        Node* node = iterator.GetNode();
        if (node == nullptr)
        {
            return m_count;
        }
        iterator.SetNode(backwards ? node->m_prev : node->m_next);
        return Remove(node);
    }

    int32_t RemoveIndex(int32_t index) { return Remove(GetAt(index)); }

    void RemoveAll()
    {
        while (m_count > 0)
        {
            Remove(m_head);
        }
    }

    int32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    Node* GetHead() const { return m_head; }
    Node* GetTail() const { return m_tail; }
    // The cursor's node and index (null and -1 when there is none).
    Node* GetCursor() const { return m_cursor; }
    int32_t GetCursorIndex() const { return m_cursorIndex; }

protected:
    // A node (links zeroed) with its cell built from value; null after calling the error handler
    // with kAllocationFailed when memory or the element's constructor fails.
    template <class V> Node* NewNode(V&& value)
    {
        void* nodeMemory = AllocateMemory(sizeof(Node));
        void* cellMemory = nodeMemory != nullptr ? AllocateMemory(sizeof(T)) : nullptr;
        T* cell = nullptr;
        if (cellMemory != nullptr)
        {
            try
            {
                cell = ::new (cellMemory) T(std::forward<V>(value));
            }
            catch (...)
            {
                cell = nullptr;
            }
        }
        if (cell == nullptr)
        {
            FreeMemory(cellMemory);
            FreeMemory(nodeMemory);
            m_errorHandler->OnError(CommonListErrorHandler::kAllocationFailed);
            return nullptr;
        }
        return ::new (nodeMemory) Node{cell, nullptr, nullptr};
    }

private:
    void* AllocateMemory(size_t bytes)
    {
        if (m_allocator != nullptr)
        {
            return m_allocator->Allocate(bytes);
        }
        return ::operator new(bytes, std::nothrow);
    }

    void FreeMemory(void* memory)
    {
        if (memory == nullptr)
        {
            return;
        }
        if (m_allocator != nullptr)
        {
            m_allocator->Free(memory);
            return;
        }
        ::operator delete(memory);
    }

    void ClearCursor()
    {
        m_cursor = nullptr;
        m_cursorIndex = -1;
    }

    DefCommonListErrorHandler m_defaultHandler;
    CommonListErrorHandler* m_errorHandler;
    ICommonAllocator* m_allocator;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_cursor = nullptr;
    int32_t m_cursorIndex = -1;
    int32_t m_count = 0;
};

// A position in a list: starts at the head; Next and Prev move, GetNode is null past either end.
template <class T, class ARG = const T&> class CommonListIterator
{
public:
    using Node = typename CommonList<T, ARG>::Node;

    explicit CommonListIterator(CommonList<T, ARG>& list) : m_list(list), m_node(list.GetHead()) {}
    virtual ~CommonListIterator() = default;

    Node* GetNode() const { return m_node; }
    void SetNode(Node* node) { m_node = node; }
    void First() { m_node = m_list.GetHead(); }
    void Last() { m_node = m_list.GetTail(); }
    void Next() { m_node = m_node != nullptr ? m_node->m_next : nullptr; }
    void Prev() { m_node = m_node != nullptr ? m_node->m_prev : nullptr; }
    bool IsValid() const { return m_node != nullptr; }
    T& Get() const { return m_node->Get(); }

private:
    CommonList<T, ARG>& m_list;
    Node* m_node;
};
