#include "BareDecode.h"

#include "Picture.h"
#include "VideoDecoder.h"

#include <cstring>

namespace bench {

Packet makePacket(const uint8_t* data, size_t size, bool key)
{
    Packet p(av_packet_alloc());
    if (!p || av_new_packet(p.get(), int(size)) < 0)
        return nullptr;
    std::memcpy(p->data, data, size);
    if (key)
        p->flags |= AV_PKT_FLAG_KEY;
    return p;
}

int portThreads(AVCodecID codec, int width, int height, const uint8_t* keyFrame, size_t size)
{
    playapi::VideoDecoder decoder(0);
    playapi::PicturePool pool;
    std::vector<playapi::PicturePtr> pictures;
    playapi::EncodedFrame f;
    f.codec = codec;
    f.video = true;
    f.key = true;
    f.width = width;
    f.height = height;
    f.data = keyFrame;
    f.size = size;
    decoder.decode(f, pool, pictures);
    return decoder.threads();
}

long bareDecode(AVCodecID codec, int threads, const std::vector<Packet>& packets)
{
    const AVCodec* dec = avcodec_find_decoder(codec);
    AVCodecContext* ctx = avcodec_alloc_context3(dec);
    // As playapi::VideoDecoder::open sets them.
    ctx->thread_count = threads;
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(ctx, dec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return -1;
    }
    AVFrame* frame = av_frame_alloc();
    long pictures = 0;
    auto receive = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            ++pictures;
            av_frame_unref(frame);
        }
    };
    for (const Packet& p : packets) {
        int err = avcodec_send_packet(ctx, p.get());
        if (err == AVERROR(EAGAIN)) {
            receive();
            err = avcodec_send_packet(ctx, p.get());
        }
        receive();
    }
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return pictures;
}

} // namespace bench
