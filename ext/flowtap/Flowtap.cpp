#include "Flowtap.h"

#include "MediaFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

namespace {

using mediaframe::FrameHeader;
using mediaframe::MediaCodec;

constexpr int kMaxAudioRecordBytes = 1920; // the most the MP4 writer's converter takes at once
constexpr int kAudioLengthExtra = 8;       // audioLength counts 8 bytes besides the payload
constexpr int kDefaultRateCode = 25;
// The rate is told from the frames of this much video time. One interval alone is as wrong as the
// jitter of its stamps (a device that stamps frames as it sends them 5 ms late turns 25 fps into
// 20, and a file stamped at that rate plays a quarter longer than it was recorded); over a second,
// stamps may be off by about a tenth of it before 25 fps snaps to another rate.
constexpr uint64_t kRateWindowMs = 1000;
constexpr size_t kMaxHeldFrames = 256;              // records held for the rate, audio included
constexpr size_t kMaxHeldBytes = 16u * 1024 * 1024; // payload bytes held for the rate
constexpr int64_t kMaxRateIntervalMs = 2000;

// Rates devices use; a measured rate is snapped to the nearest.
constexpr int kCommonRates[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30, 50, 60};

// The rate of `intervals` frame periods that span spanMs of the frames' own time stamps.
int RateCodeFromSpan(uint64_t intervals, uint64_t spanMs)
{
    if (intervals == 0 || spanMs == 0 || spanMs > intervals * uint64_t(kMaxRateIntervalMs))
        return kDefaultRateCode;
    const double fps = 1000.0 * double(intervals) / double(spanMs);
    int best = kDefaultRateCode;
    double bestDiff = 1e9;
    for (int r : kCommonRates) {
        const double diff = std::fabs(fps - r);
        if (diff < bestDiff) {
            bestDiff = diff;
            best = r;
        }
    }
    return best;
}

struct Record {
    StreamFrame frame{};
    std::vector<unsigned char> bytes;
};

class Reader {
public:
    bool Input(const void* data, int length)
    {
        if (length < 0 || (length > 0 && !data))
            return false;
        return m_parser.feed(static_cast<const uint8_t*>(data), size_t(length));
    }

    // The stream ended: what is held for the rate goes out with the rate its frames tell.
    void Flush()
    {
        FrameHeader h;
        const uint8_t* payload = nullptr;
        while (m_rateCode == 0 && m_parser.next(&h, &payload) == mediaframe::FrameParser::Result::Frame)
            Take(h, payload);
        if (m_waitingForRate)
            SetRateFromHeld();
    }

    StreamFrame* Next()
    {
        for (;;) {
            if (!m_waitingForRate && !m_out.empty()) {
                m_current = std::move(m_out.front());
                m_out.pop_front();
                m_current.frame.data = m_current.bytes.data();
                return &m_current.frame;
            }
            FrameHeader h;
            const uint8_t* payload = nullptr;
            if (m_parser.next(&h, &payload) != mediaframe::FrameParser::Result::Frame)
                return nullptr;
            Take(h, payload);
        }
    }

private:
    void Take(const FrameHeader& h, const uint8_t* payload)
    {
        if (mediaframe::isVideo(h.codec))
            TakeVideo(h, payload);
        else
            TakeAudio(h, payload);
        if (m_waitingForRate && (m_out.size() > kMaxHeldFrames || m_heldBytes > kMaxHeldBytes))
            SetRateFromHeld();
    }

    void TakeVideo(const FrameHeader& h, const uint8_t* payload)
    {
        if (h.payloadLen == 0)
            return;
        if (m_rateCode == 0)
            CountForRate(h.timeMs, h.payloadLen);
        Record r;
        r.bytes.reserve(h.payloadLen + 4);
        // The writer overwrites the first four bytes with a start code: make sure they are one.
        const size_t n = h.payloadLen;
        if (n >= 4 && payload[0] == 0 && payload[1] == 0 && payload[2] == 0 && payload[3] == 1) {
            r.bytes.assign(payload, payload + n);
        } else {
            const bool shortCode = n >= 3 && payload[0] == 0 && payload[1] == 0 && payload[2] == 1;
            static const unsigned char kLong[4] = {0, 0, 0, 1};
            r.bytes.assign(kLong, kLong + (shortCode ? 1 : 4));
            r.bytes.insert(r.bytes.end(), payload, payload + n);
        }
        r.frame.mediaType = STREAM_MEDIA_VIDEO;
        r.frame.videoSize = int32_t(r.bytes.size());
        r.frame.keyFlag = h.keyFrame ? STREAM_KEY_FRAME : 1;
        r.frame.frameRate = m_rateCode;
        r.frame.width = h.width;
        r.frame.height = h.height;
        r.frame.codec = h.codec == MediaCodec::H265 ? STREAM_CODEC_H265 : STREAM_CODEC_H264;
        m_out.push_back(std::move(r));
    }

