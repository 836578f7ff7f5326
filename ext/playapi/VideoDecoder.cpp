#include "VideoDecoder.h"

#include "BufferCache.h"
#include "Log.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace playapi {

namespace {
// Up to D1 one thread decodes in real time with room to spare; above it a second thread doubles the
// throughput of frame threading (files, fast playback) or shares the slices of a live picture.
constexpr int64_t kOneThreadMaxPixels = 720 * 576;
// A stream that never marks a key frame is decoded anyway after this many frames.
constexpr int kMaxSkippedWaitingForKey = 250;
constexpr int64_t kDefaultFrameMs = 40;

// Frames the decoder allocates as one packed I420 block have a luma width that is a multiple of this,
// so that every plane's rows start 32-byte aligned: the widest aligned access of libavcodec's H.264
// and HEVC vector code (avcodec_align_dimensions2 asks for the build's widest vector, 64 bytes with
// AVX-512, which those decoders do not use).
constexpr int kPackedWidthAlign = 64;
// Smallest packet buffer: a P picture of a camera stream fits, so the pool settles at once.
constexpr size_t kMinPacketBytes = 64 * 1024;

} // namespace

bool VideoDecoder::switchTo(AVCodecID codec, int widthHint, int heightHint)
{
    if (!m_keepDecoders)
        return open(codec, widthHint, heightHint);
    CodecState leaving;
    if (m_ctx) {
        avcodec_flush_buffers(m_ctx.get());
        leaving = {m_codec, std::move(m_ctx), std::move(m_parser), std::move(m_parserCtx)};
    }
    bool ok = true;
    if (m_kept.ctx && m_kept.codec == codec) {
        m_ctx = std::move(m_kept.ctx);
        m_parser = std::move(m_kept.parser);
        m_parserCtx = std::move(m_kept.parserCtx);
        m_kept = CodecState();
        m_codec = codec;
        m_needKey = true;
        m_skipped = 0;
        m_drained = false;
    } else {
        ok = open(codec, widthHint, heightHint);
    }
    if (leaving.ctx)
        m_kept = std::move(leaving);
    return ok;
}

bool VideoDecoder::open(AVCodecID codec, int widthHint, int heightHint)
{
    m_ctx.reset();
    m_sws.reset();
    m_parser.reset();
    m_parserCtx.reset();
    m_codec = AV_CODEC_ID_NONE;
    const AVCodec* dec = avcodec_find_decoder(codec);
    if (!dec) {
        logLimited(m_port, LogKind::Decode, "no decoder for %s", avcodec_get_name(codec));
        return false;
    }
    CodecContextPtr ctx(avcodec_alloc_context3(dec));
    if (!ctx)
        return false;
    const int64_t pixels = static_cast<int64_t>(widthHint) * heightHint;
    ctx->thread_count = pixels > kOneThreadMaxPixels ? 2 : 1;
    ctx->thread_type = m_lowDelay ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
    ctx->max_pixels = kMaxPixels;
    ctx->pkt_timebase = {1, 1000};
    ctx->opaque = this;
    ctx->get_buffer2 = &VideoDecoder::getBuffer;
#if FF_API_THREAD_SAFE_CALLBACKS
    // getBuffer may run on several frame threads at once. Without this, libavcodec 59 has each frame
    // thread hand its allocation to the thread that submits packets and wait for it, which serialises
    // the threads' picture set-up (about a tenth of a two-thread 1080p decode).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ctx->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
    const int err = avcodec_open2(ctx.get(), dec, nullptr);
    if (err < 0) {
        logLimited(m_port, LogKind::Decode, "cannot open the %s decoder: %s", dec->name,
                   avErrorText(err).c_str());
        return false;
    }
    ParserPtr parser(av_parser_init(codec));
    CodecContextPtr parserCtx(avcodec_alloc_context3(nullptr));
    if (!parser || !parserCtx) {
        logLimited(m_port, LogKind::Decode, "no %s parser", dec->name);
        return false;
    }
    parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    if (!m_pkt)
        m_pkt.reset(av_packet_alloc());
    if (!m_frame)
        m_frame.reset(av_frame_alloc());
    if (!m_pkt || !m_frame)
        return false;
    m_parser = std::move(parser);
    m_parserCtx = std::move(parserCtx);
    m_ctx = std::move(ctx);
    m_codec = codec;
    m_needKey = true;
    m_skipped = 0;
    m_drained = false;
    return true;
}

