// Nine 1080p channels played by time in step: a devsim recorder's nine channels of 1920x1080 H.264
// recordings are played from the same second of yesterday in the nine panes of the playback page
// (CPlayBackWidget, its nine-pane playback window shown on the display) the way the page's play of
// several channels does (StartTimePlayback, which hands the list to CPlaybackHandle::PlayByTimeList).
// Below the page runs the program's own road: the request entry, the logic router with its playback
// module and the plug-in, the message pump with the playback service, the decode channels of the
// playback windows, the frame store and the Qt renderer.
//
// devsim plays a recording by sending its clip in a loop from the first picture at the requested time,
// at 25 pictures a second, and starts the loop again from its first picture at each seek. The clip is
// devsim's bars picture, which carries its picture number in a binary counter along the top; the
// benchmark reads that counter from each picture a pane paints, so it knows which picture of the loop
// each window shows.
//
// Per repetition the sides alternate (program, bare, bare, program, ...):
//  - program: the nine channels start from yesterday's noon (ten minutes later each repetition); once
//    every pane paints, a warm-up, then a measured window in which the process CPU (every thread;
//    devsim runs in its own process and is not counted) and the new pictures the panes painted are
//    counted. Every 100 ms of the window the nine windows' positions (the loop picture each pane shows)
//    are sampled; the spread of a sample is the largest minus the smallest, in frame intervals of 40 ms.
//    Then the play is stopped.
//  - reference: nine threads each decode one loop of the same access units (captured from a stream of
//    the same device before any measure) with libavcodec (the thread count and type a port of the
//    decoder library takes for the stream), one every 40 ms on a steady clock, and hand each picture
//    to the program's renderer for the same nine panes (bench/support/RendererPeer.h: the same scaling
//    and conversion to the pane's size, the same paints), while the GUI event loop runs; the process
//    CPU over the pictures painted. The program adds its playback road around the same work.
// Then the seeks: the nine channels play in step and the time line of window 0 is released at another
// time of the day (the cursor set there, then the page's slot of the release, which asks
// CPlaybackHandle::SeekTimePlayback), at a moment when every window shows a picture from the middle of
// the loop. The latency is the time from the release to the first paint of window 0 that shows one of
// the first pictures of the loop (the new position); the same up to the last of the nine windows.
//
// The table gives the median and [min, max] over the repetitions; the spread and the seek figures pool
// every sample, and the mean lag of each window behind window 0 shows which windows run late. Goals
// (printed, never enforced), each judged over all nine windows: the median spread of the play positions
// at most 80 ms, the median seek latency up to the last window's first new picture at most 300 ms.
//
// Usage (a display of at least 1920x1080: xvfb-run -a -s "-screen 0 1920x1080x24" bench/bench_playback):
//   bench_playback [--quick] [--seconds S] [--reps R] [--seeks N]
//   default: 60 s windows after 3 s of warm-up, 3 repetitions, 12 seeks, devsim loops of 10 s;
//   --quick: 3 s windows after 2 s of warm-up, 1 repetition, 2 seeks, loops of 4 s (the smoke run).
// The function tables trace each call into the plug-in as a "--------<result>" line on standard output;
// `grep -v ^--------` leaves the figures.
#include "TestPaths.h"
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDecodeChannel.h"
#include "CInitLanguage.h"
#include "CLogicMdl.h"
#include "CPaneron.h"
#include "CPlayBackWidget.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "FigureTable.h"
#include "LibrarySettings.h"
#include "LiveRig.h"
#include "LogicDispatcher.h"
#include "LogicMessages.h"
#include "LogicRoutes.h"
#include "LogicTestData.h"
#include "Measure.h"
#include "NetSdkApi.h"
#include "PlaybackService.h"
#include "ProgramPoster.h"
#include "ProgramStart.h"
#include "QMyLabel.h"
#include "QuenSDK.h"
#include "RendererPeer.h"
#include "ScratchTree.h"
#include "SdkRegistry.h"
#include "StartupSteps.h"
#include "WallWindow.h"

