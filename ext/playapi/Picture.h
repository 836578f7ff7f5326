#pragma once
// One decoded picture: 8-bit 4:2:0 planes (Y, U, V) of even size, each with its stride.
//
// A picture either holds its own bytes (tightly packed I420: Y, then U, then V with no gaps, from a
// PicturePool) or holds a reference to a decoder frame and hands out the decoder's planes as they lie
// (without a copy; H.264 1080p, for one, is decoded 1088 rows high and cropped). A frame handed over may
// still be a reference picture of the decoder, so it is read-only: the decoder reads it for later
// pictures but never writes it again, and its buffer goes back to the decoder's pool only when the last
// picture holding it is gone. Only a picture with its own bytes is ever written (colour adjustment).
// Pictures are shared read-only once shown (the snapshot reads the last one from another thread), so a
// picture is written only while its pool is its single owner.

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
    // The bytes of the picture as tightly packed I420.
    size_t size() const { return sizeOf(width, height); }

    // Plane i (0 Y, 1 U, 2 V) and the bytes from one of its rows to the next.
    const uint8_t* plane(int i) const { return m_plane[i]; }
    int stride(int i) const { return m_stride[i]; }
    const uint8_t* y() const { return m_plane[0]; }
    const uint8_t* u() const { return m_plane[1]; }
    const uint8_t* v() const { return m_plane[2]; }

    // The planes are one tightly packed I420 block starting at data(); data() is null otherwise.
    bool tight() const { return m_tight; }
    const uint8_t* data() const { return m_tight ? m_plane[0] : nullptr; }

    // The picture holds its own bytes; the writable planes below are null otherwise.
    bool writable() const { return !m_frame && m_bytes; }
    uint8_t* y() { return writable() ? m_bytes.get() : nullptr; }
    uint8_t* u() { return writable() ? y() + static_cast<size_t>(width) * height : nullptr; }
    uint8_t* v() { return writable() ? u() + static_cast<size_t>(width / 2) * (height / 2) : nullptr; }

    // True when the frame's visible planes are 8-bit 4:2:0 laid out as one tightly packed I420 block
    // inside a single buffer of the frame.
    static bool packedI420(const AVFrame* frame);
    // True when a picture can hand out the frame's planes: 8-bit 4:2:0 of at least 2 x 2 pixels, each
    // plane in a buffer of the frame.
    static bool planar420(const AVFrame* frame);

private:
    friend class PicturePool;
    void setTight(uint8_t* data);

    const uint8_t* m_plane[3] = {};
    int m_stride[3] = {};
    bool m_tight = false;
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
    // A writable, tightly packed copy of the picture (colours are about to be changed on a frame handed
    // over, or a caller wants one block); null when memory is short.
    PicturePtr copyOf(const Picture& picture);
    // A picture that takes over the frame's reference (the frame is left empty) and hands out its
    // planes, cut to an even size; the frame must be planar420(). Not pooled: the decoder's own buffer
    // pool recycles the planes once the picture is released.
    static PicturePtr handOver(AVFrame* frame);

private:
    static constexpr size_t kMaxPooled = 4; // shown + pending + one held by a snapshot, and a spare
    std::vector<PicturePtr> m_pool;
};

} // namespace playapi
