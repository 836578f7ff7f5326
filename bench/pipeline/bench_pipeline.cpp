// The live video pipeline against bare decoding of the same packets with the same threads, followed by
// the same rendering.
//
// N live streams from devsim go through the plug-in the registry loads (NetSdkApi), a decode channel of
// the pool (the decoder library through PlaySdkApi), the frame store and the Qt renderer into pane-sized
// images of N panes (QWidget + VideoSink, never shown: the Qt platform is offscreen). Cases: N = 16 and
// 64 D1 (704x576) streams into 480x270 and 240x135 panes, N = 16 1080p streams into 480x270 panes.
//
// The sides, each measured as CPU (user + system, every thread of this process) per picture decoded:
//  - pipeline: the streams run for a warm-up, then for a fixed window in which the process CPU, the
//    access units fed to the channels, the pictures their decoders gave (a live port skips what falls
//    far behind) and the pictures the panes received (VideoSink::PresentCount) are counted. devsim runs
//    in its own process and its CPU is not counted.
//  - libavcodec paced + renderer (the reference): N threads each decode one loop of the clip devsim
//    sends, captured access unit by access unit from a live stream's data callback before any measure
//    (a whole loop, from a key frame), with the bare send / receive loop and the thread count a port of
//    the decoder library takes for the size, each access unit at its time at the stream's own rate (the
//    streams staggered within a frame interval), and hand each picture to the program's renderer for
//    the same pane as the pipeline's (bench/support/RendererPeer.h: the same scaling and conversion,
//    into the same panes): the work a live pipeline must do, without the pipeline around it.
//  - libavcodec paced, decoding alone, and libavcodec burst (every access unit sent at once, all
//    threads flat out): printed beside the pipeline to show what decoding alone costs.
// The sides run interleaved (pipeline, reference, paced, burst, then the reverse, ...), and the table
// gives the median and [min, max] of each side; the goals compare the pipeline with the reference: at
// most 1.2 times at D1 and 1.1 times at 1080p.
//
// Two clips (devsim's clip=): bars, the nearly static test picture the tests read (it decodes faster
// than it scales, so it shows what surrounds the decoder), and motion, a moving picture with sensor noise
// at a camera's bit rate (1.5 Mbit/s at D1, 4 Mbit/s at 1080p), which costs a decoder what a camera does.
//
// With --paneron the panes are those of a real split window (CPaneron of 16 and of 64 panes, the D1
// cases) shown on an X display (run under xvfb-run with a screen of at least 2048x1200), on both the
// pipeline's and the reference's side: the CPU then includes the painting, in this process and in the
// X server (found as the server of $DISPLAY), and the pictures the panes painted per second are given.
// Shown panes take a picture only when they have painted the last (VideoSink.h), on both sides.
//
// Usage: bench_pipeline [--quick] [--seconds S] [--reps R] [--only pipeline|libavcodec]
//                       [--clip bars|motion|both] [--save DIR] [--paneron] [--busy]
//   default: 10 s windows after 3 s of warm-up, 3 repetitions, devsim loops of 10 s, both clips
//   --quick: 2 s windows after 1 s of warm-up, 2 repetitions, devsim loops of 2 s (a smoke run)
//   --only SIDE: runs that side alone (for `perf record`), no comparison
//   --case 16d1|64d1|16hd: that case alone
//   --save DIR: writes the first pane's last picture of each case as a PNG, to look at the scaling
//   --busy: every core of the machine kept busy meanwhile by a spinning process (not counted)
// The function tables trace each call into the plug-in as a "--------<result>" line on standard output;
// `grep -v ^--------` leaves the figures.

#include "BareDecode.h"
#include "DecodeChannelPool.h"
#include "FigureTable.h"
#include "LiveRig.h"
#include "Measure.h"
#include "MediaFrame.h"
#include "RendererPeer.h"
#include "VideoSink.h"
#include "WallWindow.h"

#include "CPaneron.h"
#include "QMyLabel.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options : bench::RunTiming {
    std::string only; // the one side to run, when profiling
    std::vector<std::string> clips{"bars", "motion"};
    std::string saveDir;  // where the panes' pictures go; empty: not saved
    bool paneron = false; // panes of a shown CPaneron in place of hidden bench panes
    bool busy = false;    // spinning processes on every core
    std::string onlyCase; // 16d1, 64d1 or 16hd: that case alone (empty: every case)
};