namespace {

constexpr int kWindows = 9;
constexpr int kFps = 25;
constexpr double kFrameMs = 1000.0 / kFps;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPlayStartMs = 60000; // the longest wait for every pane to paint after a start
constexpr int kSeekWaitMs = 10000;  // the longest wait for a seek to show in every pane
constexpr int kSampleMs = 100;

struct Options : bench::RunTiming {
    int seeks = 12;
    Options()
    {
        seconds = 60;
        clipSeconds = 10;
    }
};

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            o.seconds = 3;
            o.warmup = 2;
            o.reps = 1;
            o.seeks = 2;
            o.clipSeconds = 4;
        } else if (a == "--seeks" && i + 1 < argc) {
            o.seeks = std::max(1, std::atoi(argv[++i]));
        } else if (!bench::ParseTimingOption(argc, argv, i, o)) {
            return false;
        }
    }
    return true;
}

// The picture number devsim's bars picture carries in the binary counter along its top (16 squares of
// a 40th of the width, bit 0 at the left, white for 1), read from the picture as a pane got it (scaled
// to the pane); -1 when a square is neither clearly white nor clearly black.
int FrameCounter(const QImage& image)
{
    if (image.isNull())
        return -1;
    const double bit = double(std::max(2, kWidth / 40) & ~1);
    const double sx = double(image.width()) / kWidth, sy = double(image.height()) / kHeight;
    const int y = int(bit / 2 * sy);
    int n = 0;
    for (int b = 0; b < 16; ++b) {
        const int x = int((b + 0.5) * bit * sx);
        if (x >= image.width() || y >= image.height())
            return -1;
        const int grey = qGray(image.pixel(x, y));
        if (grey > 170)
            n |= 1 << b;
        else if (grey > 85)
            return -1;
    }
    return n;
}

// The distance of picture a after picture b in a loop of loop pictures, between -loop/2 and loop/2.
int LoopOffset(int a, int b, int loop)
{
    int d = (a - b) % loop;
    if (d < -loop / 2)
        d += loop;
    else if (d >= loop / 2)
        d -= loop;
    return d;
}

// Watches the paints of the nine panes: the new pictures painted while counting, the loop picture each
// pane shows, the spread of the nine positions when sampled, and after an armed seek the time each
// pane first shows a picture of the new position.
class PaintWatch : public bench::PanePaints {
public:
    PaintWatch(const std::vector<QMyLabel*>& labels, int loop)
        : PanePaints(labels), m_loop(loop), m_picture(labels.size(), -1), m_seekMs(labels.size(), -1)
    {
    }

    void setCounting(bool on) { m_counting = on; }
    quint64 painted() const { return m_painted; }
    // Every pane has painted a picture since the watch began.
    bool allPainting() const
    {
        return std::all_of(m_picture.begin(), m_picture.end(), [](int p) { return p >= 0; });
    }
    // Every pane shows a loop picture in [from, to).
    bool allBetween(int from, int to) const
    {
        return std::all_of(m_picture.begin(), m_picture.end(), [&](int p) { return p >= from && p < to; });
    }
    // How far each pane's picture is behind pane 0's now, in frame intervals; false before all have
    // painted.
    bool lags(std::vector<int>& out) const
    {
        if (!allPainting())
            return false;
        out.clear();
        for (int p : m_picture)
            out.push_back(LoopOffset(m_picture.front(), p, m_loop));
        return true;
    }
    // From now on a pane's first paint of a loop picture below newBelow ends its seek.
    void armSeek(int newBelow)
    {
        m_newBelow = newBelow;
        m_seekClock.start();
        std::fill(m_seekMs.begin(), m_seekMs.end(), -1.0);
    }
    // Milliseconds from armSeek to the pane's first picture of the new position; -1 while none.
    double seekMs(size_t pane) const { return m_seekMs[pane]; }
    bool seekDone() const
    {
        return std::all_of(m_seekMs.begin(), m_seekMs.end(), [](double ms) { return ms >= 0; });
    }
    double slowestSeekMs() const { return *std::max_element(m_seekMs.begin(), m_seekMs.end()); }

protected:
    void newPicture(size_t pane, QMyLabel* label, quint64, quint64) override
    {
        if (m_counting)
            ++m_painted;
        const int picture = FrameCounter(label->Frame());
        if (picture < 0 || picture >= m_loop)
            return;
        m_picture[pane] = picture;
        if (m_seekClock.isValid() && m_seekMs[pane] < 0 && picture < m_newBelow)
            m_seekMs[pane] = double(m_seekClock.nsecsElapsed()) / 1e6;
    }

private:
    const int m_loop;
    std::vector<int> m_picture; // the loop picture each pane shows, -1 before one was read
    bool m_counting = false;
    quint64 m_painted = 0;
    int m_newBelow = 0;
    QElapsedTimer m_seekClock;
    std::vector<double> m_seekMs;
};

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        bench::RunEvents(10);
    }
    return true;
}

