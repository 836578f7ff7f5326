/*
 * Reads frame headers out of queued bytes block by block and keeps its state across calls. A
 * header cut between two blocks is gathered in m_head, and what is left of a payload is counted in
 * m_skipBytes, so only headers are examined.
 */
#include "StreamLookahead.h"

#include <algorithm>
#include <cstring>

namespace playapi {

namespace {
const uint8_t kMagicBytes[4] = {'Z', 'V', 'M', 'F'};
} // namespace

void StreamLookahead::feed(const uint8_t* data, size_t len)
{
    size_t pos = 0;
    while (pos < len) {
        if (!m_synced) {
            // Out of sync, everything before the next magic is dropped, and the header is read
            // starting at the magic.
            const void* magic = memmem(data + pos, len - pos, kMagicBytes, sizeof kMagicBytes);
            if (!magic)
                return; // a magic split between two blocks is missed: the next frame's is found instead
            pos = static_cast<size_t>(static_cast<const uint8_t*>(magic) - data);
            m_synced = true;
            m_headBytes = 0;
            m_skipBytes = 0;
        }
        if (m_skipBytes > 0) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(m_skipBytes, len - pos));
            pos += n;
            m_skipBytes -= n;
            continue;
        }
        const size_t n = std::min(sizeof m_head - m_headBytes, len - pos);
        std::memcpy(m_head + m_headBytes, data + pos, n);
        m_headBytes += n;
        pos += n;
        if (m_headBytes < sizeof m_head)
            return;
        m_headBytes = 0;
        mediaframe::FrameHeader h;
        if (mediaframe::readHeader(m_head, sizeof m_head, &h) != mediaframe::HeaderError::None) {
            // A bad header drops sync, and the search resumes at the byte after this header's 32
            // bytes.
            m_synced = false;
            continue;
        }
        if (mediaframe::isVideo(h.codec))
            m_newestVideoMs = static_cast<int64_t>(h.timeMs);
        m_skipBytes = h.payloadLen;
    }
}

void StreamLookahead::resync()
{
    m_synced = false;
    m_headBytes = 0;
    m_skipBytes = 0;
}

void StreamLookahead::reset()
{
    resync();
    // Unlike after resync, the next bytes fed start at a frame boundary, so no search is needed.
    m_synced = true;
    m_newestVideoMs = -1;
}

} // namespace playapi