struct Case {
    const char* name;
    const char* device; // devsim device whose main streams have the case's size
    int width, height;
    int streams;
    QSize pane;
};
const Case kCases[] = {{"D1", "d1", 704, 576, 16, QSize(480, 270)},
                       {"D1", "d1", 704, 576, 64, QSize(240, 135)},
                       {"1080p", "hd", 1920, 1080, 16, QSize(480, 270)}};

// A video pane: a widget with a latest-frame slot, never shown.
class BenchPane : public QWidget, public VideoSink {
    Q_OBJECT
public:
    explicit BenchPane(QSize size)
    {
        resize(size);
        SetTargetSize(size);
    }

signals:
    void sig_VideoResize(int width, int height);
};

struct Measured {
    bool ok = false;
    double units = 0;    // pictures decoded
    double received = 0; // access units received (pipeline)
    double rendered = 0; // pictures the panes were given
    double painted = 0;  // pictures the panes painted (--paneron)
    double cpu = 0;      // with the X server's under --paneron
    double wall = 0;
};

class Bench {
public:
    explicit Bench(const Options& opt) : m_opt(opt), m_xPid(opt.paneron ? bench::xServerPid() : -1) {}
    int xPid() const { return m_xPid; }

    bool start() { return m_rig.start(); }
    bool startDevices(const std::string& clip) { return m_rig.startDevices(clip, m_opt.clipSeconds); }
    void stopDevices() { m_rig.stopDevices(); }

    bool runCase(const Case& c);

private:
    bool capture(const Case& c, bench::LiveClip& out);
    bool openChannels(const Case& c);
    void closeChannels();
    void savePicture(const Case& c);
    Measured runPipeline(const Case& c);
    Measured runBare(const bench::LiveClip& clip, bench::PortThreads threads, int n, long loopPictures,
                     bool paced);
    Measured runReference(const bench::LiveClip& clip, bench::PortThreads threads, int n, long loopPictures);
    bool openWindow(const Case& c);
    std::vector<QWidget*> panes() const;
    quint64 presented() const;
    quint64 painted() const;
    double xCpu() const { return m_xPid > 0 ? std::max(0.0, bench::processCpuSeconds(m_xPid)) : 0; }

    const Options m_opt;
    bench::LiveRig m_rig;
    std::vector<std::unique_ptr<BenchPane>> m_panes;
    std::unique_ptr<CPaneron> m_window; // --paneron: the split window whose pane labels take the video
    std::vector<QMyLabel*> m_labels;
    std::vector<std::unique_ptr<bench::ChannelFeed>> m_feeds;
    std::vector<int> m_ports;
    int m_xPid = -1; // --paneron: the X server, whose CPU paints for both sides
};

// Captures one loop of channel 0's main stream (devsim sends the same clip on every channel of a device);
// devsim encodes the clip on the first request, and a 1080p loop takes a while on a loaded machine.
bool Bench::capture(const Case& c, bench::LiveClip& out)
{
    return bench::CaptureLiveClip(m_rig.net(), m_rig.login(c.device), 0, size_t(25 * m_opt.clipSeconds),
                                  c.width, c.height, 180000, out);
}

// A shown split window of c.streams panes, one page, each pane label of the case's pane size.
bool Bench::openWindow(const Case& c)
{
    m_window = bench::ShowWall(c.streams, c.pane, m_labels);
    return m_window != nullptr;
}

bool Bench::openChannels(const Case& c)
{
    if (m_opt.paneron && !openWindow(c))
        return false;
    for (int i = 0; i < c.streams; ++i) {
        int port = -1;
        if (m_rig.pool().FindFreePort(&port) != 0)
            return false;
        auto feed = std::make_unique<bench::ChannelFeed>();
        CDecodeChannel* channel = feed->channel = m_rig.pool().GetChannel(port);
        m_feeds.push_back(std::move(feed));
        if (m_opt.paneron) {
            channel->AddWindow(m_labels[size_t(i)], WND_KIND_LIVE);
        } else {
            m_panes.push_back(std::make_unique<BenchPane>(c.pane));
            channel->AddWindow(m_panes.back().get(), WND_KIND_LIVE);
        }
        m_rig.pool().SetPortFree(port, 0);
        m_ports.push_back(port);
        if (!channel->OpenStream(0, true) || !channel->StartPlay(nullptr))
            return false;
    }
    return true;
}

void Bench::closeChannels()
{
    for (size_t i = 0; i < m_feeds.size(); ++i) {
        m_feeds[i]->channel->StopPlay();
        m_feeds[i]->channel->CloseStream();
        if (i < m_ports.size())
            m_rig.pool().SetPortFree(m_ports[i], 1);
    }
    m_feeds.clear();
    m_ports.clear();
    bench::RunEvents(50); // the queued repaints of the panes before the panes go
    m_panes.clear();
    m_labels.clear();
    m_window.reset();
}