QDate Yesterday()
{
    return QDate::currentDate().addDays(-1);
}

// The program as main builds it below the main window, on a scratch installation tree of its own (the
// build's SDK folder, skins and language linked in), with the playback page shown as a window.
class Program {
public:
    ~Program() { Stop(); }

    bool Start(int port)
    {
        const QString dist = (TestPaths::BinDir() + QStringLiteral("/.."));
        m_tree = std::make_unique<ScratchTree>();
        if (!QFile::link(dist + QStringLiteral("/bin/SDK"), m_tree->Path(QStringLiteral("bin/SDK"))))
            return Fail("the build's SDK folder cannot be linked");
        for (const char* shared : {"Language", "ResourcesBlank", "ResourcesWhite"})
            QFile::link(dist + QLatin1Char('/') + QLatin1String(shared), m_tree->Path(QLatin1String(shared)));
        m_tree->Write(QStringLiteral("Organization/Config.ini"),
                      "[style]\nstyle=1\n[System]\nLanguage=English\n[Login]\nFirst=false\n");
        m_tree->Write(QStringLiteral("Organization/data.xml"), kRootOnlyDataXml);
        RegisterRecordTypes();
        CAppContext::Destroy();
        CAppContext* ctx = CAppContext::GetInstance();
        LibrarySettings::resetInstance(m_tree->Bin());
        CInitLanguage::Release();
        CInitLanguage::GetInstance()->Init(m_tree->Bin());
        CInitLanguage::GetInstance()->SelectLanguage(m_tree->Path(QStringLiteral("Organization/Config.ini")));
        qApp->setStyleSheet(ProgramStyleSheet(ctx));
        CDataManager::DestroyInstance();
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->LoadOrgs();
        mgr->LoadDevices();
        m_dev = LogicTestData::AddDevice("127.0.0.1", port);
        if (m_dev <= 0)
            return Fail("the device was not stored");

        // The logic layer as the main window starts it.
        if (SdkRegistry::GetInstance()->LoadAll() != 0 || !SdkRegistry::GetInstance()->GetNetSdk(0))
            return Fail("the SDK folder did not load");
        if (!DecodeChannelPool::GetInstance()->CreateChannels(DecodeChannelPool::kMaxChannels))
            return Fail("the decode channels were not created");
        PlaybackService::Instance();
        m_dispatcher = std::make_unique<LogicDispatcher>(&LogicRoutes::Program());
        m_dispatcher->Start();
        LogicRoutes::Program().SetPoster(&PostToProgramRouter);
        auto router = std::make_unique<CLogicMdl>();
        router->SetGuiCallback([](const Inner_Msg_Ex_t* env,
                                  void*) { return CAppContext::GetInstance()->PostGuiMessage(env->msg); },
                               nullptr);
        ctx->SetLogicMdl(std::move(router));
        m_started = true;

        Inner_Msg_t login = ZeroMsg();
        login.id = MSG_LOGIN_DEVICE;
        login.kind = MSG_KIND_REQUEST;
        login.param[6] = m_dev;
        PostLogicMsg(&login);
        if (!WaitFor([this] { return CDataManager::GetInstance()->GetDeviceLoginState(m_dev) == 2; }, 30000))
            return Fail("the logic layer did not log in to devsim");

        m_page = std::make_unique<CPlayBackWidget>();
        m_page->resize(1900, 1040);
        m_page->show();
        if (!WaitFor([this] { return m_page->windowHandle() && m_page->windowHandle()->isExposed(); }, 10000))
            return Fail("the playback page was not shown");
        for (int i = 0; i < kWindows; ++i)
            m_labels.push_back(static_cast<QMyLabel*>(static_cast<QWidget*>(m_page->Paneron()->GetHWND(i))));
        m_page->Paneron()->SetActiveWnd(0);
        m_page->slot_onActiveWnd(0);
        return true;
    }

