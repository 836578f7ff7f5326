// libMP4 against the ffmpeg tool muxing the same material with the same audio encoding.
//
// The material: M minutes (default 10) of 1080p25 H.264 at 4 Mbit/s with 8 kHz A-law audio, made in
// memory before any clock starts.
//  - libMP4: the frames as a device stream, handed to WriteMP4 in 64 KB chunks as a device stream
//    arrives, from StartMP4 to CloseMP4; the A-law is encoded to AAC-LC at 24 kbit/s, 8 kHz mono.
//  - ffmpeg: the same frames and the same A-law in a NUT file (framed like the device stream, so neither
//    side searches the video for frame boundaries; made before any clock starts, read from the page
//    cache), video copied, audio encoded with libavcodec's AAC encoder, as libMP4 does, at the same 24
//    kbit/s, 8 kHz mono. Its -benchmark figures give its muxing loop, which reads and demuxes that file; its
//    resource usage gives the whole process (start-up and probing as well).
// Both write their MP4 to the same disk. Each side's CPU (user + system) and wall time are taken over
// R interleaved repetitions in alternating order (default 5); the table gives median and [min, max] and
// the ratio of the medians. No goal is set for this library.
//
// Usage: bench_mp4 [--quick] [--minutes M] [--reps R]     --quick: 1 minute, 2 repetitions
#include "FfmpegTool.h"
#include "FigureTable.h"
#include "MP4.h"
#include "Measure.h"
#include "StreamFixture.h"
#include "TestPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

using namespace mp4test;

