/*
 * Produces test material for the MP4 tests. libavcodec encodes a moving synthetic picture to H.264
 * or H.265 and a sine tone to A-law. BuildStream then interleaves both by timestamp into the
 * mediaframe stream through appendFrame, and the Record helpers wrap payloads as StreamFrame
 * records. RunCommand spawns a process with posix_spawnp, gathers its stdout and stderr through
 * poll until both pipes close, then reaps it. Every libavcodec object is allocated and freed
 * inside the one function that uses it, so calls share no state.
 */
#include "StreamFixture.h"

#include "MediaFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace mp4test {

namespace {

// Pulls every packet the encoder has ready. EAGAIN (more input needed) and EOF (after a flush)
// both count as success. Each packet is copied with its key flag, so frames and key stay the same
// length and index-aligned.
bool Drain(AVCodecContext* ctx, AVPacket* pkt, EncodedVideo* out)
{
    for (;;) {
        const int ret = avcodec_receive_packet(ctx, pkt);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        if (ret < 0)
            return false;
        out->frames.emplace_back(pkt->data, pkt->data + pkt->size);
        out->key.push_back((pkt->flags & AV_PKT_FLAG_KEY) != 0);
        av_packet_unref(pkt);
    }
}

} // namespace

bool EncodeVideo(bool hevc, int width, int height, int fps, int count, int gop, EncodedVideo* out,
                 std::string* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!codec) {
        *error = hevc ? "libx265 missing" : "libx264 missing";
        return false;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, fps};
    ctx->framerate = AVRational{fps, 1};
    ctx->gop_size = gop;
    // With no B-frames the packets come out in display order, so frame i can be given time i / fps
    // in BuildStream.
    ctx->max_b_frames = 0;
    ctx->thread_count = 2;
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    if (hevc)
        av_opt_set(ctx->priv_data, "x265-params", "log-level=none:bframes=0:repeat-headers=1", 0);
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        *error = "encoder did not open";
        avcodec_free_context(&ctx);
        return false;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = ctx->pix_fmt;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVPacket* pkt = av_packet_alloc();
    out->frames.clear();
    out->key.clear();
    out->width = width;
    out->height = height;
    out->hevc = hevc;
    bool ok = true;
    // Stops at the first failed send or drain, and ok then skips the flush below.
    for (int i = 0; i < count && ok; ++i) {
        av_frame_make_writable(frame);
        // Luma x + y + 3i shifts the pattern by 3 per frame, giving the encoder motion to code.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame->data[0][y * frame->linesize[0] + x] = uint8_t(x + y + i * 3);
        // The chroma planes are half size in each direction for YUV420P.
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x) {
                frame->data[1][y * frame->linesize[1] + x] = uint8_t(128 + y + i);
                frame->data[2][y * frame->linesize[2] + x] = uint8_t(64 + x + i * 2);
            }
        frame->pts = i;
        ok = avcodec_send_frame(ctx, frame) >= 0 && Drain(ctx, pkt, out);
    }
    // Sending nullptr flushes the encoder. The last Drain collects the delayed packets and ends at
    // AVERROR_EOF.
    ok = ok && avcodec_send_frame(ctx, nullptr) >= 0 && Drain(ctx, pkt, out);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    if (!ok)
        *error = "encoding failed";
    return ok;
}

std::vector<int16_t> MakeTone(int samples)
{
    // A zero or negative count gives an empty tone.
    std::vector<int16_t> pcm(size_t(samples > 0 ? samples : 0));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(8000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / 8000.0));
    return pcm;
}

std::vector<uint8_t> ToALaw(const std::vector<int16_t>& pcm)
{
    std::vector<uint8_t> out;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_ALAW);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = 8000;
    ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&ctx->ch_layout, 1);
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return out;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = 8000;
    av_channel_layout_default(&frame->ch_layout, 1);
    // All samples go in one frame. pcm_alaw gives one byte per sample, so the output length equals
    // pcm.size().
    frame->nb_samples = int(pcm.size());
    AVPacket* pkt = av_packet_alloc();
    if (!pcm.empty() && av_frame_get_buffer(frame, 0) >= 0) {
        // Two bytes per 16-bit sample.
        std::memcpy(frame->data[0], pcm.data(), pcm.size() * 2);
        if (avcodec_send_frame(ctx, frame) >= 0)
            while (avcodec_receive_packet(ctx, pkt) >= 0) {
                out.insert(out.end(), pkt->data, pkt->data + pkt->size);
                av_packet_unref(pkt);
            }
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}

