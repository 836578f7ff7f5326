#include "KeyFrameCheck.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>

namespace {

// H.265 NAL unit types the MP4 muxer parses to build its configuration record.
constexpr int kHevcVps = 32;
constexpr int kHevcSps = 33;
constexpr int kHevcPps = 34;

// Whether an Annex-B H.265 frame carries a VPS, SPS or PPS that the decoder skips unread: one of a
// layer other than the base layer, one with a temporal id of -1 or one with the forbidden bit set. The
// muxer reads every parameter set whatever its header, so such a one would reach it unchecked.
bool HasUncheckedHevcParameterSet(const uint8_t* data, int size)
{
    for (int i = 0; i + 4 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        const uint8_t h0 = data[i + 3];
        const uint8_t h1 = data[i + 4];
        const int type = (h0 >> 1) & 0x3F;
        if (type != kHevcVps && type != kHevcSps && type != kHevcPps)
            continue;
        const int layer = ((h0 & 1) << 5) | (h1 >> 3);
        const int temporalIdPlus1 = h1 & 7;
        if ((h0 & 0x80) || layer != 0 || temporalIdPlus1 == 0)
            return true;
    }
    return false;
}

} // namespace

KeyFrameCheck::~KeyFrameCheck()
{
    for (AVCodecContext*& decoder : m_decoders)
        avcodec_free_context(&decoder);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
}

AVCodecContext* KeyFrameCheck::Decoder(bool hevc)
{
    AVCodecContext*& decoder = m_decoders[hevc ? 1 : 0];
    if (decoder)
        return decoder;
    const AVCodec* codec = avcodec_find_decoder(hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!ctx)
        return nullptr;
    ctx->err_recognition = AV_EF_EXPLODE;
    ctx->thread_count = 1;
    if (avcodec_open2(ctx, codec, nullptr) != 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    decoder = ctx;
    return decoder;
}

bool KeyFrameCheck::Accepts(bool hevc, const uint8_t* data, int size)
{
    if (hevc && HasUncheckedHevcParameterSet(data, size))
        return false;
    if (!m_packet)
        m_packet = av_packet_alloc();
    if (!m_frame)
        m_frame = av_frame_alloc();
    AVCodecContext* decoder = Decoder(hevc);
    if (!decoder || !m_packet || !m_frame || size <= 0 || av_new_packet(m_packet, size) != 0)
        return false;
    std::memcpy(m_packet->data, data, size_t(size));
    m_packet->flags = AV_PKT_FLAG_KEY;
    const bool accepted = avcodec_send_packet(decoder, m_packet) == 0;
    av_packet_unref(m_packet);
    // Whatever the frame gave, the decoder is left empty for the next check.
    while (avcodec_receive_frame(decoder, m_frame) == 0)
        av_frame_unref(m_frame);
    avcodec_flush_buffers(decoder);
    return accepted;
}
