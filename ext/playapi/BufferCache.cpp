/*
 * Keeps freed buffers in one process-wide list matched by exact size. take() reuses a match or
 * falls back to av_malloc, and give() appends a buffer and evicts the oldest entries beyond
 * kMaxBytes. allocPooled() wraps take() in an AVBufferRef whose free callback calls give().
 */
#include "BufferCache.h"

extern "C" {
#include <libavutil/mem.h>
}

namespace playapi {

BufferCache& BufferCache::instance()
{
    // Never destroyed: buffers may come back from threads still running while the process exits.
    static BufferCache* cache = new BufferCache;
    return *cache;
}

uint8_t* BufferCache::take(size_t bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Searched newest first, and only an exact size matches: a 1000-byte request never takes a
        // 1024-byte buffer.
        for (auto it = m_free.rbegin(); it != m_free.rend(); ++it) {
            if (it->bytes == bytes) {
                uint8_t* data = it->data;
                m_free.erase(std::next(it).base());
                m_freeBytes -= bytes;
                return data;
            }
        }
    }
    return static_cast<uint8_t*>(av_malloc(bytes)); // not zero-filled
}

void BufferCache::give(uint8_t* data, size_t bytes)
{
    if (!data)
        return;
    if (bytes > kMaxBytes) {
        av_free(data);
        return;
    }
    // Evicted entries are freed after the lock is released, so av_free never runs under m_mutex.
    std::deque<Entry> evicted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back({data, bytes});
        m_freeBytes += bytes;
        while (m_freeBytes > kMaxBytes) {
            evicted.push_back(m_free.front());
            m_freeBytes -= m_free.front().bytes;
            m_free.pop_front();
        }
    }
    for (const Entry& e : evicted)
        av_free(e.data);
}

AVBufferRef* BufferCache::allocPooled(size_t bytes)
{
    uint8_t* data = instance().take(bytes);
    if (!data)
        return nullptr;
    // The size travels in the opaque pointer so that the free callback gives back exactly what was
    // taken.
    AVBufferRef* ref = av_buffer_create(
        data, bytes, [](void* opaque, uint8_t* p) { instance().give(p, reinterpret_cast<size_t>(opaque)); },
        reinterpret_cast<void*>(bytes), 0);
    if (!ref)
        instance().give(data, bytes);
    return ref;
}

} // namespace playapi
