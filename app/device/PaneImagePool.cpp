/*
 * Recycles the RGB32 pixel buffers behind pane images. Take reuses a free buffer of the current
 * size, or allocates header and pixels in one 64-byte-aligned block. The image's cleanup,
 * GiveBack, either files the buffer as free or frees it. A size change discards the free buffers
 * of the old size. After Release, the pool deletes itself once m_out falls to zero.
 */
#include "PaneImagePool.h"

#include <new>

namespace {
// Rows and pixels start on a cache line, which libswscale's vector code writes fastest.
constexpr size_t kAlign = 64;

size_t alignUp(size_t n)
{
    // Rounds up to a multiple of 64: a row of 1281 pixels is 5124 bytes and becomes 5184.
    return (n + kAlign - 1) / kAlign * kAlign;
}
} // namespace

// A header in front of the pixels of each buffer: the pool it goes back to and its geometry.
struct PaneImagePool::Buffer {
    PaneImagePool* pool;
    QSize size;
    qsizetype bytesPerLine;

    // The header is padded to 64 bytes, so pixels() inherits the block's alignment.
    static size_t headerBytes() { return alignUp(sizeof(Buffer)); }
    uchar* pixels() { return reinterpret_cast<uchar*>(this) + headerBytes(); }
};

QImage PaneImagePool::Take(QSize size)
{
    if (size.isEmpty())
        return QImage();
    Buffer* buffer = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (size != m_size) {
            for (Buffer* b : m_free)
                Free(b);
            m_free.clear();
            m_size = size;
        }
        if (!m_free.empty()) {
            buffer = m_free.back();
            m_free.pop_back();
        }
    }
    if (!buffer) {
        const size_t bytesPerLine = alignUp(static_cast<size_t>(size.width()) * 4);
        const size_t bytes = Buffer::headerBytes() + bytesPerLine * static_cast<size_t>(size.height());
        // Allocated outside the lock; a failed allocation gives a null image rather than an
        // exception.
        void* memory = ::operator new(bytes, std::align_val_t(kAlign), std::nothrow);
        if (!memory)
            return QImage();
        buffer = new (memory) Buffer{this, size, static_cast<qsizetype>(bytesPerLine)};
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted before the image exists, so the decrement in GiveBack always has a matching
        // increment.
        ++m_out;
    }
    return QImage(buffer->pixels(), size.width(), size.height(), buffer->bytesPerLine, QImage::Format_RGB32,
                  &PaneImagePool::GiveBack, buffer);
}

void PaneImagePool::Release()
{
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Buffer* b : m_free)
            Free(b);
        m_free.clear();
        m_released = true;
        last = m_out == 0;
    }
    if (last)
        delete this;
}

void PaneImagePool::GiveBack(void* info)
{
    auto* buffer = static_cast<Buffer*>(info);
    PaneImagePool* pool = buffer->pool;
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(pool->m_mutex);
        --pool->m_out;
        // Buffers of an old size, buffers past the three kept, and every buffer after Release are
        // freed here.
        if (!pool->m_released && buffer->size == pool->m_size && pool->m_free.size() < kMaxFree)
            pool->m_free.push_back(buffer);
        else
            Free(buffer);
        // Decided under the lock, but the delete happens after it, since the mutex belongs to the
        // pool.
        last = pool->m_released && pool->m_out == 0;
    }
    if (last)
        delete pool;
}

void PaneImagePool::Free(Buffer* buffer)
{
    // Freed with the same alignment it was allocated with; aligned new and delete must match.
    buffer->~Buffer();
    ::operator delete(static_cast<void*>(buffer), std::align_val_t(kAlign));
}
