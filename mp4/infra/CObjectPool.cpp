/*
 * Hands out fixed-size items from malloc'd blocks through one intrusive free list. Allocate() pops
 * the list's head and carves a new block only when the list is empty. Free() pushes the item back,
 * and the destructor frees the chained blocks.
 */
#include "CObjectPool.h"

#include <cstdlib>

namespace infra {

namespace {

size_t RoundItemSize(size_t size)
{
    if (size < sizeof(void*))
        size = sizeof(void*);
    // Rounds up to a multiple of the pointer alignment; with 8-byte pointers, 12 bytes become 16
    // and 3 bytes become 8.
    return (size + alignof(void*) - 1) / alignof(void*) * alignof(void*);
}

} // namespace

CObjectPool::CObjectPool(size_t itemSize) : m_itemSize(RoundItemSize(itemSize)) {}

CObjectPool::~CObjectPool()
{
    while (m_blocks) {
        Block* previous = m_blocks->previous;
        std::free(m_blocks);
        m_blocks = previous;
    }
}

void* CObjectPool::Allocate()
{
    CAutoLock lock(m_lock);
    if (!m_free) {
        const size_t count = size_t(m_itemsPerBlock);
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + m_itemSize * count));
        if (!block)
            return nullptr;
        // Items start right after the two-pointer header, so they keep pointer alignment.
        auto* items = reinterpret_cast<unsigned char*>(block) + sizeof(Block);
        block->firstItem = items;
        block->previous = m_blocks;
        m_blocks = block;
        // Chain the new items in address order.
        for (size_t i = 0; i < count; ++i) {
            auto* item = reinterpret_cast<FreeItem*>(items + i * m_itemSize);
            item->next = i + 1 < count ? reinterpret_cast<FreeItem*>(items + (i + 1) * m_itemSize) : nullptr;
        }
        m_free = reinterpret_cast<FreeItem*>(items);
    }
    FreeItem* item = m_free;
    m_free = item->next;
    return item;
}

void CObjectPool::Free(void* item)
{
    if (!item)
        return;
    CAutoLock lock(m_lock);
    auto* f = static_cast<FreeItem*>(item);
    // The item's first bytes now hold the link, so freed items are handed out again last in, first
    // out.
    f->next = m_free;
    m_free = f;
}

int CObjectPool::GetItemsPerBlock() const
{
    CAutoLock lock(m_lock);
    return m_itemsPerBlock;
}

void CObjectPool::SetItemsPerBlock(int count)
{
    CAutoLock lock(m_lock);
    m_itemsPerBlock = count < 1 ? 1 : count;
}

} // namespace infra
