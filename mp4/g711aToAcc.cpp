/*
 * Turns A-law or raw 16-bit PCM blocks into AAC frames. Encode expands each block into the scratch
 * area at the start of the pooled packet. It then copies the samples into the frame buffer at
 * offset 4096 until a whole encoder frame is collected. EncodeFrame converts that frame to planar
 * float, sends it to the encoder, and drains every packet it gives back into the caller's output
 * and sink. Init (or Reuse) must come before Encode, and every pointer into the packet is valid
 * only until Release.
 */
#include "g711aToAcc.h"

#include "CPacketManager.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Where the parts of the converter's working memory lie in its packet.
constexpr int kScratchOffset = 0;
// 1920 A-law bytes, the most one Encode call takes, expand to 1920 samples of 2 bytes each: 3840.
constexpr int kScratchBytes = 3840;
// The frame buffer starts past the scratch area and ends at 4096 + 2048 = 6144, inside the
// 8192-byte packet.
constexpr int kFrameOffset = 4096;
constexpr int kFrameBytesMax = 2048;

// ITU-T G.711 A-law decoding: invert the even bits, then segment and mantissa.
constexpr short DecodeALaw(unsigned char a)
{
    // For example, 0xD5 becomes 0x80: segment 0 and mantissa 0 give 8, and the set top bit makes
    // it +8. 0xFF becomes 0xAA: segment 2 and mantissa 10 give (160 + 264) << 1 = 848.
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    const int segment = (a & 0x70) >> 4;
    if (segment == 0)
        t += 8;
    else
        t = (t + 0x108) << (segment - 1);
    return short((a & 0x80) ? t : -t);
}

constexpr std::array<short, 256> MakeALawTable()
{
    std::array<short, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = DecodeALaw((unsigned char)i);
    return table;
}

// Built at compile time, so each lookup is one index into 256 entries.
constexpr std::array<short, 256> kALawTable = MakeALawTable();

} // namespace

g711aToAcc::~g711aToAcc()
{
    Release();
}

short g711aToAcc::ALawToLinear(unsigned char a)
{
    return kALawTable[a];
}

int g711aToAcc::G711aToPcm(short* out, const int* capacityBytes, const unsigned char* in, int length)
{
    if (!out || !capacityBytes || !in || length <= 0)
        return -1;
    // Each input byte needs 2 output bytes, so a capacity of 3840 holds at most 1920 samples.
    if (*capacityBytes / 2 < length)
        return -2;
    for (int i = 0; i < length; ++i)
        out[i] = kALawTable[in[i]];
    return 2 * length;
}

bool g711aToAcc::Init(bool globalHeader)
{
    // Gives back any packet and encoder from an earlier Init before taking new ones.
    Release();
    m_packet = infra::CPacketManager::GetInstance().GetPacket(kPacketBytes);
    if (m_packet) {
        // Zeroing lets the first frame buffer start as silence.
        std::memset(m_packet->GetBuffer(), 0, size_t(m_packet->GetSize()));
        m_scratch = m_packet->GetBuffer() + kScratchOffset;
        OpenEncoder(globalHeader);
    }
    // m_state stays null when no packet was given or OpenEncoder failed, because OpenEncoder's
    // failure path clears it.
    if (!m_state)
        printf("init aac failed\n");
    return m_state != nullptr;
}

bool g711aToAcc::Reuse(bool globalHeader)
{
    if (!m_state)
        return Init(globalHeader);
    // globalHeader is not compared with the open encoder's, so the caller must pass the same value
    // as before.
    m_pending = 0;
    m_samplesIn = 0;
    return true;
}

bool g711aToAcc::OpenEncoder(bool globalHeader)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!ctx) {
        printf("failed to open the AAC encoder\n");
        return false;
    }
    auto* state = new AacEncoderState;
    ctx->sample_rate = int(state->sampleRate);
    av_channel_layout_default(&ctx->ch_layout, int(state->channels));
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->bit_rate = kAacBitRate;
    ctx->profile = FF_PROFILE_AAC_LOW;
    ctx->time_base = AVRational{1, int(state->sampleRate)};
    if (globalHeader)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    state->encoder = ctx;
    // The frame_size * 2 bytes check makes sure one encoder frame fits the 2048-byte frame buffer.
    bool ok = avcodec_open2(ctx, codec, nullptr) >= 0 && ctx->frame_size > 0 &&
              ctx->frame_size * int(state->bitsPerSample / 8) <= kFrameBytesMax;
    if (ok) {
        state->inputSamples = (unsigned long)ctx->frame_size;
        state->maxOutputBytes = kMaxAacFrameBytes;
        state->frameBuffer = m_packet->GetBuffer() + kFrameOffset;
        state->frame = av_frame_alloc();
        state->packet = av_packet_alloc();
        ok = state->frame && state->packet;
        if (ok) {
            state->frame->nb_samples = ctx->frame_size;
            state->frame->format = ctx->sample_fmt;
            ok = av_channel_layout_copy(&state->frame->ch_layout, &ctx->ch_layout) >= 0 &&
                 av_frame_get_buffer(state->frame, 0) >= 0;
        }
    }
    // Stored even on failure so CloseEncoder can free whatever part was made.
    m_state = state;
    if (!ok) {
        printf("failed to open the AAC encoder\n");
        CloseEncoder();
    }
    return ok;
}

