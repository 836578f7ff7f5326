#pragma once
// The one stream format shared by the device network module stand-in (libLinkwright), the simulated
// devices, the decoder library (libplayapi) and the MP4 library's stream reader (Flowtap).
//
// A stream is a sequence of frames. Each frame is a fixed 32-byte little-endian header followed by
// its payload: Annex-B video (start codes included), raw audio samples, or a whole JPEG picture (a
// device's picture file, sent as one frame; it is no part of a video stream).
//
//   offset size field
//        0    4 magic        "ZVMF" (0x5A 0x56 0x4D 0x46)
//        4    1 version      1
//        5    1 codec        MediaCodec
//        6    1 flags        bit 0: key frame (video, pictures); other bits 0
//        7    1 channels     audio channel count (1 or 2); 0 for video and pictures
//        8    2 width        video or picture width in pixels; 0 for audio
//       10    2 height       video or picture height in pixels; 0 for audio
//       12    4 sampleRate   audio samples per second; 0 for video
//       16    8 timeMs       time of the frame, milliseconds since 1970-01-01 UTC; at most kMaxTimeMs
//       24    4 payloadLen   bytes of payload that follow the header
//       28    4 reserved     0
//
// Nothing here allocates per frame beyond the parser's own bounded buffer; no Qt, so every library can
// link it. All functions are reentrant; one parser belongs to one thread at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mediaframe {

enum class MediaCodec : uint8_t {
    Unknown = 0,
    H264 = 1,
    H265 = 2,
    G711A = 3, // G.711 A-law, 8 bits a sample
    G711U = 4, // G.711 mu-law, 8 bits a sample
    Pcm16 = 5, // signed 16-bit little-endian PCM
    Jpeg = 6,  // one whole JPEG picture file
};

constexpr uint32_t kMagic = 0x464D565Au; // "ZVMF" read as little-endian
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = 32;
constexpr uint8_t kFlagKeyFrame = 0x01;

// Bounds every reader enforces; a header outside them is damaged or hostile.
constexpr uint32_t kMaxVideoPayloadBytes = 8u * 1024 * 1024; // an 8K intra frame fits comfortably
constexpr uint32_t kMaxAudioPayloadBytes = 64u * 1024;       // > 4 s of 8 kHz PCM16 per frame
constexpr uint16_t kMaxDimensionPx = 8192;
constexpr uint32_t kMaxSampleRateHz = 192000;
// Frame times run from 0 (streams and files that count from their start) to the start of the year
// 2200 (7258118400 s). Readers pace, seek and stamp with differences, microseconds and 90 kHz ticks of
// these times in 64-bit signed arithmetic; within this bound none of them can wrap.
constexpr uint64_t kMaxTimeMs = 7258118400000ull;

inline bool isVideo(MediaCodec c)
{
    return c == MediaCodec::H264 || c == MediaCodec::H265;
}
inline bool isAudio(MediaCodec c)
{
    return c == MediaCodec::G711A || c == MediaCodec::G711U || c == MediaCodec::Pcm16;
}
inline bool isPicture(MediaCodec c)
{
    return c == MediaCodec::Jpeg;
}

struct FrameHeader {
    MediaCodec codec = MediaCodec::Unknown;
    bool keyFrame = false;
    uint8_t channels = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t sampleRate = 0;
    uint64_t timeMs = 0;
    uint32_t payloadLen = 0;
};

enum class HeaderError {
    None = 0,
    BadMagic,
    BadVersion,
    BadCodec,
    BadFlags,
    BadGeometry, // video or a picture without a size or beyond kMaxDimensionPx, audio with one
    BadAudioFormat,
    PayloadTooLarge,
    BadTime,   // timeMs beyond kMaxTimeMs
    Truncated, // fewer than kHeaderSize bytes given
};

const char* headerErrorText(HeaderError e);

// Checks a header against every bound above. Pure; used by both the writer and the readers.
HeaderError validateHeader(const FrameHeader& h);

// Writes the 32-byte header into out (which must hold kHeaderSize bytes).
void writeHeader(const FrameHeader& h, uint8_t* out);

// Reads and validates a header from len bytes; len below kHeaderSize gives Truncated.
HeaderError readHeader(const uint8_t* data, size_t len, FrameHeader* out);

// Appends one whole frame (header and payload) to out. Returns false, appending nothing, when the
// header is invalid or payloadLen differs from payload size.
bool appendFrame(const FrameHeader& h, const uint8_t* payload, size_t payloadLen, std::vector<uint8_t>& out);

// Reassembles frames from a byte stream delivered in chunks of any size.
// Damaged input never crashes it: on a bad header it drops bytes up to the next magic and counts them.
// Its buffer never exceeds one header plus the largest payload allowed, plus one chunk.
class FrameParser {
public:
    enum class Result { Frame, NeedMore };

    // Adds bytes to the internal buffer. Returns false (taking nothing) when len exceeds maxChunkBytes(),
    // so a caller's absurd length is refused rather than buffered.
    bool feed(const uint8_t* data, size_t len);

    // Takes the next complete frame. On Frame, header and payload describe it; payload points into the
    // parser's buffer and stays valid until the next feed() or next() call.
    Result next(FrameHeader* header, const uint8_t** payload);

    // Bytes discarded while resynchronising after damaged input, and the last reason.
    uint64_t droppedBytes() const { return m_dropped; }
    HeaderError lastError() const { return m_lastError; }
    size_t bufferedBytes() const { return m_buf.size() - m_pos; }
    void reset();

    static constexpr size_t maxChunkBytes() { return kHeaderSize + kMaxVideoPayloadBytes; }

private:
    void compact();

    std::vector<uint8_t> m_buf;
    size_t m_pos = 0; // start of unread bytes in m_buf
    uint64_t m_dropped = 0;
    HeaderError m_lastError = HeaderError::None;
};

} // namespace mediaframe
