// The decoder library against libavcodec, decoding the same packets with the same threads.
//
// N live streams (N = 1 and 16 by default) of D1 and 1080p H.264 (and H.265 with --hevc) are decoded
// by three sides, and each side's figure is CPU time (user + system, every thread) per picture:
//  - playapi: N ports of the library opened as live streams, each fed the whole stream in 64 KB blocks
//    through PlayApi_InputData by its own thread, every picture reaching the planes callback (the
//    decoder's own planes, as the program's decode channels take them; --tight: the display callback's
//    tight I420 copy instead). Timed from opening the ports to closing them.
//  - libavcodec: N threads each running the bare loop (avcodec_send_packet / avcodec_receive_frame)
//    over the same access units, already in padded packets. Timed from opening the decoders to
//    freeing them. Like a live port it never drains, so both count the same pictures.
//  - ffmpeg: N `ffmpeg -threads T -f h264 -i <the same stream> -f null -` at once; its -benchmark
//    figures give its decode loop (which also reads and splits the file), its resource usage the
//    whole process (start-up and probing as well).
// Every decoder has the thread count a port of the library picks for the picture size (read from a
// playapi::VideoDecoder, so the references follow the library's rule) and the thread type it sets.
//
// The streams (moving test picture, no B-frames, a key frame every 2 s, a camera's bit rate) are
// encoded before any clock starts; both in-process sides get the bytes from memory. The sides run
// interleaved, in alternating order, for several repetitions; the table gives CPU and wall time per
// picture, the median and [min, max] of each side and the ratio of the medians.
//
// Usage: bench_playapi_decode [--quick] [--seconds S] [--reps R] [--streams 1,16] [--hevc] [--no-tool]
//                             [--profile SIDE]
//   default: 30 s streams, 5 repetitions, N = 1 and 16, H.264 only
//   --quick: 4 s streams, 2 repetitions, N = 1 and 4 (a smoke run)
//   --profile playapi|libavcodec: runs that side alone, for `perf record` (no comparison)
//   --no-tool: leaves the ffmpeg tool's side out (its columns read "-")
//   --tight: the library's pictures through the display callback (one tight copy each), not the planes

#include "BareDecode.h"
#include "FfmpegTool.h"
#include "FigureTable.h"
#include "Measure.h"
#include "PlayApi.h"
#include "TestMedia.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

struct Options {
    int seconds = 30;
    int reps = 5;
    std::vector<int> streams{1, 16};
    bool hevc = false;
    std::string profile; // the one side to run, when profiling
    bool tool = true;    // run the ffmpeg tool's side too
    bool planes = true;  // the library hands its planes (else the display callback's tight copy)
};

struct Size {
    const char* name;
    int width, height, kbps;
};
const Size kSizes[] = {{"D1", 704, 576, 2000}, {"1080p", 1920, 1080, 4000}};

using bench::Packet;

// One encoded stream in the three forms the sides take: a raw file for the tool, padded packets for the
// bare loop, the stream frame format for the library. All hold the same access units.
struct Clip {
    testmedia::EncodedVideo video;
    std::string path;
    std::vector<Packet> packets;
    std::vector<uint8_t> frameStream;
    bench::PortThreads threads; // a live port's decoder threads for this size
    long livePictures = 0;      // pictures a live decoder gives for the stream (no drain at the end)
};

const char* codecName(AVCodecID codec)
{
    return codec == AV_CODEC_ID_H264 ? "H.264" : "H.265";
}

