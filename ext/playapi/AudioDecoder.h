#pragma once
// Audio of one port (G.711 A-law and mu-law, PCM, and whatever audio a container file carries) decoded
// with libavcodec to interleaved signed 16-bit samples. Opened again when the codec, rate or channel
// count changes. Used only by the port's decode thread.

#include "EncodedFrame.h"
#include "FfmpegPtr.h"

#include <vector>

namespace playapi {

class AudioDecoder {
public:
    explicit AudioDecoder(int port) : m_port(port) {}

    // Appends the decoded samples of one block to out (interleaved). Sets the rate and channel count of
    // what it appended. False when the block could not be decoded.
    bool decode(const EncodedFrame& f, std::vector<int16_t>& out, int* sampleRate, int* channels);

private:
    bool open(const EncodedFrame& f);

    int m_port;
    AVCodecID m_codec = AV_CODEC_ID_NONE;
    int m_rate = 0;
    int m_channels = 0;
    CodecContextPtr m_ctx;
    PacketPtr m_pkt;
    FramePtr m_frame;
    SwrPtr m_swr;
    AVSampleFormat m_swrFormat = AV_SAMPLE_FMT_NONE;
};

} // namespace playapi
