/*
 * Encodes and decodes media frames: a 32-byte little-endian header followed by a payload.
 * validateHeader enforces the rules for each codec family, and readHeader checks magic, version
 * and flags before calling it. appendFrame refuses invalid headers. FrameParser rebuilds frames
 * from a byte stream and, on a damaged header, resynchronises by scanning for the next magic
 * rather than failing for good.
 */
#include "MediaFrame.h"

#include <algorithm>
#include <cstring>

namespace mediaframe {

namespace {

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void put64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint16_t get16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t get64(const uint8_t* p)
{
    return uint64_t(get32(p)) | (uint64_t(get32(p + 4)) << 32);
}

const uint8_t kMagicBytes[4] = {0x5A, 0x56, 0x4D, 0x46};

} // namespace

const char* headerErrorText(HeaderError e)
{
    switch (e) {
    case HeaderError::None:
        return "ok";
    case HeaderError::BadMagic:
        return "bad magic";
    case HeaderError::BadVersion:
        return "unsupported version";
    case HeaderError::BadCodec:
        return "unknown codec";
    case HeaderError::BadFlags:
        return "unknown flags";
    case HeaderError::BadGeometry:
        return "bad picture size";
    case HeaderError::BadAudioFormat:
        return "bad audio format";
    case HeaderError::PayloadTooLarge:
        return "payload too large";
    case HeaderError::BadTime:
        return "time out of range";
    case HeaderError::Truncated:
        return "truncated header";
    }
    return "unknown error";
}

HeaderError validateHeader(const FrameHeader& h)
{
    // A codec must belong to the video, audio or picture family; anything else is refused before
    // other fields are looked at.
    if (!isVideo(h.codec) && !isAudio(h.codec) && !isPicture(h.codec))
        return HeaderError::BadCodec;
    if (h.timeMs > kMaxTimeMs)
        return HeaderError::BadTime;
    // Video and pictures need a non-zero size within the bound and zero audio fields; 1920x1080
    // with 0 channels passes.
    if (isVideo(h.codec) || isPicture(h.codec)) {
        if (h.width == 0 || h.height == 0 || h.width > kMaxDimensionPx || h.height > kMaxDimensionPx)
            return HeaderError::BadGeometry;
        if (h.channels != 0 || h.sampleRate != 0)
            return HeaderError::BadAudioFormat;
        if (h.payloadLen > kMaxVideoPayloadBytes)
            return HeaderError::PayloadTooLarge;
        return HeaderError::None;
    }
    // Audio needs zero geometry, 1 or 2 channels, a non-zero bounded rate and no key-frame flag.
    if (isAudio(h.codec)) {
        if (h.width != 0 || h.height != 0)
            return HeaderError::BadGeometry;
        if (h.channels < 1 || h.channels > 2 || h.sampleRate == 0 || h.sampleRate > kMaxSampleRateHz)
            return HeaderError::BadAudioFormat;
        if (h.keyFrame)
            return HeaderError::BadFlags;
        if (h.payloadLen > kMaxAudioPayloadBytes)
            return HeaderError::PayloadTooLarge;
        // PCM payloads hold whole sample frames of 2 bytes per channel. In stereo, 1026 bytes
        // leaves 1026 % 4 = 2 and is refused; in mono it passes.
        if (h.codec == MediaCodec::Pcm16 && h.payloadLen % (2u * h.channels) != 0)
            return HeaderError::BadAudioFormat;
    }
    return HeaderError::None;
}

void writeHeader(const FrameHeader& h, uint8_t* out)
{
    std::memcpy(out, kMagicBytes, 4);
    out[4] = kVersion;
    out[5] = uint8_t(h.codec);
    out[6] = h.keyFrame ? kFlagKeyFrame : 0;
    out[7] = h.channels;
    put16(out + 8, h.width);
    put16(out + 10, h.height);
    put32(out + 12, h.sampleRate);
    put64(out + 16, h.timeMs);
    put32(out + 24, h.payloadLen);
    // The reserved last word is written as 0, and readHeader refuses any other value.
    put32(out + 28, 0);
}

HeaderError readHeader(const uint8_t* data, size_t len, FrameHeader* out)
{
    if (!data || len < kHeaderSize)
        return HeaderError::Truncated;
    if (std::memcmp(data, kMagicBytes, 4) != 0)
        return HeaderError::BadMagic;
    if (data[4] != kVersion)
        return HeaderError::BadVersion;
    // Unknown flag bits or a non-zero reserved word both count as bad flags.
    if ((data[6] & ~kFlagKeyFrame) != 0 || get32(data + 28) != 0)
        return HeaderError::BadFlags;
    FrameHeader h;
    h.codec = MediaCodec(data[5]);
    h.keyFrame = (data[6] & kFlagKeyFrame) != 0;
    h.channels = data[7];
    h.width = get16(data + 8);
    h.height = get16(data + 10);
    h.sampleRate = get32(data + 12);
    h.timeMs = get64(data + 16);
    h.payloadLen = get32(data + 24);
    const HeaderError e = validateHeader(h);
    // out may be null to only validate; it is written only on success.
    if (e == HeaderError::None && out)
        *out = h;
    return e;
}

bool appendFrame(const FrameHeader& h, const uint8_t* payload, size_t payloadLen, std::vector<uint8_t>& out)
{
    // The length given must equal the header's, and out is untouched on any refusal.
    if (payloadLen != h.payloadLen || validateHeader(h) != HeaderError::None || (payloadLen && !payload))
        return false;
    const size_t at = out.size();
    out.resize(at + kHeaderSize + payloadLen);
    writeHeader(h, out.data() + at);
    if (payloadLen)
        std::memcpy(out.data() + at + kHeaderSize, payload, payloadLen);
    return true;
}

bool FrameParser::feed(const uint8_t* data, size_t len)
{
    if (len == 0)
        return true;
    // A chunk over maxChunkBytes is refused without buffering anything.
    if (!data || len > maxChunkBytes())
        return false;
    // Compacts before every append, so payload pointers from next() become invalid at the next
    // feed.
    compact();
    m_buf.insert(m_buf.end(), data, data + len);
    return true;
}

FrameParser::Result FrameParser::next(FrameHeader* header, const uint8_t** payload)
{
    for (;;) {
        const size_t avail = m_buf.size() - m_pos;
        if (avail < kHeaderSize)
            return Result::NeedMore;
        const uint8_t* p = m_buf.data() + m_pos;
        FrameHeader h;
        const HeaderError e = readHeader(p, avail, &h);
        if (e != HeaderError::None) {
            // Resynchronise: skip to the next occurrence of the magic after this position.
            m_lastError = e;
            const uint8_t* end = m_buf.data() + m_buf.size();
            // The search starts one byte past the current position, so a header with good magic
            // but bad fields is skipped as well.
            const uint8_t* found = std::search(p + 1, end, kMagicBytes, kMagicBytes + 4);
            size_t skip = size_t(found - p);
            // With no magic found, the last 3 bytes are kept in case they begin one. With 100
            // bytes available, 97 are skipped.
            if (found == end) // keep a tail that may be the start of the next magic
                skip = std::max<size_t>(1, avail - (sizeof(kMagicBytes) - 1));
            // m_dropped counts every byte skipped during resynchronisation.
            m_dropped += skip;
            m_pos += skip;
            continue;
        }
        // The sum cannot overflow, because the header already passed the payload bound.
        if (avail < kHeaderSize + h.payloadLen)
            return Result::NeedMore;
        if (header)
            *header = h;
        if (payload)
            *payload = p + kHeaderSize;
        m_pos += kHeaderSize + h.payloadLen;
        return Result::Frame;
    }
}

void FrameParser::reset()
{
    m_buf.clear();
    m_pos = 0;
    // Leaves the dropped-byte count as it was.
    m_lastError = HeaderError::None;
}

void FrameParser::compact()
{
    if (m_pos == 0)
        return;
    m_buf.erase(m_buf.begin(), m_buf.begin() + std::ptrdiff_t(m_pos));
    m_pos = 0;
}

} // namespace mediaframe
