// The live wall: N live streams from devsim go through the plug-in, a decode channel of the pool (the
// decoder library), the frame store and the Qt renderer into the panes of a shown split window (CPaneron
// of 16 or 64 panes on the display), the way the live-view page shows them. Cases: N = 16 and 64 D1
// (704x576) streams into 480x270 and 240x135 panes, and N = 16 1080p streams into 480x270 panes. Every
// core of the machine is kept busy meanwhile by one spinning process per core (children of this one,
// not counted), the load under which a wall must not lag unseen; --idle leaves them out.
//
// For each case, per repetition:
//  - wall: a fresh window and N fresh decode channels; the streams run for a warm-up, then for a fixed
//    window in which the CPU (every thread of this process, and the X server's, which paints for it;
//    devsim runs in its own process and is not counted), the access units fed to the channels, the
//    pictures their decoders gave (a live port skips what falls far behind), the pictures converted for
//    the panes, the pictures they painted and the converted pictures the
//    latest-frame slot replaced before a paint showed them are counted, and each painted picture's
//    latency is taken: the time at the start of the paint that first shows it minus the time devsim
//    stamped on its access unit (both clocks are this machine's wall clock; the stamp travels with the
//    picture into the pane). Resident memory is read before the window is built and at the end of the
//    measured window.
//  - libavcodec paced + the renderer (the same work as the wall's decoding and painting, as
//    bench_pipeline --paneron compares it): N threads each decode one loop of the clip devsim sends
//    (captured access unit by access unit from a live stream before any measure) with the bare send /
//    receive loop and the thread count a port of the decoder library takes for the size, each access
//    unit at its time at the stream's own rate, as a live decoder must, and hand each picture to the
//    program's renderer (bench/support/RendererPeer.h: the same scaling and conversion) for the panes of
//    a fresh split window of the same size, which paint it; its CPU counts this process and the X server,
//    like the wall's. The same decode alone, paced and in a burst (every access unit at once), is printed
//    beside it to show what decoding alone costs.
//  - the Qt + FFmpeg viewer (bench/support/ViewerPeer.h): the same N streams received from devsim
//    through the plug-in as the wall receives them, each decoded with the bare loop on a thread of its
//    own from its first key frame on, each picture scaled on that thread with libswscale to the pane
//    size into a new QImage and painted by the panes of a fresh split window of the same size; its CPU
//    counts this process and the X server, like the wall, over the same warm-up and window, and its
//    latency runs, like the wall's, from devsim's stamp on the access unit to the paint of its picture.
// The sides run interleaved in alternating order. The table gives the median and [min, max] over the
// repetitions; the latency figures pool every painted picture of every repetition.
//
// Goals: latency at the 95th percentile at most two frame intervals (80 ms) plus one decode (the paced
// decode's CPU per picture), at most 1 s at the worst; no picture converted in vain (replaced before its
// paint); CPU per picture decoded at most 1.3 times the paced decode + renderer at D1 and 1.2 times at
// 1080p; CPU per painted picture at most 0.7 of the viewer's at D1 and 0.85 at 1080p; memory per pane
// bounded and stated.
//
// Usage (needs a display of at least 2048x1200: xvfb-run -s "-screen 0 2048x1200x24" bench/bench_wall):
//   bench_wall [--quick] [--seconds S] [--reps R] [--clip bars|motion] [--case 16d1|64d1|16hd] [--idle]
//   default: motion clip (a moving picture with sensor noise at a camera's bit rate), 10 s windows after
//   3 s of warm-up, 3 repetitions, devsim loops of 10 s; --quick: 2 s windows, 1 s warm-up, 2 reps.
// The function tables trace each call into the plug-in as a "--------<result>" line on standard output;
// `grep -v ^--------` leaves the figures.

#include "CPaneron.h"
#include "FigureTable.h"
#include "LiveRig.h"
#include "Measure.h"
#include "MediaFrame.h"
#include "NetSdkApi.h"
#include "QMyLabel.h"
#include "RendererPeer.h"
#include "ViewerPeer.h"
#include "WallWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Options : bench::RunTiming {
    std::string clip = "motion";
    std::string only;  // one case by its short name
    bool idle = false; // no spinning processes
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
constexpr double kMaxLatencyMs = 1000;

quint64 unitsFed(const std::vector<std::unique_ptr<bench::ChannelFeed>>& feeds)
{
    quint64 sum = 0;
    for (const auto& f : feeds)
        sum += f->videoUnits.load();
    return sum;
}

