// The speed ceiling of fuzz_playapi_input: the same inputs, cut into the same blocks and framed by the
// same frame parser, go straight to libavcodec (the codec's parser, then its decoder) for two ports,
// as that target feeds them. Each port keeps one decoder per codec from input to input and flushes it
// where that target's ports reset; frames wait for a key frame, and pictures over the decoder
// library's size bound are refused by the parser's announced size, as the decoder library does.
// What this target spends is libavcodec's own work under the sanitizers; the difference to
// fuzz_playapi_input is the decoder library's. Built by hand (target fuzz_avcodec_ceiling), never run
// by CI, never installed.

#include "EncodedFrame.h"
#include "FfmpegPtr.h"
#include "MediaFrame.h"
#include "StreamSource.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
using namespace playapi;

struct Codec {
    CodecContextPtr ctx;
    ParserPtr parser;
    CodecContextPtr parserCtx;
};

struct Port {
    mediaframe::FrameParser frames;
    Codec h264;
    Codec hevc;
    bool needKey = true;
    PacketPtr pkt{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    std::vector<uint8_t> padded;

    Codec* codecFor(AVCodecID id)
    {
        Codec& c = id == AV_CODEC_ID_H264 ? h264 : hevc;
        if (!c.ctx) {
            const AVCodec* dec = avcodec_find_decoder(id);
            c.ctx.reset(avcodec_alloc_context3(dec));
            c.ctx->thread_count = 1;
            c.ctx->max_pixels = kMaxPixels;
            if (avcodec_open2(c.ctx.get(), dec, nullptr) < 0)
                std::abort();
            c.parser.reset(av_parser_init(id));
            c.parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
            c.parserCtx.reset(avcodec_alloc_context3(nullptr));
        }
        return &c;
    }

    void decode(const EncodedFrame& f, AVCodecID* current)
    {
        if (f.codec != AV_CODEC_ID_H264 && f.codec != AV_CODEC_ID_HEVC)
            return;
        if (static_cast<int64_t>(f.width) * f.height > kMaxPixels || f.size == 0)
            return;
        Codec* c = codecFor(f.codec);
        if (f.codec != *current) {
            avcodec_flush_buffers(c->ctx.get());
            *current = f.codec;
            needKey = true;
        }
        if (needKey && !f.key)
            return;
        needKey = false;
        padded.assign(f.data, f.data + f.size);
        padded.resize(f.size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        uint8_t* out = nullptr;
        int outSize = 0;
        av_parser_parse2(c->parser.get(), c->parserCtx.get(), &out, &outSize, padded.data(),
                         static_cast<int>(f.size), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        const int64_t w = std::max(c->parser->coded_width, c->parser->width);
        const int64_t h = std::max(c->parser->coded_height, c->parser->height);
        if (w * h > kMaxPixels) {
            needKey = true;
            return;
        }
        pkt->data = padded.data();
        pkt->size = static_cast<int>(f.size);
        if (avcodec_send_packet(c->ctx.get(), pkt.get()) < 0)
            return;
        while (avcodec_receive_frame(c->ctx.get(), frame.get()) >= 0)
            av_frame_unref(frame.get());
    }

    void block(const uint8_t* data, size_t n, AVCodecID* current)
    {
        frames.feed(data, n);
        mediaframe::FrameHeader h;
        const uint8_t* payload = nullptr;
        while (frames.next(&h, &payload) == mediaframe::FrameParser::Result::Frame) {
            const EncodedFrame f = toEncodedFrame(h, payload);
            if (f.video)
                decode(f, current);
        }
    }

    void reset(AVCodecID current)
    {
        frames.reset();
        if (current == AV_CODEC_ID_H264 || current == AV_CODEC_ID_HEVC)
            avcodec_flush_buffers(codecFor(current)->ctx.get());
        needKey = true;
    }
};

Port g_ports[2];
AVCodecID g_current[2] = {AV_CODEC_ID_NONE, AV_CODEC_ID_NONE};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t pos = 0;
    while (pos < size) {
        const size_t want = data[pos] ? data[pos] : size;
        ++pos;
        const size_t n = want < size - pos ? want : size - pos;
        if (n == 0)
            break;
        for (int i = 0; i < 2; ++i)
            g_ports[i].block(data + pos, n, &g_current[i]);
        pos += n;
    }
    for (int i = 0; i < 2; ++i)
        g_ports[i].reset(g_current[i]);
    return 0;
}