namespace {

constexpr int kFps = 25;
constexpr int kSegmentSeconds = 10; // one encoded segment, repeated to the asked length
constexpr size_t kChunkBytes = 64 * 1024;
// The pattern clip compresses to almost nothing; filler NAL units bring it to a camera's 4 Mbit/s
// (key frames 80 KB, the others 20 KB), so the muxers move realistic amounts of data.
constexpr size_t kKeyFrameBytes = 80000;
constexpr size_t kFrameBytes = 20000;
// What libMP4 makes of the A-law (g711aToAcc), asked of the tool too.
const char* const kAacBitRate = "24k";

// Appends an H.264 filler-data NAL unit (type 12: 0xFF bytes, then the stop bit) up to `size`.
void padWithFiller(std::vector<uint8_t>& au, size_t size)
{
    if (au.size() + 6 > size)
        return;
    const size_t fill = size - au.size() - 6;
    au.insert(au.end(), {0, 0, 0, 1, 0x0C});
    au.insert(au.end(), fill, 0xFF);
    au.push_back(0x80);
}

std::string probeCounts(const std::string& file)
{
    std::string out = testmedia::runCommand("ffprobe -v error -count_packets -show_entries "
                                            "stream=codec_name,bit_rate,nb_read_packets -of csv=p=0 '" +
                                            file + "' 2>/dev/null");
    for (char& c : out)
        if (c == '\n')
            c = ' ';
    return out;
}

struct Library {
    void* handle = nullptr;
    StartMP4Fn start = nullptr;
    WriteMP4Fn write = nullptr;
    CloseMP4Fn close = nullptr;
};

struct Run {
    bool ok = false;
    double cpu = 0;
    double wall = 0;
};

// One file through libMP4; the library prints its stream layout to standard output, which is muted.
Run writeWithLibrary(const Library& lib, const std::string& path, const std::vector<uint8_t>& segment,
                     int repeats)
{
    std::fflush(stdout);
    const int savedOut = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    Run run;
    const bench::Stopwatch watch;
    void* h = lib.start(path.c_str());
    int failures = h ? 0 : 1;
    for (int r = 0; r < repeats && h; ++r)
        for (size_t at = 0; at < segment.size(); at += kChunkBytes)
            if (lib.write(h, segment.data() + at, int(std::min(kChunkBytes, segment.size() - at))) < 0)
                ++failures;
    const int closed = h ? lib.close(h) : -1;
    run.cpu = watch.cpu();
    run.wall = watch.wall();
    std::fflush(stdout);
    dup2(savedOut, 1);
    close(savedOut);
    close(devNull);
    run.ok = failures == 0 && closed == 0;
    if (!run.ok)
        std::fprintf(stderr, "libMP4: %d write failures, close gave %d\n", failures, closed);
    return run;
}

bool parseOptions(int argc, char** argv, int& minutes, int& reps)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            minutes = 1;
            reps = 2;
        } else if (a == "--minutes" && i + 1 < argc) {
            minutes = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--reps" && i + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++i]));
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int minutes = 10;
    int reps = 5;
    if (!parseOptions(argc, argv, minutes, reps)) {
        std::fprintf(stderr, "usage: %s [--quick] [--minutes M] [--reps R]\n", argv[0]);
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    const int repeats = minutes * 60 / kSegmentSeconds;

    Library lib;
    lib.handle =
        dlopen(qPrintable(TestPaths::BinDir() + QStringLiteral("/libMP4.so")), RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    lib.start = reinterpret_cast<StartMP4Fn>(dlsym(lib.handle, "StartMP4"));
    lib.write = reinterpret_cast<WriteMP4Fn>(dlsym(lib.handle, "WriteMP4"));
    lib.close = reinterpret_cast<CloseMP4Fn>(dlsym(lib.handle, "CloseMP4"));
    if (!lib.start || !lib.write || !lib.close) {
        std::fprintf(stderr, "libMP4.so lacks StartMP4, WriteMP4 or CloseMP4\n");
        return 1;
    }

    char dirTemplate[] = "/tmp/bench_mp4_XXXXXX";
    if (!mkdtemp(dirTemplate))
        return 1;
    const std::string dir = dirTemplate;

    // Material: one 10 s segment of 1080p video (GOP 2 s) and its audio, repeated.
    std::fprintf(stderr, "encoding a %d s 1080p segment...\n", kSegmentSeconds);
    EncodedVideo seg;
    std::string error;
    if (!testmedia::encodePattern(AV_CODEC_ID_H264, 1920, 1080, kSegmentSeconds * kFps, 2 * kFps, seg,
                                  &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (size_t i = 0; i < seg.frames.size(); ++i)
        padWithFiller(seg.frames[i], seg.key[i] ? kKeyFrameBytes : kFrameBytes);
    const std::vector<uint8_t> alawSeg = ToALaw(Tone(kSegmentSeconds * 8000));
    const std::vector<uint8_t> streamSeg = BuildStream(seg, kFps, alawSeg, 160);
    // The tool's material: raw files remuxed into one NUT file.
    const std::string material = dir + "/material.nut";
    {
        const std::vector<uint8_t> annexB = testmedia::annexB(seg);
        std::vector<uint8_t> v, a;
        for (int i = 0; i < repeats; ++i) {
            v.insert(v.end(), annexB.begin(), annexB.end());
            a.insert(a.end(), alawSeg.begin(), alawSeg.end());
        }
        const std::string video = dir + "/video.h264", audio = dir + "/audio.alaw";
        const std::string said =
            testmedia::writeFile(video, v) && testmedia::writeFile(audio, a)
                ? testmedia::runCommand("ffmpeg -nostdin -v error -y -f h264 -framerate 25 -i '" + video +
                                        "' -f alaw -ar 8000 -ac 1 -i '" + audio + "' -c copy '" + material +
                                        "' 2>&1 && echo ok")
                : std::string();
        std::remove(video.c_str());
        std::remove(audio.c_str());
        if (said != "ok") {
            std::fprintf(stderr, "cannot make the tool's material: %s\n", said.c_str());
            return 1;
        }
    }
    const double streamMB = double(streamSeg.size()) * repeats / 1e6;

    const std::string ours = dir + "/ours.mp4";
    const std::string ref = dir + "/ffmpeg.mp4";
    const std::vector<std::string> toolArgs = {"-y",   "-i",         material,  "-c:v", "copy",      "-c:a",
                                               "aac",  "-profile:a", "aac_low", "-b:a", kAacBitRate, "-ar",
                                               "8000", "-ac",        "1",       ref};
    std::vector<double> libCpu, libWall, loopCpu, loopWall, procCpu, procWall;
    std::string oursStreams, refStreams;
    bool ok = true;
    for (int rep = 0; rep < reps && ok; ++rep) {
        std::remove(ours.c_str());
        std::remove(ref.c_str());
        Run lr;
        bench::ToolRun tr;
        if (rep % 2 == 0) {
            lr = writeWithLibrary(lib, ours, streamSeg, repeats);
            tr = bench::runFfmpeg({toolArgs})[0];
        } else {
            tr = bench::runFfmpeg({toolArgs})[0];
            lr = writeWithLibrary(lib, ours, streamSeg, repeats);
        }
        if (!tr.ok)
            std::fprintf(stderr, "ffmpeg failed: %s\n", tr.error.c_str());
        ok = lr.ok && tr.ok;
        libCpu.push_back(lr.cpu);
        libWall.push_back(lr.wall);
        loopCpu.push_back(tr.loopCpu);
        loopWall.push_back(tr.loopWall);
        procCpu.push_back(tr.processCpu);
        procWall.push_back(tr.processWall);
        if (rep == 0) {
            oursStreams = probeCounts(ours);
            refStreams = probeCounts(ref);
        }
    }

    char title[256];
    std::snprintf(
        title, sizeof title,
        "bench_mp4: %d min of 1080p25 H.264 at 4 Mbit/s + 8 kHz A-law to AAC at %s, %.0f MB of stream; "
        "%d interleaved repetitions, median [min, max]; load average %s",
        minutes, kAacBitRate, streamMB, reps, bench::LoadAverage().c_str());
    bench::FigureTable table(title);
    auto figure = [&](const char* what, const std::vector<double>& o, const std::vector<double>& r) {
        bench::Figure f;
        f.name = what;
        f.ours = bench::spreadOf(o);
        f.reference = bench::spreadOf(r);
        table.add(f);
    };
    // The loop is the tool's own muxing (after its start-up and probing); the process is all of it.
    figure("CPU s (user + system), against the ffmpeg loop (-benchmark)", libCpu, loopCpu);
    figure("CPU s (user + system), against the ffmpeg process", libCpu, procCpu);
    figure("wall s, against the ffmpeg loop", libWall, loopWall);
    figure("wall s, against the ffmpeg process", libWall, procWall);
    table.print();
    std::printf("streams (codec, bit rate, packets): libMP4 %s; ffmpeg %s\n", oursStreams.c_str(),
                refStreams.c_str());

    const std::string rm = "rm -rf '" + dir + "'";
    return std::system(rm.c_str()) == 0 && ok ? 0 : 1;
}