void g711aToAcc::CloseEncoder()
{
    if (!m_state)
        return;
    avcodec_free_context(&m_state->encoder);
    av_frame_free(&m_state->frame);
    av_packet_free(&m_state->packet);
    delete m_state;
    m_state = nullptr;
}

void g711aToAcc::Release()
{
    CloseEncoder();
    if (m_packet)
        m_packet->Release();
    m_packet = nullptr;
    m_scratch = nullptr;
    m_pending = 0;
    m_samplesIn = 0;
}

int g711aToAcc::Encode(const unsigned char* input, int length, unsigned char* output, bool rawPcm,
                       const FrameSink& sink)
{
    // A length of 0 passes here, but for A-law it is then refused by G711aToPcm.
    if (length > kMaxInputBytes || length < 0) {
        printf("bufSize (<=1920) : %d\n", length);
        return kRefused;
    }
    if (!m_state || !output)
        return kRefused;
    std::memset(m_scratch, 0, kScratchBytes);
    const int frameBytes = int(m_state->bitsPerSample / 8 * m_state->inputSamples);
    int pcmBytes;
    if (rawPcm) {
        if (length > 0 && !input)
            return kRefused;
        if (length > 0)
            std::memcpy(m_scratch, input, size_t(length));
        pcmBytes = length;
    } else {
        const int capacity = kScratchBytes;
        pcmBytes = G711aToPcm(reinterpret_cast<short*>(m_scratch), &capacity, input, length);
        if (pcmBytes < 0) {
            printf(" G711A -> PCM  fail : %d\n", pcmBytes);
            return kRefused;
        }
    }

    // Encode every frame this block completes, so the frame buffer never holds more than one frame.
    int result = kCollected;
    int used = 0;
    // Example: with m_pending 1500 and a 3840-byte block, 548 bytes complete one frame, the next
    // 2048 complete another, and the last 1244 are kept as m_pending.
    while (m_pending + (pcmBytes - used) >= frameBytes) {
        const int take = frameBytes - m_pending;
        std::memcpy(m_state->frameBuffer + m_pending, m_scratch + used, size_t(take));
        used += take;
        m_pending = 0;
        result = EncodeFrame(output, sink);
        // The rest of the block is dropped, and m_pending is left at 0.
        if (result < 0)
            return result;
    }
    std::memcpy(m_state->frameBuffer + m_pending, m_scratch + used, size_t(pcmBytes - used));
    m_pending += pcmBytes - used;
    return result;
}

int g711aToAcc::EncodeFrame(unsigned char* output, const FrameSink& sink)
{
    AVFrame* frame = m_state->frame;
    int ret = av_frame_make_writable(frame);
    if (ret < 0)
        return ret;
    const auto* samples = reinterpret_cast<const short*>(m_state->frameBuffer);
    auto* plane = reinterpret_cast<float*>(frame->data[0]);
    // Divides by 32768, so 16-bit samples map into [-1, 1).
    for (unsigned long i = 0; i < m_state->inputSamples; ++i)
        plane[i] = float(samples[i]) / 32768.0f;
    // pts counts input samples, which fits the 1/8000 time base set in OpenEncoder.
    frame->pts = m_samplesIn;
    m_samplesIn += (long long)m_state->inputSamples;
    std::memset(m_state->frameBuffer, 0, size_t(m_state->inputSamples * 2));

    ret = avcodec_send_frame(m_state->encoder, frame);
    if (ret < 0)
        return ret;
    int last = 0;
    for (;;) {
        ret = avcodec_receive_packet(m_state->encoder, m_state->packet);
        // When the encoder has no more packets, returns the size of the last packet, or 0 when
        // there was none.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return last;
        if (ret < 0)
            return ret;
        const int size = m_state->packet->size;
        // A packet over 768 bytes is refused, so output never receives more than
        // kMaxAacFrameBytes.
        if (size > int(m_state->maxOutputBytes)) {
            av_packet_unref(m_state->packet);
            return AVERROR(ERANGE);
        }
        std::memcpy(output, m_state->packet->data, size_t(size));
        av_packet_unref(m_state->packet);
        // Each packet overwrites output, so the sink must use the bytes before the next packet
        // arrives.
        if (sink)
            sink(output, size);
        last = size;
    }
}
