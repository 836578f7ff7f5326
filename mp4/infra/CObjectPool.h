#pragma once
// Fixed-size item pools, and the allocator that takes the message queue's list nodes from them.
//
// A pool grows by blocks of items and never gives memory back to the heap before it is destroyed.
// Every member is thread-safe (one lock per pool).

#include "Sync.h"

#include <cstddef>
#include <new>

namespace infra {

class CObjectPool {
public:
    static constexpr int kDefaultItemsPerBlock = 1024;

    // itemSize is rounded up to hold a free-list link and keep pointer alignment.
    explicit CObjectPool(size_t itemSize);
    ~CObjectPool(); // frees every block; items still in use become invalid
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;

    void* Allocate(); // null only when the heap is exhausted
    void Free(void* item);

    int GetItemsPerBlock() const;
    void SetItemsPerBlock(int count); // from the next block on; below 1 counts as 1
    size_t ItemSize() const { return m_itemSize; }

private:
    struct Block {
        void* firstItem;
        Block* previous;
    };
    struct FreeItem {
        FreeItem* next;
    };

    Block* m_blocks = nullptr; // newest first; guarded by m_lock
    const size_t m_itemSize;
    int m_itemsPerBlock = kDefaultItemsPerBlock; // guarded by m_lock
    FreeItem* m_free = nullptr;                  // guarded by m_lock
    mutable CMutex m_lock;
};

// The process-wide pool for items of Size bytes; made on first use (thread-safe) and never destroyed,
// so a queue destroyed late at exit can still give its nodes back.
template <size_t Size> CObjectPool& PoolOfSize()
{
    static CObjectPool* pool = new CObjectPool(Size);
    return *pool;
}

// A standard allocator that takes single objects from the pool of their size; arrays (which a list
// never asks for) come from the heap.
template <class T> class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() noexcept = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        static_assert(alignof(T) <= alignof(void*), "pool items keep pointer alignment only");
        if (n != 1)
            return static_cast<T*>(::operator new(n * sizeof(T)));
        void* p = PoolOfSize<sizeof(T)>().Allocate();
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t n) noexcept
    {
        if (n != 1)
            ::operator delete(p);
        else
            PoolOfSize<sizeof(T)>().Free(p);
    }

    template <class U> bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const PoolAllocator<U>&) const noexcept { return false; }
};

} // namespace infra
