// The live wall: N live streams from devsim go through the plug-in, a decode channel of the pool (the
// decoder library), the frame store and the Qt renderer into the panes of a shown split window (CPaneron
// of 16 or 64 panes on the display), the way the live-view page shows them. Cases: N = 16 and 64 D1
// (704x576) streams into 480x270 and 240x135 panes, and N = 16 1080p streams into 480x270 panes.
//
// For each case, per repetition:
//  - wall: a fresh window and N fresh decode channels; the streams run for a warm-up, then for a fixed
//    window in which the CPU (every thread of this process, and the X server's, which paints for it;
//    devsim runs in its own process and is not counted), the pictures the panes were given (decoded),
//    the pictures they painted and the pictures the latest-frame slot replaced before they were painted
//    are counted, and each painted picture's latency is taken: the time at the start of the paint that
//    first shows it minus the time devsim stamped on its access unit (both clocks are this machine's
//    wall clock). The k-th picture a pane is given is the k-th access unit its channel was fed (devsim's
//    streams have no B-frames; each channel is fed from its first key frame on). Resident memory is read
//    before the window is built and at the end of the measured window.
//  - libavcodec paced (the reference): N threads each decode one loop of the clip devsim sends
//    (captured access unit by access unit from a live stream before any measure) with the bare send /
//    receive loop and the thread count a port of the decoder library takes for the size, each access
//    unit at its time at the stream's own rate, as a live decoder must; the same loop in a burst (every
//    access unit at once) is printed beside it.
//  - the Qt + FFmpeg viewer (bench/support/ViewerPeer.h): the same paced decode, each picture scaled on
//    its stream's thread with libswscale to the pane size into a new QImage and painted by the panes of
//    a fresh split window of the same size; its CPU counts this process and the X server, like the wall.
// The sides run interleaved in alternating order. The table gives the median and [min, max] over the
// repetitions; the latency figures pool every painted picture of every repetition.
//
// Goals: CPU per decoded picture at most 1.3 times the paced reference at 16 D1 and 1.2 times at 16
// 1080p; CPU per painted picture at most 0.7 of the viewer's at 16 D1 and 0.85 at 16 1080p; every picture
// painted, or the replaced ones counted; latency at most one frame interval (40 ms) plus one decode (the
// reference's CPU per picture); memory per D1 pane bounded and stated.
//
// Usage (needs a display of at least 2048x1200: xvfb-run -s "-screen 0 2048x1200x24" bench/bench_wall):
//   bench_wall [--quick] [--seconds S] [--reps R] [--clip bars|motion] [--case 16d1|64d1|16hd]
//   default: motion clip (a moving picture with sensor noise at a camera's bit rate), 10 s windows after
//   3 s of warm-up, 3 repetitions, devsim loops of 10 s; --quick: 2 s windows, 1 s warm-up, 2 reps.
// The function tables trace each call into the plug-in as a "--------<result>" line on standard output;
// `grep -v ^--------` leaves the figures.

#include "CPaneron.h"
#include "LiveRig.h"
#include "Measure.h"
#include "MediaFrame.h"
#include "QMyLabel.h"
#include "ViewerPeer.h"
#include "WallWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Options : bench::RunTiming {
    std::string clip = "motion";
    std::string only; // one case by its short name
};

struct Case {
    const char* shortName;
    const char* name;
    const char* device; // devsim recorder whose main streams have the case's size
    int width, height;
    int streams;
    QSize pane;
};
const Case kCases[] = {{"16d1", "D1", "d1", 704, 576, 16, QSize(480, 270)},
                       {"64d1", "D1", "d1", 704, 576, 64, QSize(240, 135)},
                       {"16hd", "1080p", "hd", 1920, 1080, 16, QSize(480, 270)}};

constexpr double kFrameIntervalMs = 40; // devsim sends 25 pictures a second

// One stream of the wall: its decode channel, and the time devsim stamped on each access unit fed to it.
// The plug-in's receive thread feeds it; the GUI thread reads the stamps while painting.
struct Feed {
    CDecodeChannel* channel = nullptr;
    std::mutex mutex;
    std::vector<qint64> stampMs; // of the access units fed, in order
    bool keySeen = false;

