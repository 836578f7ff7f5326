// The alarm storm: a recorder of devsim raises alarms on its 64 channels, 200 a second (channel k % 64,
// video loss, cover and analysis in turn, each ended right after it began), while 16 panes of a shown
// split window play the recorder's live sub streams through the program's live module, decoder library
// and renderer, and the event list page (shown beside them) takes every alarm's row. The alarms take
// the program's road below the pages: the plug-in, the login module's alarm states, the message pump,
// the alarm filter (every alarm accepted into the log), the main window's log inserts (the rows queued
// for ProcessInfo.db's writer) and their announcements to the event page.
//
// Per repetition: a fresh data folder, logic layer, login and event page; the panes warm up, then the
// storm runs for the given seconds. Measured: the alarms raised and the rows in the alarm log after the
// storm (waited for at most 60 s; lost = raised - rows), the message pump's busy share over the storm
// (the wall time it spent dispatching), the GUI thread's longest gap and 99th percentile (a 5 ms
// heartbeat timer on the GUI thread), the pictures the panes painted, the event page's rows, and
// resident memory before, at the middle and at the end of the storm (the growth per event row).
// The storm's heartbeat runs on after the storm until the log and the page hold every row.
// The reference is the same road without the storm: the same panes painting the same streams from the
// same logged-in recorder, the event page shown, the heartbeat running for the storm's seconds and no
// alarm raised. Each repetition runs its reference right before its storm, so the two are interleaved
// and share the machine's load; the difference is what the storm adds to the GUI thread's gaps.
// The goals are printed, never enforced: no alarm lost, the GUI's longest gap under 100 ms. The log
// rows' writing beside the SQLite C API is bench_logdb's.
//
// Usage (a display of at least 2048x1200: xvfb-run -a -s "-screen 0 2048x1200x24" bench/bench_alarmstorm):
//   bench_alarmstorm [--seconds S] [--reps R] [--rate N] [--quick] [--shot FILE]
//   default 60 s storms, 3 repetitions, 200 alarms a second; --quick: 3 s, 1 repetition;
//   --shot: a picture of the event page at the end of the last storm.
#include "TestPaths.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AlarmRoadRig.h"
#include "CEventWidget.h"
#include "CPaneron.h"
#include "CPortTable.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "FigureTable.h"
#include "LiveRig.h"
#include "Measure.h"
#include "NewPlayer.h"
#include "QMyLabel.h"
#include "SdkRegistry.h"
#include "WallWindow.h"

namespace {

struct Options {
    int seconds = 60;
    int reps = 3;
    int rate = 200; // alarms a second
    QString shot;
};

constexpr int kChannels = 64;
constexpr int kPanes = 16;
// The panes leave the right of a 2048-pixel screen to the event page.
const QSize kPaneSize(352, 270);
const QRect kEventPageRect(1440, 20, 600, 1100);
constexpr int kHeartbeatMs = 5;
constexpr int kWarmupMs = 3000;
constexpr int kDrainMs = 60000; // the longest wait for the log and the page after the storm
constexpr double kGuiGapGoalMs = 100;
// devsim's alarm types: video loss, cover, analysis.
constexpr int kDeviceTypes[] = {5, 6, 25};

const char* const kFleet = "[fleet]\nclip_seconds=2\n"
                           "[device.storm]\ntype=nvr\ndigital=64\naudio=0\nalarm_in=4\n"
                           "main=704x576\nsub=352x288\nmax_connections=4\n";

// Counts the paints of the panes (GUI thread).
class PaintCounter : public QObject {
public:
    long paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

// The gaps between ticks of a timer on the GUI thread, in ms.
class Heartbeat : public QObject {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            gapsMs.push_back(double(now - m_last) / 1e6);
            m_last = now;
        });
    }
    void start()
    {
        gapsMs.clear();
        m_clock.start();
        m_last = 0;
        m_timer.start(kHeartbeatMs);
    }
    void stop() { m_timer.stop(); }
    std::vector<double> gapsMs;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

// What the GUI thread and the pump did over one run, with or without the storm.
struct GuiLoad {
    double pumpBusyPercent = 0;
    double gapP99 = 0, gapMax = 0;
    double paintsPerSecond = 0;
};