    // A video frame held for the rate. Frames that share a stamp came in a burst from a device that
    // stamps frames as it sends them and caught up after a stall: the last of a burst is on time, so
    // the rate counts from the last frame of the first stamp to the last frame of the last one.
    void CountForRate(uint64_t timeMs, uint32_t payloadBytes)
    {
        if (m_waitingForRate && timeMs > m_lastVideoMs && m_lastVideoMs - m_firstVideoMs >= kRateWindowMs) {
            SetRateFromHeld();
            return;
        }
        if (!m_waitingForRate || timeMs < m_firstVideoMs) {
            // The first frame, or a clock that went back: the window starts here.
            m_waitingForRate = true;
            m_firstVideoMs = timeMs;
            m_lastVideoMs = timeMs;
            m_heldVideo = 0;
        }
        ++m_heldVideo;
        if (timeMs == m_firstVideoMs)
            m_firstBurst = m_heldVideo;
        m_lastVideoMs = std::max(m_lastVideoMs, timeMs);
        m_heldBytes += payloadBytes;
    }

    void TakeAudio(const FrameHeader& h, const uint8_t* payload)
    {
        if (h.sampleRate != 8000 || h.channels != 1 || h.payloadLen == 0)
            return;
        int encoding;
        if (h.codec == MediaCodec::G711A)
            encoding = STREAM_AUDIO_G711A;
        else if (h.codec == MediaCodec::Pcm16)
            encoding = STREAM_AUDIO_PCM16;
        else
            return;
        for (size_t at = 0; at < h.payloadLen; at += kMaxAudioRecordBytes) {
            const size_t n = std::min<size_t>(kMaxAudioRecordBytes, h.payloadLen - at);
            Record r;
            r.bytes.assign(payload + at, payload + at + n);
            r.frame.mediaType = STREAM_MEDIA_AUDIO;
            r.frame.audioLength = int32_t(n) + kAudioLengthExtra;
            r.frame.audioEncoding = encoding;
            if (m_waitingForRate)
                m_heldBytes += n;
            m_out.push_back(std::move(r));
        }
    }

    void SetRateFromHeld()
    {
        SetRate(RateCodeFromSpan(m_heldVideo - m_firstBurst, m_lastVideoMs - m_firstVideoMs));
    }

    void SetRate(int rateCode)
    {
        m_rateCode = rateCode;
        m_waitingForRate = false;
        m_heldBytes = 0;
        for (Record& r : m_out)
            if (r.frame.mediaType == STREAM_MEDIA_VIDEO)
                r.frame.frameRate = rateCode;
    }

    mediaframe::FrameParser m_parser;
    std::deque<Record> m_out; // frames ready, in stream order
    Record m_current;         // the frame handed out last
    int m_rateCode = 0;       // 0 until the first two video frames told it
    bool m_waitingForRate = false;
    uint64_t m_firstVideoMs = 0; // the stamps of the first and last video frame held for the rate
    uint64_t m_lastVideoMs = 0;
    uint64_t m_heldVideo = 0;  // video frames held for the rate
    uint64_t m_firstBurst = 0; // of them, those up to the last with the first stamp
    size_t m_heldBytes = 0;    // payload bytes held for the rate
};

} // namespace

FLOWTAP_API void* Flowtap_Create(int, int)
{
    return new (std::nothrow) Reader;
}

FLOWTAP_API int Flowtap_Input(void* reader, const void* data, int length)
{
    if (!reader)
        return -1;
    try {
        return static_cast<Reader*>(reader)->Input(data, length) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

FLOWTAP_API StreamFrame* Flowtap_NextFrame(void* reader)
{
    if (!reader)
        return nullptr;
    try {
        return static_cast<Reader*>(reader)->Next();
    } catch (...) {
        return nullptr;
    }
}

FLOWTAP_API void Flowtap_Flush(void* reader)
{
    if (reader)
        static_cast<Reader*>(reader)->Flush();
}

FLOWTAP_API void Flowtap_Destroy(void* reader)
{
    delete static_cast<Reader*>(reader);
}
