/*
 * Builds test input for the MP4 writer tests: an A-law tone, one byte stream that interleaves an
 * encoded clip with audio blocks by timestamp, StreamFrame records that own their payload, and
 * text from running ffprobe and ffmpeg on a written file. BuildStream walks the video frames in
 * decode order and, before each one, writes every audio block whose start time has been reached.
 */
#include "StreamFixture.h"

#include "MediaFrame.h"

#include <algorithm>

namespace mp4test {

std::vector<int16_t> Tone(int samples)
{
    return testmedia::sine(8000, 440, samples, 8000);
}

std::vector<uint8_t> ToALaw(const std::vector<int16_t>& pcm)
{
    return testmedia::encodeG711(AV_CODEC_ID_PCM_ALAW, pcm);
}

std::vector<uint8_t> BuildStream(const EncodedVideo& video, int fps, const std::vector<uint8_t>& audio,
                                 int audioBlockBytes, bool pcm16)
{
    using mediaframe::MediaCodec;
    std::vector<uint8_t> out;
    // Every timestamp in the stream counts in milliseconds from this fixed base.
    const uint64_t t0 = 1700000000000ull;
    // At 8000 mono samples a second, A-law takes 1 byte per sample (8 per ms) and PCM16 takes 2
    // bytes (16 per ms), so a block's time is its byte offset divided by this.
    const size_t bytesPerMs = pcm16 ? 16 : 8;
    size_t audioAt = 0;
    // Audio blocks that start at or before limitMs.
    auto addAudioUpTo = [&](uint64_t limitMs) {
        // A block size of zero or less adds no audio. Example: with 160-byte A-law blocks at 25
        // fps, the block at byte 320 starts at t0 + 40, which equals frame 1's time, so it is
        // written just before frame 1.
        while (audioBlockBytes > 0 && audioAt < audio.size() && t0 + audioAt / bytesPerMs <= limitMs) {
            const size_t n = std::min(size_t(audioBlockBytes), audio.size() - audioAt);
            testmedia::appendAudio(
                out, pcm16 ? MediaCodec::Pcm16 : MediaCodec::G711A, 8000, 1, t0 + audioAt / bytesPerMs,
                std::vector<uint8_t>(audio.begin() + long(audioAt), audio.begin() + long(audioAt + n)));
            audioAt += n;
        }
    };
    for (size_t i = 0; i < video.frames.size(); ++i) {
        const uint64_t tv = t0 + i * 1000 / uint64_t(fps);
        addAudioUpTo(tv);
        testmedia::appendVideo(out, video, i, tv);
    }
    addAudioUpTo(UINT64_MAX); // the audio after the last video frame
    return out;
}

OwnedFrame VideoRecord(const std::vector<uint8_t>& annexB, bool key, bool hevc, int width, int height,
                       int rateCode)
{
    OwnedFrame f;
    // The payload is copied, but frame.data stays unset until get() points it at this copy, so
    // call get() once the OwnedFrame is in its final place.
    f.bytes = annexB;
    f.frame.mediaType = STREAM_MEDIA_VIDEO;
    f.frame.videoSize = int32_t(annexB.size());
    f.frame.keyFlag = key ? STREAM_KEY_FRAME : 1;
    f.frame.codec = hevc ? STREAM_CODEC_H265 : STREAM_CODEC_H264;
    f.frame.width = width;
    f.frame.height = height;
    f.frame.frameRate = rateCode;
    return f;
}

OwnedFrame AudioRecord(const uint8_t* data, int length, bool pcm16)
{
    OwnedFrame f;
    f.bytes.assign(data, data + length);
    f.frame.mediaType = STREAM_MEDIA_AUDIO;
    f.frame.audioLength = length + 8;
    f.frame.audioEncoding = pcm16 ? STREAM_AUDIO_PCM16 : STREAM_AUDIO_G711A;
    return f;
}

std::string ProbeJson(const std::string& path)
{
    return testmedia::runCommand(
        "ffprobe -v error -print_format json -show_format -show_streams -show_packets '" + path +
        "' 2>/dev/null");
}

std::string DecodeErrors(const std::string& path)
{
    // The exit status goes into the text, so a failing ffmpeg never reads as silent.
    std::string out =
        testmedia::runCommand("ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1; echo \"exit $?\"");
    // The shell appends "exit N". Only a trailing "exit 0" is cut, so a clean run leaves just what
    // ffmpeg printed and a failing run keeps its status.
    const std::string clean = "exit 0";
    if (out.size() >= clean.size() && out.compare(out.size() - clean.size(), clean.size(), clean) == 0)
        out.erase(out.size() - clean.size());
    return out;
}

} // namespace mp4test
