#pragma once
// Whether libavcodec's H.264 or H.265 decoder takes a key frame with its errors made fatal: it checks
// the frame's parameter sets in full and refuses out-of-range counts that the MP4 muxer's own
// parameter-set writer would loop over for minutes when the file is closed. The decoder reads only the
// H.265 parameter sets of the base layer with a valid header, while the muxer reads them all: a frame
// with any other H.265 parameter set is refused unread.
//
// A decoder per codec is made on the first check of that codec and kept; every check starts from a
// flushed decoder. A writer has its own (it checks one frame, with fresh decoders); a caller that
// lends one check to many writers in turn (Mp4Codecs) lets parameter sets of earlier frames stay
// known to the decoder. One thread at a time.
#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class KeyFrameCheck {
public:
    KeyFrameCheck() = default;
    ~KeyFrameCheck();
    KeyFrameCheck(const KeyFrameCheck&) = delete;
    KeyFrameCheck& operator=(const KeyFrameCheck&) = delete;

    // False when the decoder refuses the frame, or cannot be made.
    bool Accepts(bool hevc, const uint8_t* data, int size);

private:
    AVCodecContext* Decoder(bool hevc);

    AVCodecContext* m_decoders[2] = {}; // H.264, H.265
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
};
