#pragma once
// Large buffers (decoder frames, packed pictures) kept after their port let them go, so that the next
// port of the same picture size takes buffers whose pages are already mapped instead of faulting in
// (and zero-filling) fresh memory for every picture buffer it starts with. Viewers open and close live
// ports all the time (switching cameras, layouts, the benchmarks' repetitions).
//
// A buffer is in the cache only after its last user gave it back (a frame buffer when its last
// AVBufferRef went, which libavcodec drops only when the frame is no reference any more), so a cached
// buffer is never written while anything reads it. The cache holds at most kMaxBytes; the oldest
// buffers are freed beyond that.
//
// Threads: every member may be called from any thread (a frame buffer goes back on whichever thread
// drops its last reference); m_mutex guards the list. The instance lives until the process ends.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

extern "C" {
#include <libavutil/buffer.h>
}

namespace playapi {

class BufferCache {
public:
    static BufferCache& instance();

    // A buffer of exactly `bytes`, aligned for libavcodec's vector code, contents undefined; null when
    // memory is short.
    uint8_t* take(size_t bytes);
    // Gives a buffer from take() back for reuse (null: nothing).
    void give(uint8_t* data, size_t bytes);

    // An av_buffer_pool_init allocator: buffers from take() that go back to the cache when freed.
    static AVBufferRef* allocPooled(size_t bytes);

    static constexpr size_t kMaxBytes = size_t(96) << 20;

private:
    BufferCache() = default;

    struct Entry {
        uint8_t* data;
        size_t bytes;
    };
    std::mutex m_mutex;
    std::deque<Entry> m_free; // oldest first
    size_t m_freeBytes = 0;
};

// Frees a picture's own bytes into the cache.
struct CachedBytesDeleter {
    size_t bytes = 0;
    void operator()(uint8_t* p) const { BufferCache::instance().give(p, bytes); }
};

} // namespace playapi
