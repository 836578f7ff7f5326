#pragma once
// One MP4 writer: the state behind a handle of the MP4 library (MP4.h).
//
// Not thread-safe: one thread at a time per writer, in stream order. The writer owns its output
// context, its stream reader, its converter and its buffers; Close() releases them and the writer.

#include "StreamFrame.h"
#include "g711aToAcc.h"

#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

struct AVFormatContext;
struct AVPacket;
struct AVStream;

class CMp4Writer {
public:
    // Result of a frame that wrote no packet and met no failure (dropped, buffered, skipped).
    static constexpr int kNothingWritten = 1;

    // Null when the name is missing, longer than 255 bytes, or the reader or the output context
    // cannot be made.
    static CMp4Writer* Start(const char* fileName);

    int WriteStream(const void* data, int length);
    // -1 for a refused frame, kNothingWritten, or the result of av_interleaved_write_frame.
    int WriteOneFrame(const StreamFrame& frame);
    // Finishes the file when it was opened and deletes the writer. 0, or -1 when finishing failed.
    int Close();

private:
    CMp4Writer();
    ~CMp4Writer();

    int WriteVideo(const StreamFrame& frame);
    int WriteAudio(const StreamFrame& frame);
    bool OpenStreams(int height, int width, int rateCode);
    bool TryOpen(int height, int width, int rateCode, bool withAudio, bool* headerRefused);
    // Adds the stream of the kind of the format's default codec (video or audio) and remembers its index.
    bool AddStream(AVCodecID codec, int height, int width, int rateCode);

    char m_fileName[256] = {};
    int64_t m_videoFrames = 0;  // video packets written: the source of the video time stamps
    int64_t m_audioSamples = 0; // grows by one frame before each audio packet: its time stamp
    AVFormatContext* m_context = nullptr;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    void* m_reader = nullptr;
    bool m_headerPending = false; // true from Start until the first key frame opened the file
    bool m_headerWritten = false;
    bool m_openFailed = false; // opening the file failed: every later frame is refused
    bool m_hevc = false;
    int m_videoTimeBaseNum = 1; // the video time base is num / rate code
    int m_videoTimeBaseDen = 25;
    unsigned char* m_aacBuffer = nullptr; // 1024 bytes: the AAC frame being written
    g711aToAcc m_converter;
    AVPacket* m_packet = nullptr; // reused for every packet
};
