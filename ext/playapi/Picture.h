#pragma once
// One decoded picture as the display callback hands it out: tightly packed I420 of even size.
// Pictures are shared read-only once shown (the snapshot reads the last one from another thread), so a
// picture is written only while its pool is its single owner.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace playapi {

struct Picture {
    std::vector<uint8_t> data; // Y, then U, then V
    int width = 0;
    int height = 0;
    int64_t timeMs = 0; // media time: milliseconds since 1970 when the source has absolute time
    bool absoluteTime = false;

    size_t size() const { return static_cast<size_t>(width) * height * 3 / 2; }
    uint8_t* y() { return data.data(); }
    uint8_t* u() { return data.data() + static_cast<size_t>(width) * height; }
    uint8_t* v() { return u() + static_cast<size_t>(width / 2) * (height / 2); }
    const uint8_t* y() const { return data.data(); }
    const uint8_t* u() const { return data.data() + static_cast<size_t>(width) * height; }
    const uint8_t* v() const { return u() + static_cast<size_t>(width / 2) * (height / 2); }
};

using PicturePtr = std::shared_ptr<Picture>;
using ConstPicturePtr = std::shared_ptr<const Picture>;

// Recycles picture buffers so a running stream does not allocate per frame. Used by one thread (the
// port's decode thread); a picture still held elsewhere is never handed out again.
class PicturePool {
public:
    // A picture of the given even size; its contents are undefined.
    PicturePtr take(int width, int height);

private:
    static constexpr size_t kMaxPooled = 4; // shown + pending + one held by a snapshot, and a spare
    std::vector<PicturePtr> m_pool;
};

} // namespace playapi