struct StormRun {
    bool ok = false;
    int raised = 0, logged = 0, pageRows = 0;
    double raisedPerSecond = 0;
    GuiLoad gui;
    double rssStart = 0, rssMiddle = 0, rssEnd = 0;
    double kbPerPageRow = 0; // resident growth over the storm per event row
};

class Bench {
public:
    Bench(const Options& o, std::vector<QMyLabel*> labels) : m_options(o), m_labels(std::move(labels)) {}

    bool Start()
    {
        if (!m_sim.start(QString::fromLatin1(kFleet), 120000)) {
            std::fprintf(stderr, "devsim: %s\n", qPrintable(m_sim.error()));
            return false;
        }
        if (m_registry.LoadAll() != 0 || !m_pool.CreateChannels(DecodeChannelPool::kMaxChannels)) {
            std::fprintf(stderr, "the SDK tree in %s did not load\n", qPrintable(TestPaths::BinDir()));
            return false;
        }
        CAppContext::GetInstance()->bAcceptAll = true;
        for (QMyLabel* l : m_labels)
            l->installEventFilter(&m_paints);
        return true;
    }

    // A fresh road with the recorder logged in and the panes playing; the device id, 0 on failure.
    // The reference: the panes play and the heartbeat runs for the storm's seconds, no alarm raised.
    GuiLoad Quiet(AlarmRoadRig& road)
    {
        Heartbeat heartbeat;
        const long paints0 = m_paints.paints;
        const int64_t busy0 = road.PumpBusyNanoseconds();
        const double wall0 = bench::wallSeconds();
        heartbeat.start();
        while (bench::wallSeconds() - wall0 < m_options.seconds)
            bench::RunEvents(50);
        heartbeat.stop();
        const double wall = bench::wallSeconds() - wall0;
        GuiLoad quiet;
        quiet.pumpBusyPercent = double(road.PumpBusyNanoseconds() - busy0) / 1e9 / wall * 100;
        quiet.paintsPerSecond = double(m_paints.paints - paints0) / wall;
        quiet.gapP99 = bench::percentile(heartbeat.gapsMs, 0.99);
        quiet.gapMax = bench::percentile(heartbeat.gapsMs, 1.0);
        return quiet;
    }

    int OpenRoad(AlarmRoadRig& road)
    {
        LogicEnvironment env;
        env.registry = &m_registry;
        env.pool = &m_pool;
        if (!road.Start(env)) {
            std::fprintf(stderr, "the log database did not open\n");
            return 0;
        }
        const int dev = road.AddLoggedInDevice(m_sim.port(QStringLiteral("storm")));
        if (!dev) {
            std::fprintf(stderr, "the recorder did not log in\n");
            return 0;
        }
        for (int i = 0; i < kPanes; ++i) {
            Inner_Msg_t open = ZeroMsg();
            open.id = MSG_RP_OPEN_VIEW;
            open.kind = MSG_KIND_NOTIFY;
            open.param[0] = i;
            open.param[1] = 2; // sub stream
            open.param[4] = reinterpret_cast<intptr_t>(m_labels[size_t(i)]);
            open.param[5] = intptr_t(m_labels[size_t(i)]->winId());
            open.param[6] = dev;
            open.param[8] = i;
            PostLogicMsg(&open);
        }
        bench::RunEvents(kWarmupMs);
        return dev;
    }

