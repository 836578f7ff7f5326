#pragma once
// MP4-specific test material on top of the decoder library's test media (clips from libx264 and
// libx265, G.711 from libavcodec): video and audio interleaved into one device stream, StreamFrame
// records as a caller of WriteFrame keeps them, and ffprobe/ffmpeg views of a written file. No Qt,
// so the benchmark uses it too.

#include "StreamFrame.h"
#include "TestMedia.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mp4test {

using testmedia::EncodedVideo;

// 16-bit 8000 Hz mono samples of a 440 Hz tone, and their A-law form.
std::vector<int16_t> Tone(int samples);
std::vector<uint8_t> ToALaw(const std::vector<int16_t>& pcm);

// Interleaves the clip and the audio by time into the shared stream frame format: video frame i at
// i * 1000 / fps ms, audio in blocks of audioBlockBytes (A-law bytes, or PCM16 bytes when pcm16), each
// block before the first video frame later than its start, the rest after the last video frame.
std::vector<uint8_t> BuildStream(const EncodedVideo& video, int fps, const std::vector<uint8_t>& audio,
                                 int audioBlockBytes, bool pcm16 = false);

// A StreamFrame with its own writable payload.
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

// ffprobe's JSON of format, streams and packets; empty when ffprobe failed.
std::string ProbeJson(const std::string& path);
// What `ffmpeg -v error` says while decoding the whole file: empty when it decodes cleanly.
std::string DecodeErrors(const std::string& path);

} // namespace mp4test
