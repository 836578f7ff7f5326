#pragma once
// The bare libavcodec reference of the decoding benchmarks: the send / receive loop over access units
// already in padded packets, with the thread count and thread type a port of the decoder library takes
// for the same stream, so both sides decode the same packets with the same threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace bench {

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// A padded packet holding a copy of the bytes.
Packet makePacket(const uint8_t* data, size_t size, bool key);

// How a live port of the decoder library decodes a stream of this codec and size: the thread count and
// thread type of a decoder of the library opened, as for a live stream, on the stream's first key frame.
struct PortThreads {
    int count = 1;
    int type = 0;
};
PortThreads portThreads(AVCodecID codec, int width, int height, const uint8_t* keyFrame, size_t size);
// "1 decoder thread", "2 decoder threads (slice)", "2 decoder threads (frame+slice)".
std::string describe(PortThreads threads);
// The same as libavcodec's thread_type option ("slice", "frame+slice"), for the ffmpeg tool.
std::string threadTypeOption(PortThreads threads);

// Called on the decoding thread with each picture, before the decoder takes it back.
using PictureHook = std::function<void(const AVFrame*)>;

// A libavcodec decoder with the threads given, opened at construction, that counts the pictures it
// gives and is never drained, like a live port. One thread at a time.
class BareDecoder {
public:
    BareDecoder(AVCodecID codec, PortThreads threads);
    ~BareDecoder();
    BareDecoder(const BareDecoder&) = delete;
    BareDecoder& operator=(const BareDecoder&) = delete;

    // False when the decoder would not open (then nothing may be decoded).
    bool open() const { return m_ctx != nullptr; }
    long pictures() const { return m_pictures; }
    void decode(const AVPacket* packet);
    // Fed as a stream arrives: packet k (the packets repeated in a loop) at delaySeconds + k / fps
    // seconds after the call on a steady clock, sleeping in between, for the given seconds. Each packet
    // carries as its pts the moment it was due, in ms since 1970 (a live stream's stamp), which the
    // picture made from it keeps.
    void decodePaced(const std::vector<Packet>& packets, int fps, double seconds, double delaySeconds = 0);
    // Runs with each picture from now on.
    void setPictureHook(PictureHook hook) { m_hook = std::move(hook); }

private:
    void receive();

    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    long m_pictures = 0;
    PictureHook m_hook;
};

// Decodes every packet once with a BareDecoder. The pictures it gave; -1 when the decoder would not
// open.
long bareDecode(AVCodecID codec, PortThreads threads, const std::vector<Packet>& packets);

} // namespace bench