    qint64 stamp(quint64 picture)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return picture >= 1 && picture <= stampMs.size() ? stampMs[picture - 1] : -1;
    }
};

int onWallData(int, int dataType, const unsigned char* data, int length, void* user)
{
    auto* feed = static_cast<Feed*>(user);
    mediaframe::FrameHeader h;
    if (length < 0 || mediaframe::readHeader(data, size_t(length), &h) != mediaframe::HeaderError::None ||
        !mediaframe::isVideo(h.codec))
        return 1;
    {
        std::lock_guard<std::mutex> lock(feed->mutex);
        if (!feed->keySeen && !h.keyFrame)
            return 1; // the channel starts at a key frame, so its k-th picture is its k-th access unit
        feed->keySeen = true;
        feed->stampMs.push_back(qint64(h.timeMs));
    }
    feed->channel->InputData(data, length, dataType);
    return 1;
}

// Watches the paints of the wall's panes: which picture each paint shows, whether pictures were replaced
// in the latest-frame slot before any paint showed them, and the latency of each newly painted picture.
class PaintWatch : public bench::PanePaints {
public:
    // feeds: the stamps of each pane's stream; null when there are none (no latency is taken then).
    PaintWatch(const std::vector<QMyLabel*>& labels, std::vector<std::unique_ptr<Feed>>* feeds)
        : PanePaints(labels), m_feeds(feeds)
    {
    }

    // Counting covers only what is painted while on.
    void setCounting(bool on) { m_counting = on; }
    quint64 painted() const { return m_painted; }
    quint64 replaced() const { return m_replaced; }
    const std::vector<double>& latencies() const { return m_latencyMs; }

protected:
    void newPicture(size_t pane, QMyLabel*, quint64 latest, quint64 before) override
    {
        if (!m_counting)
            return;
        ++m_painted;
        m_replaced += latest - before - 1;
        const qint64 stamp = m_feeds ? (*m_feeds)[pane]->stamp(latest) : -1;
        if (stamp >= 0)
            m_latencyMs.push_back(double(QDateTime::currentMSecsSinceEpoch() - stamp));
    }

private:
    std::vector<std::unique_ptr<Feed>>* m_feeds;
    bool m_counting = false;
    quint64 m_painted = 0;
    quint64 m_replaced = 0;
    std::vector<double> m_latencyMs;
};

struct WallRun {
    bool ok = false;
    double cpu = 0, wall = 0;
    double xCpu = 0; // the X server's, over the same window
    double decoded = 0, painted = 0, replaced = 0, fed = 0;
    double residentBefore = 0, residentDuring = 0;
    std::vector<double> latencyMs;
};

class Wall {
public:
    explicit Wall(const Options& opt) : m_opt(opt), m_xPid(bench::xServerPid()) {}
    int xPid() const { return m_xPid; }
    bool start() { return m_rig.start() && m_rig.startDevices(m_opt.clip, m_opt.clipSeconds); }
    void stop() { m_rig.stopDevices(); }
    bool runCase(const Case& c);

private:
    WallRun runWall(const Case& c);
    WallRun runPeer(const Case& c, const bench::LiveClip& clip, bench::PortThreads threads,
                    long loopPictures);
    double xCpu() const { return m_xPid > 0 ? std::max(0.0, bench::processCpuSeconds(m_xPid)) : 0; }

    const Options m_opt;
    const int m_xPid; // the X server's process, -1 when not found (its CPU is then not counted)
    bench::LiveRig m_rig;
};

