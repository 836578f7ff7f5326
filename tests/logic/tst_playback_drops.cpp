// A device that drops its link while it plays back, downloads or answers a record query, against devsim
// through the program's plug-in and decoder library. The run of the lost login is reported failed at
// once (event 7 in notification 9, as the GUI learns of it), long before the 30 s in which a silent
// download counts as failed, and a playback, which has no such bound, too; a query in flight is answered.
// The GUI stand-in answers the loss as the program does (log the login out, reason 16), the device is
// logged in again and the next round drops it again.
//
// Each kind is repeated ZORVIK_DROP_ROUNDS times (3 by default; the sanitizer runs take 20), so that a
// callback that comes after its session, its query context or its login is gone shows under
// AddressSanitizer and ThreadSanitizer. The figures ("N drops, M survived") are printed per kind.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "CPlayBackMdl.h"
#include "CPlaybackStore.h"
#include "DeviceLoginRules.h"
#include "PlaybackDevsim.h"
#include "TestPane.h"

namespace {

// How long the loss may take to reach the GUI: generous for a loaded machine, and well below the 30 s
// after which a download without data fails anyway.
constexpr int kToldWithinMs = 10000;

int Rounds()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZORVIK_DROP_ROUNDS", &ok);
    return ok && n > 0 ? n : 3;
}

bool IsFailure(const Inner_Msg_t& m, int playNo)
{
    return m.id == MSG_GUI_PLAYBACK_EVENT && m.param[0] == PLAYBACK_EVENT_FAILED && m.param[6] == playNo;
}

} // namespace

class TstPlaybackDrops : public QObject, private PlaybackDevsimRig {
    Q_OBJECT

    int nextNo = 7000;
    TestPane pane;
    QTemporaryDir downloads;
    VG_Record_File_Info file{}; // a recording of channel 0, yesterday

    int Login() const { return LogicTestData::Snapshot(dev).lLoginHandle; }

    // A download by file of the recording, stored under a new play number as the request handle does
    // before it asks for the start.
    Series_Play_Info_t StoredDownload()
    {
        Series_Play_Info_t s;
        s.nPlayNo = ++nextNo;
        s.nDevId = dev;
        s.nChannel = 0;
        s.files = {file};
        CPlaybackStore::GetInstance()->PutFilePlayInfo(s.nPlayNo, &s);
        return s;
    }

    // Drops every link of the NVR; the time it took the GUI stand-in to hear that playNo failed (-1
    // when it did not within the bound), with the event loop running meanwhile.
    qint64 DropAndWaitFailure(int playNo)
    {
        if (sim.control(QStringLiteral("drop nvr")) != QStringLiteral("OK 1"))
            return -1;
        QElapsedTimer told;
        told.start();
        const bool failed = QTest::qWaitFor(
            [&] {
                return frame->Count(MSG_GUI_PLAYBACK_EVENT,
                                    [&](const Inner_Msg_t& m) { return IsFailure(m, playNo); }) > 0;
            },
            kToldWithinMs);
        return failed ? told.elapsed() : -1;
    }
    // After a drop: the lost login is logged out (the stand-in answers the loss) and the device is
    // logged in again under a new handle. False when that did not happen within the bound.
    bool LoggedInAgain(int lost)
    {
        if (!QTest::qWaitFor([&] { return Login() != lost; }, 30000))
            return false;
        return QTest::qWaitFor(
            [&] {
                const int answer = Ask(MSG_LOGIN_DEVICE, {{6, dev}});
                return (answer == 0 || answer == 1) && Login() != 0 && Login() != lost;
            },
            30000);
    }
    void Summary(const char* kind, int drops, int survived, qint64 slowestMs)
    {
        qInfo("%s: %d drops, %d survived, the slowest told in %lld ms", kind, drops, survived,
              static_cast<long long>(slowestMs));
    }

private slots:
    void initTestCase()
    {
        Start();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(downloads.isValid());
        QueryMiddleFileOfYesterday(&file);
    }
    void cleanupTestCase() { Stop(); }
    void cleanup() { QCOMPARE(sim.control(QStringLiteral("hold nvr 0")), QStringLiteral("OK")); }

