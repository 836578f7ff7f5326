// The playback module on the bus against devsim through the program's plug-in and decoder library: a
// record query of a day fills the store and the day's time bar, a play by time and a play by file run
// to their end, a second start of a busy channel is refused, and a download by time completes.
//
// The frame store creates and starts a window's store on the GUI thread, which is this test's thread: a
// play is therefore waited on with the event loop running (QTest::qWaitFor), never with a blocking wait,
// or its pictures would find no store and be dropped.
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <set>

#include "CPlayBackMdl.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "LogicTestData.h"
#include "NewPlayer.h"
#include "PlaybackDevsim.h"
#include "RouterHarness.h"
#include "SdkRegistry.h"
#include "TestPane.h"

class TstPlaybackDevsim : public QObject, private PlaybackDevsimRig {
    Q_OBJECT

    int nextNo = 5000;
    // The panes outlive every session: a play left open by a failed check is closed by cleanup(), and at
    // the latest by the router's end in cleanupTestCase, both of which may still draw into its pane.
    TestPane timePane;
    TestPane filePane;
    // Plays and downloads opened and not yet closed, as (play number, mode).
    std::vector<std::pair<int, int>> opened;

    int Ask(int id, std::initializer_list<std::pair<int, intptr_t>> params, const char* text1 = nullptr,
            RouterHarness::Answer* out = nullptr)
    {
        RouterHarness::Answer a;
        if (!frame->WaitAnswer(frame->Request(id, params, text1), &a, 30000))
            return -100;
        if (out)
            *out = a;
        return a.response.result;
    }
    // Opens a play or download; the answer's result. An opened one is closed by cleanup() if the test
    // function does not close it.
    int Open(int playNo, int mode, std::initializer_list<std::pair<int, intptr_t>> more = {},
             const char* text1 = nullptr)
    {
        std::vector<std::pair<int, intptr_t>> params{{0, playNo}, {1, mode}};
        params.insert(params.end(), more.begin(), more.end());
        RouterHarness::Answer a;
        if (!frame->WaitAnswer(frame->Request(MSG_PB_OPEN, params, text1), &a, 30000))
            return -100;
        if (a.response.result == 0)
            opened.emplace_back(playNo, mode);
        return a.response.result;
    }
    int Close(int playNo, int mode)
    {
        opened.erase(std::remove(opened.begin(), opened.end(), std::make_pair(playNo, mode)), opened.end());
        return Ask(MSG_PB_CLOSE, {{0, playNo}, {1, mode}});
    }
    // Waits for the end notice of a play or download, running the GUI thread's events meanwhile.
    bool WaitEnd(int playNo, int ms = 30000)
    {
        return QTest::qWaitFor(
            [&] {
                return frame->Count(MSG_GUI_PLAYBACK_EVENT,
                                    [&](const Inner_Msg_t& m) { return IsEnd(m, playNo); }) > 0;
            },
            ms);
    }
    // Queries channel 0 of the device for yesterday; the answer's result.
    int QueryDay(int queryNo, int device, RouterHarness::Answer* out = nullptr)
    {
        StoreDayQuery(queryNo, device);
        return Ask(MSG_PB_QUERY_RECORD, {{0, queryNo}}, nullptr, out);
    }
    Time_Play_Info_t ByTime(uint32_t from, uint32_t to, TestPane* pane)
    {
        Time_Play_Info_t t;
        t.nPlayNo = ++nextNo;
        t.nReserved = 0;
        t.tSpanBegin = from;
        t.tPlayFrom = from;
        t.tEnd = to;
        t.nDevId = dev;
        t.nChannel = 0;
        t.nWnd = 0;
        t.pRenderWidget = pane;
        return t;
    }

private slots:
    void initTestCase() { Start(); }
    void cleanupTestCase() { Stop(); }
    void cleanup()
    {
        while (!opened.empty()) {
            const auto [playNo, mode] = opened.back();
            Close(playNo, mode);
        }
    }