WallRun Wall::runWall(const Case& c)
{
    WallRun run;
    run.residentBefore = bench::residentMegabytes();
    std::vector<QMyLabel*> labels;
    std::unique_ptr<CPaneron> window = bench::ShowWall(c.streams, c.pane, labels);
    if (!window)
        return run;
    DecodeChannelPool& pool = m_rig.pool();
    std::vector<std::unique_ptr<Feed>> feeds;
    std::vector<int> ports;
    bool opened = true;
    for (int i = 0; i < c.streams && opened; ++i) {
        int port = -1;
        if (pool.FindFreePort(&port) != 0) {
            opened = false;
            break;
        }
        auto feed = std::make_unique<Feed>();
        feed->channel = pool.GetChannel(port);
        feed->channel->AddWindow(labels[size_t(i)], WND_KIND_LIVE);
        pool.SetPortFree(port, 0);
        ports.push_back(port);
        opened = feed->channel->OpenStream(0, true) && feed->channel->StartPlay(nullptr);
        feeds.push_back(std::move(feed));
    }
    PaintWatch watch(labels, &feeds);
    const int login = m_rig.login(c.device);
    std::vector<int> streams;
    for (int i = 0; opened && i < c.streams; ++i) {
        int error = 0;
        const int s = m_rig.net()->StartRealPlay(login, i, 0, 0, &onWallData, feeds[size_t(i)].get(), &error);
        if (s <= 0) {
            std::fprintf(stderr, "stream %d error %d\n", i, error);
            break;
        }
        streams.push_back(s);
    }
    if (int(streams.size()) == c.streams) {
        bench::RunEvents(m_opt.warmup * 1000);
        size_t fed0 = 0;
        for (auto& f : feeds) {
            std::lock_guard<std::mutex> lock(f->mutex);
            fed0 += f->stampMs.size();
        }
        quint64 presented0 = 0, presented1 = 0;
        for (const QMyLabel* l : labels)
            presented0 += l->PresentCount();
        watch.setCounting(true);
        const double x0 = xCpu();
        const bench::Stopwatch clock;
        bench::RunEvents(m_opt.seconds * 1000);
        run.cpu = clock.cpu();
        run.wall = clock.wall();
        run.xCpu = xCpu() - x0;
        watch.setCounting(false);
        for (const QMyLabel* l : labels)
            presented1 += l->PresentCount();
        run.decoded = double(presented1 - presented0);
        run.residentDuring = bench::residentMegabytes();
        size_t fed1 = 0;
        for (auto& f : feeds) {
            std::lock_guard<std::mutex> lock(f->mutex);
            fed1 += f->stampMs.size();
        }
        run.fed = double(fed1 - fed0);
        run.painted = double(watch.painted());
        run.replaced = double(watch.replaced());
        run.latencyMs = watch.latencies();
        run.ok = run.painted > 0;
    }
    for (size_t i = 0; i < streams.size(); ++i)
        m_rig.net()->StopRealPlay(streams[i], login, int(i));
    for (size_t i = 0; i < feeds.size(); ++i) {
        feeds[i]->channel->StopPlay();
        feeds[i]->channel->CloseStream();
        pool.SetPortFree(ports[i], 1);
    }
    bench::RunEvents(100); // the panes' queued repaints before the window goes
    return run;
}

WallRun Wall::runPeer(const Case& c, const bench::LiveClip& clip, bench::PortThreads threads,
                      long loopPictures)
{
    WallRun run;
    std::vector<QMyLabel*> labels;
    std::unique_ptr<CPaneron> window = bench::ShowWall(c.streams, c.pane, labels);
    if (!window)
        return run;
    {
        const std::vector<QWidget*> panes(labels.begin(), labels.end());
        bench::ViewerPeer peer(panes);
        PaintWatch watch(labels, nullptr);
        watch.setCounting(true);
        const double x0 = xCpu();
        const bench::BareRun b = bench::RunPacedStreams(clip, threads, c.streams, loopPictures,
                                                        [&peer](int i) { return peer.hookFor(i); });
        run.xCpu = xCpu() - x0;
        watch.setCounting(false);
        run.cpu = b.cpu;
        run.wall = b.wall;
        run.decoded = b.pictures;
        run.painted = double(watch.painted());
        run.replaced = double(watch.replaced());
        run.ok = b.ok && run.painted > 0;
    }
    bench::RunEvents(100); // the panes' queued repaints before the window goes
    return run;
}

