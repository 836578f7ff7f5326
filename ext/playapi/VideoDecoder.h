#pragma once
// H.264 / H.265 decoding of one port with libavcodec, into even-sized 8-bit 4:2:0 pictures.
// The decoder is opened for the codec of the first frame and opened again whenever the codec changes
// (a stream switched between cameras or profiles), unless setKeepDecoders keeps one per codec. It uses one
// thread up to D1 and two above: slice threads for a live stream, frame threads otherwise (setLowDelay). It
// refuses pictures over kMaxPixels: by the size the source announces, and by the size the stream's own
// parameter sets announce, read by the codec's parser before the decoder sees the frame (libavcodec sets up
// its per-macroblock tables for that size before max_pixels refuses the picture).
//
// Pictures: the decoder allocates its 8-bit 4:2:0 frames from a pool of its own (getBuffer) as one
// tightly packed I420 block when the width allows the alignment libavcodec's vector code relies on.
// Every 8-bit 4:2:0 frame becomes a picture that holds the decoder's frame and hands out its planes
// with their strides, without a copy; it is tightly packed as well when the visible picture is that
// whole block (no cropping, e.g. D1, 720p, HEVC 1080p; H.264 1080p is coded 1088 rows high). Other
// formats (10-bit, 4:2:2, 4:4:4) are converted into a pooled picture.
//
// Used only by the port's decode thread, except getBuffer, which libavcodec calls from its frame
// threads, several at once (it takes m_framePoolMutex).

#include "EncodedFrame.h"
#include "FfmpegPtr.h"
#include "Picture.h"

#include <mutex>
#include <vector>

namespace playapi {

class VideoDecoder {
public:
    explicit VideoDecoder(int port) : m_port(port) {}

    // Decodes one access unit and appends the pictures it completes. Non-key frames are skipped while
    // the decoder waits for a key frame (at the start, after a reset or a loss, after a codec change).
    // False when the frame was refused (logged).
    bool decode(const EncodedFrame& f, PicturePool& pool, std::vector<PicturePtr>& out);
    // End of a file: hands out the pictures still held by the decoder.
    void drain(PicturePool& pool, std::vector<PicturePtr>& out);
    // Forgets every reference picture and waits for the next key frame.
    void reset();

    // Live streams (true) decode with slice threads only: frame threads hold every picture back by one
    // frame (40 ms at 25 pictures/s), which a live view must not wait for, and camera streams of one
    // slice a picture decode in real time on one thread. Files and playback streams (false, the
    // default) keep frame threads, whose throughput fast playback of large pictures needs. Taken at
    // the next open of the decoder (the first frame, a codec change).
    void setLowDelay(bool lowDelay) { m_lowDelay = lowDelay; }

    // Keeps the decoder of the codec a stream switched away from (flushed) and takes it back, flushed,
    // when the stream switches to that codec again, instead of opening a new decoder at each switch
    // between H.264 and H.265. A decoder taken back still knows the parameter sets it had read, as a
    // decoder kept across a real stream switch does; the key frame it waits for usually brings new
    // ones. Off by default (a fresh decoder for each switch); set before the first frame.
    void setKeepDecoders(bool keep) { m_keepDecoders = keep; }

    AVCodecID codec() const { return m_codec; }
    int threads() const { return m_ctx ? m_ctx->thread_count : 0; }
    int threadType() const { return m_ctx ? m_ctx->thread_type : 0; }
    // Frames given since the last key frame wait began that were skipped.
    int skippedWaitingForKey() const { return m_skipped; }

private:
    // The decoder of one codec with the parser that reads its announced picture size.
    struct CodecState {
        AVCodecID codec = AV_CODEC_ID_NONE;
        CodecContextPtr ctx;
        ParserPtr parser;
        CodecContextPtr parserCtx; // the parser writes what it learns here, not into ctx
    };
    // Makes the codec's decoder the current one: the kept one (setKeepDecoders) or a new one.
    bool switchTo(AVCodecID codec, int widthHint, int heightHint);
    bool open(AVCodecID codec, int widthHint, int heightHint);
    // The packet's parameter sets announce no picture over kMaxPixels.
    bool announcedSizeFits(const AVPacket* pkt);
    void receive(PicturePool& pool, std::vector<PicturePtr>& out);
    PicturePtr pack(AVFrame* frame, PicturePool& pool);
    // Copies the frame's bytes into m_pkt, padded, in a buffer from m_packetPool.
    bool fillPacket(const uint8_t* data, size_t size);
    static int getBuffer(AVCodecContext* ctx, AVFrame* frame, int flags);

    struct BufferPoolDeleter {
        void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); }
    };
    using BufferPoolPtr = std::unique_ptr<AVBufferPool, BufferPoolDeleter>;

    int m_port;
    AVCodecID m_codec = AV_CODEC_ID_NONE;
    // Declared before the codec context, so the decoder's threads have ended before the pools go.
    // Frame buffers of the current picture size, replaced by getBuffer when the size changes. A buffer
    // still held by a picture outlives the pool. m_framePoolMutex guards both fields.
    std::mutex m_framePoolMutex;
    BufferPoolPtr m_framePool;
    size_t m_framePoolBytes = 0;
    // Packet buffers, sized for the largest access unit seen so far.
    BufferPoolPtr m_packetPool;
    size_t m_packetPoolBytes = 0;
    CodecContextPtr m_ctx;
    ParserPtr m_parser;
    CodecContextPtr m_parserCtx; // the parser writes what it learns here, not into m_ctx
    // With m_keepDecoders: the decoder of the other codec, flushed, while the current one decodes.
    CodecState m_kept;
    PacketPtr m_pkt;
    FramePtr m_frame;
    SwsPtr m_sws;
    bool m_lowDelay = false;
    bool m_keepDecoders = false;
    bool m_needKey = true;
    bool m_drained = false;
    int m_skipped = 0;
    int64_t m_lastMs = 0;
    bool m_lastAbsolute = false;
};

} // namespace playapi
