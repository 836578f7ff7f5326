// The live video pipeline against bare decoding of the same packets with the same threads.
//
// N live streams from devsim go through the plug-in the registry loads (NetSdkApi), a decode channel of
// the pool (the decoder library through PlaySdkApi), the frame store and the Qt renderer into pane-sized
// images of N panes (QWidget + VideoSink, never shown: the Qt platform is offscreen). Cases: N = 16 and
// 64 D1 (704x576) streams into 480x270 and 240x135 panes, N = 16 1080p streams into 480x270 panes.
//
// Three sides, each measured as CPU per picture (user + system, every thread of this process):
//  - pipeline: the streams run for a warm-up, then for a fixed window in which the process CPU and the
//    pictures the panes received (VideoSink::PresentCount) are counted. devsim runs in its own process
//    and its CPU is not counted.
//  - libavcodec paced (the reference): N threads each decode one loop of the clip devsim sends,
//    captured access unit by access unit from a live stream's data callback before any measure (a whole
//    loop, from a key frame), with the bare send / receive loop and the thread count a port of the
//    decoder library takes for the size, each access unit at its time at the stream's own rate (the
//    streams staggered within a frame interval): the work a live decoder must do, woken per picture.
//  - libavcodec burst: the same loop with every access unit sent at once (all threads flat out); it
//    costs less per picture than any live decoder can, and is printed as a second line.
// The sides run interleaved (pipeline, paced, burst, then burst, paced, pipeline, ...), and the table
// gives the median and [min, max] of each side and of the per-repetition ratio pipeline / paced CPU per
// picture; the goals are at most 1.2 at 16 D1 and 1.1 at 16 1080p.
//
// Two clips (devsim's clip=): bars, the nearly static test picture the tests read (it decodes faster
// than it scales, so it shows what surrounds the decoder), and motion, a moving picture with sensor noise
// at a camera's bit rate (1.5 Mbit/s at D1, 4 Mbit/s at 1080p), which costs a decoder what a camera does.
//
// With --paneron the panes are those of a real split window (CPaneron of 16 and of 64 panes, the D1
// cases) shown on an X display (run under xvfb-run with a screen of at least 2048x1200): the pipeline
// side then also reports the pictures the panes painted per second, and its CPU includes the painting.
//
// Usage: bench_pipeline [--quick] [--seconds S] [--reps R] [--only pipeline|libavcodec]
//                       [--clip bars|motion|both] [--save DIR] [--paneron]
//   default: 10 s windows after 3 s of warm-up, 3 repetitions, devsim loops of 10 s, both clips
//   --quick: 2 s windows after 1 s of warm-up, 2 repetitions, devsim loops of 2 s (a smoke run)
//   --only SIDE: runs that side alone (for `perf record`), no comparison
//   --case 16d1|64d1|16hd: that case alone
//   --save DIR: writes the first pane's last picture of each case as a PNG, to look at the scaling
// The function tables trace each call into the plug-in as a "--------<result>" line on standard output;
// `grep -v ^--------` leaves the figures.

#include "BareDecode.h"
#include "DecodeChannelPool.h"
#include "LiveRig.h"
#include "Measure.h"
#include "VideoSink.h"
#include "WallWindow.h"

#include "CPaneron.h"
#include "QMyLabel.h"

#include <QApplication>
#include <QWidget>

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

int onLiveData(int, int dataType, const unsigned char* data, int length, void* user)
{
    static_cast<CDecodeChannel*>(user)->InputData(data, length, dataType);
    return 1;
}

struct Measured {
    bool ok = false;
    double pictures = 0;
    double painted = 0; // pictures the panes painted (--paneron)
    double cpu = 0;
    double wall = 0;
};

class Bench {
public:
    explicit Bench(const Options& opt) : m_opt(opt) {}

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
    bool openWindow(const Case& c);
    quint64 presented() const;
    quint64 painted() const;

    const Options m_opt;
    bench::LiveRig m_rig;
    std::vector<std::unique_ptr<BenchPane>> m_panes;
    std::unique_ptr<CPaneron> m_window; // --paneron: the split window whose pane labels take the video
    std::vector<QMyLabel*> m_labels;
    std::vector<CDecodeChannel*> m_channels;
    std::vector<int> m_ports;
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
        CDecodeChannel* channel = m_rig.pool().GetChannel(port);
        if (m_opt.paneron) {
            channel->AddWindow(m_labels[size_t(i)], WND_KIND_LIVE);
        } else {
            m_panes.push_back(std::make_unique<BenchPane>(c.pane));
            channel->AddWindow(m_panes.back().get(), WND_KIND_LIVE);
        }
        m_rig.pool().SetPortFree(port, 0);
        m_ports.push_back(port);
        m_channels.push_back(channel);
        if (!channel->OpenStream(0, true) || !channel->StartPlay(nullptr))
            return false;
    }
    return true;
}