std::vector<uint8_t> BuildStream(const EncodedVideo& video, int fps, const std::vector<uint8_t>& audio,
                                 int audioBlockBytes, bool pcm16)
{
    using namespace mediaframe;
    std::vector<uint8_t> out;
    const uint64_t t0 = 1700000000000ull;
    const int bytesPerSample = pcm16 ? 2 : 1;
    size_t audioAt = 0;
    // Audio blocks that start at or before limitMs.
    auto addAudioUpTo = [&](uint64_t limitMs) {
        // An audio block's time is its sample index divided by 8, which is milliseconds at 8000
        // Hz. A-law offset 1600 gives t0 + 200 ms, and PCM16 offset 1600 is sample 800, giving t0
        // + 100 ms. A nonpositive audioBlockBytes writes no audio at all.
        while (audioBlockBytes > 0 && audioAt < audio.size() &&
               t0 + audioAt / size_t(bytesPerSample) / 8 <= limitMs) {
            // The last block may be shorter than audioBlockBytes.
            const size_t n = std::min(size_t(audioBlockBytes), audio.size() - audioAt);
            FrameHeader a;
            a.codec = pcm16 ? MediaCodec::Pcm16 : MediaCodec::G711A;
            a.channels = 1;
            a.sampleRate = 8000;
            a.timeMs = t0 + audioAt / size_t(bytesPerSample) / 8;
            a.payloadLen = uint32_t(n);
            appendFrame(a, audio.data() + audioAt, n, out);
            audioAt += n;
        }
    };
    for (size_t i = 0; i < video.frames.size(); ++i) {
        // Integer division floors the time: fps 25 puts frame 3 at t0 + 120 ms, and fps 30 puts
        // frame 1 at t0 + 33 ms.
        const uint64_t tv = t0 + i * 1000 / uint64_t(fps);
        // Audio blocks starting at or before this video frame's time are written ahead of it.
        addAudioUpTo(tv);
        FrameHeader v;
        v.codec = video.hevc ? MediaCodec::H265 : MediaCodec::H264;
        v.keyFrame = video.key[i];
        v.width = uint16_t(video.width);
        v.height = uint16_t(video.height);
        v.timeMs = tv;
        v.payloadLen = uint32_t(video.frames[i].size());
        appendFrame(v, video.frames[i].data(), video.frames[i].size(), out);
    }
    addAudioUpTo(UINT64_MAX); // the audio after the last video frame
    return out;
}

OwnedFrame VideoRecord(const std::vector<uint8_t>& annexB, bool key, bool hevc, int width, int height,
                       int rateCode)
{
    OwnedFrame f;
    f.bytes = annexB;
    f.frame.mediaType = STREAM_MEDIA_VIDEO;
    f.frame.videoSize = int32_t(annexB.size());
    // videoSize counts the whole Annex-B access unit, start codes included.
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
    // Reported as the payload length plus 8, the form in which the stream reader's audio records
    // report length.
    f.frame.audioLength = length + 8;
    f.frame.audioEncoding = pcm16 ? STREAM_AUDIO_PCM16 : STREAM_AUDIO_G711A;
    return f;
}

int RunCommand(const std::vector<std::string>& argv, std::string* out, std::string* err)
{
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0)
        return -1;
    // When the second pipe fails, the first pipe's two ends are closed before returning.
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the write ends become stdout and stderr, the read ends are closed, and stdin
    // comes from /dev/null so the child cannot wait on input.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends, so each read returns 0 once every writer in the child has
    // exited.
    close(outPipe[1]);
    close(errPipe[1]);
    std::string* sinks[2] = {out, err};
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    // Both pipes are polled together so a full stderr pipe cannot stall the child while stdout is
    // being read. The loop ends when both reach end of file or poll fails.
    while (rc == 0 && open > 0) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is included so a closed pipe is still read and yields the 0 that retires it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[65536];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                if (sinks[i])
                    sinks[i]->append(buf, size_t(n));
            } else {
                // A negative fd makes poll ignore that entry from then on.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal reports -1, just as a failed spawn does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty vector. The extra parentheses keep this from parsing as a
    // function declaration.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // True only if the file opened and every byte was written.
    return bool(out);
}

} // namespace mp4test