// Encodes `seconds` of the tool's moving test picture and splits it into access units with
// libavformat, as the tool itself will.
bool makeClip(AVCodecID codec, const Size& size, int seconds, const std::string& dir, Clip& clip,
              std::string& error)
{
    const bool h264 = codec == AV_CODEC_ID_H264;
    clip.path = dir + "/" + size.name + (h264 ? ".h264" : ".h265");
    const std::string gop = "keyint=50:min-keyint=50:scenecut=0:bframes=0:repeat-headers=1";
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" + std::to_string(size.width) + "x" +
        std::to_string(size.height) + ":rate=25 -t " + std::to_string(seconds) + " -pix_fmt yuv420p " +
        (h264 ? "-c:v libx264 -x264-params " + gop : "-c:v libx265 -x265-params log-level=error:" + gop) +
        " -preset veryfast -b:v " + std::to_string(size.kbps) + "k -maxrate " + std::to_string(size.kbps) +
        "k -bufsize " + std::to_string(size.kbps) + "k -f " + (h264 ? "h264" : "hevc") + " '" + clip.path +
        "' 2>&1 && echo ok";
    const std::string said = testmedia::runCommand(command);
    if (said.size() < 2 || said.compare(said.size() - 2, 2, "ok") != 0) {
        error = "cannot encode the " + std::string(size.name) + " stream: " + said;
        return false;
    }
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, clip.path.c_str(), nullptr, nullptr) < 0) {
        error = "cannot read back " + clip.path;
        return false;
    }
    clip.video = testmedia::EncodedVideo();
    clip.video.codec = codec;
    clip.video.width = size.width;
    clip.video.height = size.height;
    Packet pkt(av_packet_alloc());
    while (av_read_frame(fmt, pkt.get()) >= 0) {
        clip.video.frames.emplace_back(pkt->data, pkt->data + pkt->size);
        clip.video.key.push_back((pkt->flags & AV_PKT_FLAG_KEY) != 0);
        clip.packets.emplace_back(av_packet_clone(pkt.get()));
        av_packet_unref(pkt.get());
    }
    avformat_close_input(&fmt);
    // Every access unit carries the same time: the ports are fed the whole stream at once, and a live
    // port skips what falls more than PLAYAPI_LIVE_LAG_LIMIT_MS behind the newest data it holds; with
    // one time none falls behind, so each port decodes every access unit as fast as it can.
    clip.frameStream = testmedia::frameStream(clip.video, 1'700'000'000'000ULL, 0);
    if (clip.packets.empty()) {
        error = "no access units in " + clip.path;
        return false;
    }
    return true;
}

// The threads a live port's decoder takes for the clip.
bench::PortThreads portThreads(const Clip& clip)
{
    const std::vector<uint8_t>& first = clip.video.frames[0];
    return bench::portThreads(clip.video.codec, clip.video.width, clip.video.height, first.data(),
                              first.size());
}

// Decodes every packet of the clip; the pictures it gave, -1 when the decoder would not open.
long bareDecode(const Clip& clip)
{
    return bench::bareDecode(clip.video.codec, clip.threads, clip.packets);
}

// One side's run: the tool's cpu and wall are those of its decode loop, processCpu its whole process.
struct Measured {
    bool ok = false;
    double pictures = 0;
    double cpu = 0;
    double wall = 0;
    double processCpu = 0;
};

Measured runBare(const Clip& clip, int n)
{
    std::vector<long> pictures(size_t(n), 0);
    const bench::Stopwatch watch;
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&clip, &pictures, i] { pictures[size_t(i)] = bareDecode(clip); });
    for (std::thread& t : threads)
        t.join();
    Measured m;
    m.cpu = watch.cpu();
    m.wall = watch.wall();
    m.ok = true;
    for (long p : pictures) {
        m.ok = m.ok && p == clip.livePictures;
        m.pictures += double(p);
    }
    return m;
}

// ---- The library ------------------------------------------------------------------------------------

// Counts the pictures of every port and wakes the waiter when the last one has come.
struct PictureCount {
    std::atomic<long> pictures{0};
    long target = 0;
    std::mutex mutex;
    std::condition_variable done;
};

void onPicture(int, const char*, int, int, int, int, int, void* user)
{
    auto* count = static_cast<PictureCount*>(user);
    if (++count->pictures == count->target) {
        std::lock_guard<std::mutex> lock(count->mutex);
        count->done.notify_all();
    }
}

void onPlanes(int port, const PlayApi_Planes*, int, void* user)
{
    onPicture(port, nullptr, 0, 0, 0, 0, 0, user);
}

