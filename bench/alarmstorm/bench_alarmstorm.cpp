// The alarm storm: a recorder of devsim raises alarms on its 64 channels, 50 a second (channel k % 64,
// video loss, cover and analysis in turn, each ended right after it began), while 16 panes of a shown
// split window play the recorder's live sub streams through the program's live module, decoder library
// and renderer. The alarms take the program's road below the pages: the plug-in, the login module's
// alarm states, the message pump, the alarm filter (every alarm accepted into the log) and the main
// window's log inserts into ProcessInfo.db.
//
// Per repetition:
//  - storm: a fresh data folder, logic layer and login; the panes warm up, then the storm runs for the
//    given seconds. Measured: the GUI thread's stalls (a 5 ms heartbeat timer on the GUI thread; a stall
//    is a heartbeat gap, against one frame interval of devsim's 25 pictures a second), the pictures the
//    panes painted, the alarms that reached the alarm log (every row of ProcessInfo.db after the storm,
//    waited for at most 60 s; lost = raised - logged), resident memory before, at the middle and at the
//    end of the storm, and the wall and thread CPU time each alarm-log insert took on the pump thread.
//  - bare SQLite: the same rows (device, channel, type, time) inserted with the SQLite C API into a
//    fresh database with the log store's table, one row per transaction as the store adds them, on one
//    thread of their own (the store inserts on the pump thread), while the panes keep playing.
// The sides alternate (storm, bare, bare, storm, ...); the table gives the median and [min, max] over
// the repetitions. Goals (printed, never enforced): no alarm lost, the 99th percentile of GUI stalls
// within one frame interval, memory flat from the middle to the end.
//
// Usage (a display of at least 2048x1200: xvfb-run -a -s "-screen 0 2048x1200x24" bench/bench_alarmstorm):
//   bench_alarmstorm [--seconds S] [--reps R] [--rate N] [--quick]
//   default 60 s storms, 3 repetitions, 50 alarms a second; --quick: 3 s, 1 repetition.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

#include "AlarmRoadRig.h"
#include "CPaneron.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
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
    int rate = 50; // alarms a second
};

constexpr int kChannels = 64;
constexpr int kPanes = 16;
constexpr double kFrameIntervalMs = 40; // devsim sends 25 pictures a second
constexpr int kHeartbeatMs = 5;
constexpr int kWarmupMs = 3000;
constexpr int kDrainMs = 60000; // the longest wait for the log after the storm
// devsim's alarm types and the alarm-log codes the program gives them: video loss, cover, analysis.
constexpr int kDeviceTypes[] = {5, 6, 25};
constexpr int kLogTypes[] = {3, 2, 8};

const char* const kFleet = "[fleet]\nclip_seconds=2\n"
                           "[device.storm]\ntype=nvr\ndigital=64\naudio=0\nalarm_in=4\n"
                           "main=704x576\nsub=352x288\nmax_connections=4\n";

struct Row {
    int dev, channel, type;
    int64_t time;
};

// The alarm-log rows of a storm: alarm k on channel k % 64 with the k-th type in turn.
std::vector<Row> StormRows(int dev, int count, int64_t start, int rate)
{
    std::vector<Row> rows;
    for (int k = 0; k < count; ++k)
        rows.push_back({dev, k % kChannels, kLogTypes[k % 3], start + k / rate});
    return rows;
}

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

struct StormRun {
    bool ok = false;
    int raised = 0, logged = 0;
    double stallP50 = 0, stallP99 = 0, stallMax = 0;
    double paintsPerSecond = 0;
    double rssStart = 0, rssMiddle = 0, rssEnd = 0;
    double insertWallUs = 0, insertCpuUs = 0; // per row
};

