/*
 * Splits a talk block into pieces that point into it: a block without a talk header becomes one
 * A-law piece, and a block with one is walked header by header.
 */
#include "TalkAudioParser.h"

namespace playapi {

namespace {
AVCodecID talkCodec(uint8_t code)
{
    switch (code) {
    case 14:
        return AV_CODEC_ID_PCM_ALAW;
    case 10:
        return AV_CODEC_ID_PCM_MULAW;
    case 7:
        return AV_CODEC_ID_PCM_U8;
    case 12:
        return AV_CODEC_ID_PCM_S16LE;
    default:
        return AV_CODEC_ID_NONE;
    }
}
} // namespace

bool startsWithTalkHeader(const uint8_t* d, size_t len)
{
    return len >= kTalkHeaderBytes && d[0] == 0 && d[1] == 0 && d[2] == 1 && d[3] == 0xF0;
}

bool splitTalkBlock(const uint8_t* data, size_t len, std::vector<TalkAudio>& out)
{
    if (len == 0)
        return true;
    if (!startsWithTalkHeader(data, len)) {
        out.push_back({AV_CODEC_ID_PCM_ALAW, data, len});
        return true;
    }
    size_t pos = 0;
    // Stops with false at the first damage; pieces already pushed stay in out.
    while (pos < len) {
        if (!startsWithTalkHeader(data + pos, len - pos))
            return false;
        const uint8_t* h = data + pos;
        const AVCodecID codec = talkCodec(h[4]);
        // The bytes 0x40 0x01 give 0x40 | 0x100 = 320.
        const size_t n = static_cast<size_t>(h[6]) | (static_cast<size_t>(h[7]) << 8);
        // Subtracting from the remaining length, rather than adding to pos, cannot overflow;
        // zero-length frames push nothing but are still stepped over.
        if (codec == AV_CODEC_ID_NONE || n > len - pos - kTalkHeaderBytes)
            return false;
        if (n > 0)
            out.push_back({codec, h + kTalkHeaderBytes, n});
        pos += kTalkHeaderBytes + n;
    }
    return true;
}

} // namespace playapi