void VideoDecoder::reset()
{
    if (m_ctx)
        avcodec_flush_buffers(m_ctx.get());
    m_needKey = true;
    m_skipped = 0;
    m_drained = false;
}

bool VideoDecoder::decode(const EncodedFrame& f, PicturePool& pool, std::vector<PicturePtr>& out)
{
    if (f.codec != AV_CODEC_ID_H264 && f.codec != AV_CODEC_ID_HEVC)
        return false;
    if (static_cast<int64_t>(f.width) * f.height > kMaxPixels || f.size == 0 || f.size > INT32_MAX / 2) {
        logLimited(m_port, LogKind::Decode, "refused a video frame of %dx%d, %zu bytes", f.width, f.height,
                   f.size);
        return false;
    }
    if (f.codec != m_codec || !m_ctx) {
        if (!switchTo(f.codec, f.width, f.height))
            return false;
    }
    if (m_needKey && !f.key) {
        if (++m_skipped < kMaxSkippedWaitingForKey)
            return true;
        logLimited(m_port, LogKind::Decode, "no key frame in %d frames; decoding anyway", m_skipped);
    }
    m_needKey = false;
    m_skipped = 0;
    if (m_drained) { // a file played to its end and then sought: the decoder must leave its end state
        avcodec_flush_buffers(m_ctx.get());
        m_drained = false;
    }

    // libavcodec needs zeroed padding after the data, so the bytes go through a padded buffer.
    if (!fillPacket(f.data, f.size))
        return false;
    if (!announcedSizeFits(m_pkt.get())) {
        av_packet_unref(m_pkt.get());
        m_needKey = true;
        return false;
    }
    m_pkt->pts = f.hasTime ? f.timeMs : AV_NOPTS_VALUE;
    if (f.key)
        m_pkt->flags |= AV_PKT_FLAG_KEY;
    m_lastAbsolute = f.absoluteTime;
    int err = avcodec_send_packet(m_ctx.get(), m_pkt.get());
    if (err == AVERROR(EAGAIN)) { // frame threading: take the pictures out, then give it again
        receive(pool, out);
        err = avcodec_send_packet(m_ctx.get(), m_pkt.get());
    }
    av_packet_unref(m_pkt.get());
    if (err < 0) {
        logLimited(m_port, LogKind::Decode, "damaged %s frame: %s", avcodec_get_name(m_codec),
                   avErrorText(err).c_str());
        receive(pool, out);
        return false;
    }
    receive(pool, out);
    return true;
}

bool VideoDecoder::announcedSizeFits(const AVPacket* pkt)
{
    // A whole access unit: the parser reads its parameter sets and slice header and passes it through.
    uint8_t* out = nullptr;
    int outSize = 0;
    av_parser_parse2(m_parser.get(), m_parserCtx.get(), &out, &outSize, pkt->data, pkt->size, AV_NOPTS_VALUE,
                     AV_NOPTS_VALUE, 0);
    const int64_t w = std::max(m_parser->coded_width, m_parser->width);
    const int64_t h = std::max(m_parser->coded_height, m_parser->height);
    if (w * h <= kMaxPixels)
        return true;
    logLimited(m_port, LogKind::Decode, "refused a %s frame announcing %lldx%lld", avcodec_get_name(m_codec),
               static_cast<long long>(w), static_cast<long long>(h));
    return false;
}

void VideoDecoder::drain(PicturePool& pool, std::vector<PicturePtr>& out)
{
    if (!m_ctx || m_drained)
        return;
    avcodec_send_packet(m_ctx.get(), nullptr);
    receive(pool, out);
    m_drained = true;
}

void VideoDecoder::receive(PicturePool& pool, std::vector<PicturePtr>& out)
{
    for (;;) {
        const int err = avcodec_receive_frame(m_ctx.get(), m_frame.get());
        if (err < 0)
            return; // EAGAIN, EOF, or an error already logged by the sender
        if (PicturePtr p = pack(m_frame.get(), pool))
            out.push_back(std::move(p));
        av_frame_unref(m_frame.get());
    }
}