Measured runLibrary(const Clip& clip, int n, bool planes)
{
    PictureCount count;
    count.target = long(n) * clip.livePictures;
    // Room for the whole stream, so a feeder is never refused while its port decodes.
    const int bufferBytes = int(std::min<size_t>(clip.frameStream.size() + (1 << 20), 32 << 20));
    auto closePorts = [n] {
        for (int port = 0; port < n; ++port) {
            PlayApi_StopPlay(port);
            PlayApi_CloseStream(port);
            PlayApi_SetPlanesCallBack(port, nullptr, nullptr);
        }
    };
    Measured m;
    const bench::Stopwatch watch;
    for (int port = 0; port < n; ++port) {
        if (planes)
            PlayApi_SetPlanesCallBack(port, &onPlanes, &count);
        if (!PlayApi_OpenStreamEx(port, bufferBytes, PLAYAPI_STREAM_LIVE, &onPicture, PLAYAPI_PICTURE_I420,
                                  &count) ||
            !PlayApi_StartPlay(port, nullptr)) {
            std::fprintf(stderr, "cannot open port %d\n", port);
            closePorts();
            return m;
        }
    }
    std::vector<std::thread> feeders;
    for (int port = 0; port < n; ++port) {
        feeders.emplace_back([&clip, port] {
            constexpr size_t kBlock = 64 * 1024; // a network read's worth
            const std::vector<uint8_t>& bytes = clip.frameStream;
            for (size_t at = 0; at < bytes.size();) {
                const size_t len = std::min(kBlock, bytes.size() - at);
                if (PlayApi_InputData(port, bytes.data() + at, int(len), 0))
                    at += len;
                else // the buffer is full: the decode thread needs time
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    for (std::thread& f : feeders)
        f.join();
    {
        // A port that stops giving pictures for this long has lost some: the run failed.
        constexpr auto kStall = std::chrono::seconds(30);
        std::unique_lock<std::mutex> lock(count.mutex);
        long seen = -1;
        while (count.pictures.load() < count.target && count.pictures.load() != seen) {
            seen = count.pictures.load();
            count.done.wait_for(lock, kStall, [&] { return count.pictures.load() >= count.target; });
        }
    }
    closePorts();
    m.cpu = watch.cpu();
    m.wall = watch.wall();
    m.pictures = double(count.pictures.load());
    m.ok = count.pictures.load() == count.target;
    if (!m.ok)
        std::fprintf(stderr, "the ports gave %ld of %ld pictures\n", count.pictures.load(), count.target);
    return m;
}

// ---- The ffmpeg tool --------------------------------------------------------------------------------

Measured runTool(const Clip& clip, int n)
{
    const std::vector<std::string> args = {"-threads",
                                           std::to_string(clip.threads.count),
                                           "-thread_type",
                                           bench::threadTypeOption(clip.threads),
                                           "-f",
                                           clip.video.codec == AV_CODEC_ID_H264 ? "h264" : "hevc",
                                           "-i",
                                           clip.path,
                                           "-f",
                                           "null",
                                           "-"};
    const bench::ToolRun sum =
        bench::sumOf(bench::runFfmpeg(std::vector<std::vector<std::string>>(size_t(n), args)));
    Measured m;
    m.ok = sum.ok && sum.frames == long(n) * long(clip.packets.size());
    if (!m.ok)
        std::fprintf(stderr, "ffmpeg failed or decoded %ld of %ld pictures: %s\n", sum.frames,
                     long(n) * long(clip.packets.size()), sum.error.c_str());
    m.pictures = double(sum.frames);
    m.cpu = sum.loopCpu;
    m.wall = sum.loopWall;
    m.processCpu = sum.processCpu;
    return m;
}

// ---- Report -----------------------------------------------------------------------------------------

std::vector<int> parseList(const char* text)
{
    std::vector<int> out;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p)
            break;
        if (v > 0 && v <= 64)
            out.push_back(int(v));
        p = *end == ',' ? end + 1 : end;
    }
    return out;
}

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--quick") {
            o.seconds = 4;
            o.reps = 2;
            o.streams = {1, 4};
        } else if (a == "--no-tool") {
            o.tool = false;
        } else if (a == "--tight") {
            o.planes = false;
        } else if (a == "--hevc") {
            o.hevc = true;
        } else if (a == "--profile" && hasValue) {
            o.profile = argv[++i];
            if (o.profile != "playapi" && o.profile != "libavcodec")
                return false;
        } else if (a == "--seconds" && hasValue) {
            o.seconds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--reps" && hasValue) {
            o.reps = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--streams" && hasValue) {
            o.streams = parseList(argv[++i]);
        } else {
            return false;
        }
    }
    return !o.streams.empty();
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Runs one side alone `reps` times and prints its pictures per CPU-second; false on a failure.
bool profileCase(const Clip& clip, int n, int reps, const std::string& side, bool planes)
{
    std::vector<double> rate, faults;
    for (int rep = 0; rep < reps; ++rep) {
        const long faults0 = minorFaults();
        const Measured m = side == "playapi" ? runLibrary(clip, n, planes) : runBare(clip, n);
        if (!m.ok)
            return false;
        rate.push_back(m.pictures / m.cpu);
        faults.push_back(double(minorFaults() - faults0) / m.pictures);
    }
    std::printf("%3d  %s alone: %s pictures per CPU-second, %s page faults per picture\n", n, side.c_str(),
                bench::formatSpread(bench::spreadOf(rate), "%.0f").c_str(),
                bench::formatSpread(bench::spreadOf(faults), "%.1f").c_str());
    std::fflush(stdout);
    return true;
}

