/*
 * Turns a port's queued blocks into EncodedFrames for the decode thread. next() first hands out
 * any talk audio pieces left from the last block. In frame mode it then asks the FrameParser for a
 * complete frame, and only when neither source has one does it pull another block, feed it, and
 * loop. The first block after construction or reset() fixes the mode until the next reset(). Talk
 * pieces point into m_talkBlock, so they stay valid only until the next talk block replaces it.
 */
#include "StreamSource.h"

#include "Log.h"

#include <cstring>

namespace playapi {

using mediaframe::MediaCodec;

// Only the five listed codecs are mapped; any other gives AV_CODEC_ID_NONE while the header's
// other fields are still copied, and every frame is marked as carrying an absolute time.
EncodedFrame toEncodedFrame(const mediaframe::FrameHeader& h, const uint8_t* payload)
{
    EncodedFrame f;
    switch (h.codec) {
    case MediaCodec::H264:
        f.codec = AV_CODEC_ID_H264;
        break;
    case MediaCodec::H265:
        f.codec = AV_CODEC_ID_HEVC;
        break;
    case MediaCodec::G711A:
        f.codec = AV_CODEC_ID_PCM_ALAW;
        break;
    case MediaCodec::G711U:
        f.codec = AV_CODEC_ID_PCM_MULAW;
        break;
    case MediaCodec::Pcm16:
        f.codec = AV_CODEC_ID_PCM_S16LE;
        break;
    default:
        f.codec = AV_CODEC_ID_NONE;
        break;
    }
    f.video = mediaframe::isVideo(h.codec);
    f.key = h.keyFrame;
    f.width = h.width;
    f.height = h.height;
    f.sampleRate = static_cast<int>(h.sampleRate);
    f.channels = h.channels;
    f.timeMs = static_cast<int64_t>(h.timeMs);
    f.hasTime = true;
    f.absoluteTime = true;
    f.data = payload;
    f.size = h.payloadLen;
    return f;
}

StreamSource::StreamSource(int port, bool talkPort, Pull pull)
    : m_port(port), m_talkPort(talkPort), m_pull(std::move(pull))
{
}

void StreamSource::reset()
{
    m_parser.reset();
    m_droppedSeen = 0;
    m_talk.clear();
    m_talkNext = 0;
    m_mode = Mode::Unknown;
}

// Counts only talk pieces not yet handed out (from m_talkNext on), plus what the parser still
// holds.
size_t StreamSource::bufferedBytes() const
{
    size_t talk = 0;
    for (size_t i = m_talkNext; i < m_talk.size(); ++i)
        talk += m_talk[i].size;
    return m_parser.bufferedBytes() + talk;
}

MediaSource::Result StreamSource::next(EncodedFrame& out)
{
    for (;;) {
        // Talk pieces are drained before anything else, so all of a block's audio goes out before
        // the next pull; each comes out as 8000 Hz mono with no time.
        if (m_talkNext < m_talk.size()) {
            const TalkAudio& a = m_talk[m_talkNext++];
            out = EncodedFrame();
            out.codec = a.codec;
            out.sampleRate = kTalkSampleRateHz;
            out.channels = 1;
            out.data = a.data;
            out.size = a.size;
            return Result::Frame;
        }
        if (m_mode == Mode::Frames) {
            mediaframe::FrameHeader h;
            const uint8_t* payload = nullptr;
            const auto r = m_parser.next(&h, &payload);
            // Logs only when the parser's dropped count has grown since the last report, so each
            // new skip is reported once rather than on every call.
            if (m_parser.droppedBytes() != m_droppedSeen) {
                logLimited(m_port, LogKind::Input,
                           "damaged stream data skipped (%llu bytes so far, last: %s)",
                           static_cast<unsigned long long>(m_parser.droppedBytes()),
                           mediaframe::headerErrorText(m_parser.lastError()));
                m_droppedSeen = m_parser.droppedBytes();
            }
            if (r == mediaframe::FrameParser::Result::Frame) {
                out = toEncodedFrame(h, payload);
                return Result::Frame;
            }
        }

        // The block is pulled into m_block itself, so its buffer is reused by the next pull.
        InputQueue::Block& block = m_block;
        if (!m_pull(block))
            return Result::NeedMore;
        // Partial frame data and unsent talk pieces are dropped before the new block is fed, so
        // nothing from before the gap joins data after it.
        if (block.discontinuity) {
            m_parser.reset();
            m_talk.clear();
            m_talkNext = 0;
        }
        // On a talk port, a first block that begins with the frame-format tag selects frames;
        // anything else, including a block under 4 bytes, selects talk. Other ports always read
        // frames.
        if (m_mode == Mode::Unknown) {
            const bool frameFormat =
                block.bytes.size() >= 4 && std::memcmp(block.bytes.data(), "ZVMF", 4) == 0;
            m_mode = (m_talkPort && !frameFormat) ? Mode::Talk : Mode::Frames;
        }
        if (m_mode == Mode::Frames) {
            if (!m_parser.feed(block.bytes.data(), block.bytes.size()))
                logLimited(m_port, LogKind::Input, "refused a block of %zu bytes", block.bytes.size());
        } else {
            // The previous talk buffer moves into m_block in exchange.
            m_talkBlock.swap(block.bytes); // the talk frames point into it until the next block
            m_talk.clear();
            m_talkNext = 0;
            if (!splitTalkBlock(m_talkBlock.data(), m_talkBlock.size(), m_talk))
                logLimited(m_port, LogKind::Input, "damaged talk audio in a block of %zu bytes",
                           m_talkBlock.size());
        }
        // Returned after feeding, so this block's frames come on the following calls.
        if (block.discontinuity)
            return Result::Discontinuity;
    }
}

} // namespace playapi
