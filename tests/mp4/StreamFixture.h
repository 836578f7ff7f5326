#pragma once
// Test and benchmark material for the MP4 library: H.264/H.265 clips encoded with libavcodec
// (Annex-B, no B-frames), G.711 A-law made by libavcodec's own encoder, streams in the shared frame
// format, and a way to run a command. No Qt, so the benchmark can use it too.

#include "StreamFrame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mp4test {

struct EncodedVideo {
    std::vector<std::vector<uint8_t>> frames; // Annex-B access units in decoding order
    std::vector<bool> key;
    int width = 0;
    int height = 0;
    bool hevc = false;
};

// Encodes `count` frames of a moving test picture; hevc picks libx265 over libx264. False (with a
// reason) when the encoder is missing or fails.
bool EncodeVideo(bool hevc, int width, int height, int fps, int count, int gop, EncodedVideo* out,
                 std::string* error);

// A 440 Hz tone (16-bit, 8000 Hz mono) and its A-law form from libavcodec's pcm_alaw encoder.
std::vector<int16_t> MakeTone(int samples);
std::vector<uint8_t> ToALaw(const std::vector<int16_t>& pcm);

// Interleaves the clip and the audio by time into the shared stream frame format: video frame i at
// i * 1000 / fps ms, audio in blocks of audioBlockBytes (A-law bytes, or PCM16 bytes when pcm16), each
// block before the first video frame later than its start, the rest after the last video frame.
std::vector<uint8_t> BuildStream(const EncodedVideo& video, int fps, const std::vector<uint8_t>& audio,
                                 int audioBlockBytes, bool pcm16 = false);

// StreamFrame records with their own writable payloads, as a caller of WriteFrame would keep them.
struct OwnedFrame {
    StreamFrame frame{};
    std::vector<uint8_t> bytes;
    StreamFrame* get()
    {
        frame.data = bytes.data();
        return &frame;
    }
};
OwnedFrame VideoRecord(const std::vector<uint8_t>& annexB, bool key, bool hevc, int width, int height,
                       int rateCode);
OwnedFrame AudioRecord(const uint8_t* data, int length, bool pcm16);

// Runs argv (searching PATH), captures stdout and stderr; returns the exit status, -1 when it could
// not run.
int RunCommand(const std::vector<std::string>& argv, std::string* out, std::string* err);

std::vector<uint8_t> ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace mp4test
