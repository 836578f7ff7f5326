// Decodes N live streams at once through PlayApi_InputData to the display callback and prints the
// pictures per second beside N parallel `ffmpeg -threads 1 -i <same stream> -f null -` run on the same
// machine in the same run. The ratio is the figure: how the library's decoding of many ports compares
// with plain FFmpeg decoding the same streams one process each.
//
// The streams are made once with ffmpeg (moving test picture, H.264, no B-frames, key frame every 2 s,
// as cameras send) and kept beside the benchmark. Ports above D1 decode with two threads each, so the
// 1080p figures also show what the second thread buys.
//
// Usage: bench_playapi_decode [seconds of stream, default 10]

#include "MediaFrame.h"
#include "PlayApi.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using Clock = std::chrono::steady_clock;

struct Stream {
    std::string path;
    std::vector<uint8_t> frames; // the stream frame format
    int count = 0;
};

bool makeStream(const std::string& path, int w, int h, int seconds, int kbps)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0)
        return true;
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::to_string(w) + "x" +
                            std::to_string(h) + ":rate=25 -t " + std::to_string(seconds) +
                            " -c:v libx264 -preset veryfast -bf 0 -g 50 -b:v " + std::to_string(kbps) +
                            "k -x264-params repeat-headers=1 -f h264 '" + path + "'";
    return std::system(cmd.c_str()) == 0;
}

// Cuts the elementary stream into access units with libavformat and wraps them in the frame format.
bool loadStream(Stream& s, int w, int h)
{
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, s.path.c_str(), nullptr, nullptr) < 0)
        return false;
    AVPacket* pkt = av_packet_alloc();
    uint64_t t = 1'700'000'000'000ULL;
    while (av_read_frame(fmt, pkt) >= 0) {
        mediaframe::FrameHeader hd;
        hd.codec = mediaframe::MediaCodec::H264;
        hd.keyFrame = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
        hd.width = uint16_t(w);
        hd.height = uint16_t(h);
        hd.timeMs = t;
        hd.payloadLen = uint32_t(pkt->size);
        mediaframe::appendFrame(hd, pkt->data, size_t(pkt->size), s.frames);
        t += 40;
        ++s.count;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return s.count > 0;
}

std::atomic<long> g_pictures{0};
void onPicture(int, const char*, int, int, int, int, int, void*) { ++g_pictures; }

// Pictures per second of n ports fed from n threads.
double runOurs(const Stream& s, int n)
{
    g_pictures = 0;
    for (int p = 0; p < n; ++p) {
        if (!PlayApi_OpenStreamEx(p, 7680000, PLAYAPI_STREAM_LIVE, &onPicture, PLAYAPI_PICTURE_I420, nullptr) ||
            !PlayApi_StartPlay(p, nullptr)) {
            std::fprintf(stderr, "cannot open port %d\n", p);
            return 0;
        }
    }
    // A port decoding with two threads holds its last picture until the next frame: count one less.
    const long expected = long(n) * (s.count - 1);
    const auto start = Clock::now();
    std::vector<std::thread> feeders;
    for (int p = 0; p < n; ++p) {
        feeders.emplace_back([&s, p] {
            constexpr size_t kBlock = 64 * 1024; // a network read's worth
            size_t pos = 0;
            while (pos < s.frames.size()) {
                const size_t len = std::min(kBlock, s.frames.size() - pos);
                if (PlayApi_InputData(p, s.frames.data() + pos, int(len), 0))
                    pos += len;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    for (auto& f : feeders)
        f.join();
    while (g_pictures.load() < expected)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    for (int p = 0; p < n; ++p) {
        PlayApi_StopPlay(p);
        PlayApi_CloseStream(p);
    }
    return double(expected) / secs;
}

// Pictures per second of n ffmpeg processes decoding the same stream with one thread each.
double runFfmpeg(const Stream& s, int n)
{
    const auto start = Clock::now();
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            execlp("ffmpeg", "ffmpeg", "-v", "error", "-nostdin", "-threads", "1", "-i", s.path.c_str(), "-f", "null",
                   "-", static_cast<char*>(nullptr));
            _exit(127);
        }
        pids.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    return ok ? double(n) * s.count / secs : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    setenv("ZORVIK_AUDIO", "null", 1);
    const std::string dir = "playapi-media";
    mkdir(dir.c_str(), 0755);
    struct Case {
        const char* name;
        int w, h, kbps;
        std::vector<int> ns;
    } cases[] = {{"D1", 704, 576, 2000, {1, 16, 64}}, {"1080p", 1920, 1080, 4000, {1, 16}}};

    std::printf("%u cores; %d s streams, 25 pictures/s, H.264 without B-frames\n",
                std::thread::hardware_concurrency(), seconds);
    std::printf("%-6s %4s %14s %14s %7s\n", "stream", "N", "playapi pic/s", "ffmpeg pic/s", "ratio");
    for (const Case& c : cases) {
        Stream s;
        s.path = dir + "/" + c.name + "-" + std::to_string(seconds) + "s.h264";
        if (!makeStream(s.path, c.w, c.h, seconds, c.kbps) || !loadStream(s, c.w, c.h)) {
            std::fprintf(stderr, "cannot make the %s stream (needs ffmpeg with libx264)\n", c.name);
            return 1;
        }
        for (int n : c.ns) {
            const double ours = runOurs(s, n);
            const double ref = runFfmpeg(s, n);
            std::printf("%-6s %4d %14.0f %14.0f %7.2f\n", c.name, n, ours, ref, ref > 0 ? ours / ref : 0.0);
            std::fflush(stdout);
        }
    }
    return 0;
}