    StormRun Storm(AlarmRoadRig& road, CEventWidget& page)
    {
        StormRun run;
        const int count = m_options.seconds * m_options.rate;
        road.ClearRecords();
        const int rows0 = page.ui.tableEvent->rowCount();
        run.rssStart = bench::residentMegabytes();
        std::atomic<int> raised{0}, refused{0};
        std::atomic<bool> done{false};
        Heartbeat heartbeat;
        const long paints0 = m_paints.paints;
        const int64_t busy0 = road.PumpBusyNanoseconds();
        const double wall0 = bench::wallSeconds();
        heartbeat.start();
        // devsim is driven from a thread of its own on a fixed schedule; the GUI thread only runs
        // its event loop meanwhile.
        std::thread injector([&] {
            const double start = bench::wallSeconds();
            for (int k = 0; k < count; ++k) {
                const double due = start + double(k) / m_options.rate;
                const double wait = due - bench::wallSeconds();
                if (wait > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(long(wait * 1e6)));
                const int ch = k % kChannels, type = kDeviceTypes[k % 3];
                const QString on = QStringLiteral("alarm storm %1 %2 0").arg(ch).arg(type);
                const QString off = QStringLiteral("alarm storm %1 %2 1").arg(ch).arg(type);
                if (m_sim.control(on) == QStringLiteral("OK 1"))
                    ++raised;
                else
                    ++refused;
                m_sim.control(off);
            }
            done = true;
        });
        bool middleTaken = false;
        while (!done) {
            bench::RunEvents(50);
            if (!middleTaken && bench::wallSeconds() - wall0 >= m_options.seconds / 2.0) {
                run.rssMiddle = bench::residentMegabytes();
                middleTaken = true;
            }
        }
        injector.join();
        const double stormWall = bench::wallSeconds() - wall0;
        run.gui.pumpBusyPercent = double(road.PumpBusyNanoseconds() - busy0) / 1e9 / stormWall * 100;
        run.gui.paintsPerSecond = double(m_paints.paints - paints0) / stormWall;
        run.raised = raised;
        run.raisedPerSecond = run.raised / stormWall;
        // The heartbeat runs on until the page holds every row: its gaps cover the rows' arrival.
        QElapsedTimer drain;
        drain.start();
        while ((road.LogEntryCount() < size_t(run.raised) ||
                page.ui.tableEvent->rowCount() - rows0 < run.raised || page.waitingRows() > 0) &&
               drain.elapsed() < kDrainMs)
            bench::RunEvents(50);
        heartbeat.stop();
        run.rssEnd = bench::residentMegabytes();
        if (!middleTaken)
            run.rssMiddle = run.rssEnd;
        CDataManager::GetInstance()->GetLogStore().WaitForAdds(kDrainMs);
        run.logged = int(AlarmLogRows(run.raised + 1000).size());
        run.pageRows = page.ui.tableEvent->rowCount() - rows0;
        run.kbPerPageRow = run.pageRows > 0 ? (run.rssEnd - run.rssStart) * 1024 / run.pageRows : 0;
        run.gui.gapP99 = bench::percentile(heartbeat.gapsMs, 0.99);
        run.gui.gapMax = bench::percentile(heartbeat.gapsMs, 1.0);
        run.ok = refused == 0 && run.raised == count;
        if (refused)
            std::fprintf(stderr, "devsim refused %d alarms\n", int(refused));
        return run;
    }

private:
    Options m_options;
    std::vector<QMyLabel*> m_labels;
    DevsimProcess m_sim;
    SdkRegistry m_registry{TestPaths::BinDir()};
    NewPlayer m_store;
    DecodeChannelPool m_pool{&m_registry, &m_store, nullptr};
    PaintCounter m_paints;
};

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            o.seconds = 3;
            o.reps = 1;
        } else if (a == "--shot" && i + 1 < argc) {
            o.shot = QString::fromLocal8Bit(argv[++i]);
        } else if ((a == "--seconds" || a == "--reps" || a == "--rate") && i + 1 < argc) {
            const int v = std::atoi(argv[++i]);
            if (v < 1)
                return false;
            (a == "--seconds" ? o.seconds : a == "--reps" ? o.reps : o.rate) = v;
        } else {
            return false;
        }
    }
    return true;
}