    void Stop()
    {
        if (!m_started)
            return;
        m_started = false;
        CPlaybackHandle::GetInstance()->StopAll();
        WaitIdle(10000);
        m_labels.clear();
        m_page.reset();
        LogicRoutes::Program().SetPoster({});
        CAppContext::GetInstance()->DeleteLogicMdl();
        m_dispatcher->Stop();
        m_dispatcher.reset();
        PlaybackService::DestroyInstance();
        CPlaybackHandle::DestroyInstance();
        DecodeChannelPool::DestroyInstance();
        CPlaybackStore::DestroyInstance();
        CDataManager::DestroyInstance();
        LibrarySettings::release();
        CInitLanguage::Release();
        CAppContext::Destroy();
        m_tree.reset();
    }

    // The nine channels by time in step from the time given (the page's play of several channels).
    void Play(const QDateTime& from)
    {
        std::vector<Time_Play_Info_t> list;
        for (int channel = 0; channel < kWindows; ++channel) {
            Time_Play_Info_t t;
            t.tSpanBegin = uint32_t(QDateTime(from.date(), QTime(0, 0)).toSecsSinceEpoch());
            t.tPlayFrom = uint32_t(from.toSecsSinceEpoch());
            t.tEnd = uint32_t(QDateTime(from.date(), QTime(23, 59, 59)).toSecsSinceEpoch());
            t.nDevId = m_dev;
            t.nChannel = channel;
            list.push_back(t);
        }
        m_page->StartTimePlayback(list, true);
    }

    // What the stop button does to a play in step; true once every window is idle.
    bool StopPlay()
    {
        CPlaybackHandle::GetInstance()->StopAll();
        return WaitIdle(15000);
    }

    // The release of window 0's time line at a time of its day.
    void Seek(const QTime& at)
    {
        short h = short(at.hour()), m = short(at.minute()), s = short(at.second());
        m_page->Paneron()->SetTimerSliderPose(h, m, s);
        m_page->slot_SeekTimePlayback(0);
    }

    const std::vector<QMyLabel*>& labels() const { return m_labels; }
    QSize paneSize() const { return m_labels.empty() ? QSize() : m_labels.front()->size(); }

private:
    bool Fail(const char* what)
    {
        std::fprintf(stderr, "%s\n", what);
        return false;
    }
    // Every window idle and its decode channel closed (the playback module closes it once the stop
    // request reached it; until then its decoder still paints into the pane).
    static bool WaitIdle(int ms)
    {
        return WaitFor(
            [] {
                for (int w = 0; w < kWindows; ++w) {
                    {
                        const auto lock = CAppContext::LockWndStates();
                        if (CAppContext::GetInstance()->GetPlaybackWndState(w)->nState != 0)
                            return false;
                    }
                    const CDecodeChannel* c =
                        DecodeChannelPool::GetInstance()->GetChannel(CPlaybackHandle::kSlotBase + w);
                    if (c && c->IsOpen())
                        return false;
                }
                return true;
            },
            ms);
    }