std::vector<QWidget*> Bench::panes() const
{
    std::vector<QWidget*> all;
    for (const auto& p : m_panes)
        all.push_back(p.get());
    for (QMyLabel* l : m_labels)
        all.push_back(l);
    return all;
}

quint64 Bench::presented() const
{
    quint64 sum = 0;
    for (const auto& p : m_panes)
        sum += p->PresentCount();
    for (const QMyLabel* l : m_labels)
        sum += l->PresentCount();
    return sum;
}

quint64 Bench::painted() const
{
    quint64 sum = 0;
    for (const QMyLabel* l : m_labels)
        sum += l->PaintCount();
    return sum;
}

Measured Bench::runPipeline(const Case& c)
{
    Measured m;
    const int login = m_rig.login(c.device);
    std::vector<int> streams;
    for (int i = 0; i < c.streams; ++i) {
        int error = 0;
        const int s =
            m_rig.net()->StartRealPlay(login, i, 0, 0, &bench::FeedChannel, m_feeds[size_t(i)].get(), &error);
        if (s <= 0) {
            std::fprintf(stderr, "stream %d error %d\n", i, error);
            break;
        }
        streams.push_back(s);
    }
    if (int(streams.size()) == c.streams) {
        bench::RunEvents(m_opt.warmup * 1000);
        quint64 units0 = 0, units1 = 0, decoded0 = 0, decoded1 = 0;
        for (const auto& f : m_feeds) {
            units0 += f->videoUnits.load();
            decoded0 += f->channel->PictureCount();
        }
        const quint64 pictures0 = presented();
        const quint64 painted0 = painted();
        const double x0 = xCpu();
        const bench::Stopwatch watch;
        bench::RunEvents(m_opt.seconds * 1000);
        m.cpu = watch.cpu() + xCpu() - x0;
        m.wall = watch.wall();
        for (const auto& f : m_feeds) {
            units1 += f->videoUnits.load();
            decoded1 += f->channel->PictureCount();
        }
        m.received = double(units1 - units0);
        m.units = double(decoded1 - decoded0);
        m.rendered = double(presented() - pictures0);
        m.painted = double(painted() - painted0);
        m.ok = m.units > 0 && m.rendered > 0;
    }
    for (size_t i = 0; i < streams.size(); ++i)
        m_rig.net()->StopRealPlay(streams[i], login, int(i));
    bench::RunEvents(200); // the decoders finish what they hold before the other side runs
    return m;
}

Measured Bench::runBare(const bench::LiveClip& clip, bench::PortThreads threads, int n, long loopPictures,
                        bool paced)
{
    const bench::BareRun run = paced ? bench::RunPacedStreams(clip, threads, n, loopPictures)
                                     : bench::RunBareStreams(clip, threads, n, loopPictures);
    Measured m;
    m.ok = run.ok;
    m.units = run.pictures;
    m.cpu = run.cpu;
    m.wall = run.wall;
    return m;
}

Measured Bench::runReference(const bench::LiveClip& clip, bench::PortThreads threads, int n,
                             long loopPictures)
{
    Measured m;
    bench::RendererPeer peer(panes());
    const quint64 pictures0 = presented();
    const quint64 painted0 = painted();
    const double x0 = xCpu();
    const bench::BareRun run =
        bench::RunPacedStreams(clip, threads, n, loopPictures, [&peer](int i) { return peer.hookFor(i); });
    m.cpu = run.cpu + xCpu() - x0;
    m.wall = run.wall;
    m.units = run.pictures;
    m.rendered = double(presented() - pictures0);
    m.painted = double(painted() - painted0);
    m.ok = run.ok && m.rendered > 0;
    bench::RunEvents(200); // the panes' queued repaints before the next side
    return m;
}