bool Wall::runCase(const Case& c)
{
    bench::LiveClip clip;
    if (!bench::CaptureLiveClip(m_rig.net(), m_rig.login(c.device), 0, size_t(25 * m_opt.clipSeconds),
                                c.width, c.height, 180000, clip))
        return false;
    const AVPacket& first = *clip.packets.front();
    const bench::PortThreads threads =
        bench::portThreads(clip.codec, c.width, c.height, first.data, size_t(first.size));
    const long loopPictures = bench::bareDecode(clip.codec, threads, clip.packets); // unmeasured warm-up
    if (loopPictures <= 0) {
        std::fprintf(stderr, "cannot decode the captured stream\n");
        return false;
    }
    std::printf("\nH.264 %s %dx%d (%s clip): N = %d streams in a %d-pane split window of %dx%d panes; %s "
                "per stream on both sides; load average %s\n",
                c.name, c.width, c.height, m_rig.clip().c_str(), c.streams, c.streams, c.pane.width(),
                c.pane.height(), bench::describe(threads).c_str(), bench::LoadAverage().c_str());
    std::fflush(stdout);

    std::vector<double> paintRate, replacedShare, cpuPerStream, wallMs, wallPaintedMs, xShare, bareMs,
        burstMs;
    std::vector<double> peerMs, peerPaintedMs, peerPaintRate, ratio, peerRatio, perPane;
    std::vector<double> latencies;
    double before = 0, during = 0;
    bool ok = true;
    for (int rep = 0; rep < m_opt.reps && ok; ++rep) {
        WallRun w, v;
        bench::BareRun b, burst;
        if (rep % 2 == 0) {
            w = runWall(c);
            b = bench::RunPacedStreams(clip, threads, c.streams, loopPictures);
            burst = bench::RunBareStreams(clip, threads, c.streams, loopPictures);
            v = runPeer(c, clip, threads, loopPictures);
        } else {
            v = runPeer(c, clip, threads, loopPictures);
            burst = bench::RunBareStreams(clip, threads, c.streams, loopPictures);
            b = bench::RunPacedStreams(clip, threads, c.streams, loopPictures);
            w = runWall(c);
        }
        if (!w.ok || !b.ok || !burst.ok || !v.ok) {
            std::fprintf(
                stderr,
                "a side failed: wall painted %.0f pictures, libavcodec decoded %.0f paced and %.0f in a "
                "burst, the viewer painted %.0f\n",
                w.painted, b.pictures, burst.pictures, v.painted);
            ok = false;
            break;
        }
        paintRate.push_back(w.painted / w.wall);
        replacedShare.push_back(100 * w.replaced / (w.painted + w.replaced));
        cpuPerStream.push_back(100 * (w.cpu + w.xCpu) / w.wall / c.streams);
        wallMs.push_back(1000 * (w.cpu + w.xCpu) / w.decoded);
        wallPaintedMs.push_back(1000 * (w.cpu + w.xCpu) / w.painted);
        xShare.push_back(100 * w.xCpu / (w.cpu + w.xCpu));
        bareMs.push_back(1000 * b.cpu / b.pictures);
        burstMs.push_back(1000 * burst.cpu / burst.pictures);
        peerMs.push_back(1000 * (v.cpu + v.xCpu) / v.decoded);
        peerPaintedMs.push_back(1000 * (v.cpu + v.xCpu) / v.painted);
        peerPaintRate.push_back(v.painted / v.wall);
        ratio.push_back(wallMs.back() / bareMs.back());
        peerRatio.push_back(wallPaintedMs.back() / peerPaintedMs.back());
        perPane.push_back((w.residentDuring - w.residentBefore) / c.streams);
        latencies.insert(latencies.end(), w.latencyMs.begin(), w.latencyMs.end());
        if (rep == 0) {
            before = w.residentBefore;
            during = w.residentDuring;
        }
    }
    if (!ok)
        return false;
    using bench::formatSpread;
    using bench::spreadOf;
    const bool hd = c.width > 704;
    const double decodeMs = spreadOf(bareMs).median;
    std::printf(
        "  painted:    %s pictures/s of %d sent; replaced in the latest-frame slot before a paint: %s %%\n",
        formatSpread(spreadOf(paintRate), "%.0f").c_str(), 25 * c.streams,
        formatSpread(spreadOf(replacedShare), "%.2f").c_str());
    std::printf("  wall CPU:   %s %% of a core per stream (the X server's share %s %%); %s ms per decoded "
                "picture, %s ms per painted picture\n",
                formatSpread(spreadOf(cpuPerStream), "%.1f").c_str(),
                formatSpread(spreadOf(xShare), "%.1f").c_str(),
                formatSpread(spreadOf(wallMs), "%.3f").c_str(),
                formatSpread(spreadOf(wallPaintedMs), "%.3f").c_str());
    std::printf("  libavcodec paced at %.0f pictures/s: %s ms per picture; in a burst: %s ms\n",
                1 / clip.frameSeconds(), formatSpread(spreadOf(bareMs), "%.3f").c_str(),
                formatSpread(spreadOf(burstMs), "%.3f").c_str());
    std::printf("  Qt + FFmpeg viewer (libswscale bilinear): %s ms per decoded picture, %s ms per painted "
                "picture, %s pictures painted/s\n",
                formatSpread(spreadOf(peerMs), "%.3f").c_str(),
                formatSpread(spreadOf(peerPaintedMs), "%.3f").c_str(),
                formatSpread(spreadOf(peerPaintRate), "%.0f").c_str());
    std::printf("  wall / paced libavcodec CPU per decoded picture: %s (goal <= %.1f)\n",
                formatSpread(spreadOf(ratio), "%.3f").c_str(), hd ? 1.2 : 1.3);
    std::printf("  wall / viewer CPU per painted picture: %s (goal <= %.2f)\n",
                formatSpread(spreadOf(peerRatio), "%.3f").c_str(), hd ? 0.85 : 0.7);
    std::printf(
        "  latency, devsim's stamp to paint, %zu pictures: median %.1f ms, 95th percentile %.1f ms, max "
        "%.1f ms (goal <= %.0f ms frame interval + %.1f ms decode = %.1f ms)\n",
        latencies.size(), bench::percentile(latencies, 0.5), bench::percentile(latencies, 0.95),
        bench::percentile(latencies, 1.0), kFrameIntervalMs, decodeMs, kFrameIntervalMs + decodeMs);
    std::printf(
        "  resident memory: %s MB per pane (first repetition: %.0f MB before the wall, %.0f MB with it)\n",
        formatSpread(spreadOf(perPane), "%.2f").c_str(), before, during);
    std::printf("  load average after the case: %s\n", bench::LoadAverage().c_str());
    std::fflush(stdout);
    return true;
}

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (bench::ParseTimingOption(argc, argv, i, o)) {
            continue;
        } else if (a == "--clip" && hasValue) {
            o.clip = argv[++i];
            if (o.clip != "bars" && o.clip != "motion")
                return false;
        } else if (a == "--case" && hasValue) {
            o.only = argv[++i];
            if (std::none_of(std::begin(kCases), std::end(kCases),
                             [&](const Case& c) { return o.only == c.shortName; }))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    if (!parseOptions(argc, argv, opt)) {
        std::fprintf(
            stderr,
            "usage: %s [--quick] [--seconds S] [--reps R] [--clip bars|motion] [--case 16d1|64d1|16hd]\n",
            argv[0]);
        return 2;
    }
    if (!getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "the wall is a shown window: run under xvfb-run -s \"-screen 0 2048x1200x24\"\n");
        return 2;
    }
    setenv("ZORVIK_AUDIO", "null", 1);
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    std::printf(
        "bench_wall: %u cores; devsim loops of %d s at 25 pictures/s; %d s windows after %d s of warm-up; "
        "%d interleaved repetitions\n"
        "CPU of this process and of the X server (devsim runs in its own process and is not counted); median "
        "[min, max]\n",
        std::thread::hardware_concurrency(), opt.clipSeconds, opt.seconds, opt.warmup, opt.reps);
    Wall wall(opt);
    if (wall.xPid() > 0)
        std::printf("the X server of %s is process %d\n", getenv("DISPLAY"), wall.xPid());
    else
        std::printf("the X server of %s was not found: its CPU is not counted\n", getenv("DISPLAY"));
    std::fflush(stdout);
    bool ok = wall.start();
    for (const Case& c : kCases)
        if (ok && (opt.only.empty() || opt.only == c.shortName))
            ok = wall.runCase(c) && ok;
    wall.stop();
    return ok ? 0 : 1;
}
