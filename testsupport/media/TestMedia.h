#pragma once
// Test media for the decoder library: a recognisable picture, encoded with libavcodec (libx264 /
// libx265), wrapped in the stream frame format or written as files.
//
// The picture: a top band of 12 blocks that spell the frame's index in binary (white 1, black 0), below
// it 8 vertical bars of known luma, and chroma in quadrants (U low left / high right, V low top / high
// bottom). Each part survives lossy coding, so a decoded picture tells its index and whether it is
// the picture that was encoded.

#include "EncodedFrame.h"
#include "MediaFrame.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace testmedia {

constexpr int kIndexBits = 12;
constexpr int kBars = 8;
inline int barLuma(int i)
{
    return 16 + i * 30;
}

// Draws the pattern of frame `index` into I420 (or, with chroma444, 4:4:4) planes.
void drawPattern(uint8_t* y, int yStride, uint8_t* u, uint8_t* v, int cStride, int width, int height,
                 int index, bool chroma444 = false);

struct PatternReading {
    int index = -1;      // -1 when the code is unreadable
    bool bars = false;   // luma bars within tolerance
    bool chroma = false; // chroma quadrants within tolerance
    std::string why;     // what did not match
};
// Reads a tightly packed I420 picture (of the size given).
PatternReading readPattern(const uint8_t* i420, int width, int height);

struct EncodedVideo {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> frames; // Annex-B access units, in decode order
    std::vector<bool> key;
};

// Encodes `count` frames of the pattern (indices first..first+count-1) with a key frame every `gop`.
// False with the reason when the encoder is missing or fails. chroma444 makes a 4:4:4 stream (H.264).
bool encodePattern(AVCodecID codec, int width, int height, int count, int gop, EncodedVideo& out,
                   std::string* error, int first = 0, bool chroma444 = false);

mediaframe::MediaCodec frameCodec(AVCodecID codec);

// Frame i of the video played again and again, as the decoder library's recorder takes it: picture
// i % count at t0Ms + i * intervalMs, wall-clock time. It points into video.
playapi::EncodedFrame recorderFrame(const EncodedVideo& video, int i, int64_t t0Ms, int intervalMs);

// The video as a frame-format stream, frame i at t0Ms + i * intervalMs.
std::vector<uint8_t> frameStream(const EncodedVideo& video, uint64_t t0Ms, int intervalMs);
void appendVideo(std::vector<uint8_t>& out, const EncodedVideo& video, size_t i, uint64_t timeMs);
void appendAudio(std::vector<uint8_t>& out, mediaframe::MediaCodec codec, int sampleRate, int channels,
                 uint64_t timeMs, const std::vector<uint8_t>& payload);
// The video's access units back to back (a raw .h264 / .h265 file).
std::vector<uint8_t> annexB(const EncodedVideo& video);

// What a hostile source sends to make a decoder allocate: H.264 access units (SPS, PPS, an IDR slice
// of filler) whose parameter sets announce a picture of width x height (multiples of 16).
EncodedVideo hugePictureH264(int width, int height, int count);

// The resident memory of this process now, and its peak so far, in MiB.
long residentMiB();
long peakResidentMiB();

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool readFile(const std::string& path, std::vector<uint8_t>& bytes);

// Runs a command, returns its standard output (empty on failure).
std::string runCommand(const std::string& command);
// ffprobe's view of a file's first video (or the given) stream: "codec,width,height,frames".
std::string probeVideo(const std::string& path);

// G.711 of a 16-bit sample, by libavcodec's encoders (for talk and audio tests).
std::vector<uint8_t> encodeG711(AVCodecID codec, const std::vector<int16_t>& samples);
std::vector<int16_t> decodeG711(AVCodecID codec, const std::vector<uint8_t>& bytes);
std::vector<int16_t> sine(int sampleRate, int hz, int count, int amplitude);

} // namespace testmedia
