#pragma once
// Local recording of a port's video: the elementary stream in Annex-B form (raw), or AVI or MP4
// through libavformat. Recording begins at the next key frame; the file is written under a temporary
// name and renamed to its path when the recording stops. A change of codec or picture size ends the
// recording there (one file holds one stream). Video only: the talk and live audio codecs (G.711) have
// no place in MP4.
//
// Called by the port's decode thread (write) and by the API thread (finish) under the session's
// recording lock.

#include "EncodedFrame.h"
#include "FfmpegPtr.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace playapi {

class StreamRecorder {
public:
    enum class Type { Raw = 0, Avi = 1, Mp4 = 2 };

    StreamRecorder(int port, std::string path, Type type);
    ~StreamRecorder();
    StreamRecorder(const StreamRecorder&) = delete;
    StreamRecorder& operator=(const StreamRecorder&) = delete;

    // Takes one frame of the stream (audio is ignored).
    void write(const EncodedFrame& f);
    // Closes the file and renames it into place. False when no frame was written or writing failed;
    // then no file is left behind. Later calls return the same answer.
    bool finish();
    bool ended() const { return m_ended; }

private:
    bool begin(const EncodedFrame& key);
    bool openContainer(const uint8_t* keyData, size_t keySize, bool absoluteTime, int fps);
    bool writePacket(const uint8_t* data, size_t size, bool key, int64_t timeMs);
    void end(bool ok);

    int m_port;
    std::string m_path;
    std::string m_tmp;
    Type m_type;
    bool m_started = false;
    bool m_ended = false;
    bool m_ok = false;
    AVCodecID m_codec = AV_CODEC_ID_NONE;
    int m_width = 0;
    int m_height = 0;
    int64_t m_firstMs = 0;
    int64_t m_lastTs = -1;
    size_t m_frames = 0;

    FILE* m_raw = nullptr;
    AVFormatContext* m_out = nullptr;
    AVStream* m_stream = nullptr;
    PacketPtr m_pkt;
    // AVI counts frames, so its frame rate is taken from the first two frames; the first waits here.
    std::vector<uint8_t> m_held;
    int64_t m_heldMs = 0;
    bool m_heldAbsolute = false;
};

} // namespace playapi