    // The day's files land in the store under the query number; the time bar takes their colours, from
    // midnight (the file that began the day before) to the last file.
    void queryFillsStoreAndTimeBar()
    {
        RouterHarness::Answer answer;
        QCOMPARE(QueryDay(101, dev, &answer), 0);
        QCOMPARE(int(answer.response.param[0]), 0);
        VG_Record_Result_Info result;
        QCOMPARE(CPlaybackStore::GetInstance()->GetQueryResult(101, &result), 0);
        QVERIFY2(result.nTotal > 100, qPrintable(QString::number(result.nTotal)));
        QCOMPARE(result.nAdded, result.nTotal);
        QCOMPARE(int(result.files.size()), result.nTotal);
        for (const VG_Record_File_Info& e : result.files) {
            QCOMPARE(e.nDeviceId, dev);
            QCOMPARE(int(e.byChannel), 0);
        }
        QVERIFY(CPlaybackStore::GetInstance()->HasQueryResultFor(dev, 0));
        QVERIFY(!CPlaybackStore::GetInstance()->HasQueryResultFor(dev, 1));

        std::vector<uint32_t> bar(CPlaybackHandle::kSecondsPerDay, CPlaybackHandle::kTimeBarGrey);
        QCOMPARE(CPlaybackHandle::FillTimeBarColors(bar.data(), result, Yesterday()), result.nTotal);
        std::set<uint32_t> colours;
        for (const VG_Record_File_Info& e : result.files) {
            const QDateTime start = QDateTime::fromSecsSinceEpoch(e.tStart);
            if (start.date() != Yesterday())
                continue;
            const int s = start.time().msecsSinceStartOfDay() / 1000;
            QCOMPARE(bar[size_t(s)], CPlaybackHandle::TimeBarColor(CPlaybackHandle::TimeBarType(e)));
            colours.insert(bar[size_t(s)]);
        }
        QVERIFY(!colours.empty());
        QVERIFY(bar[0] != CPlaybackHandle::kTimeBarGrey); // the file across midnight
        QVERIFY(bar[43200] != CPlaybackHandle::kTimeBarGrey);
        CPlaybackStore::GetInstance()->RemoveQueryResult(101);
        CPlaybackStore::GetInstance()->RemoveQueryCondition(101);
    }

    // The plug-in runs one query at a time and refuses another while one runs; the module asks a refused
    // one again, so every channel of a search is answered, also when the next is asked before the last
    // one's answer (each query's pages take round trips to the device: the later ones meet it running).
    // On a device slow to search (3.4 s a query) the fourth's turn comes later than the module's bound
    // counted from its request: each waits from its turn, and all four are answered with their files.
    void everyQueryAskedWhileAnotherRunsIsAnswered_data()
    {
        QTest::addColumn<int>("pageMs");    // how late the device answers each page of a query
        QTest::addColumn<int>("spanHours"); // of yesterday, from midnight
        QTest::newRow("a day") << 0 << 24;
        QTest::newRow("slow device, one page a query") << 3400 << 2;
    }
    void everyQueryAskedWhileAnotherRunsIsAnswered()
    {
        QFETCH(int, pageMs);
        QFETCH(int, spanHours);
        QCOMPARE(sim.control(QStringLiteral("slowrecord nvr %1").arg(pageMs)), QStringLiteral("OK"));
        const auto quick = qScopeGuard([this] { sim.control(QStringLiteral("slowrecord nvr 0")); });
        constexpr int kQueries = 4;
        QElapsedTimer clock;
        clock.start();
        std::vector<int> seqs;
        for (int i = 0; i < kQueries; ++i) {
            const int queryNo = 111 + i;
            StoreDayQuery(queryNo, dev);
            VG_Record_Query_Info q;
            QCOMPARE(CPlaybackStore::GetInstance()->GetQueryCondition(queryNo, &q), 0);
            q.nChannel = i % 2; // both channels of the NVR, each twice
            q.tEnd = std::min(q.tEnd, q.tBegin + uint32_t(spanHours) * 3600 - 1);
            CPlaybackStore::GetInstance()->PutQueryCondition(queryNo, &q);
            seqs.push_back(frame->Request(MSG_PB_QUERY_RECORD, {{0, queryNo}}));
        }
        for (int i = 0; i < kQueries; ++i) {
            const int queryNo = 111 + i;
            RouterHarness::Answer a;
            QVERIFY2(frame->WaitAnswer(seqs[size_t(i)], &a, 90000), qPrintable(QString::number(queryNo)));
            QCOMPARE(a.response.result, 0);
            VG_Record_Result_Info result;
            QCOMPARE(CPlaybackStore::GetInstance()->GetQueryResult(queryNo, &result), 0);
            QVERIFY(!result.files.empty());
            QCOMPARE(int(result.files.front().byChannel), i % 2);
            CPlaybackStore::GetInstance()->RemoveQueryResult(queryNo);
            CPlaybackStore::GetInstance()->RemoveQueryCondition(queryNo);
        }
        // The slow device's last query was answered later than the bound counted from its request.
        if (pageMs > 0)
            QVERIFY2(clock.elapsed() > CPlayBackMdl::kQueryRetryBoundMs,
                     qPrintable(QString::number(clock.elapsed())));
    }

