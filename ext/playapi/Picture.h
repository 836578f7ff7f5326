#pragma once
// One decoded picture as the display callback hands it out: tightly packed I420 of even size (Y, then
// U, then V, with no gaps).
//
// A picture either holds its own bytes (a copy, taken from a PicturePool) or holds a reference to a
// decoder frame whose planes already lie in that layout (handed over without a copy). A frame handed
// over may still be a reference picture of the decoder, so it is read-only; only a picture with its own
// bytes is ever written (colour adjustment). Pictures are shared read-only once shown (the snapshot
// reads the last one from another thread), so a picture is written only while its pool is its single
// owner.

#include "BufferCache.h"
#include "FfmpegPtr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace playapi {

class Picture {
public:
    int width = 0;
    int height = 0;
    int64_t timeMs = 0; // media time: milliseconds since 1970 when the source has absolute time
    bool absoluteTime = false;

    static size_t sizeOf(int width, int height) { return static_cast<size_t>(width) * height * 3 / 2; }
    size_t size() const { return sizeOf(width, height); }
    const uint8_t* data() const { return m_data; }
    const uint8_t* y() const { return m_data; }
    const uint8_t* u() const { return m_data + static_cast<size_t>(width) * height; }
    const uint8_t* v() const { return u() + static_cast<size_t>(width / 2) * (height / 2); }

    // The picture holds its own bytes; the writable planes below are null otherwise.
    bool writable() const { return !m_frame && m_data; }
    uint8_t* y() { return writable() ? m_data : nullptr; }
    uint8_t* u() { return writable() ? m_data + static_cast<size_t>(width) * height : nullptr; }
    uint8_t* v() { return writable() ? u() + static_cast<size_t>(width / 2) * (height / 2) : nullptr; }

    // True when the frame's visible planes are 8-bit 4:2:0 laid out as one tightly packed I420 block
    // inside a single buffer of the frame, so a picture may hand them out as they are.
    static bool packedI420(const AVFrame* frame);

private:
    friend class PicturePool;
    uint8_t* m_data = nullptr;
    // Own bytes, from the BufferCache and left uninitialised: every byte is written before use.
    std::unique_ptr<uint8_t, CachedBytesDeleter> m_bytes;
    size_t m_capacity = 0;
    FramePtr m_frame; // the decoder frame referenced instead
};

using PicturePtr = std::shared_ptr<Picture>;
using ConstPicturePtr = std::shared_ptr<const Picture>;

// Recycles picture buffers so a running stream does not allocate per frame. Used by one thread (the
// port's decode thread); a picture still held elsewhere is never handed out again.
class PicturePool {
public:
    // A writable picture of the given even size; its contents are undefined. Null when memory is short.
    PicturePtr take(int width, int height);
    // A writable copy of the picture (colours are about to be changed on a frame handed over); null when
    // memory is short.
    PicturePtr copyOf(const Picture& picture);
    // A picture that takes over the frame's reference (the frame is left empty); the frame must be
    // packedI420(). Not pooled: the decoder's own buffer pool recycles the planes once it is released.
    static PicturePtr handOver(AVFrame* frame);

private:
    static constexpr size_t kMaxPooled = 4; // shown + pending + one held by a snapshot, and a spare
    std::vector<PicturePtr> m_pool;
};

} // namespace playapi