quint64 picturesDecoded(const std::vector<std::unique_ptr<bench::ChannelFeed>>& feeds)
{
    quint64 sum = 0;
    for (const auto& f : feeds)
        sum += f->channel->PictureCount();
    return sum;
}

// Watches the paints of the panes: whether pictures were replaced in the latest-frame slot before any
// paint showed them, and the latency of each newly painted picture (the paint's time minus the stream
// time the picture reached its pane with).
class PaintWatch : public bench::PanePaints {
public:
    explicit PaintWatch(const std::vector<QMyLabel*>& labels) : PanePaints(labels) {}

    // Counting covers only what is painted while on.
    void setCounting(bool on) { m_counting = on; }
    quint64 painted() const { return m_painted; }
    quint64 replaced() const { return m_replaced; }
    const std::vector<double>& latencies() const { return m_latencyMs; }

protected:
    void newPicture(size_t, QMyLabel* label, quint64 latest, quint64 before) override
    {
        if (!m_counting)
            return;
        ++m_painted;
        m_replaced += latest - before - 1;
        const qint64 stamp = label->FrameTimeMs();
        if (stamp > 0)
            m_latencyMs.push_back(double(QDateTime::currentMSecsSinceEpoch() - stamp));
    }

private:
    bool m_counting = false;
    quint64 m_painted = 0;
    quint64 m_replaced = 0;
    std::vector<double> m_latencyMs;
};

// One stream of the viewer, fed live: the plug-in's receive thread hands it devsim's access units with
// devsim's stamps; a thread of its own decodes them with the bare loop from the first key frame on and
// hands each picture, the stamp as its pts, to the viewer's pane (the hook). Built and deleted on the
// GUI thread; the stream must be stopped (no callback running) before it is deleted.
class ViewerStream {
public:
    ViewerStream(AVCodecID codec, bench::PortThreads threads, bench::PictureHook hook)
        : m_codec(codec), m_threads(threads), m_hook(std::move(hook)), m_thread([this] { run(); })
    {
    }
    ~ViewerStream()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    ViewerStream(const ViewerStream&) = delete;
    ViewerStream& operator=(const ViewerStream&) = delete;

    // The plug-in's data callback (user: the stream); receive thread.
    static int onData(int, int, const unsigned char* data, int length, void* user)
    {
        mediaframe::FrameHeader h;
        if (length >= 0 &&
            mediaframe::readHeader(data, size_t(length), &h) == mediaframe::HeaderError::None &&
            mediaframe::isVideo(h.codec) && size_t(length) >= mediaframe::kHeaderSize + h.payloadLen)
            static_cast<ViewerStream*>(user)->push(data + mediaframe::kHeaderSize, h.payloadLen, h.keyFrame,
                                                   h.timeMs);
        return 1;
    }
    long pictures() const { return m_pictures.load(); }

private:
    void push(const uint8_t* data, size_t size, bool key, uint64_t stampMs)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_keySeen && !key)
            return;
        m_keySeen = true;
        bench::Packet packet = bench::makePacket(data, size, key);
        packet->pts = packet->dts = int64_t(stampMs);
        m_queue.push_back(std::move(packet));
        m_wake.notify_one();
    }
    void run()
    {
        bench::BareDecoder decoder(m_codec, m_threads);
        decoder.setPictureHook(m_hook);
        for (;;) {
            bench::Packet packet;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_stop)
                    return;
                packet = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (decoder.open())
                decoder.decode(packet.get());
            m_pictures.store(decoder.pictures());
        }
    }

    const AVCodecID m_codec;
    const bench::PortThreads m_threads;
    const bench::PictureHook m_hook;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<bench::Packet> m_queue; // guarded by m_mutex
    bool m_keySeen = false;            // guarded by m_mutex
    bool m_stop = false;               // guarded by m_mutex
    std::atomic<long> m_pictures{0};
    std::thread m_thread; // last: starts when the rest is built
};

