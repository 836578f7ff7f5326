#pragma once
// Frames of a stream port: blocks from the port's InputQueue, reassembled by the shared FrameParser.
// A talk port whose first block is not in the frame format reads device talk audio instead (see
// TalkAudioParser.h). Used only by the port's decode thread.

#include "InputQueue.h"
#include "MediaFrame.h"
#include "MediaSource.h"
#include "TalkAudioParser.h"

#include <functional>
#include <vector>

namespace playapi {

// Converts a frame-format header and payload into an EncodedFrame (pure; shared with the file reader).
EncodedFrame toEncodedFrame(const mediaframe::FrameHeader& h, const uint8_t* payload);

class StreamSource final : public MediaSource {
public:
    // pull takes the next waiting block (false when none).
    using Pull = std::function<bool(InputQueue::Block&)>;

    StreamSource(int port, bool talkPort, Pull pull);
    Result next(EncodedFrame& out) override;
    // Forgets partial data (after the stream buffer was emptied on purpose).
    void reset();
    // Bytes taken from the queue that are not decoded yet.
    size_t bufferedBytes() const;

private:
    enum class Mode { Unknown, Frames, Talk };

    int m_port;
    bool m_talkPort;
    Pull m_pull;
    Mode m_mode = Mode::Unknown;
    mediaframe::FrameParser m_parser;
    uint64_t m_droppedSeen = 0;
    InputQueue::Block m_block; // the last block taken; its buffer goes back to the queue on the next pull
    std::vector<uint8_t> m_talkBlock;
    std::vector<TalkAudio> m_talk;
    size_t m_talkNext = 0;
};

} // namespace playapi
