// Muxes 10 minutes of 1080p25 H.264 (4 Mbit/s) with 8 kHz A-law audio through libMP4.so (WriteMP4, in 64 KB
// chunks as a device stream arrives) and prints the time beside ffmpeg muxing the same Annex-B and
// A-law files (video copied, audio encoded to AAC) in the same run.
//
// Usage: bench_mp4 [minutes]   (default 10)
#include "MP4.h"
#include "StreamFixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

using namespace mp4test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFps = 25;
constexpr int kSegmentSeconds = 10; // one encoded segment, repeated to the asked length
constexpr size_t kChunkBytes = 64 * 1024;
// The pattern clip compresses to almost nothing; filler NAL units bring it to a camera's 4 Mbit/s
// (key frames 80 KB, the others 20 KB), so the muxers move realistic amounts of data.
constexpr size_t kKeyFrameBytes = 80000;
constexpr size_t kFrameBytes = 20000;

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

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string probeCounts(const std::string& file)
{
    std::string out = testmedia::runCommand("ffprobe -v error -count_packets -show_entries "
                                            "stream=codec_name,nb_read_packets -of csv=p=0 '" +
                                            file + "' 2>/dev/null");
    for (char& c : out)
        if (c == '\n')
            c = ' ';
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    av_log_set_level(AV_LOG_ERROR);
    const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int repeats = minutes * 60 / kSegmentSeconds;

    void* lib = dlopen(ZORVIK_BIN_DIR "/libMP4.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto start = reinterpret_cast<StartMP4Fn>(dlsym(lib, "StartMP4"));
    auto write = reinterpret_cast<WriteMP4Fn>(dlsym(lib, "WriteMP4"));
    auto close = reinterpret_cast<CloseMP4Fn>(dlsym(lib, "CloseMP4"));

    char dirTemplate[] = "/tmp/bench_mp4_XXXXXX";
    if (!mkdtemp(dirTemplate))
        return 1;
    const std::string dir = dirTemplate;

    // Material: one 10 s segment of 1080p video (GOP 2 s) and its audio, repeated.
    fprintf(stderr, "encoding a %d s 1080p segment...\n", kSegmentSeconds);
    EncodedVideo seg;
    std::string error;
    if (!testmedia::encodePattern(AV_CODEC_ID_H264, 1920, 1080, kSegmentSeconds * kFps, 2 * kFps, seg,
                                  &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (size_t i = 0; i < seg.frames.size(); ++i)
        padWithFiller(seg.frames[i], seg.key[i] ? kKeyFrameBytes : kFrameBytes);
    const std::vector<uint8_t> alawSeg = ToALaw(Tone(kSegmentSeconds * 8000));
    const std::vector<uint8_t> streamSeg = BuildStream(seg, kFps, alawSeg, 160);

    std::vector<uint8_t> annexB, alaw;
    for (const auto& f : seg.frames)
        annexB.insert(annexB.end(), f.begin(), f.end());
    {
        std::vector<uint8_t> v, a;
        for (int i = 0; i < repeats; ++i) {
            v.insert(v.end(), annexB.begin(), annexB.end());
            a.insert(a.end(), alawSeg.begin(), alawSeg.end());
        }
        testmedia::writeFile(dir + "/video.h264", v);
        testmedia::writeFile(dir + "/audio.alaw", a);
    }
    const double streamMB = double(streamSeg.size()) * repeats / 1e6;

    // libMP4: the same frames as a device stream.
    const std::string ours = dir + "/ours.mp4";
    fflush(stdout);
    const int savedOut = dup(1); // the library prints its stream layout to standard output
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    auto t0 = Clock::now();
    void* h = start(ours.c_str());
    int failures = 0;
    for (int r = 0; r < repeats; ++r)
        for (size_t at = 0; at < streamSeg.size(); at += kChunkBytes)
            if (write(h, streamSeg.data() + at, int(std::min(kChunkBytes, streamSeg.size() - at))) < 0)
                ++failures;
    const int closed = close(h);
    const double oursSeconds = secondsSince(t0);
    fflush(stdout);
    dup2(savedOut, 1);

    // ffmpeg on the same Annex-B and A-law.
    const std::string ref = dir + "/ffmpeg.mp4";
    t0 = Clock::now();
    const std::string said =
        testmedia::runCommand("ffmpeg -nostdin -v error -y -f h264 -framerate 25 -i '" + dir +
                              "/video.h264' -f alaw -ar 8000 -ac 1 -i '" + dir +
                              "/audio.alaw' -c:v copy -c:a aac '" + ref + "' 2>&1 && echo ok");
    const double refSeconds = secondsSince(t0);

    printf("bench_mp4: %d min of 1080p25 H.264 at 4 Mbit/s + 8 kHz A-law, %.0f MB of stream\n", minutes,
           streamMB);
    printf("  libMP4 (WriteMP4, 64 KB chunks): %7.2f s  (%s%s)  streams: %s\n", oursSeconds,
           failures ? "write failures, " : "", closed == 0 ? "closed" : "close failed",
           probeCounts(ours).c_str());
    printf("  ffmpeg -c:v copy -c:a aac:       %7.2f s  (%s)  streams: %s\n", refSeconds, said.c_str(),
           probeCounts(ref).c_str());
    printf("  ratio libMP4 / ffmpeg: %.2f\n", oursSeconds / refSeconds);

    std::string rm = "rm -rf '" + dir + "'";
    return system(rm.c_str()) == 0 && failures == 0 && closed == 0 ? 0 : 1;
}
