/*
 * Cuts the PCM that the audio input pushes into blocks of a fixed size for the capture callback,
 * and carries a partial block over from one write to the next; SetCallback sizes the block buffer
 * and empties it.
 */
#include "QMyIODevice.h"

#include <algorithm>
#include <cstring>

void QMyIODevice::SetCallback(PlayApi_AudioCaptureCallback callback, void* user, int blockBytes)
{
    m_callback = callback;
    m_user = user;
    m_block.assign(callback && blockBytes > 0 ? static_cast<size_t>(blockBytes) : 0, 0);
    m_filled = 0;
}

qint64 QMyIODevice::readData(char*, qint64)
{
    return 0;
}

qint64 QMyIODevice::writeData(const char* data, qint64 length)
{
    if (!m_callback || m_block.empty() || !data || length <= 0)
        return std::max<qint64>(length, 0);
    qint64 at = 0;
    while (at < length) {
        // Example: with 4096-byte blocks and 1000 bytes already waiting, a write of 5000 bytes
        // first completes one block with 3096 bytes, and the other 1904 bytes start the next
        // block.
        const size_t n = std::min(static_cast<size_t>(length - at), m_block.size() - m_filled);
        std::memcpy(m_block.data() + m_filled, data + at, n);
        m_filled += n;
        at += static_cast<qint64>(n);
        if (m_filled == m_block.size()) {
            m_filled = 0;
            m_callback(m_block.data(), static_cast<int>(m_block.size()), m_user);
            if (!m_callback) // the callback closed the capture
                break;
        }
    }
    return length;
}