    // A download by file whose device drops fails at once; every other round the device holds its data
    // at the drop (the download cannot have ended), else the drop meets data on its way.
    void aDropMidDownloadFailsItAtOnce()
    {
        const int rounds = Rounds();
        int survived = 0;
        qint64 slowest = 0;
        for (int round = 0; round < rounds; ++round) {
            const bool held = round % 2 == 0;
            QCOMPARE(sim.control(QStringLiteral("hold nvr %1").arg(held ? 60000 : 0)), QStringLiteral("OK"));
            const Series_Play_Info_t s = StoredDownload();
            const QByteArray path = downloads.filePath(QStringLiteral("d%1.h264").arg(round)).toUtf8();
            const int lost = Login();
            QCOMPARE(Ask(MSG_PB_OPEN, {{0, s.nPlayNo}, {1, DOWNLOAD_BY_FILE}}, path.constData()), 0);
            QTest::qWait(round * 7 % 50);
            const bool endedFirst = frame->Count(MSG_GUI_PLAYBACK_EVENT, [&](const Inner_Msg_t& m) {
                return IsEnd(m, s.nPlayNo);
            }) > 0;
            const qint64 told = DropAndWaitFailure(s.nPlayNo);
            if (!endedFirst) {
                QVERIFY2(told >= 0,
                         qPrintable(QStringLiteral("round %1: the download was not failed").arg(round)));
                slowest = std::max(slowest, told);
            } else {
                QVERIFY(held == false);
            }
            // As the page does on a failure: the download stops.
            QCOMPARE(Ask(MSG_PB_CLOSE, {{0, s.nPlayNo}, {1, DOWNLOAD_BY_FILE}}), 0);
            CPlaybackStore::GetInstance()->RemoveFilePlayInfo(s.nPlayNo);
            QVERIFY(LoggedInAgain(lost));
            ++survived;
        }
        QCOMPARE(router->PlaybackModule()->SessionCount(), 0);
        Summary("download", rounds, survived, slowest);
    }

    // A playback by time in a window whose device drops fails at once (nothing else would end it) and
    // its window's decode channel is closed by the stop that follows.
    void aDropMidPlaybackFailsItAtOnce()
    {
        const int rounds = Rounds();
        int survived = 0;
        qint64 slowest = 0;
        for (int round = 0; round < rounds; ++round) {
            Time_Play_Info_t t;
            t.nPlayNo = ++nextNo;
            t.tSpanBegin = t.tPlayFrom = Noon();
            t.tEnd = Noon() + 600;
            t.nDevId = dev;
            t.nChannel = 0;
            t.nWnd = 0;
            t.pRenderWidget = &pane;
            CPlaybackStore::GetInstance()->PutTimePlayInfo(t.nPlayNo, &t);
            const int lost = Login();
            QCOMPARE(Ask(MSG_PB_OPEN, {{0, t.nPlayNo}, {1, PLAY_BY_TIME}}), 0);
            // Pictures on their way in half of the rounds, none yet in the others.
            if (round % 2 == 0)
                QVERIFY(QTest::qWaitFor([&] { return !pane.Frame().isNull(); }, 30000));
            const qint64 told = DropAndWaitFailure(t.nPlayNo);
            QVERIFY2(told >= 0,
                     qPrintable(QStringLiteral("round %1: the playback was not failed").arg(round)));
            slowest = std::max(slowest, told);
            QCOMPARE(Ask(MSG_PB_CLOSE, {{0, t.nPlayNo}, {1, PLAY_BY_TIME}}), 0);
            QVERIFY(!pool->GetChannel(PlaybackSession::kPlaybackSlotBase)->IsOpen());
            CPlaybackStore::GetInstance()->RemoveTimePlayInfo(t.nPlayNo);
            pane.ClearFrame();
            QVERIFY(LoggedInAgain(lost));
            ++survived;
        }
        QCOMPARE(router->PlaybackModule()->SessionCount(), 0);
        Summary("playback", rounds, survived, slowest);
    }