    std::unique_ptr<ScratchTree> m_tree;
    std::unique_ptr<LogicDispatcher> m_dispatcher;
    std::unique_ptr<CPlayBackWidget> m_page;
    std::vector<QMyLabel*> m_labels;
    int m_dev = 0;
    bool m_started = false;
};

struct ProgramRun {
    bool ok = false;
    double cpu = 0, wall = 0, painted = 0;
    std::vector<double> spreadMs;
    std::vector<double> lagMs; // the mean lag of each window behind window 0
};

// One program repetition: start, warm-up, measured window with spread samples, stop.
ProgramRun RunProgram(Program& program, const Options& opt, int loop, const QDateTime& from)
{
    ProgramRun run;
    PaintWatch watch(program.labels(), loop);
    program.Play(from);
    if (!WaitFor([&] { return watch.allPainting(); }, kPlayStartMs)) {
        std::fprintf(stderr, "not every pane painted a picture of the play\n");
        program.StopPlay();
        return run;
    }
    bench::RunEvents(opt.warmup * 1000);
    QTimer sampler;
    run.lagMs.assign(kWindows, 0.0);
    int samples = 0;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        std::vector<int> lags;
        if (!watch.lags(lags))
            return;
        const auto [low, high] = std::minmax_element(lags.begin(), lags.end());
        run.spreadMs.push_back((*high - *low) * kFrameMs);
        for (size_t i = 0; i < lags.size(); ++i)
            run.lagMs[i] += lags[i] * kFrameMs;
        ++samples;
    });
    watch.setCounting(true);
    sampler.start(kSampleMs);
    const bench::Stopwatch clock;
    bench::RunEvents(opt.seconds * 1000);
    run.cpu = clock.cpu();
    run.wall = clock.wall();
    sampler.stop();
    watch.setCounting(false);
    run.painted = double(watch.painted());
    for (double& lag : run.lagMs)
        lag /= std::max(1, samples);
    run.ok = program.StopPlay() && run.painted > 0;
    if (!run.ok)
        std::fprintf(stderr, "the play did not stop, or no picture was painted\n");
    return run;
}

struct ReferenceRun {
    bool ok = false;
    double cpu = 0, wall = 0, pictures = 0, painted = 0;
};

// Nine threads, each decoding one loop of the captured access units at the stream's rate into the
// program's renderer for one of the nine panes, while the GUI paints them.
ReferenceRun RunReference(Program& program, const bench::LiveClip& clip, bench::PortThreads threads, int loop)
{
    ReferenceRun run;
    std::vector<QWidget*> panes(program.labels().begin(), program.labels().end());
    PaintWatch watch(program.labels(), loop);
    bench::RendererPeer peer(panes);
    watch.setCounting(true);
    const bench::BareRun bare = bench::RunPacedStreams(clip, threads, kWindows, long(clip.packets.size()),
                                                       [&peer](int i) { return peer.hookFor(i); });
    watch.setCounting(false);
    run.cpu = bare.cpu;
    run.wall = bare.wall;
    run.pictures = bare.pictures;
    run.painted = double(watch.painted());
    run.ok = bare.ok && run.painted > 0;
    bench::RunEvents(200); // the panes' queued repaints before the next side
    return run;
}

struct SeekFigures {
    std::vector<double> paneMs, allMs;
    int missed = 0;
};

