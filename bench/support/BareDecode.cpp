/*
 * Runs libavcodec directly as the reference side of the decoding benchmarks. portThreads reads the
 * thread count and type the library's own VideoDecoder settles on, and BareDecoder is built with
 * them so both sides use the same threads. Packets from makePacket go through decode or
 * decodePaced into the send / receive loop, which counts each picture and passes it to the hook.
 * Nothing is drained at the end, as with a live stream.
 */
#include "BareDecode.h"

#include "Picture.h"
#include "VideoDecoder.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace bench {

Packet makePacket(const uint8_t* data, size_t size, bool key)
{
    // av_new_packet adds zeroed input padding past size; on either failure a null Packet is
    // returned.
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
    // Decoding this one key frame is what makes threads() and threadType() report a live port's
    // choice; the pictures are discarded.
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
    // Both bits give "frame+slice"; neither gives an empty string.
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

BareDecoder::BareDecoder(AVCodecID codec, PortThreads threads)
{
    const AVCodec* dec = avcodec_find_decoder(codec);
    m_ctx = avcodec_alloc_context3(dec);
    m_ctx->thread_count = threads.count;
    m_ctx->thread_type = threads.type;
    // On failure m_ctx becomes null, which open() reports.
    if (avcodec_open2(m_ctx, dec, nullptr) < 0)
        avcodec_free_context(&m_ctx);
    m_frame = av_frame_alloc();
}

BareDecoder::~BareDecoder()
{
    av_frame_free(&m_frame);
    avcodec_free_context(&m_ctx);
}

void BareDecoder::decode(const AVPacket* p)
{
    // EAGAIN means pictures must be read before more input is taken, so receive drains them and
    // the same packet is sent again.
    if (avcodec_send_packet(m_ctx, p) == AVERROR(EAGAIN)) {
        receive();
        avcodec_send_packet(m_ctx, p);
    }
    receive();
}

void BareDecoder::decodePaced(const std::vector<Packet>& packets, int fps, double seconds,
                              double delaySeconds)
{
    if (packets.empty() || fps <= 0)
        return;
    // For fps 25 and seconds 2: interval 40 ms, count 50, and packets[k % size] feeds a 10-packet
    // list five times.
    const auto interval = std::chrono::nanoseconds(1000000000 / fps);
    const long count = long(seconds * fps);
    const auto delay =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(delaySeconds));
    const auto start = std::chrono::steady_clock::now() + delay;
    const auto startOnTheWallClock = std::chrono::system_clock::now() + delay;
    AVPacket* stamped = av_packet_alloc();
    for (long k = 0; k < count && stamped; ++k) {
        std::this_thread::sleep_until(start + k * interval);
        if (av_packet_ref(stamped, packets[size_t(k) % packets.size()].get()) < 0)
            break;
        stamped->pts = std::chrono::duration_cast<std::chrono::milliseconds>(
                           (startOnTheWallClock + k * interval).time_since_epoch())
                           .count();
        decode(stamped);
        av_packet_unref(stamped);
    }
    av_packet_free(&stamped);
}

void BareDecoder::receive()
{
    // Stops at the first result that is not a picture; unref hands each buffer back before the
    // next receive.
    while (avcodec_receive_frame(m_ctx, m_frame) == 0) {
        ++m_pictures;
        if (m_hook)
            m_hook(m_frame);
        av_frame_unref(m_frame);
    }
}

long bareDecode(AVCodecID codec, PortThreads threads, const std::vector<Packet>& packets)
{
    BareDecoder decoder(codec, threads);
    if (!decoder.open())
        return -1;
    for (const Packet& p : packets)
        decoder.decode(p.get());
    return decoder.pictures();
}

} // namespace bench
