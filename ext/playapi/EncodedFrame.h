#pragma once
// One unit of compressed media as the sources hand it to the decoders and the recorder: a video access
// unit in Annex-B form, or a block of audio.

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

struct AVCodecParameters;

namespace playapi {

struct EncodedFrame {
    AVCodecID codec = AV_CODEC_ID_NONE;
    bool video = false;
    bool key = false;
    int width = 0; // video: the size the source announces (0 when unknown)
    int height = 0;
    int sampleRate = 0; // audio
    int channels = 0;
    int64_t timeMs = 0;
    bool hasTime = false;                      // timeMs is meaningful
    bool absoluteTime = false;                 // timeMs counts from 1970
    const AVCodecParameters* params = nullptr; // audio from containers: the decoder's set-up (extradata)
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Largest picture a port decodes (12 megapixels: the biggest surveillance cameras); larger streams are
// refused rather than allowed to exhaust memory.
constexpr int64_t kMaxPixels = 4096LL * 3072;

} // namespace playapi