// The seeks of window 0's time line while the nine channels play in step.
SeekFigures RunSeeks(Program& program, const Options& opt, int loop)
{
    SeekFigures out;
    PaintWatch watch(program.labels(), loop);
    program.Play(QDateTime(Yesterday(), QTime(6, 0)));
    if (!WaitFor([&] { return watch.allPainting(); }, kPlayStartMs)) {
        std::fprintf(stderr, "not every pane painted a picture of the play\n");
        out.missed = opt.seeks;
        program.StopPlay();
        return out;
    }
    bench::RunEvents(opt.warmup * 1000);
    // A picture below a fifth of the loop is the new position's; the seek is released while every pane
    // shows one from the second to the third fifth, so the old position reaches the loop's start again
    // only after two fifths of the loop.
    const int newBelow = loop / 5;
    for (int k = 0; k < opt.seeks; ++k) {
        if (!WaitFor([&] { return watch.allBetween(newBelow, 3 * newBelow); }, kSeekWaitMs)) {
            ++out.missed;
            continue;
        }
        watch.armSeek(newBelow);
        program.Seek(QTime(7, 0).addSecs(k * 37 * 60 + 17));
        if (!WaitFor([&] { return watch.seekDone(); }, kSeekWaitMs)) {
            ++out.missed;
            continue;
        }
        out.paneMs.push_back(watch.seekMs(0));
        out.allMs.push_back(watch.slowestSeekMs());
    }
    program.StopPlay();
    return out;
}