bool Bench::runCase(const Case& c)
{
    bench::LiveClip clip;
    if (!capture(c, clip))
        return false;
    const AVPacket& first = *clip.packets.front();
    const bench::PortThreads threads =
        bench::portThreads(clip.codec, c.width, c.height, first.data, size_t(first.size));
    const long loopPictures = bench::bareDecode(clip.codec, threads, clip.packets); // unmeasured warm-up
    double bytes = 0;
    for (const bench::Packet& p : clip.packets)
        bytes += p->size;
    std::printf(
        "\nH.264 %s %dx%d (%s clip), N = %d into %dx%d panes; %zu access units a loop, %.0f kbit/s, %s "
        "per stream on both sides; load average %s\n",
        c.name, c.width, c.height, m_rig.clip().c_str(), c.streams, c.pane.width(), c.pane.height(),
        clip.packets.size(), bytes * 8 * 25 / double(clip.packets.size()) / 1000,
        bench::describe(threads).c_str(), bench::LoadAverage().c_str());
    std::fflush(stdout);
    if (loopPictures <= 0 || !openChannels(c)) {
        std::fprintf(stderr, "cannot decode the stream or open %d channels\n", c.streams);
        closeChannels();
        return false;
    }
    std::vector<double> pipeMs, pipeDecodedShare, refMs, bareMs, burstMs, pipeRate, refRate, pipePaint,
        refPaint;
    bool ok = true;
    const bool pipeline = m_opt.only.empty() || m_opt.only == "pipeline";
    const bool bare = m_opt.only.empty() || m_opt.only == "libavcodec";
    for (int rep = 0; rep < m_opt.reps && ok; ++rep) {
        Measured p, r, b, burst;
        if (rep % 2 == 0) {
            p = pipeline ? runPipeline(c) : p;
            r = bare ? runReference(clip, threads, c.streams, loopPictures) : r;
            b = bare ? runBare(clip, threads, c.streams, loopPictures, true) : b;
            burst = bare ? runBare(clip, threads, c.streams, loopPictures, false) : burst;
        } else {
            burst = bare ? runBare(clip, threads, c.streams, loopPictures, false) : burst;
            b = bare ? runBare(clip, threads, c.streams, loopPictures, true) : b;
            r = bare ? runReference(clip, threads, c.streams, loopPictures) : r;
            p = pipeline ? runPipeline(c) : p;
        }
        if ((pipeline && !p.ok) || (bare && (!r.ok || !b.ok || !burst.ok))) {
            std::fprintf(stderr,
                         "a side failed: pipeline %.0f pictures, reference %.0f, libavcodec %.0f paced, %.0f "
                         "burst\n",
                         p.rendered, r.rendered, b.units, burst.units);
            ok = false;
            break;
        }
        if (pipeline) {
            pipeMs.push_back(1000 * p.cpu / p.units);
            pipeDecodedShare.push_back(100 * p.units / p.received);
            pipeRate.push_back(p.rendered / p.wall);
            pipePaint.push_back(p.painted / p.wall);
        }
        if (bare) {
            refMs.push_back(1000 * r.cpu / r.units);
            refRate.push_back(r.rendered / r.wall);
            refPaint.push_back(r.painted / r.wall);
            bareMs.push_back(1000 * b.cpu / b.units);
            burstMs.push_back(1000 * burst.cpu / burst.units);
        }
    }
    if (ok && !m_opt.saveDir.empty())
        savePicture(c);
    closeChannels();
    if (!ok)
        return false;
    using bench::spreadOf;
    auto spreadOrNone = [](const std::vector<double>& v) {
        return v.empty() ? std::nullopt : std::optional<bench::Spread>(spreadOf(v));
    };
    char title[200];
    std::snprintf(title, sizeof title, "%s %dx%d, N = %d into %dx%d panes (%s clip%s%s)", c.name, c.width,
                  c.height, c.streams, c.pane.width(), c.pane.height(), m_rig.clip().c_str(),
                  m_opt.paneron ? ", shown CPaneron, X server counted" : ", hidden panes",
                  m_opt.busy ? ", every core busy" : "");
    bench::FigureTable table(title, "%.3f");
    const double goal = c.width > 704 ? 1.1 : 1.2;
    char goalText[40];
    std::snprintf(goalText, sizeof goalText, "ratio <= %.1f", goal);
    bench::Figure cost{"CPU per picture decoded, ms (ref: paced libavcodec + the renderer)",
                       pipeMs.empty() ? bench::Spread{} : spreadOf(pipeMs), spreadOrNone(refMs), goalText,
                       bench::GoalState::None};
    if (!pipeMs.empty() && !refMs.empty())
        cost.state = bench::goalAtMost(spreadOf(pipeMs).median / spreadOf(refMs).median, goal);
    table.add(cost);
    table.add("pictures decoded, % of the access units received (late ones skipped)",
              pipeDecodedShare.empty() ? bench::Spread{} : spreadOf(pipeDecodedShare), std::nullopt);
    table.add("CPU per picture decoded, ms (ref: paced libavcodec decoding alone)",
              pipeMs.empty() ? bench::Spread{} : spreadOf(pipeMs), spreadOrNone(bareMs));
    table.add("decoding alone in a burst, ms per picture (ref: paced)",
              burstMs.empty() ? bench::Spread{} : spreadOf(burstMs), spreadOrNone(bareMs));
    table.add("pictures rendered per second (ref: paced libavcodec + the renderer)",
              pipeRate.empty() ? bench::Spread{} : spreadOf(pipeRate), spreadOrNone(refRate));
    if (m_opt.paneron)
        table.add("pictures painted per second (ref: paced libavcodec + the renderer)",
                  pipePaint.empty() ? bench::Spread{} : spreadOf(pipePaint), spreadOrNone(refPaint));
    table.print();
    std::printf("  %d streams of %.0f pictures/s sent; load average after the case: %s\n", c.streams,
                1 / clip.frameSeconds(), bench::LoadAverage().c_str());
    std::fflush(stdout);
    return ok;
}