PicturePtr VideoDecoder::pack(AVFrame* frame, PicturePool& pool)
{
    const int w = frame->width & ~1;
    const int h = frame->height & ~1;
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxPixels)
        return nullptr;
    if (frame->pts != AV_NOPTS_VALUE)
        m_lastMs = frame->pts;
    else
        m_lastMs += kDefaultFrameMs;
    PicturePtr p;
    const auto fmt = static_cast<AVPixelFormat>(frame->format);
    if (Picture::planar420(frame)) {
        p = PicturePool::handOver(frame);
    } else {
        // 10-bit, 4:2:2 and 4:4:4 streams are converted.
        m_sws.reset(sws_getCachedContext(m_sws.release(), frame->width, frame->height, fmt, w, h,
                                         AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!m_sws)
            return nullptr;
        p = pool.take(w, h);
        if (!p)
            return nullptr;
        uint8_t* dst[4] = {p->y(), p->u(), p->v(), nullptr};
        int dstStride[4] = {w, w / 2, w / 2, 0};
        sws_scale(m_sws.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    }
    if (!p)
        return nullptr;
    p->timeMs = m_lastMs;
    p->absoluteTime = m_lastAbsolute;
    return p;
}

bool VideoDecoder::fillPacket(const uint8_t* data, size_t size)
{
    const size_t need = size + AV_INPUT_BUFFER_PADDING_SIZE;
    if (need > m_packetPoolBytes) {
        // Room to grow, so a stream's larger key frames soon stop replacing the pool.
        const size_t bytes = std::max(need + need / 2, kMinPacketBytes);
        m_packetPool.reset(av_buffer_pool_init(bytes, &BufferCache::allocPooled));
        m_packetPoolBytes = m_packetPool ? bytes : 0;
        if (!m_packetPool)
            return false;
    }
    AVBufferRef* buf = av_buffer_pool_get(m_packetPool.get());
    if (!buf)
        return false;
    std::memcpy(buf->data, data, size);
    std::memset(buf->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    m_pkt->buf = buf;
    m_pkt->data = buf->data;
    m_pkt->size = static_cast<int>(size);
    return true;
}

int VideoDecoder::getBuffer(AVCodecContext* ctx, AVFrame* frame, int flags)
{
    auto* self = static_cast<VideoDecoder*>(ctx->opaque);
    const auto fmt = static_cast<AVPixelFormat>(frame->format);
    const int w = frame->width;
    const int h = frame->height;
    if ((fmt != AV_PIX_FMT_YUV420P && fmt != AV_PIX_FMT_YUVJ420P) || w <= 0 || h <= 0 ||
        w % kPackedWidthAlign != 0 || h % 2 != 0 || static_cast<int64_t>(w) * h > kMaxPixels)
        return avcodec_default_get_buffer2(ctx, frame, flags);
    // The decoder may touch the area avcodec_align_dimensions2 gives: never wider than the picture
    // here (checked), and some rows lower, which fall in the next plane or in the tail.
    int alignedW = w;
    int alignedH = h;
    int linesizeAlign[AV_NUM_DATA_POINTERS];
    avcodec_align_dimensions2(ctx, &alignedW, &alignedH, linesizeAlign);
    if (alignedW != w)
        return avcodec_default_get_buffer2(ctx, frame, flags);
    const size_t luma = static_cast<size_t>(w) * h;
    const size_t bytes = luma * 3 / 2 + static_cast<size_t>(alignedH - h) * w + AV_INPUT_BUFFER_PADDING_SIZE;
    {
        std::lock_guard<std::mutex> lock(self->m_framePoolMutex);
        if (bytes != self->m_framePoolBytes) {
            // Not zero-filled; buffers of a closed port serve the next one (BufferCache).
            self->m_framePool.reset(av_buffer_pool_init(bytes, &BufferCache::allocPooled));
            self->m_framePoolBytes = self->m_framePool ? bytes : 0;
            if (!self->m_framePool)
                return AVERROR(ENOMEM);
        }
        frame->buf[0] = av_buffer_pool_get(self->m_framePool.get());
    }
    if (!frame->buf[0])
        return AVERROR(ENOMEM);
    frame->data[0] = frame->buf[0]->data;
    frame->data[1] = frame->data[0] + luma;
    frame->data[2] = frame->data[1] + luma / 4;
    frame->linesize[0] = w;
    frame->linesize[1] = w / 2;
    frame->linesize[2] = w / 2;
    frame->extended_data = frame->data;
    return 0;
}

} // namespace playapi