bool Run(const Options& opt)
{
    const int loop = kFps * opt.clipSeconds;
    DevsimProcess sim;
    const QString fleet = QStringLiteral("[fleet]\nclip_seconds=%1\nclip=bars\nfps=%2\n"
                                         "[device.nvr]\ntype=nvr\ndigital=%3\naudio=0\nmain=%4x%5\n"
                                         "max_connections=4\n")
                              .arg(opt.clipSeconds)
                              .arg(kFps)
                              .arg(kWindows)
                              .arg(kWidth)
                              .arg(kHeight);
    // The 1080p clip is encoded at devsim's start: a while on a loaded machine.
    if (!sim.start(fleet, 600000)) {
        std::fprintf(stderr, "devsim: %s\n", qPrintable(sim.error()));
        return false;
    }
    const int port = sim.port(QStringLiteral("nvr"));
    Program program;
    if (!program.Start(port))
        return false;

    // The reference's access units: one loop of the same clip, from a stream of the same device.
    bench::LiveClip clip;
    {
        NetSdkApi* net = SdkRegistry::GetInstance()->GetNetSdk(0);
        LOGIN_DEVICE_INFO info{};
        int error = 0;
        const int login =
            net->LoginDevice("127.0.0.1", port, "admin", "admin", &info, &error, QUEN_LOGIN_DIRECT);
        if (login <= 0) {
            std::fprintf(stderr, "the reference's login failed: %d\n", error);
            return false;
        }
        const bool captured =
            bench::CaptureLiveClip(net, login, 0, size_t(loop), kWidth, kHeight, 180000, clip);
        net->Logout(login);
        if (!captured)
            return false;
    }
    const AVPacket& first = *clip.packets.front();
    const bench::PortThreads threads =
        bench::portThreads(clip.codec, kWidth, kHeight, first.data, size_t(first.size));
    if (bench::bareDecode(clip.codec, threads, clip.packets) <= 0) { // unmeasured warm-up
        std::fprintf(stderr, "cannot decode the captured stream\n");
        return false;
    }

    const QSize pane = program.paneSize();
    std::printf(
        "bench_playback: %u cores; load average %s\n"
        "%d channels of %dx%d H.264 (devsim's bars picture, loops of %d s at %d pictures/s) played by "
        "time in step in the playback page's %d panes of %dx%d; %s per stream on both sides\n"
        "%d s windows after %d s of warm-up; %d interleaved repetitions; CPU of this process only "
        "(devsim runs in its own process and is not counted); median [min, max]\n",
        std::thread::hardware_concurrency(), bench::LoadAverage().c_str(), kWindows, kWidth, kHeight,
        opt.clipSeconds, kFps, kWindows, pane.width(), pane.height(), bench::describe(threads).c_str(),
        opt.seconds, opt.warmup, opt.reps);
    std::fflush(stdout);

    std::vector<double> paintRate, refPaintRate, programMs, bareMs, programCpu, bareCpu, spreads;
    std::vector<std::vector<double>> lags(kWindows); // per window, one mean per repetition
    for (int rep = 0; rep < opt.reps; ++rep) {
        const QDateTime from(Yesterday(), QTime(12, 0).addSecs(rep * 600));
        ProgramRun p;
        ReferenceRun b;
        if (rep % 2 == 0) {
            p = RunProgram(program, opt, loop, from);
            b = RunReference(program, clip, threads, loop);
        } else {
            b = RunReference(program, clip, threads, loop);
            p = RunProgram(program, opt, loop, from);
        }
        if (!p.ok || !b.ok) {
            std::fprintf(stderr,
                         "a side failed: the panes painted %.0f pictures of the program, %.0f of the "
                         "reference\n",
                         p.painted, b.painted);
            return false;
        }
        paintRate.push_back(p.painted / p.wall);
        refPaintRate.push_back(b.painted / b.wall);
        programMs.push_back(1000 * p.cpu / p.painted);
        bareMs.push_back(1000 * b.cpu / b.painted);
        programCpu.push_back(100 * p.cpu / p.wall);
        bareCpu.push_back(100 * b.cpu / b.wall);
        spreads.insert(spreads.end(), p.spreadMs.begin(), p.spreadMs.end());
        for (int w = 0; w < kWindows; ++w)
            lags[size_t(w)].push_back(p.lagMs[size_t(w)]);
    }
    const SeekFigures seeks = RunSeeks(program, opt, loop);
    program.Stop();
    sim.stop();

    using bench::spreadOf;
    bench::FigureTable table(
        "bench_playback: ours = the playback page's nine windows played by time in step; reference = paced "
        "libavcodec into the program's renderer for the same panes (decode, scale, convert, paint)",
        "%.1f");
    table.add("CPU per painted picture, ms", spreadOf(programMs), spreadOf(bareMs));
    table.add("pictures painted per second (sent: 225)", spreadOf(paintRate), spreadOf(refPaintRate));
    table.add("CPU, % of a core", spreadOf(programCpu), spreadOf(bareCpu));
    // The play positions: every sample spans all nine windows; the goal is the median over the samples.
    const bench::Spread spread = spreadOf(spreads);
    table.add(
        bench::Figure{"spread of the nine windows' play positions, ms (median [min, max] of " +
                          std::to_string(spreads.size()) + " samples)",
                      spread, std::nullopt, "median <= 80 ms",
                      spreads.empty() ? bench::GoalState::Missed : bench::goalAtMost(spread.median, 80)});
    table.add("spread of the play positions, 95th percentile, ms", bench::percentile(spreads, 0.95),
              std::nullopt);
    // A seek is done when the last of the nine windows shows the new position.
    const bench::Spread seekAll = spreadOf(seeks.allMs);
    table.add(bench::Figure{
        "seek: release of the time line to the last window's first new picture, ms (" +
            std::to_string(seeks.allMs.size()) + " seeks, " + std::to_string(seeks.missed) + " missed)",
        seekAll, std::nullopt, "median <= 300 ms",
        seeks.allMs.empty() || seeks.missed > 0 ? bench::GoalState::Missed
                                                : bench::goalAtMost(seekAll.median, 300)});
    table.add("seek: to window 0's first new picture, ms", spreadOf(seeks.paneMs), std::nullopt);
    table.print();
    std::printf("mean lag behind window 0, windows 1..%d:", kWindows - 1);
    for (int w = 1; w < kWindows; ++w)
        std::printf(" %.0f", spreadOf(lags[size_t(w)]).median);
    std::printf(" ms\nload average after the run: %s\n", bench::LoadAverage().c_str());
    std::fflush(stdout);
    return !seeks.paneMs.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    if (!ParseOptions(argc, argv, opt)) {
        std::fprintf(stderr, "usage: %s [--quick] [--seconds S] [--reps R] [--seeks N]\n", argv[0]);
        return 2;
    }
    if (!getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "the panes are a shown window: run under xvfb-run -s \"-screen 0 1920x1080x24\"\n");
        return 2;
    }
    setenv("ZORVIK_AUDIO", "null", 1);
    QApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    av_log_set_level(AV_LOG_ERROR);
    return Run(opt) ? 0 : 1;
}