    // A download asked of a device that is not online is refused as such (-3) before anything is
    // opened: without a login, and with a login whose link the plug-in reported lost (the handle is
    // cleared only when the logout has run). Once online again, the same start is made.
    void aStartOfADeviceThatIsNotOnlineIsRefusedAsSuch_data()
    {
        QTest::addColumn<bool>("loginCleared");
        QTest::newRow("no login") << true;
        QTest::newRow("link reported lost") << false;
    }
    void aStartOfADeviceThatIsNotOnlineIsRefusedAsSuch()
    {
        QFETCH(bool, loginCleared);
        CDataManager* mgr = CDataManager::GetInstance();
        const int login = Login();
        const int state = mgr->GetDeviceLoginState(dev);
        QVERIFY(login != 0);
        if (loginCleared)
            LogicTestData::SetLoginHandle(dev, 0);
        else
            mgr->SetDeviceLoginState(dev, kLoginTableConnectionLost);
        const Series_Play_Info_t s = StoredDownload();
        const QByteArray path = downloads.filePath(QStringLiteral("offline%1.h264").arg(s.nPlayNo)).toUtf8();
        const int refused = Ask(MSG_PB_OPEN, {{0, s.nPlayNo}, {1, DOWNLOAD_BY_FILE}}, path.constData());
        LogicTestData::SetLoginHandle(dev, login);
        mgr->SetDeviceLoginState(dev, state);
        QCOMPARE(refused, -3);
        QCOMPARE(router->PlaybackModule()->SessionCount(), 0);

        QCOMPARE(Ask(MSG_PB_OPEN, {{0, s.nPlayNo}, {1, DOWNLOAD_BY_FILE}}, path.constData()), 0);
        QCOMPARE(Ask(MSG_PB_CLOSE, {{0, s.nPlayNo}, {1, DOWNLOAD_BY_FILE}}), 0);
        CPlaybackStore::GetInstance()->RemoveFilePlayInfo(s.nPlayNo);
    }

    // A record query in flight when the device drops is answered (its entries, or -1), and the next
    // query after the new login finds the day again.
    void aDropMidQueryIsAnswered()
    {
        const int rounds = Rounds();
        int survived = 0;
        for (int round = 0; round < rounds; ++round) {
            const int queryNo = ++nextNo;
            StoreDayQuery(queryNo, dev);
            const int lost = Login();
            const int seq = frame->Request(MSG_PB_QUERY_RECORD, {{0, queryNo}});
            QTest::qWait(round * 3 % 20);
            QCOMPARE(sim.control(QStringLiteral("drop nvr")), QStringLiteral("OK 1"));
            RouterHarness::Answer answer;
            QVERIFY2(frame->WaitAnswer(seq, &answer, kToldWithinMs),
                     qPrintable(QStringLiteral("round %1: the query was not answered").arg(round)));
            QVERIFY(answer.response.result == 0 || answer.response.result == -1);
            CPlaybackStore::GetInstance()->RemoveQueryResult(queryNo);
            CPlaybackStore::GetInstance()->RemoveQueryCondition(queryNo);
            QVERIFY(LoggedInAgain(lost));
            ++survived;
        }
        const int queryNo = ++nextNo;
        StoreDayQuery(queryNo, dev);
        QCOMPARE(Ask(MSG_PB_QUERY_RECORD, {{0, queryNo}}), 0);
        QVERIFY(CPlaybackStore::GetInstance()->GetQueryResult(queryNo, nullptr) == 0);
        Summary("query", rounds, survived, 0);
    }
};

QTEST_MAIN(TstPlaybackDrops)
#include "tst_playback_drops.moc"