// Runs the three sides (two without the tool) of one case `reps` times, interleaved in alternating
// order, and adds its rows to the table: CPU (every thread) and wall time per picture, the library
// against each reference; false on a failure.
bool runCase(const Clip& clip, int n, int reps, bool tool, bool planes, bench::FigureTable& table)
{
    std::vector<double> ours, bare, toolLoop, toolProcess;
    std::vector<double> oursWall, bareWall, toolWall;
    for (int rep = 0; rep < reps; ++rep) {
        Measured o, b, t;
        if (rep % 2 == 0) {
            o = runLibrary(clip, n, planes);
            b = runBare(clip, n);
            t = tool ? runTool(clip, n) : t;
        } else {
            t = tool ? runTool(clip, n) : t;
            b = runBare(clip, n);
            o = runLibrary(clip, n, planes);
        }
        if (!o.ok || !b.ok || (tool && !t.ok))
            return false;
        ours.push_back(o.cpu / o.pictures * 1e6);
        bare.push_back(b.cpu / b.pictures * 1e6);
        oursWall.push_back(o.wall / o.pictures * 1e6);
        bareWall.push_back(b.wall / b.pictures * 1e6);
        if (tool) {
            toolLoop.push_back(t.cpu / t.pictures * 1e6);
            toolProcess.push_back(t.processCpu / t.pictures * 1e6);
            toolWall.push_back(t.wall / t.pictures * 1e6);
        }
    }
    const std::string streams = std::to_string(n) + (n == 1 ? " stream" : " streams");
    auto figure = [&](const std::string& what, const std::vector<double>& o, const std::vector<double>& r) {
        bench::Figure f;
        f.name = streams + ", " + what;
        f.ours = bench::spreadOf(o);
        f.reference = bench::spreadOf(r);
        table.add(f);
    };
    figure("CPU us per picture, against the libavcodec loop", ours, bare);
    if (tool) {
        figure("CPU us per picture, against the ffmpeg loop (-benchmark)", ours, toolLoop);
        figure("CPU us per picture, against the ffmpeg process", ours, toolProcess);
    }
    figure("wall us per picture, against the libavcodec loop", oursWall, bareWall);
    if (tool)
        figure("wall us per picture, against the ffmpeg loop", oursWall, toolWall);
    return true;
}

// All the cases of one stream; false on a failure.
bool runClip(Clip& clip, const Size& size, const Options& opt)
{
    clip.threads = portThreads(clip);
    // Unmeasured: warms the caches and learns how many pictures a live decoder gives.
    clip.livePictures = bareDecode(clip);
    if (clip.livePictures <= 0) {
        std::fprintf(stderr, "libavcodec cannot decode the %s stream\n", size.name);
        return false;
    }
    char title[256];
    std::snprintf(title, sizeof title,
                  "%s %s %dx%d, %d kbit/s, %zu pictures; %s per stream on every side; %d interleaved "
                  "repetitions, median [min, max]; load average %s",
                  codecName(clip.video.codec), size.name, size.width, size.height, size.kbps,
                  clip.packets.size(), bench::describe(clip.threads).c_str(), opt.reps,
                  bench::LoadAverage().c_str());
    bench::FigureTable table(title, "%.0f");
    bool ok = true;
    for (int n : opt.streams)
        ok = (opt.profile.empty() ? runCase(clip, n, opt.reps, opt.tool, opt.planes, table)
                                  : profileCase(clip, n, opt.reps, opt.profile, opt.planes)) &&
             ok;
    if (opt.profile.empty())
        table.print();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    if (!parseOptions(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: %s [--quick] [--seconds S] [--reps R] [--streams 1,16] [--hevc] [--no-tool]"
                     " [--tight] [--profile playapi|libavcodec]\n",
                     argv[0]);
        return 2;
    }
    setenv("ZORVIK_AUDIO", "null", 1);
    av_log_set_level(AV_LOG_ERROR);
    char dirTemplate[] = "/tmp/bench_playapi_XXXXXX";
    if (!mkdtemp(dirTemplate))
        return 1;
    const std::string dir = dirTemplate;

    std::vector<AVCodecID> codecs = {AV_CODEC_ID_H264};
    if (opt.hevc)
        codecs.push_back(AV_CODEC_ID_HEVC);
    std::printf(
        "bench_playapi_decode: %u cores; %d s streams at 25 pictures/s, no B-frames, key frame every 2 s;"
        " %d interleaved repetitions; the library's pictures through its %s\n",
        std::thread::hardware_concurrency(), opt.seconds, opt.reps,
        opt.planes ? "planes callback (no copy)" : "display callback (a tight copy each)");
    std::printf(
        "CPU (user + system, all threads) and wall time per picture for N streams at once; no goal is "
        "set for the library\n");
    bool ok = true;
    for (AVCodecID codec : codecs) {
        for (const Size& size : kSizes) {
            Clip clip;
            std::string error;
            if (makeClip(codec, size, opt.seconds, dir, clip, error))
                ok = runClip(clip, size, opt) && ok;
            else {
                std::fprintf(stderr, "%s\n", error.c_str());
                ok = false;
            }
            std::remove(clip.path.c_str());
        }
    }
    rmdir(dir.c_str());
    return ok ? 0 : 1;
}