struct WallRun {
    bool ok = false;
    double cpu = 0, wall = 0;
    double xCpu = 0; // the X server's, over the same window
    double decoded = 0, converted = 0, painted = 0, replaced = 0, fed = 0;
    double residentBefore = 0, residentDuring = 0;
    std::vector<double> latencyMs;
    std::vector<double> arrivalMs; // stamp to the channel's input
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
    WallRun runViewer(const Case& c, AVCodecID codec, bench::PortThreads threads);
    WallRun runRenderer(const Case& c, const bench::LiveClip& clip, bench::PortThreads threads,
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
    std::vector<std::unique_ptr<bench::ChannelFeed>> feeds;
    std::vector<int> ports;
    bool opened = true;
    for (int i = 0; i < c.streams && opened; ++i) {
        int port = -1;
        if (pool.FindFreePort(&port) != 0) {
            opened = false;
            break;
        }
        auto feed = std::make_unique<bench::ChannelFeed>();
        feed->channel = pool.GetChannel(port);
        feed->channel->AddWindow(labels[size_t(i)], WND_KIND_LIVE);
        pool.SetPortFree(port, 0);
        ports.push_back(port);
        opened = feed->channel->OpenStream(0, true) && feed->channel->StartPlay(nullptr);
        feeds.push_back(std::move(feed));
    }
    PaintWatch watch(labels);
    const int login = m_rig.login(c.device);
    std::vector<int> streams;
    for (int i = 0; opened && i < c.streams; ++i) {
        int error = 0;
        const int s =
            m_rig.net()->StartRealPlay(login, i, 0, 0, &bench::FeedChannel, feeds[size_t(i)].get(), &error);
        if (s <= 0) {
            std::fprintf(stderr, "stream %d error %d\n", i, error);
            break;
        }
        streams.push_back(s);
    }
    if (int(streams.size()) == c.streams) {
        bench::RunEvents(m_opt.warmup * 1000);
        const quint64 fed0 = unitsFed(feeds);
        const quint64 decoded0 = picturesDecoded(feeds);
        for (auto& f : feeds)
            f->timing = true;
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
        run.converted = double(presented1 - presented0);
        run.fed = double(unitsFed(feeds) - fed0);
        run.decoded = double(picturesDecoded(feeds) - decoded0);
        for (auto& f : feeds) {
            f->timing = false;
            const std::vector<double> arrivals = f->takeArrivals();
            run.arrivalMs.insert(run.arrivalMs.end(), arrivals.begin(), arrivals.end());
        }
        run.residentDuring = bench::residentMegabytes();
        run.painted = double(watch.painted());
        run.replaced = double(watch.replaced());
        run.latencyMs = watch.latencies();
        run.ok = run.painted > 0 && run.decoded > 0;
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

WallRun Wall::runViewer(const Case& c, AVCodecID codec, bench::PortThreads threads)
{
    WallRun run;
    std::vector<QMyLabel*> labels;
    std::unique_ptr<CPaneron> window = bench::ShowWall(c.streams, c.pane, labels);
    if (!window)
        return run;
    {
        const std::vector<QWidget*> panes(labels.begin(), labels.end());
        bench::ViewerPeer peer(panes);
        std::vector<std::unique_ptr<ViewerStream>> viewers;
        for (int i = 0; i < c.streams; ++i)
            viewers.push_back(std::make_unique<ViewerStream>(codec, threads, peer.hookFor(i)));
        PaintWatch watch(labels);
        const int login = m_rig.login(c.device);
        std::vector<int> streams;
        for (int i = 0; i < c.streams; ++i) {
            int error = 0;
            const int s = m_rig.net()->StartRealPlay(login, i, 0, 0, &ViewerStream::onData,
                                                     viewers[size_t(i)].get(), &error);
            if (s <= 0) {
                std::fprintf(stderr, "viewer stream %d error %d\n", i, error);
                break;
            }
            streams.push_back(s);
        }
        if (int(streams.size()) == c.streams) {
            bench::RunEvents(m_opt.warmup * 1000);
            const auto decoded = [&viewers] {
                double sum = 0;
                for (const auto& v : viewers)
                    sum += double(v->pictures());
                return sum;
            };
            quint64 presented0 = 0, presented1 = 0;
            for (const QMyLabel* l : labels)
                presented0 += l->PresentCount();
            const double decoded0 = decoded();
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
            run.decoded = decoded() - decoded0;
            run.converted = double(presented1 - presented0);
            run.painted = double(watch.painted());
            run.replaced = double(watch.replaced());
            run.latencyMs = watch.latencies();
            run.ok = run.painted > 0 && run.decoded > 0;
        }
        for (size_t i = 0; i < streams.size(); ++i)
            m_rig.net()->StopRealPlay(streams[i], login, int(i));
        viewers.clear(); // no callback runs any more: the decode threads end
    }
    bench::RunEvents(100); // the panes' queued repaints before the window goes
    return run;
}

WallRun Wall::runRenderer(const Case& c, const bench::LiveClip& clip, bench::PortThreads threads,
                          long loopPictures)
{
    WallRun run;
    std::vector<QMyLabel*> labels;
    std::unique_ptr<CPaneron> window = bench::ShowWall(c.streams, c.pane, labels);
    if (!window)
        return run;
    {
        const std::vector<QWidget*> panes(labels.begin(), labels.end());
        bench::RendererPeer peer(panes);
        PaintWatch watch(labels);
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

    std::vector<double> wallPerDecoded, wallDecodedShare, wallPerPainted, wallPaintRate, wallVain, xShare,
        perPane;
    std::vector<double> pacedMs, burstMs, renderedMs, peerPerPainted, peerPaintRate, peerVain;
    std::vector<double> wallLatency, peerLatency, arrival;
    double before = 0, during = 0;
    bool ok = true;
    for (int rep = 0; rep < m_opt.reps && ok; ++rep) {
        WallRun w, v, r;
        bench::BareRun b, burst;
        if (rep % 2 == 0) {
            w = runWall(c);
            r = runRenderer(c, clip, threads, loopPictures);
            b = bench::RunPacedStreams(clip, threads, c.streams, loopPictures);
            burst = bench::RunBareStreams(clip, threads, c.streams, loopPictures);
            v = runViewer(c, clip.codec, threads);
        } else {
            v = runViewer(c, clip.codec, threads);
            burst = bench::RunBareStreams(clip, threads, c.streams, loopPictures);
            b = bench::RunPacedStreams(clip, threads, c.streams, loopPictures);
            r = runRenderer(c, clip, threads, loopPictures);
            w = runWall(c);
        }
        if (!w.ok || !r.ok || !b.ok || !burst.ok || !v.ok) {
            std::fprintf(stderr,
                         "a side failed: wall painted %.0f pictures, libavcodec + the renderer painted %.0f, "
                         "libavcodec decoded %.0f paced and %.0f in a burst, the viewer painted %.0f\n",
                         w.painted, r.painted, b.pictures, burst.pictures, v.painted);
            ok = false;
            break;
        }
        const double wallCpu = w.cpu + w.xCpu, peerCpu = v.cpu + v.xCpu;
        wallPerDecoded.push_back(1000 * wallCpu / w.decoded);
        wallDecodedShare.push_back(100 * w.decoded / w.fed);
        wallPerPainted.push_back(1000 * wallCpu / w.painted);
        wallPaintRate.push_back(w.painted / w.wall);
        wallVain.push_back(w.converted > 0 ? 100 * w.replaced / w.converted : 0);
        xShare.push_back(100 * w.xCpu / wallCpu);
        perPane.push_back((w.residentDuring - w.residentBefore) / c.streams);
        pacedMs.push_back(1000 * b.cpu / b.pictures);
        burstMs.push_back(1000 * burst.cpu / burst.pictures);
        renderedMs.push_back(1000 * (r.cpu + r.xCpu) / r.decoded);
        peerPerPainted.push_back(1000 * peerCpu / v.painted);
        peerPaintRate.push_back(v.painted / v.wall);
        peerVain.push_back(v.converted > 0 ? 100 * v.replaced / v.converted : 0);
        wallLatency.insert(wallLatency.end(), w.latencyMs.begin(), w.latencyMs.end());
        peerLatency.insert(peerLatency.end(), v.latencyMs.begin(), v.latencyMs.end());
        arrival.insert(arrival.end(), w.arrivalMs.begin(), w.arrivalMs.end());
        if (rep == 0) {
            before = w.residentBefore;
            during = w.residentDuring;
        }
    }
    if (!ok)
        return false;
    using bench::spreadOf;
    const bool hd = c.width > 704;
    const double decodeMs = spreadOf(pacedMs).median;
    const double latencyGoalMs = 2 * kFrameIntervalMs + decodeMs;
    char text[160];
    std::snprintf(text, sizeof text, "%s %dx%d, N = %d into %dx%d panes (%s clip, %s)", c.name, c.width,
                  c.height, c.streams, c.pane.width(), c.pane.height(), m_rig.clip().c_str(),
                  m_opt.idle ? "idle machine" : "every core busy");
    bench::FigureTable table(text);
    const double p95 = bench::percentile(wallLatency, 0.95), worst = bench::percentile(wallLatency, 1.0);
    std::snprintf(text, sizeof text, "<= %.0f ms (2 x 40 + decode %.1f)", latencyGoalMs, decodeMs);
    table.add("latency stamp to paint, p95, ms (ref: the viewer)", p95, bench::percentile(peerLatency, 0.95),
              text, bench::goalAtMost(p95, latencyGoalMs));
    table.add("latency stamp to paint, max, ms (ref: the viewer)", worst, bench::percentile(peerLatency, 1.0),
              "<= 1000 ms", bench::goalAtMost(worst, kMaxLatencyMs));
    table.add("latency stamp to paint, median, ms (ref: the viewer)", bench::percentile(wallLatency, 0.5),
              bench::percentile(peerLatency, 0.5));
    // Where the latency arises: before the program's decoder (devsim, the socket, the plug-in's receive
    // thread), or in it and the painting.
    table.add("stamp to the channel's input, p95, ms", bench::percentile(arrival, 0.95), std::nullopt);
    table.add("stamp to the channel's input, median, ms", bench::percentile(arrival, 0.5), std::nullopt);
    table.add("converted, never painted, % (ref: the viewer)", spreadOf(wallVain), spreadOf(peerVain), "0 %",
              bench::goalAllAtMost(wallVain, 0));
    const double decodeGoal = hd ? 1.2 : 1.3;
    std::snprintf(text, sizeof text, "ratio <= %.1f", decodeGoal);
    table.add(
        "CPU per picture decoded, ms, with the X server (ref: paced libavcodec + the renderer, painted)",
        spreadOf(wallPerDecoded), spreadOf(renderedMs), text,
        bench::goalAtMost(spreadOf(wallPerDecoded).median / spreadOf(renderedMs).median, decodeGoal));
    table.add("CPU per picture decoded, ms, with the X server (ref: paced libavcodec decoding alone)",
              spreadOf(wallPerDecoded), spreadOf(pacedMs));
    table.add("pictures decoded, % of the access units received (late ones skipped)",
              spreadOf(wallDecodedShare), std::nullopt);
    const double paintGoal = hd ? 0.85 : 0.7;
    std::snprintf(text, sizeof text, "ratio <= %.2f", paintGoal);
    table.add(
        "CPU per painted picture, ms, with the X server (ref: the viewer)", spreadOf(wallPerPainted),
        spreadOf(peerPerPainted), text,
        bench::goalAtMost(spreadOf(wallPerPainted).median / spreadOf(peerPerPainted).median, paintGoal));
    table.add("pictures painted per second (ref: the viewer)", spreadOf(wallPaintRate),
              spreadOf(peerPaintRate));
    table.add("X server's share of the wall's CPU, %", spreadOf(xShare), std::nullopt);
    table.add("decode alone in a burst, ms per picture (ref: paced)", spreadOf(burstMs), spreadOf(pacedMs));
    std::snprintf(text, sizeof text, "stated (%.0f MB before the wall, %.0f MB with it)", before, during);
    table.add("resident memory per pane, MB", spreadOf(perPane), std::nullopt, text);
    table.print();
    std::printf("  %zu and %zu pictures' latencies; %d streams of %d pictures/s sent; load average after the "
                "case: %s\n",
                wallLatency.size(), peerLatency.size(), c.streams, int(1 / clip.frameSeconds() + 0.5),
                bench::LoadAverage().c_str());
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
        } else if (a == "--idle") {
            o.idle = true;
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
            "usage: %s [--quick] [--seconds S] [--reps R] [--clip bars|motion] [--case 16d1|64d1|16hd] "
            "[--idle]\n",
            argv[0]);
        return 2;
    }
    if (!getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "the wall is a shown window: run under xvfb-run -s \"-screen 0 2048x1200x24\"\n");
        return 2;
    }
    setenv("ZORVIK_AUDIO", "null", 1);
    // Forked before any thread starts.
    const bench::BusyCores busy(opt.idle ? 0 : int(std::thread::hardware_concurrency()));
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    std::printf(
        "bench_wall: %u cores, %d of them kept busy by spinning processes; devsim loops of %d s at 25 "
        "pictures/s; %d s windows after %d s of warm-up; %d interleaved repetitions\n"
        "CPU of this process and of the X server (devsim and the spinning processes run in processes of "
        "their own and are not counted); median [min, max]; load average %s\n",
        std::thread::hardware_concurrency(), busy.count(), opt.clipSeconds, opt.seconds, opt.warmup, opt.reps,
        bench::LoadAverage().c_str());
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
    return ok ? 0 : 1; // a missed goal shows in its table
}
