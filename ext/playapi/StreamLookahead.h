#pragma once
// Follows the frame headers of a stream as its bytes are queued, so that the decode thread knows the
// time of the newest video frame received while older ones still wait in the stream buffer: how far a
// live port has fallen behind, in the stream's own time (the devices' stamps), whatever the chunking.
//
// It reads only the 32-byte headers and skips the payloads. After a header that does not validate (damaged
// data, or bytes lost between blocks) it looks for the next frame's magic and follows from there; until
// it finds one the newest time stays as it was.
//
// Not thread-safe: the owning session calls it under its mutex.

#include "MediaFrame.h"

#include <cstddef>
#include <cstdint>

namespace playapi {

class StreamLookahead {
public:
    // Bytes accepted into the stream buffer, in order.
    void feed(const uint8_t* data, size_t len);
    // The next bytes may not continue the last frame (data was lost in between): look for a frame start.
    void resync();
    // The buffer was emptied: nothing received is known any more.
    void reset();
    // The time of the last video frame whose header was fed, in ms; -1 when none since the last reset.
    int64_t newestVideoMs() const { return m_newestVideoMs; }

private:
    uint8_t m_head[mediaframe::kHeaderSize] = {};
    size_t m_headBytes = 0;   // of the header being read
    uint64_t m_skipBytes = 0; // of the payload being skipped
    bool m_synced = true;     // the next byte is a frame's first, or inside a frame being followed
    int64_t m_newestVideoMs = -1;
};

} // namespace playapi
