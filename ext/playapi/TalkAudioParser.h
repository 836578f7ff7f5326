#pragma once
// Device talk audio as a talk port receives it, one block per PlayApi_InputData call: either talk
// frames (8-byte header, then the payload; several may follow each other in one block)
//
//   offset 0: 00 00 01 F0   4: codec (14 A-law, 10 mu-law, 7 8-bit PCM, 12 16-bit PCM)   5: 2
//   offset 6: payload length, little-endian 16 bits
//
// or bare G.711 A-law without any header. All of it is 8000 Hz mono. Pure functions, called by the
// talk port's decode thread; the pieces point into the caller's block.

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace playapi {

constexpr int kTalkSampleRateHz = 8000;
constexpr size_t kTalkHeaderBytes = 8;

struct TalkAudio {
    AVCodecID codec = AV_CODEC_ID_NONE;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Splits one block. Returns false when part of it was damaged (an unknown codec, a length beyond the
// block, bytes after the last frame that are no frame); the good frames before the damage are kept.
bool splitTalkBlock(const uint8_t* data, size_t len, std::vector<TalkAudio>& out);

bool startsWithTalkHeader(const uint8_t* data, size_t len);

} // namespace playapi