struct BareRun {
    bool ok = false;
    double wallUs = 0, cpuUs = 0; // per row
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
            std::fprintf(stderr, "the SDK tree in %s did not load\n", ZORVIK_BIN_DIR);
            return false;
        }
        CAppContext::GetInstance()->bAcceptAll = true;
        for (QMyLabel* l : m_labels)
            l->installEventFilter(&m_paints);
        return true;
    }

    // A fresh road with the recorder logged in and the panes playing; the device id, 0 on failure.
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

    StormRun Storm(AlarmRoadRig& road, int dev)
    {
        StormRun run;
        const int count = m_options.seconds * m_options.rate;
        road.ClearRecords();
        run.rssStart = bench::residentMegabytes();
        std::atomic<int> raised{0}, refused{0};
        std::atomic<bool> done{false};
        Heartbeat heartbeat;
        const long paints0 = m_paints.paints;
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
        heartbeat.stop();
        const double stormWall = bench::wallSeconds() - wall0;
        run.paintsPerSecond = double(m_paints.paints - paints0) / stormWall;
        run.rssEnd = bench::residentMegabytes();
        if (!middleTaken)
            run.rssMiddle = run.rssEnd;
        run.raised = raised;
        QElapsedTimer drain;
        drain.start();
        while (road.LogEntryCount() < size_t(run.raised) && drain.elapsed() < kDrainMs)
            bench::RunEvents(50);
        run.logged = int(AlarmLogRows(run.raised + 1000).size());
        run.stallP50 = bench::percentile(heartbeat.gapsMs, 0.50);
        run.stallP99 = bench::percentile(heartbeat.gapsMs, 0.99);
        run.stallMax = bench::percentile(heartbeat.gapsMs, 1.0);
        const AlarmRoadRig::InsertTime t = road.InsertTimes();
        if (t.count > 0) {
            run.insertWallUs = t.wall / double(t.count) * 1e6;
            run.insertCpuUs = t.cpu / double(t.count) * 1e6;
        }
        run.ok = refused == 0 && run.raised == count;
        if (refused)
            std::fprintf(stderr, "devsim refused %d alarms\n", int(refused));
        (void)dev;
        return run;
    }

    // The rows through the bare C API on a thread of their own, into a fresh copy of the log table.
    BareRun Bare(const std::vector<Row>& rows)
    {
        BareRun run;
        QTemporaryDir dir;
        QString table;
        {
            CLogStore store;
            if (!store.Open(dir.path()))
                return run;
            store.SetUser(QStringLiteral("admin"));
            store.CreateUserTables();
            store.StopPurger();
            store.Close();
            CLogStore::TableName("alarm", QStringLiteral("admin"), &table);
        }
        const QByteArray path = QDir(dir.path()).filePath(QStringLiteral("ProcessInfo.db")).toUtf8();
        const QByteArray sql = CLogStore::AlarmInsertSql(table).toUtf8();
        std::thread worker([&] {
            sqlite3* db = nullptr;
            if (sqlite3_open(path.constData(), &db) != SQLITE_OK) {
                sqlite3_close(db);
                return;
            }
            sqlite3_stmt* insert = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr) == SQLITE_OK) {
                bool ok = true;
                const double wall0 = bench::wallSeconds(), cpu0 = bench::threadCpuSeconds();
                for (const Row& r : rows) {
                    sqlite3_bind_int64(insert, 1, r.dev);
                    sqlite3_bind_int(insert, 2, r.channel);
                    sqlite3_bind_int(insert, 3, r.type);
                    const QByteArray time = CLogStore::TimeText(r.time).toUtf8();
                    sqlite3_bind_text(insert, 4, time.constData(), int(time.size()), SQLITE_TRANSIENT);
                    ok = sqlite3_step(insert) == SQLITE_DONE && ok;
                    sqlite3_reset(insert);
                }
                const double n = double(std::max<size_t>(rows.size(), 1));
                run.wallUs = (bench::wallSeconds() - wall0) / n * 1e6;
                run.cpuUs = (bench::threadCpuSeconds() - cpu0) / n * 1e6;
                run.ok = ok;
            }
            sqlite3_finalize(insert);
            sqlite3_close(db);
        });
        worker.join();
        return run;
    }

private:
    Options m_options;
    std::vector<QMyLabel*> m_labels;
    DevsimProcess m_sim;
    SdkRegistry m_registry{QStringLiteral(ZORVIK_BIN_DIR)};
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