// The first pane's last picture as <dir>/<clip>-<case>-<N>-<pane size>.png.
void Bench::savePicture(const Case& c)
{
    const QString path = QStringLiteral("%1/%2-%3-%4-%5x%6.png")
                             .arg(QString::fromStdString(m_opt.saveDir), QString::fromStdString(m_rig.clip()),
                                  QLatin1String(c.name))
                             .arg(c.streams)
                             .arg(c.pane.width())
                             .arg(c.pane.height());
    const VideoSink* first = !m_panes.empty()    ? static_cast<const VideoSink*>(m_panes.front().get())
                             : !m_labels.empty() ? m_labels.front()
                                                 : nullptr;
    if (!first || !first->Frame().save(path))
        std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
}

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (bench::ParseTimingOption(argc, argv, i, o)) {
            continue;
        } else if (a == "--only" && hasValue) {
            o.only = argv[++i];
            if (o.only != "pipeline" && o.only != "libavcodec")
                return false;
        } else if (a == "--clip" && hasValue) {
            const std::string clip = argv[++i];
            if (clip == "both")
                o.clips = {"bars", "motion"};
            else if (clip == "bars" || clip == "motion")
                o.clips = {clip};
            else
                return false;
        } else if (a == "--save" && hasValue) {
            o.saveDir = argv[++i];
        } else if (a == "--paneron") {
            o.paneron = true;
        } else if (a == "--busy") {
            o.busy = true;
        } else if (a == "--case" && hasValue) {
            o.onlyCase = argv[++i];
            if (o.onlyCase != "16d1" && o.onlyCase != "64d1" && o.onlyCase != "16hd")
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
        std::fprintf(stderr,
                     "usage: %s [--quick] [--seconds S] [--reps R] [--only pipeline|libavcodec] "
                     "[--clip bars|motion|both] [--save DIR] [--paneron] [--busy] [--case 16d1|64d1|16hd]\n",
                     argv[0]);
        return 2;
    }
    setenv("ZORVIK_AUDIO", "null", 1);
    if (opt.paneron && !getenv("DISPLAY")) {
        std::fprintf(stderr, "--paneron shows a window: run under xvfb-run -s \"-screen 0 2048x1200x24\"\n");
        return 2;
    }
    if (!getenv("QT_QPA_PLATFORM") && !opt.paneron)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Forked before any thread starts.
    const bench::BusyCores busy(opt.busy ? int(std::thread::hardware_concurrency()) : 0);
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    Bench bench(opt);
    std::printf(
        "bench_pipeline: %u cores, %d of them kept busy by spinning processes; devsim loops of %d s at 25 "
        "pictures/s; %d s windows after %d s of warm-up; %d interleaved repetitions; load average %s\n"
        "CPU of this process%s (devsim runs in its own process and is not counted); median [min, max]\n"
        "The paced sides decode one devsim loop per repetition, so their window is the loop's length\n",
        std::thread::hardware_concurrency(), busy.count(), opt.clipSeconds, opt.seconds, opt.warmup, opt.reps,
        bench::LoadAverage().c_str(),
        !opt.paneron       ? ""
        : bench.xPid() > 0 ? " and of the X server"
                           : " (the X server was not found: not counted)");
    std::fflush(stdout);
    bool ok = bench.start();
    for (const std::string& clip : opt.clips) {
        if (!ok || !bench.startDevices(clip)) {
            ok = false;
            break;
        }
        for (const Case& c : kCases) {
            const std::string key = std::to_string(c.streams) + c.device;
            if ((opt.paneron && c.width != 704) || (!opt.onlyCase.empty() && key != opt.onlyCase))
                continue; // the split window takes the 16- and 64-pane D1 cases
            ok = bench.runCase(c) && ok;
        }
        bench.stopDevices();
    }
    return ok ? 0 : 1;
}

#include "bench_pipeline.moc"