void Bench::closeChannels()
{
    for (size_t i = 0; i < m_channels.size(); ++i) {
        m_channels[i]->StopPlay();
        m_channels[i]->CloseStream();
        m_rig.pool().SetPortFree(m_ports[i], 1);
    }
    m_channels.clear();
    m_ports.clear();
    bench::RunEvents(50); // the queued repaints of the panes before the panes go
    m_panes.clear();
    m_labels.clear();
    m_window.reset();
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
        const int s = m_rig.net()->StartRealPlay(login, i, 0, 0, &onLiveData, m_channels[size_t(i)], &error);
        if (s <= 0) {
            std::fprintf(stderr, "stream %d error %d\n", i, error);
            break;
        }
        streams.push_back(s);
    }
    if (int(streams.size()) == c.streams) {
        bench::RunEvents(m_opt.warmup * 1000);
        const quint64 pictures0 = presented();
        const quint64 painted0 = painted();
        const bench::Stopwatch watch;
        bench::RunEvents(m_opt.seconds * 1000);
        m.cpu = watch.cpu();
        m.wall = watch.wall();
        m.pictures = double(presented() - pictures0);
        m.painted = double(painted() - painted0);
        m.ok = m.pictures > 0;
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
    m.pictures = run.pictures;
    m.cpu = run.cpu;
    m.wall = run.wall;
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
    std::vector<double> pipeMs, bareMs, burstMs, ratio, pipeRate, pipePerCpu, barePerCpu, paintRate;
    bool ok = true;
    for (int rep = 0; rep < m_opt.reps && ok; ++rep) {
        Measured p, b, burst;
        const bool pipeline = m_opt.only.empty() || m_opt.only == "pipeline";
        const bool bare = m_opt.only.empty() || m_opt.only == "libavcodec";
        if (rep % 2 == 0) {
            p = pipeline ? runPipeline(c) : p;
            b = bare ? runBare(clip, threads, c.streams, loopPictures, true) : b;
            burst = bare ? runBare(clip, threads, c.streams, loopPictures, false) : burst;
        } else {
            burst = bare ? runBare(clip, threads, c.streams, loopPictures, false) : burst;
            b = bare ? runBare(clip, threads, c.streams, loopPictures, true) : b;
            p = pipeline ? runPipeline(c) : p;
        }
        if ((pipeline && !p.ok) || (bare && (!b.ok || !burst.ok))) {
            std::fprintf(stderr, "a side failed: pipeline %.0f pictures, libavcodec %.0f paced, %.0f burst\n",
                         p.pictures, b.pictures, burst.pictures);
            ok = false;
            break;
        }
        if (pipeline) {
            pipeMs.push_back(1000 * p.cpu / p.pictures);
            pipeRate.push_back(p.pictures / p.wall);
            pipePerCpu.push_back(p.pictures / p.cpu);
            paintRate.push_back(p.painted / p.wall);
        }
        if (bare) {
            bareMs.push_back(1000 * b.cpu / b.pictures);
            barePerCpu.push_back(b.pictures / b.cpu);
            burstMs.push_back(1000 * burst.cpu / burst.pictures);
        }
        if (pipeline && bare)
            ratio.push_back(pipeMs.back() / bareMs.back());
    }
    if (ok && !m_opt.saveDir.empty())
        savePicture(c);
    closeChannels();
    using bench::formatSpread;
    using bench::spreadOf;
    if (!pipeMs.empty())
        std::printf(
            "  pipeline:   %s pictures rendered/s (of %d sent), %s ms CPU per picture, %s pictures per "
            "CPU-second\n",
            formatSpread(spreadOf(pipeRate), "%.0f").c_str(), 25 * c.streams,
            formatSpread(spreadOf(pipeMs), "%.3f").c_str(),
            formatSpread(spreadOf(pipePerCpu), "%.0f").c_str());
    if (m_opt.paneron && !paintRate.empty())
        std::printf("  painted in a %d-pane CPaneron: %s pictures painted/s\n", c.streams,
                    formatSpread(spreadOf(paintRate), "%.0f").c_str());
    if (!bareMs.empty()) {
        std::printf(
            "  libavcodec paced at %.0f pictures/s: %s ms CPU per picture, %s pictures per CPU-second\n",
            1 / clip.frameSeconds(), formatSpread(spreadOf(bareMs), "%.3f").c_str(),
            formatSpread(spreadOf(barePerCpu), "%.0f").c_str());
        std::printf("  libavcodec burst:    %s ms CPU per picture\n",
                    formatSpread(spreadOf(burstMs), "%.3f").c_str());
    }
    if (!ratio.empty())
        std::printf("  pipeline / paced libavcodec CPU per picture: %s (goal <= %.1f)\n",
                    formatSpread(spreadOf(ratio), "%.3f").c_str(), c.width > 704 ? 1.1 : 1.2);
    std::printf("  load average after the case: %s\n", bench::LoadAverage().c_str());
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
                     "[--clip bars|motion|both] [--save DIR] [--paneron] [--case 16d1|64d1|16hd]\n",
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
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    std::printf(
        "bench_pipeline: %u cores; devsim loops of %d s at 25 pictures/s; %d s windows after %d s of "
        "warm-up; %d interleaved repetitions\n"
        "CPU of this process only (devsim runs in its own process and is not counted); median [min, max]\n"
        "The paced reference decodes one devsim loop per repetition, so its window is the loop's length\n",
        std::thread::hardware_concurrency(), opt.clipSeconds, opt.seconds, opt.warmup, opt.reps);
    std::fflush(stdout);
    Bench bench(opt);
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