std::string Spread(const std::vector<double>& v, const char* conversion)
{
    return bench::formatSpread(bench::spreadOf(v), conversion);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr, "usage: bench_alarmstorm [--seconds S] [--reps R] [--rate N] [--quick]\n");
        return 2;
    }
    std::vector<QMyLabel*> labels;
    std::unique_ptr<CPaneron> wall = bench::ShowWall(kPanes, QSize(480, 270), labels);
    if (!wall)
        return 1;
    Bench bench(o, labels);
    if (!bench.Start())
        return 1;

    std::vector<StormRun> storms;
    std::vector<BareRun> bares;
    bool ok = true;
    for (int rep = 0; rep < o.reps && ok; ++rep) {
        AlarmRoadRig road;
        const int dev = bench.OpenRoad(road);
        if (!dev)
            return 1;
        const std::vector<Row> rows =
            StormRows(dev, o.seconds * o.rate, QDateTime::currentSecsSinceEpoch(), o.rate);
        // Alternate which side goes first.
        if (rep % 2 == 1)
            bares.push_back(bench.Bare(rows));
        storms.push_back(bench.Storm(road, dev));
        if (rep % 2 == 0)
            bares.push_back(bench.Bare(rows));
        ok = storms.back().ok && bares.back().ok;
        road.Stop();
    }
    if (!ok) {
        std::fprintf(stderr, "a repetition failed\n");
        return 1;
    }

    std::vector<double> lost, p50, p99, maxStall, paints, rssStart, rssMiddle, rssEnd, growth;
    std::vector<double> oursWall, oursCpu, oursRate, bareWall, bareCpu, bareRate, cpuRatio;
    for (size_t i = 0; i < storms.size(); ++i) {
        const StormRun& s = storms[i];
        lost.push_back(s.raised - s.logged);
        p50.push_back(s.stallP50);
        p99.push_back(s.stallP99);
        maxStall.push_back(s.stallMax);
        paints.push_back(s.paintsPerSecond);
        rssStart.push_back(s.rssStart);
        rssMiddle.push_back(s.rssMiddle);
        rssEnd.push_back(s.rssEnd);
        growth.push_back(s.rssEnd - s.rssMiddle);
        oursWall.push_back(s.insertWallUs);
        oursCpu.push_back(s.insertCpuUs);
        oursRate.push_back(s.insertWallUs > 0 ? 1e6 / s.insertWallUs : 0);
        bareWall.push_back(bares[i].wallUs);
        bareCpu.push_back(bares[i].cpuUs);
        bareRate.push_back(bares[i].wallUs > 0 ? 1e6 / bares[i].wallUs : 0);
        cpuRatio.push_back(bares[i].cpuUs > 0 ? s.insertCpuUs / bares[i].cpuUs : 0);
    }
    std::printf("alarm storm: %d channels, %d alarms/s for %d s, %d live panes (352x288 sub streams), %d "
                "repetition(s); median [min, max]; load average %s\n",
                kChannels, o.rate, o.seconds, kPanes, o.reps, bench::LoadAverage().c_str());
    std::printf("  alarms raised per storm                   %d\n", storms.front().raised);
    std::printf("  alarms lost (raised - rows in the log)    %s   goal 0\n", Spread(lost, "%.0f").c_str());
    std::printf("  GUI heartbeat gap, median (ms)            %s   timer %d ms\n", Spread(p50, "%.1f").c_str(),
                kHeartbeatMs);
    std::printf("  GUI heartbeat gap, 99th percentile (ms)   %s   goal <= %.0f (one frame)\n",
                Spread(p99, "%.1f").c_str(), kFrameIntervalMs);
    std::printf("  GUI heartbeat gap, longest (ms)           %s\n", Spread(maxStall, "%.1f").c_str());
    std::printf("  pictures painted per second, all panes    %s   devsim sends %d\n",
                Spread(paints, "%.0f").c_str(), kPanes * 25);
    std::printf("  resident MiB at start / middle / end      %s / %s / %s\n",
                Spread(rssStart, "%.0f").c_str(), Spread(rssMiddle, "%.0f").c_str(),
                Spread(rssEnd, "%.0f").c_str());
    std::printf("  resident growth, middle to end (MiB)      %s   goal ~0\n", Spread(growth, "%.1f").c_str());
    std::printf("  alarm-log insert, ours: wall / CPU per row (us)   %s / %s   (%s rows/s)\n",
                Spread(oursWall, "%.0f").c_str(), Spread(oursCpu, "%.0f").c_str(),
                Spread(oursRate, "%.0f").c_str());
    std::printf("  bare SQLite insert:     wall / CPU per row (us)   %s / %s   (%s rows/s)\n",
                Spread(bareWall, "%.0f").c_str(), Spread(bareCpu, "%.0f").c_str(),
                Spread(bareRate, "%.0f").c_str());
    std::printf("  CPU per row, ours / bare                  %s\n", Spread(cpuRatio, "%.2f").c_str());
    return 0;
}
