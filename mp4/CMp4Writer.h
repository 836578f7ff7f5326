#pragma once
// One MP4 writer: the state behind a handle of the MP4 library (MP4.h).
//
// An MP4 file is written as a fragmented MP4 (an empty moov, then one moof + mdat per fragment) on a
// descriptor of its own: whatever happens to the process or the disk, the file is readable up to its
// last complete fragment. A fragment ends before each video key frame and after at most about a
// second of video. When a write fails (a full disk), the writer keeps the complete fragments, cuts the
// file after the last one when it is closed, and writes nothing more. Other formats (the MPEG program
// stream of an unknown extension) are written by libavformat's own file I/O.
//
// Not thread-safe: one thread at a time per writer, in stream order. The writer owns its output
// context, its descriptor, its stream reader, its buffers and (unless they are lent) its codecs;
// Close() releases them and the writer.

#include "KeyFrameCheck.h"
#include "OwnFiles.h"
#include "StreamFrame.h"
#include "g711aToAcc.h"

#include <cstdint>
#include <memory>
#include <sys/stat.h>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

struct AVFormatContext;
struct AVPacket;
struct AVStream;

// The codecs a writer sets up for its file: the first key frame's check and the AAC converter (one
// per header mode). A writer makes its own. A caller that writes many files one after another may
// lend one set to each writer in turn, which saves setting them up (a megabyte or two) per file; the
// AAC encoder's look-ahead then carries over from one file into the next, and the check knows the
// parameter sets of earlier files: for a caller that only asks that nothing breaks (a fuzz target).
struct Mp4Codecs {
    KeyFrameCheck check;
    g711aToAcc converters[2]; // [1]: the AudioSpecificConfig in the extradata (MP4); [0]: in band
};

class CMp4Writer {
public:
    // Result of a frame that wrote no packet and met no failure (dropped, buffered, skipped).
    static constexpr int kNothingWritten = 1;

    // Null when the name is missing, longer than 255 bytes, or the reader or the output context
    // cannot be made. lent: codecs to use instead of the writer's own; they must outlive the writer,
    // and serve one writer at a time. format: libavformat's name of the container ("mp4", "avi") for
    // a file whose name does not end in its extension; null takes it from the name.
    static CMp4Writer* Start(const char* fileName, Mp4Codecs* lent = nullptr, const char* format = nullptr);
    // As Start, into the file open as fd (made and judged by the caller, who keeps fd): the writer
    // writes through a duplicate of fd from the file's start and never makes, names nor removes a file
    // (a failure leaves the file to its caller, emptied). fileName only names the file in messages and,
    // where format is null, gives the container by its extension.
    static CMp4Writer* StartOnFile(int fd, const char* fileName, Mp4Codecs* lent = nullptr,
                                   const char* format = nullptr);

    int WriteStream(const void* data, int length);
    // -1 for a refused frame, kNothingWritten, or the result of av_interleaved_write_frame.
    int WriteOneFrame(const StreamFrame& frame);
    // Finishes the file when it was opened and deletes the writer. 0, or -1 when finishing failed.
    int Close();
    // What identifies the file the writer made (or was given), from its first key frame on until a
    // failure removes it; not known (inode 0) before that and after.
    ownfiles::FileId FileId() const { return m_fileId; }

private:
    CMp4Writer();
    ~CMp4Writer();

    // Writes every frame the reader has ready; the result as WriteStream's.
    int WriteReadyFrames();
    int WriteVideo(const StreamFrame& frame);
    int WriteAudio(const StreamFrame& frame);
    // Encodes a block of G.711 (or 16-bit PCM) and writes the AAC frames it completes.
    int EncodeAudio(const unsigned char* data, int length, bool pcm16);
    // The sound kept for the end of the fragment, encoded and written.
    int EncodePendingAudio();
    bool OpenStreams(int height, int width, int rateCode);
    bool TryOpen(int height, int width, int rateCode, bool withAudio, bool* headerRefused);
    // Adds the stream of the kind of the format's default codec (video or audio) and remembers its index.
    bool AddStream(AVCodecID codec, int height, int width, int rateCode);
    // The fragmented MP4's own output: the descriptor and the I/O context over it. False (errno kept)
    // when the file cannot be made.
    bool OpenOwnOutput();
    // Another format's output: the file made new (never through an existing name) and FFmpeg's file
    // writer opened on its descriptor, kept in m_fd until CloseOutput. False when it cannot be made.
    bool OpenPlainOutput();
    void CloseOutput();
    // The descriptor of the output: a duplicate of the caller's file, emptied (StartOnFile), or a file
    // made new at m_fileName. -1 (errno kept) when there is none.
    int TakeOutputFile();
    // Removes what a failure leaves: the file made at m_fileName while the name still holds it, or the
    // caller's file emptied.
    void DropOutputFile();
    // Ends the fragment in progress and hands every byte to the descriptor; the bytes up to here are
    // then the file's readable part. 0, or the failed write's error (sticky: nothing more is written).
    int FlushFragment();
    int WritePacket(AVPacket* packet);
    // The I/O context's sink: writes to the descriptor, within the test knob's disk budget.
    static int WriteOut(void* opaque, uint8_t* data, int size);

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
    unsigned char* m_aacBuffer = nullptr;   // 1024 bytes: the AAC frame being written
    std::unique_ptr<Mp4Codecs> m_ownCodecs; // null when they are lent
    Mp4Codecs* m_codecs = nullptr;          // the own or the lent ones
    g711aToAcc* m_converter = nullptr;      // one of m_codecs, chosen when the file is opened
    AVPacket* m_packet = nullptr;           // reused for every packet

    // The output file, made new by the writer: the fragmented MP4 (m_fragmented) written through m_io,
    // another format through FFmpeg's file writer opened on m_fd.
    bool m_fragmented = false;
    int m_givenFd = -1; // StartOnFile's file (a duplicate the writer owns); -1: made at m_fileName
    int m_fd = -1;
    struct stat m_file = {};   // the output file as made or given (st_ino 0: none)
    ownfiles::FileId m_fileId; // and its identity
    struct AVIOContext* m_io = nullptr;
    int64_t m_writtenBytes = 0;  // handed to the descriptor without an error
    int64_t m_readableBytes = 0; // the end of the last complete fragment (or of the header)
    int64_t m_fragments = 0;     // complete fragments written
    int m_fragmentFrames = 0;    // video frames in the fragment in progress
    int m_framesPerFragment = 25;
    int m_ioError = 0;                    // the first failed write's error (a negative AVERROR), 0 while none
    std::vector<uint8_t> m_parameterSets; // the first key frame's, while the streams are opened
    struct PendingAudio {
        size_t offset; // in m_pendingAudioBytes
        int length;
        bool pcm16;
    };
    std::vector<PendingAudio> m_pendingAudio; // the fragment's sound blocks, in order
    std::vector<uint8_t> m_pendingAudioBytes;
};
