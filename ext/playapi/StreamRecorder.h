#pragma once
// Local recording of a port's video: the elementary stream in Annex-B form (raw), or AVI or MP4
// through libavformat. The file is made when the recording is asked for, under a hidden name of its own
// (RecordFile::open: a hidden name something already takes gives the next one), and the recording
// begins in it at the next key frame; it is given its path from the file written when the recording
// stops (RecordFile::keep), or the first free numbered name beside it when a file stands there by then
// (never over it; keptPath()). A
// change of codec or picture size ends the recording there (one file holds one stream). Video only: the
// talk and live audio codecs (G.711) have no place in MP4. A key frame whose parameter sets the decoder
// refuses, or that carries H.265 sets above the base layer (which the decoder never checks and FFmpeg's MP4
// muxer parses), starts no recording: the recording fails before any container is written, and a log line
// says why.
//
// A recording is evidence: when the disk fills, the recording ends after its last whole frame and the
// file is closed readable (RecordFile keeps room for the container's index), and state() says so.
// An MP4 is fragmented (a fragment per key frame or second), so a process killed while recording
// leaves a temporary file readable up to its last complete fragment; the client's next start
// recovers it (LeftoverRecordings). A raw stream is readable as it stands; an AVI without its index
// is left to what a player makes of it.
//
// Called by the port's decode thread (write) and by the API thread (finish) under the session's
// recording lock.

#include "EncodedFrame.h"
#include "FfmpegPtr.h"
#include "RecordFile.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace playapi {

class StreamRecorder {
public:
    enum class Type { Raw = 0, Avi = 1, Mp4 = 2 };

    // How a recording stands.
    enum class State { Running, Ended, DiskFull, Failed };

    // disk: where the file is written (null: the system's disk). The file is made at once under a
    // hidden name (RecordFile::open); when no file can be made, the recorder is Failed from the start
    // and error() holds the system's reason.
    StreamRecorder(int port, std::string path, Type type, RecordDisk* disk = nullptr);
    ~StreamRecorder();
    StreamRecorder(const StreamRecorder&) = delete;
    StreamRecorder& operator=(const StreamRecorder&) = delete;

    // Takes one frame of the stream (audio is ignored).
    void write(const EncodedFrame& f);
    // Closes the file and gives it its name. True when a readable file was kept (also when the disk
    // filled: it then holds the frames before). False when no frame was written or writing failed
    // otherwise (then no file is left behind), or when the recording could not be given a name (it
    // stays where it stands under one name, a hidden one the next start puts in place). Later calls
    // return the same answer.
    bool finish();
    bool ended() const { return m_ended; }
    // Running until the recording ends; then Ended (a stream change or finish), DiskFull (the disk
    // filled; the file holds what came before) or Failed (nothing readable could be written).
    State state() const { return m_state; }
    // Frames in the file.
    size_t frames() const { return m_frames; }
    // Why the file could not be made (an errno), 0 when it was.
    int error() const { return m_error; }
    // The file kept once finish() returned true: the path given, or the numbered name beside it that
    // was free; empty while nothing is kept.
    const std::string& keptPath() const { return m_kept; }
    // What identifies the file made at the start on its disk (it keeps it under every name it takes):
    // false when no file was made.
    bool fileId(dev_t* device, ino_t* inode) const;

private:
    bool begin(const EncodedFrame& key);
    bool openContainer(const uint8_t* keyData, size_t keySize, bool absoluteTime, int fps);
    bool writePacket(const uint8_t* data, size_t size, bool key, int64_t timeMs);
    void end(bool ok);
    bool keepFirstRoom();
    bool keepRoom();

    int m_port;
    std::string m_path;
    std::string m_kept;
    dev_t m_fileDevice = 0;
    ino_t m_fileInode = 0;
    Type m_type;
    int m_error = 0;
    State m_state = State::Running;
    bool m_started = false;
    bool m_ended = false;
    bool m_ok = false;
    AVCodecID m_codec = AV_CODEC_ID_NONE;
    int m_width = 0;
    int m_height = 0;
    int64_t m_firstMs = 0;
    int64_t m_lastTs = -1;
    size_t m_frames = 0;

    std::unique_ptr<RecordFile> m_file;
    int64_t m_wholeBytes = 0; // raw: the file's size after its last whole frame
    AVFormatContext* m_out = nullptr;
    AVStream* m_stream = nullptr;
    PacketPtr m_pkt;
    // AVI counts frames, so its frame rate is taken from the first two frames; the first waits here.
    std::vector<uint8_t> m_held;
    int64_t m_heldMs = 0;
    bool m_heldAbsolute = false;
};

} // namespace playapi
