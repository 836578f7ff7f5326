/*
 * Decodes one port's audio blocks into interleaved signed 16-bit samples. decode() checks the
 * block's rate, channel count and size, and reopens the libavcodec context through open() whenever
 * the codec, rate or channel count differs from what is open. It then copies the block into the
 * reused packet and drains every frame the block yields. Frames already in packed S16 are copied
 * as they are; any other sample format goes through a resampler that is built on first need and
 * kept while that format lasts.
 */
#include "AudioDecoder.h"

#include "Log.h"

#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace playapi {

namespace {
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRateHz = 192000;
} // namespace

bool AudioDecoder::open(const EncodedFrame& f)
{
    // Cleared first so that a failed open leaves no context behind, and the next decode() tries to
    // open again.
    m_ctx.reset();
    m_swr.reset();
    m_codec = AV_CODEC_ID_NONE;
    const AVCodec* dec = avcodec_find_decoder(f.codec);
    if (!dec)
        return false;
    CodecContextPtr ctx(avcodec_alloc_context3(dec));
    if (!ctx)
        return false;
    if (f.params)
        avcodec_parameters_to_context(ctx.get(), f.params);
    ctx->sample_rate = f.sampleRate;
    // The layout is uninitialised before the default is set, since the parameters may have filled
    // it in; a block of 2 channels then gets the default stereo layout.
    av_channel_layout_uninit(&ctx->ch_layout);
    av_channel_layout_default(&ctx->ch_layout, f.channels);
    if (avcodec_open2(ctx.get(), dec, nullptr) < 0)
        return false;
    // The packet and the frame survive reopening; only the context is replaced.
    if (!m_pkt)
        m_pkt.reset(av_packet_alloc());
    if (!m_frame)
        m_frame.reset(av_frame_alloc());
    m_ctx = std::move(ctx);
    m_codec = f.codec;
    m_rate = f.sampleRate;
    m_channels = f.channels;
    return true;
}

bool AudioDecoder::decode(const EncodedFrame& f, std::vector<int16_t>& out, int* sampleRate, int* channels)
{
    // The size bound keeps the cast to int for av_new_packet in range.
    if (f.sampleRate <= 0 || f.sampleRate > kMaxSampleRateHz || f.channels <= 0 ||
        f.channels > kMaxChannels || f.size == 0 || f.size > INT32_MAX / 2)
        return false;
    if (!m_ctx || f.codec != m_codec || f.sampleRate != m_rate || f.channels != m_channels) {
        if (!open(f)) {
            logLimited(m_port, LogKind::Decode, "cannot decode %s audio (%d Hz, %d channels)",
                       avcodec_get_name(f.codec), f.sampleRate, f.channels);
            return false;
        }
    }
    if (av_new_packet(m_pkt.get(), static_cast<int>(f.size)) < 0)
        return false;
    std::memcpy(m_pkt->data, f.data, f.size);
    const int err = avcodec_send_packet(m_ctx.get(), m_pkt.get());
    av_packet_unref(m_pkt.get());
    if (err < 0) {
        logLimited(m_port, LogKind::Decode, "damaged audio: %s", avErrorText(err).c_str());
        return false;
    }
    // One block may give no frame or several. The rate and channel count come from the last frame,
    // and stay untouched when no frame comes out.
    while (avcodec_receive_frame(m_ctx.get(), m_frame.get()) == 0) {
        const AVFrame* fr = m_frame.get();
        const int ch = fr->ch_layout.nb_channels;
        const auto fmt = static_cast<AVSampleFormat>(fr->format);
        if (ch <= 0 || ch > kMaxChannels) {
            av_frame_unref(m_frame.get());
            continue;
        }
        const size_t samples = static_cast<size_t>(fr->nb_samples) * ch;
        if (fmt == AV_SAMPLE_FMT_S16) {
            const auto* s = reinterpret_cast<const int16_t*>(fr->data[0]);
            out.insert(out.end(), s, s + samples);
        } else {
            if (!m_swr || m_swrFormat != fmt) {
                SwrContext* swr = nullptr;
                AVChannelLayout layout = fr->ch_layout; // FFmpeg 5.1 wants non-const layouts
                if (swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, fr->sample_rate, &layout, fmt,
                                        fr->sample_rate, 0, nullptr) < 0 ||
                    swr_init(swr) < 0) {
                    swr_free(&swr);
                    av_frame_unref(m_frame.get());
                    return false;
                }
                m_swr.reset(swr);
                m_swrFormat = fmt;
            }
            const size_t at = out.size();
            out.resize(at + samples);
            uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
            const int got = swr_convert(m_swr.get(), &dst, fr->nb_samples,
                                        const_cast<const uint8_t**>(fr->extended_data), fr->nb_samples);
            // Shrinks to what was actually converted; a negative result appends nothing.
            out.resize(at + static_cast<size_t>(got > 0 ? got : 0) * ch);
        }
        *sampleRate = fr->sample_rate;
        *channels = ch;
        av_frame_unref(m_frame.get());
    }
    return true;
}

} // namespace playapi