    void queryRefusals()
    {
        QCOMPARE(Ask(MSG_PB_QUERY_RECORD, {{0, 999}}), -1); // no condition
        const int offline = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("nvr")));
        QCOMPARE(QueryDay(102, offline), -1);
        QCOMPARE(CPlaybackStore::GetInstance()->GetQueryResult(102, nullptr), -1);
    }

    // A play by time runs to its end in window 0; while it runs the channel is busy for any mode; the
    // stop frees it, and a second stop finds no session.
    void playByTimeRunsToItsEnd()
    {
        const Time_Play_Info_t t = ByTime(Noon(), Noon() + 4, &timePane);
        CPlaybackStore::GetInstance()->PutTimePlayInfo(t.nPlayNo, &t);
        QCOMPARE(Open(t.nPlayNo, PLAY_BY_TIME), 0);
        Time_Play_Info_t other = ByTime(Noon() + 60, Noon() + 64, &timePane);
        CPlaybackStore::GetInstance()->PutTimePlayInfo(other.nPlayNo, &other);
        QCOMPARE(Open(other.nPlayNo, DOWNLOAD_BY_TIME, {}, "/tmp/x"), -10);
        QVERIFY(QTest::qWaitFor([&] { return !timePane.Frame().isNull(); }, 30000));
        QVERIFY(WaitEnd(t.nPlayNo));
        QCOMPARE(Close(t.nPlayNo, PLAY_BY_TIME), 0);
        QCOMPARE(Close(t.nPlayNo, PLAY_BY_TIME), -1);
        QCOMPARE(router->PlaybackModule()->SessionCount(), 0);
        QVERIFY(!pool->GetChannel(PlaybackSession::kPlaybackSlotBase)->IsOpen());
        CPlaybackStore::GetInstance()->RemoveTimePlayInfo(t.nPlayNo);
        CPlaybackStore::GetInstance()->RemoveTimePlayInfo(other.nPlayNo);
    }

    // A play by file of a queried file, by its time span (cut to a few seconds), runs to its end.
    void playByFileRunsToItsEnd()
    {
        QCOMPARE(QueryDay(103, dev), 0);
        VG_Record_Result_Info result;
        QVERIFY(CPlaybackStore::GetInstance()->FindQueryResultFor(dev, 0, &result));
        Series_Play_Info_t s;
        s.nReserved = 0;
        s.nPlayNo = ++nextNo;
        s.nDevId = dev;
        s.nChannel = 0;
        s.nWnd = 1;
        s.pRenderWidget = &filePane;
        s.files = {result.files[result.files.size() / 2]};
        s.files[0].tEnd = s.files[0].tStart + 4;
        CPlaybackStore::GetInstance()->PutFilePlayInfo(s.nPlayNo, &s);
        QCOMPARE(Open(s.nPlayNo, PLAY_BY_FILE, {{6, 1}}), 0);
        QVERIFY(WaitEnd(s.nPlayNo));
        QCOMPARE(Close(s.nPlayNo, PLAY_BY_FILE), 0);
        CPlaybackStore::GetInstance()->RemoveFilePlayInfo(s.nPlayNo);
        CPlaybackStore::GetInstance()->RemoveQueryResult(103);
        CPlaybackStore::GetInstance()->RemoveQueryCondition(103);
    }

    // A download by time completes into its file; the stall check reports nothing for it.
    void downloadByTimeCompletes()
    {
        QTemporaryDir dir;
        const QByteArray path = dir.filePath(QStringLiteral("noon.dat")).toUtf8();
        const Time_Play_Info_t t = ByTime(Noon(), Noon() + 3, nullptr);
        CPlaybackStore::GetInstance()->PutTimePlayInfo(t.nPlayNo, &t);
        QCOMPARE(Open(t.nPlayNo, DOWNLOAD_BY_TIME, {}, path.constData()), 0);
        router->PlaybackModule()->CheckStalls();
        router->PlaybackModule()->CheckStalls();
        QVERIFY(WaitEnd(t.nPlayNo));
        QCOMPARE(frame->Count(MSG_GUI_DATA_STALL), 0);
        QCOMPARE(Close(t.nPlayNo, DOWNLOAD_BY_TIME), 0);
        QVERIFY(QFileInfo(QString::fromUtf8(path)).size() > 0);
        CPlaybackStore::GetInstance()->RemoveTimePlayInfo(t.nPlayNo);
    }
};

QTEST_MAIN(TstPlaybackDevsim)
#include "tst_playback_devsim.moc"
