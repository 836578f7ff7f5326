// How much CPU devsim spends serving live D1 streams, per stream-second, for 16 and 64 channels,
// printed beside a reference measured in the same run: the CPU a client spends decoding one
// stream-second of the same stream with libavcodec. devsim should cost a small fraction of that, so
// later pipeline figures are not dominated by the simulator: goal, at most a tenth of the decode.
// The machine's load average is printed with the table (devsim's CPU is its own process's, so other
// work on the machine shows only as a wider spread).
//
//   build/bench/bench_devsim [seconds per run, default 5]

#include "DevsimProcess.h"
#include "FigureTable.h"
#include "Linkwright.h"
#include "MediaFrame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct Sample {
    std::atomic<long> frames{0};
    std::mutex m;
    std::vector<std::vector<uint8_t>> keep; // one stream's frames for the decode reference
    bool keeping = false;
};

int onFrame(int, LW_FRAME_DESC* d, void* user)
{
    auto* s = static_cast<Sample*>(user);
    ++s->frames;
    if (s->keeping) {
        std::lock_guard<std::mutex> lock(s->m);
        if (s->keep.size() < 250)
            s->keep.emplace_back(d->data, d->data + d->length);
    }
    return 1;
}

long devsimCpuUs(DevsimProcess& sim)
{
    const QString stats = sim.control(QStringLiteral("stats"));
    const int at = stats.indexOf(QLatin1String("cpu_us="));
    return at < 0 ? -1 : stats.mid(at + 7).toLong();
}

double threadCpuUs()
{
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e6 + ru.ru_utime.tv_usec + ru.ru_stime.tv_usec;
}

// CPU microseconds to decode the kept frames (from the first key frame), and the seconds of video.
bool decodeReference(const std::vector<std::vector<uint8_t>>& frames, double* cpuUs, double* seconds)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* pic = av_frame_alloc();
    bool started = false;
    int decoded = 0;
    const double t0 = threadCpuUs();
    for (const auto& f : frames) {
        mediaframe::FrameHeader h;
        if (mediaframe::readHeader(f.data(), f.size(), &h) != mediaframe::HeaderError::None ||
            !mediaframe::isVideo(h.codec))
            continue;
        started = started || h.keyFrame;
        if (!started)
            continue;
        av_new_packet(pkt, int(h.payloadLen));
        memcpy(pkt->data, f.data() + mediaframe::kHeaderSize, h.payloadLen);
        avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        while (avcodec_receive_frame(ctx, pic) == 0)
            ++decoded;
    }
    *cpuUs = threadCpuUs() - t0;
    *seconds = decoded / 25.0;
    av_frame_free(&pic);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return decoded > 25;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? qBound(1, atoi(argv[1]), 120) : 5;
    DevsimProcess sim;
    const QString config = QStringLiteral("[fleet]\nclip_seconds=2\n[device.nvr]\ntype=nvr\ndigital=64\n"
                                          "main=704x576\nsub=352x288\nmax_connections=4\n");
    if (!sim.start(config, 60000)) {
        std::fprintf(stderr, "bench_devsim: %s\n", qPrintable(sim.error()));
        return 1;
    }
    LW_DEVICE_INFO info{};
    int out = 0;
    const int login = LW_Login("127.0.0.1", uint16_t(sim.port(QStringLiteral("nvr"))), "admin", "admin",
                               &info, 0, &out, 5000, 0);
    if (login <= 0) {
        std::fprintf(stderr, "bench_devsim: login failed (%d)\n", out);
        return 1;
    }
    struct Served {
        int streams;
        double framesPerSecond, cpuPercent, cpuUsPerStreamSecond;
    };
    std::vector<Served> served;
    std::vector<std::vector<uint8_t>> reference;
    for (int n : {16, 64}) {
        std::vector<Sample> samples(static_cast<size_t>(n));
        std::vector<int> streams;
        samples[0].keeping = reference.empty();
        for (int ch = 0; ch < n; ++ch) {
            LW_STREAM_REQUEST req{ch, 0, {0, 0}};
            const int s = LW_StartRealPlay(login, &req, 5000);
            if (s <= 0 || !LW_SetRealDataCallback(s, onFrame, &samples[size_t(ch)])) {
                std::fprintf(stderr, "bench_devsim: channel %d did not open (%d)\n", ch, LW_GetLastError());
                return 1;
            }
            streams.push_back(s);
        }
        QThread::msleep(1000); // let every stream settle into its pace
        long frames0 = 0;
        for (auto& s : samples)
            frames0 += s.frames;
        const long cpu0 = devsimCpuUs(sim);
        QElapsedTimer wall;
        wall.start();
        QThread::msleep(unsigned(seconds) * 1000);
        const long cpu1 = devsimCpuUs(sim);
        const double wallS = wall.elapsed() / 1000.0;
        long frames1 = 0;
        for (auto& s : samples)
            frames1 += s.frames;
        for (int s : streams)
            LW_StopRealPlay(s);
        const double cpuUs = double(cpu1 - cpu0);
        served.push_back({n, (frames1 - frames0) / wallS, cpuUs / (wallS * 1e4), cpuUs / (n * wallS)});
        if (reference.empty()) {
            std::lock_guard<std::mutex> lock(samples[0].m);
            reference = samples[0].keep;
        }
    }
    LW_Logout(login);
    double decodeUs = 0, decodedS = 0;
    if (!decodeReference(reference, &decodeUs, &decodedS)) {
        std::fprintf(stderr, "bench_devsim: not enough frames were kept to decode\n");
        return 1;
    }
    const double decodeUsPerSecond = decodeUs / decodedS;
    bench::FigureTable table("devsim live streams at D1 (704x576, H.264, 25 fps), " +
                                 std::to_string(seconds) +
                                 " s a run; reference: decoding one stream-second of the same stream with "
                                 "libavcodec (1 thread); load average " +
                                 bench::LoadAverage(),
                             "%.0f");
    for (const Served& s : served) {
        const std::string n = std::to_string(s.streams) + " streams";
        table.add(n + ", frames a second (sent: " + std::to_string(s.streams * 25) + ")", s.framesPerSecond,
                  std::nullopt);
        table.add(n + ", devsim CPU % of one core", s.cpuPercent, std::nullopt);
        table.add(n + ", devsim CPU us per stream-second", s.cpuUsPerStreamSecond, decodeUsPerSecond,
                  "ratio <= 0.10", bench::goalAtMost(s.cpuUsPerStreamSecond / decodeUsPerSecond, 0.10));
    }
    table.print();
    LW_Cleanup();
    sim.stop();
    return 0;
}