bench::Figure Bare(const std::string& name, const std::vector<double>& values, const std::string& goal = {},
                   bench::GoalState state = bench::GoalState::None)
{
    bench::Figure f;
    f.name = name;
    f.ours = bench::spreadOf(values);
    f.goal = goal;
    f.state = state;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: bench_alarmstorm [--seconds S] [--reps R] [--rate N] [--quick] [--shot FILE]\n");
        return 2;
    }
    std::vector<QMyLabel*> labels;
    std::unique_ptr<CPaneron> wall = bench::ShowWall(kPanes, kPaneSize, labels);
    if (!wall)
        return 1;
    wall->move(0, 0);
    Bench bench(o, labels);
    if (!bench.Start())
        return 1;

    std::vector<StormRun> storms;
    std::vector<GuiLoad> quiets;
    bool ok = true;
    for (int rep = 0; rep < o.reps && ok; ++rep) {
        AlarmRoadRig road;
        // The page as the main window's page registry makes and connects it: the announcements of
        // the log inserts reach it queued, on the GUI thread.
        CEventWidget page;
        page.setGeometry(kEventPageRect);
        page.show();
        QObject::connect(&road.Inserts(), &LogInserts::sig_InsertAlarmInfo, &page,
                         &CEventWidget::slot_InsertAlarmInfo, Qt::QueuedConnection);
        const int dev = bench.OpenRoad(road);
        if (!dev)
            return 1;
        quiets.push_back(bench.Quiet(road));
        storms.push_back(bench.Storm(road, page));
        ok = storms.back().ok;
        if (rep == o.reps - 1 && !o.shot.isEmpty())
            page.grab().save(o.shot);
        road.Stop();
        QObject::disconnect(&road.Inserts(), nullptr, &page, nullptr);
    }
    if (!ok) {
        std::fprintf(stderr, "a repetition failed\n");
        return 1;
    }

    std::vector<double> raised, raisedRate, lost, pageLost, busy, gapP99, gapMax, paints, rssStart, rssMiddle,
        rssEnd, kbPerRow;
    std::vector<double> quietBusy, quietP99, quietMax, quietPaints, addedMax;
    for (size_t i = 0; i < quiets.size(); ++i) {
        quietBusy.push_back(quiets[i].pumpBusyPercent);
        quietP99.push_back(quiets[i].gapP99);
        quietMax.push_back(quiets[i].gapMax);
        quietPaints.push_back(quiets[i].paintsPerSecond);
        addedMax.push_back(storms[i].gui.gapMax - quiets[i].gapMax);
    }
    for (const StormRun& s : storms) {
        raised.push_back(s.raised);
        raisedRate.push_back(s.raisedPerSecond);
        lost.push_back(s.raised - s.logged);
        pageLost.push_back(s.raised - s.pageRows);
        busy.push_back(s.gui.pumpBusyPercent);
        gapP99.push_back(s.gui.gapP99);
        gapMax.push_back(s.gui.gapMax);
        paints.push_back(s.gui.paintsPerSecond);
        rssStart.push_back(s.rssStart);
        rssMiddle.push_back(s.rssMiddle);
        rssEnd.push_back(s.rssEnd);
        kbPerRow.push_back(s.kbPerPageRow);
    }
    bench::FigureTable table(
        "alarm storm: " + std::to_string(kChannels) + " channels, " + std::to_string(o.rate) +
            " alarms/s for " + std::to_string(o.seconds) + " s, " + std::to_string(kPanes) +
            " live panes (352x288 sub streams), the event page shown; " + std::to_string(o.reps) +
            " repetition(s), median [min, max]; reference: the same panes and page for the same seconds "
            "without alarms, run right before each storm; load average " +
            bench::LoadAverage(),
        "%.1f");
    table.add(Bare("alarms raised per storm", raised));
    table.add(Bare("alarms raised per second (achieved)", raisedRate));
    table.add(
        Bare("alarms lost (raised - rows in the alarm log)", lost, "0 lost", bench::goalAllAtMost(lost, 0)));
    table.add(Bare("alarms without a row on the event page", pageLost, "0 lost",
                   bench::goalAllAtMost(pageLost, 0)));
    table.add("message pump busy, % of the storm", bench::spreadOf(busy), bench::spreadOf(quietBusy));
    table.add("GUI heartbeat gap, 99th percentile, ms", bench::spreadOf(gapP99), bench::spreadOf(quietP99));
    char goal[48];
    std::snprintf(goal, sizeof goal, "longest < %.0f ms", kGuiGapGoalMs);
    table.add("GUI heartbeat gap, longest, ms", bench::spreadOf(gapMax), bench::spreadOf(quietMax), goal,
              bench::goalAllAtMost(gapMax, kGuiGapGoalMs));
    table.add(Bare("GUI longest gap the storm adds (storm - reference, each repetition), ms", addedMax));
    table.add("pictures painted per second, all panes (devsim sends " + std::to_string(kPanes * 25) + ")",
              bench::spreadOf(paints), bench::spreadOf(quietPaints));
    table.add(Bare("resident MiB at the storm's start", rssStart));
    table.add(Bare("resident MiB at the storm's middle", rssMiddle));
    table.add(Bare("resident MiB at the storm's end", rssEnd));
    table.add(Bare("resident growth per event row, KiB", kbPerRow));
    table.print();
    return 0;
}
