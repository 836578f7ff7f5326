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

PortThreads portThreads(AVCodecID codec, int width, int height, const uint8_t* keyFrame, size_t size)
{
    playapi::VideoDecoder decoder(0);
    decoder.setLowDelay(true);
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
    return PortThreads{decoder.threads(), decoder.threadType()};
}

std::string threadTypeOption(PortThreads threads)
{
    std::string option;
    if (threads.type & FF_THREAD_FRAME)
        option = "frame";
    if (threads.type & FF_THREAD_SLICE)
        option += option.empty() ? "slice" : "+slice";
    return option;
}

std::string describe(PortThreads threads)
{
    std::string text = std::to_string(threads.count) + " decoder thread" + (threads.count == 1 ? "" : "s");
    if (threads.count > 1)
        text += " (" + threadTypeOption(threads) + ")";
    return text;
}

long bareDecode(AVCodecID codec, PortThreads threads, const std::vector<Packet>& packets)
{
    const AVCodec* dec = avcodec_find_decoder(codec);
    AVCodecContext* ctx = avcodec_alloc_context3(dec);
    ctx->thread_count = threads.count;
    ctx->thread_type = threads.type;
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
