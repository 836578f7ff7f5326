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
constexpr size_t kMaxHeldFrames = 64; // gives up waiting for a second video frame after these
constexpr int64_t kMaxRateIntervalMs = 2000;

// Rates devices use; an interval measured in whole milliseconds is snapped to the nearest.
constexpr int kCommonRates[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30, 50, 60};

int RateCodeFromInterval(int64_t ms)
{
    if (ms <= 0 || ms > kMaxRateIntervalMs)
        return kDefaultRateCode;
    const double fps = 1000.0 / double(ms);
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
        if (m_waitingForRate && m_out.size() > kMaxHeldFrames)
            SetRate(kDefaultRateCode);
    }

    void TakeVideo(const FrameHeader& h, const uint8_t* payload)
    {
        if (h.payloadLen == 0)
            return;
        if (m_rateCode == 0) {
            if (!m_waitingForRate) {
                m_waitingForRate = true;
                m_firstVideoMs = h.timeMs;
            } else {
                SetRate(RateCodeFromInterval(int64_t(h.timeMs - m_firstVideoMs)));
            }
        }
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
            m_out.push_back(std::move(r));
        }
    }

    void SetRate(int rateCode)
    {
        m_rateCode = rateCode;
        m_waitingForRate = false;
        for (Record& r : m_out)
            if (r.frame.mediaType == STREAM_MEDIA_VIDEO)
                r.frame.frameRate = rateCode;
    }

    mediaframe::FrameParser m_parser;
    std::deque<Record> m_out; // frames ready, in stream order
    Record m_current;         // the frame handed out last
    int m_rateCode = 0;       // 0 until the first two video frames told it
    bool m_waitingForRate = false;
    uint64_t m_firstVideoMs = 0;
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

FLOWTAP_API void Flowtap_Destroy(void* reader)
{
    delete static_cast<Reader*>(reader);
}
