#pragma once
// The bare libavcodec reference of the decoding benchmarks: the send / receive loop over access units
// already in padded packets, with the thread count and thread type a port of the decoder library takes
// for the same stream, so both sides decode the same packets with the same threads.

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The thread count a port of the decoder library takes for a stream of this codec and size: a decoder
// of the library opened on the stream's first key frame.
int portThreads(AVCodecID codec, int width, int height, const uint8_t* keyFrame, size_t size);

// Decodes every packet once with libavcodec (threads as given, frame and slice threading as the
// library sets them) and never drains, like a live port. The pictures it gave; -1 when the decoder
// would not open.
long bareDecode(AVCodecID codec, int threads, const std::vector<Packet>& packets);

} // namespace bench
