#pragma once
// The bare libavcodec reference of the decoding benchmarks: the send / receive loop over access units
// already in padded packets, with the thread count and thread type a port of the decoder library takes
// for the same stream, so both sides decode the same packets with the same threads.

#include <cstddef>
#include <cstdint>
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

// Decodes every packet once with libavcodec (with the threads given) and never drains, like a live
// port. The pictures it gave; -1 when the decoder would not open.
long bareDecode(AVCodecID codec, PortThreads threads, const std::vector<Packet>& packets);

// The same decoder fed as a stream arrives: packet k (the packets repeated in a loop) at k / fps seconds
// after the start on a steady clock, sleeping in between, for the given seconds. The pictures it gave;
// -1 when the decoder would not open or there is nothing to feed.
long pacedDecode(AVCodecID codec, PortThreads threads, const std::vector<Packet>& packets, int fps,
                 double seconds);

} // namespace bench
