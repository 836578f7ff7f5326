// Remote playback and download sessions against devsim, through the plug-in the registry loads and the
// decoder library: playbacks by time and by file run to the plug-in's end with rising progress, pause,
// seek and speed change what arrives, a pause stills the window before a slow device answers it,
// downloads complete into files the decoder plays, and failed or stalled downloads, and runs whose
// login lost its link, are reported once.
#include "TestPaths.h"
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "CDataManager.h"
#include "CallbackWaiter.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "FileSizeLimit.h"
#include "MediaFrame.h"
#include "NewPlayer.h"
#include "PictureSteps.h"
#include "PlaybackSession.h"
#include "ScratchTree.h"
#include "SdkRegistry.h"
#include "TestPane.h"

namespace {

constexpr int kDevId = 10;
constexpr int kStallMs = 800; // the tests' stall time of downloads

uint32_t T(const QDateTime& t)
{
    return uint32_t(t.toSecsSinceEpoch());
}

// Yesterday at noon: recorded on every channel.
uint32_t Noon()
{
    return T(QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)));
}

struct Events : IPlaybackListener, Waiter {
    std::vector<std::pair<int, int>> list; // event, value
    std::vector<PlaybackSession*> sessions;

    int OnPlaybackEvent(int event, PlaybackSession* session, int value) override
    {
        update([&] {
            list.emplace_back(event, value);
            sessions.push_back(session);
        });
        return 0;
    }
    int Count(int event, int value) // events of that kind and value
    {
        std::lock_guard<std::mutex> lock(m);
        return int(std::count(list.begin(), list.end(), std::make_pair(event, value)));
    }
    std::vector<std::pair<int, int>> Copy()
    {
        std::lock_guard<std::mutex> lock(m);
        return list;
    }
    bool WaitEnd(int ms)
    {
        return waitFor([&] { return HasLocked(PLAYBACK_EVENT_PROGRESS, PLAYBACK_PROGRESS_END); }, ms);
    }
    bool WaitFailure(int ms, int value = 0)
    {
        return waitFor([&] { return HasLocked(PLAYBACK_EVENT_FAILED, value); }, ms);
    }

private:
    bool HasLocked(int event, int value) const
    {
        return std::find(list.begin(), list.end(), std::make_pair(event, value)) != list.end();
    }
};

struct QueryAnswer : Waiter {
    int calls = 0;
    std::vector<VG_Record_File_Info> files;
};

void OnRecords(VG_Record_File_Info* files, int count, void* user)
{
    auto* answer = static_cast<QueryAnswer*>(user);
    answer->update([&] {
        ++answer->calls;
        if (count > 0)
            answer->files.assign(files, files + count);
    });
}

// Progress values before the end: within [low, high] and never falling, with at least two different
// ones; the end exactly once, last.
void CheckRisingToTheEnd(const std::vector<std::pair<int, int>>& events, int low, int high)
{
    QVERIFY(!events.empty());
    QCOMPARE(events.back(), std::make_pair(PLAYBACK_EVENT_PROGRESS, PLAYBACK_PROGRESS_END));
    int previous = low, distinct = 0;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        QCOMPARE(events[i].first, PLAYBACK_EVENT_PROGRESS);
        const int v = events[i].second;
        QVERIFY2(v >= previous && v <= high, qPrintable(QStringLiteral("%1 after %2").arg(v).arg(previous)));
        distinct += v != previous || i == 0 ? 1 : 0;
        previous = v;
    }
    QVERIFY2(distinct >= 2, qPrintable(QStringLiteral("%1 distinct values").arg(distinct)));
}

int CountFrames(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    mediaframe::FrameParser parser;
    if (!parser.feed(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())))
        return -1;
    mediaframe::FrameHeader fh;
    const uint8_t* payload = nullptr;
    int count = 0;
    while (parser.next(&fh, &payload) == mediaframe::FrameParser::Result::Frame)
        ++count;
    return count;
}

} // namespace

class TestPlaybackSession : public QObject {
    Q_OBJECT

    Time_Play_Info_t ByTime(uint32_t from, uint32_t to, int window, TestPane* pane)
    {
        Time_Play_Info_t info;
        info.nPlayNo = ++m_playNo;
        info.tSpanBegin = from;
        info.tPlayFrom = from;
        info.tEnd = to;
        info.nDevId = kDevId;
        info.nChannel = 0;
        info.nWnd = window;
        info.pRenderWidget = pane;
        return info;
    }
    Series_Play_Info_t ByFile(int window, TestPane* pane)
    {
        Series_Play_Info_t info;
        info.nPlayNo = ++m_playNo;
        info.nDevId = kDevId;
        info.nChannel = 1;
        info.nWnd = window;
        info.pRenderWidget = pane;
        info.files = m_files;
        return info;
    }
    CDecodeChannel* Channel(int window)
    {
        return m_pool.GetChannel(PlaybackSession::kPlaybackSlotBase + window);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.start(DevsimProcess::singleDevice(QStringLiteral("nvr"),
                                                         QStringLiteral("type=nvr\ndigital=2\naudio=0\n"))),
                 qPrintable(m_sim.error()));
        m_tree.Write(
            QStringLiteral("Organization/data.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GlobalID ID=\"20\"/>\n"
                           "<OrgInfo><Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"/></OrgInfo>\n"
                           "<DeviceInfo><Device ID=\"%1\" bIp=\"0\" Adress=\"127.0.0.1\" Port=\"%2\" "
                           "TotalChannel=\"2\" DigitChannel=\"2\" AlarmChannel=\"0\" DevFac=\"0\" "
                           "DevType=\"4\" OrgID=\"0\"/></DeviceInfo>\n")
                .arg(kDevId)
                .arg(m_sim.port(QStringLiteral("nvr")))
                .toUtf8());
        CDataManager::DestroyInstance();
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->LoadOrgs();
        mgr->LoadDevices();

        QCOMPARE(m_registry.LoadAll(), 0);
        QVERIFY(m_pool.CreateChannels(DecodeChannelPool::kMaxChannels));
        NetSdkApi* net = m_registry.GetNetSdk(0);
        QVERIFY(net);
        LOGIN_DEVICE_INFO login{};
        int error = 0;
        m_login = net->LoginDevice("127.0.0.1", m_sim.port(QStringLiteral("nvr")), "admin", "admin", &login,
                                   &error, QUEN_LOGIN_DIRECT);
        QVERIFY2(m_login > 0, qPrintable(QString::number(error)));
        DeviceRef device(mgr->GetDevice(kDevId));
        QVERIFY(device);
        QCOMPARE(device->devcFac, 0);
        device->lLoginHandle = m_login;

        // The files of channel 1 from yesterday 10:00, as the playback page gets them.
        const QDate day = QDate::currentDate().addDays(-1);
        VG_Record_Query_Info q{};
        q.nLoginHandle = m_login;
        q.nDeviceId = kDevId;
        q.nChannel = 1;
        q.tBegin = T(QDateTime(day, QTime(10, 0)));
        q.tEnd = T(QDateTime(day, QTime(10, 30)));
        q.nMaxEntries = 4;
        QueryAnswer answer;
        QCOMPARE(net->QueryRecrodFile(&q, &OnRecords, &answer), 0);
        QVERIFY(answer.waitFor([&] { return answer.calls == 1; }, 20000));
        QVERIFY(!answer.files.empty());
        m_files = answer.files;
    }
    void cleanupTestCase()
    {
        if (m_login > 0)
            m_registry.GetNetSdk(0)->Logout(m_login);
        CDataManager::DestroyInstance();
    }

    void playByTimeReachesTheEnd()
    {
        Events events;
        TestPane pane;
        PlaybackSession session(&events, &m_registry, &m_pool);
        const uint32_t from = Noon();
        const Time_Play_Info_t info = ByTime(from, from + 6, 0, &pane);
        QVERIFY(session.StartByTime(false, &info) > 0);
        QCOMPARE(session.Mode(), int(PLAY_BY_TIME));
        QCOMPARE(session.PlayNo(), info.nPlayNo);
        QVERIFY(events.WaitEnd(20000));
        QCOMPARE(session.Total(), 6);
        QCOMPARE(session.Current(), 6);
        QVERIFY(!pane.Frame().isNull());
        QTest::qWait(1200); // the watch reports nothing after the end
        CheckRisingToTheEnd(events.Copy(), int(from), int(from + 6));
        QCOMPARE(events.sessions.front(), &session);

        QVERIFY(session.Stop());
        QCOMPARE(session.Handle(), 0);
        QVERIFY(!Channel(0)->IsOpen());
        QCOMPARE(Channel(0)->GetWindowCount(), 0);
    }

    void playByFileReachesTheEnd_data()
    {
        QTest::addColumn<bool>("bySpan");
        QTest::newRow("by name") << false;
        QTest::newRow("by time span") << true;
    }
    void playByFileReachesTheEnd()
    {
        QFETCH(bool, bySpan);
        Events events;
        TestPane pane;
        PlaybackSession session(&events, &m_registry, &m_pool);
        const Series_Play_Info_t info = ByFile(1, &pane);
        // 990 per mille into a 10-minute file: 6 seconds before its end.
        QVERIFY(session.StartByFile(false, &info, bySpan, 990) > 0);
        QCOMPARE(session.Mode(), int(PLAY_BY_FILE));
        QVERIFY(events.WaitEnd(20000));
        QVERIFY(!pane.Frame().isNull());
        CheckRisingToTheEnd(events.Copy(), 980, 1000);
        QVERIFY(session.Stop());
        QVERIFY(!Channel(1)->IsOpen());
    }

    void pauseSeekAndSpeedChangeWhatArrives()
    {
        Events events;
        TestPane pane;
        PlaybackSession session(&events, &m_registry, &m_pool);
        const uint32_t from = Noon();
        Time_Play_Info_t info = ByTime(from, from + 600, 2, &pane);
        QVERIFY(session.StartByTime(false, &info) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(session.Current() >= 1, 10000);

        // Speed: the device sends four times as fast after two steps up.
        auto secondsFor = [&](int advance) {
            QElapsedTimer clock;
            clock.start();
            const int start = session.Current();
            if (!QTest::qWaitFor([&] { return session.Current() >= start + advance; }, 20000))
                return 1e9;
            return clock.elapsed() / 1000.0;
        };
        const double normal = secondsFor(2) / 2;
        QVERIFY(session.Control(1, 2));
        const double fast = secondsFor(6) / 6;
        QVERIFY2(fast * 2 < normal,
                 qPrintable(QStringLiteral("%1 s vs %2 s a second").arg(fast).arg(normal)));
        QVERIFY(session.Control(0, 2));

        // Pause: nothing arrives and nothing is reported until the session resumes.
        QVERIFY(session.TogglePause());
        QVERIFY(session.IsPaused());
        QTest::qWait(300); // what was on its way
        const int data = session.DataCount();
        const size_t reported = events.Copy().size();
        QTest::qWait(1200);
        QCOMPARE(session.DataCount(), data);
        QCOMPARE(events.Copy().size(), reported);
        // The paused window repaints its last picture (a playback window keeps it), here at a new size.
        QVERIFY(!pane.Frame().isNull());
        pane.SetTargetSize(QSize(100, 60));
        QTRY_COMPARE_WITH_TIMEOUT(pane.Frame().size(), QSize(100, 60), 5000);
        QVERIFY(session.TogglePause());
        QVERIFY(!session.IsPaused());
        QTRY_VERIFY_WITH_TIMEOUT(session.DataCount() > data, 5000);

        // Seek without restart: the device jumps, and the pictures follow.
        info.tPlayFrom = from + 300;
        QVERIFY(session.SeekByTime(0, &info, false));
        QTRY_VERIFY_WITH_TIMEOUT(session.Current() >= 300 && session.Current() < 330, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(events.Copy().back().second >= int(from + 300), 20000);

        // Seek with restart: a new playback from the new time.
        info.tPlayFrom = from + 100;
        QVERIFY(session.SeekByTime(0, &info, true));
        QVERIFY(session.Handle() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.Total(), 500, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(events.Copy().back().second >= int(from + 100) &&
                                     events.Copy().back().second < int(from + 130),
                                 20000);
        QVERIFY(session.Stop());
        QVERIFY(!session.TogglePause());
        QVERIFY(!session.Control(1, 1));
        QVERIFY(!session.SeekByTime(0, &info, false));
    }

    // A pause stills the window before the device answers it: a device slow to answer (busy, it reads
    // no request for a while but sends on) gets its pause late, and the window's decoder hands over no
    // picture meanwhile. A device that refuses the pause leaves the run and its window playing.
    void aPauseStillsTheWindowBeforeTheDeviceAnswers()
    {
        Events events;
        TestPane pane;
        PlaybackSession session(&events, &m_registry, &m_pool);
        const uint32_t from = Noon();
        const Time_Play_Info_t info = ByTime(from, from + 600, 6, &pane);
        QVERIFY(session.StartByTime(false, &info) > 0);
        CDecodeChannel* channel = Channel(6);
        const auto showsPictures = [channel] {
            const quint64 seen = channel->PictureCount();
            return QTest::qWaitFor([&] { return channel->PictureCount() > seen + 2; }, 10000);
        };
        QVERIFY(showsPictures());

        PictureSteps steps(channel);
        constexpr int kAnswerLateMs = 2000; // below the plug-in's 3 s wait for an answer
        QCOMPARE(m_sim.control(QStringLiteral("stall nvr %1").arg(kAnswerLateMs)), QStringLiteral("OK"));
        const int64_t askedUs = PictureSteps::NowUs();
        QVERIFY(session.TogglePause());
        const int64_t answeredUs = PictureSteps::NowUs();
        QVERIFY(session.IsPaused());
        const QString unstill = steps.StillBeforeAnswer(askedUs, answeredUs, kAnswerLateMs / 2);
        QVERIFY2(unstill.isEmpty(), qPrintable(unstill));

        QVERIFY(session.TogglePause());
        QVERIFY(!session.IsPaused());
        QVERIFY(showsPictures());

        // Refused: the decoder's pause is taken back.
        QCOMPARE(m_sim.control(QStringLiteral("fail nvr control -10002")), QStringLiteral("OK"));
        QVERIFY(!session.TogglePause());
        QVERIFY(!session.IsPaused());
        QVERIFY(showsPictures());
        QVERIFY(session.Stop());
    }

    void downloadsCompleteIntoPlayableFiles()
    {
        QTemporaryDir dir;
        Events events;
        PlaybackSession session(&events, &m_registry, &m_pool);
        QStringList opened;
        session.SetFileOpener([&](const QString& path) { opened << path; });

        // By time, into a name that is not ASCII.
        const QString timePath = dir.filePath(QStringLiteral("download \u00e9t\u00e9.zvmf"));
        QVERIFY(session.SetSaveFileName(timePath.toUtf8().constData()));
        const uint32_t from = Noon();
        const Time_Play_Info_t byTime = ByTime(from, from + 10, -1, nullptr);
        QVERIFY(session.StartByTime(true, &byTime) > 0);
        QCOMPARE(session.Mode(), int(DOWNLOAD_BY_TIME));
        QVERIFY(events.WaitEnd(20000));
        CheckRisingToTheEnd(events.Copy(), 0, 1000);
        QVERIFY(session.Stop());
        QCOMPARE(CountFrames(timePath), 10 * 25);
        QVERIFY(opened.isEmpty()); // the request did not ask for it

        // By file, opened for the user once it is complete: its own file.
        Events fileEvents;
        PlaybackSession fileSession(&fileEvents, &m_registry, &m_pool);
        fileSession.SetFileOpener([&](const QString& path) { opened << path; });
        const QString filePath = dir.filePath(QStringLiteral("by-file.zvmf"));
        QVERIFY(fileSession.SetSaveFileName(filePath.toUtf8().constData()));
        Series_Play_Info_t byFile = ByFile(-1, nullptr);
        byFile.byOpenAfterDownload = 1;
        QVERIFY(fileSession.StartByFile(true, &byFile, true, 500) > 0);
        QCOMPARE(fileSession.Mode(), int(DOWNLOAD_BY_FILE));
        QVERIFY(fileEvents.WaitEnd(60000));
        QVERIFY(fileSession.Stop());
        QCOMPARE(opened, QStringList{filePath});
        QCOMPARE(CountFrames(filePath), int(m_files[0].tEnd - m_files[0].tStart) * 25);

        // The decoder plays the downloaded file.
        TestPane pane;
        CDecodeChannel* channel = Channel(3);
        channel->AddWindow(&pane, 0);
        QVERIFY(channel->OpenFile(timePath.toUtf8().constData()));
        QVERIFY(channel->StartPlay(nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(!pane.Frame().isNull(), 10000);
        QVERIFY(channel->StopPlay());
        QVERIFY(channel->CloseFile());
    }

    void failedDownloadsAreReportedOnce()
    {
        QTemporaryDir dir;
        const uint32_t from = Noon();
        const Time_Play_Info_t span = ByTime(from, from + 600, -1, nullptr);

        // A folder that does not exist: the start fails, and nothing is reported afterwards.
        {
            Events events;
            PlaybackSession session(&events, &m_registry, &m_pool);
            session.SetStallTimeoutMs(kStallMs);
            QVERIFY(
                session.SetSaveFileName(dir.filePath(QStringLiteral("missing/x.zvmf")).toUtf8().constData()));
            QCOMPARE(session.StartByTime(true, &span), 0);
            QCOMPARE(session.Handle(), 0);
            QTest::qWait(kStallMs + 400);
            QVERIFY(events.Copy().empty());
        }
        // A name the plug-in's buffer cannot hold is refused, and a download without a name does not start.
        {
            Events events;
            PlaybackSession session(&events, &m_registry, &m_pool);
            QVERIFY(!session.SetSaveFileName(QByteArray(256, 'a').constData()));
            QVERIFY(session.SaveFileName().isEmpty());
            QVERIFY(session.SetSaveFileName(QByteArray(255, 'a').constData()));
            QVERIFY(!session.SetSaveFileName(""));
            QCOMPARE(session.StartByTime(true, &span), 0);
        }
        // A file that cannot be written (the process may write no more than 64 KiB into a file, as on a
        // disk that fills): one failure at once, with the system's reason, long before the stall time.
        // The download makes its file new, so a device such as /dev/full cannot stand in for the disk.
        {
            Events events;
            PlaybackSession session(&events, &m_registry, &m_pool);
            session.SetStallTimeoutMs(600000);
            QVERIFY(session.SetSaveFileName(dir.filePath(QStringLiteral("full.zvmf")).toUtf8().constData()));
            FileSizeLimit limit(64 * 1024);
            QVERIFY(limit.Held());
            const bool started = session.StartByTime(true, &span) > 0;
            const bool failed = started && events.WaitFailure(20000, EFBIG);
            limit.Release();
            QVERIFY(started);
            QVERIFY(failed);
            QTest::qWait(kStallMs * 2);
            // Progress may come before the first failed write (the file is buffered); the failure once,
            // last, and no end.
            QCOMPARE(events.Count(PLAYBACK_EVENT_FAILED, EFBIG), 1);
            QCOMPARE(events.Copy().back(), std::make_pair(PLAYBACK_EVENT_FAILED, EFBIG));
            QCOMPARE(events.Count(PLAYBACK_EVENT_PROGRESS, PLAYBACK_PROGRESS_END), 0);
            QVERIFY(session.Stop());
        }
        // A transfer that hangs: one failure, and nothing after it, not even when the data comes back
        // and the transfer ends.
        {
            Events events;
            PlaybackSession session(&events, &m_registry, &m_pool);
            session.SetStallTimeoutMs(kStallMs);
            QVERIFY(session.SetSaveFileName(dir.filePath(QStringLiteral("held.zvmf")).toUtf8().constData()));
            // Held until the failure is seen, however slowly the machine gets there, then let go.
            QCOMPARE(m_sim.control(QStringLiteral("hold nvr 600000")), QStringLiteral("OK"));
            const Time_Play_Info_t shortSpan = ByTime(from, from + 20, -1, nullptr);
            QVERIFY(session.StartByTime(true, &shortSpan) > 0);
            const bool failed = events.WaitFailure(60000);
            QCOMPARE(m_sim.control(QStringLiteral("hold nvr 0")), QStringLiteral("OK"));
            QVERIFY(failed);
            QTRY_VERIFY_WITH_TIMEOUT(session.Current() == session.Total() && session.Total() > 0, 15000);
            QTest::qWait(300);
            QCOMPARE(events.Copy(), (std::vector<std::pair<int, int>>{{PLAYBACK_EVENT_FAILED, 0}}));
            QVERIFY(session.Stop());
        }
    }

    // The loss of the run's login fails a playback and a download at once, once, and nothing is reported
    // after it; the loss of another login, or of the login of a run that has ended, changes nothing.
    void aLostLinkFailsTheRunsOfItsLoginOnce()
    {
        // The failure says the link was lost, not a stall (0) or a file's error.
        constexpr int kLost = PlaybackSession::kFailureLinkLost;
        QTemporaryDir dir;
        TestPane pane;
        {
            Events events;
            PlaybackSession session(&events, &m_registry, &m_pool);
            const Time_Play_Info_t play = ByTime(Noon(), Noon() + 600, 0, &pane);
            QVERIFY(session.StartByTime(false, &play) > 0);
            QTRY_VERIFY_WITH_TIMEOUT(!pane.Frame().isNull(), 20000);
            session.LinkLost(m_login + 1);
            QTest::qWait(300);
            QCOMPARE(events.Count(PLAYBACK_EVENT_FAILED, kLost), 0);
            session.LinkLost(m_login);
            QCOMPARE(events.Count(PLAYBACK_EVENT_FAILED, kLost), 1);
            session.LinkLost(m_login);
            // The pictures go on until the stop; their progress is no longer reported.
            QTest::qWait(1500);
            QCOMPARE(events.Copy().back(), std::make_pair(PLAYBACK_EVENT_FAILED, kLost));
            QCOMPARE(events.Count(PLAYBACK_EVENT_FAILED, kLost), 1);
            QVERIFY(session.Stop());
        }
        {
            Events events;
            PlaybackSession session(&events, &m_registry, &m_pool);
            QVERIFY(session.SetSaveFileName(dir.filePath(QStringLiteral("held.zvmf")).toUtf8().constData()));
            QCOMPARE(m_sim.control(QStringLiteral("hold nvr 5000")), QStringLiteral("OK"));
            const Time_Play_Info_t span = ByTime(Noon(), Noon() + 20, -1, nullptr);
            QVERIFY(session.StartByTime(true, &span) > 0);
            session.LinkLost(m_login);
            QCOMPARE(events.Copy(), (std::vector<std::pair<int, int>>{{PLAYBACK_EVENT_FAILED, kLost}}));
            QVERIFY(session.Stop());
            QCOMPARE(m_sim.control(QStringLiteral("hold nvr 0")), QStringLiteral("OK"));
        }
        {
            Events events;
            PlaybackSession session(&events, &m_registry, &m_pool);
            QVERIFY(session.SetSaveFileName(dir.filePath(QStringLiteral("whole.zvmf")).toUtf8().constData()));
            const Time_Play_Info_t span = ByTime(Noon(), Noon() + 3, -1, nullptr);
            QVERIFY(session.StartByTime(true, &span) > 0);
            QVERIFY(events.WaitEnd(20000));
            session.LinkLost(m_login);
            QCOMPARE(events.Count(PLAYBACK_EVENT_FAILED, kLost), 0);
            QVERIFY(session.Stop());
        }
    }

    void failedStartsLeaveNothingOpen()
    {
        Events events;
        TestPane pane;
        PlaybackSession session(&events, &m_registry, &m_pool);
        const uint32_t from = Noon();

        Time_Play_Info_t unknown = ByTime(from, from + 60, 4, &pane);
        unknown.nDevId = 999;
        QCOMPARE(session.StartByTime(false, &unknown), -1);
        Series_Play_Info_t unknownFile = ByFile(4, &pane);
        unknownFile.nDevId = 999;
        QCOMPARE(session.StartByFile(false, &unknownFile, false, 0), -1);

        // A file index past the list (or before it), a window outside 0..8.
        for (int index : {int(m_files.size()), -1}) {
            Series_Play_Info_t info = ByFile(4, &pane);
            info.nFileIndex = index;
            QCOMPARE(session.StartByFile(false, &info, false, 0), 0);
            QVERIFY(!Channel(4)->IsOpen());
            QCOMPARE(Channel(4)->GetWindowCount(), 0);
        }
        for (int window : {-1, 9}) {
            Time_Play_Info_t info = ByTime(from, from + 60, window, &pane);
            QCOMPARE(session.StartByTime(false, &info), 0);
        }

        // The device refuses the playback: the decode channel is stopped and closed again.
        QCOMPARE(m_sim.control(QStringLiteral("fail nvr playback -11200")), QStringLiteral("OK"));
        Time_Play_Info_t refused = ByTime(from, from + 60, 4, &pane);
        QCOMPARE(session.StartByTime(false, &refused), 0);
        QVERIFY(!Channel(4)->IsOpen());
        QCOMPARE(Channel(4)->GetWindowCount(), 0);
        // A device that refuses the seek to the start position: the start fails and closes the channel.
        QCOMPARE(m_sim.control(QStringLiteral("fail nvr control -10002")), QStringLiteral("OK"));
        Series_Play_Info_t byFile = ByFile(4, &pane);
        QCOMPARE(session.StartByFile(false, &byFile, false, 0), 0);
        QCOMPARE(session.Handle(), 0);
        QVERIFY(!Channel(4)->IsOpen());
        QCOMPARE(Channel(4)->GetWindowCount(), 0);
        QCOMPARE(m_sim.control(QStringLiteral("connections nvr")),
                 QStringLiteral("OK 1 0")); // nothing left playing
        // A seek with restart whose start fails answers false.
        QVERIFY(session.StartByTime(false, &refused) > 0);
        refused.nDevId = 999;
        QVERIFY(!session.SeekByTime(0, &refused, true));
        QCOMPARE(session.Handle(), 0);
        QVERIFY(!Channel(4)->IsOpen());
    }

    void dataStallTest()
    {
        Events events;
        TestPane pane;
        PlaybackSession session(&events, &m_registry, &m_pool);
        QCOMPARE(session.CheckDataStall(), 0); // idle

        // A playback whose data does not come: the first check after the start is its grace.
        QCOMPARE(m_sim.control(QStringLiteral("hold nvr 2500")), QStringLiteral("OK"));
        const uint32_t from = Noon();
        const Time_Play_Info_t info = ByTime(from, from + 600, 5, &pane);
        QVERIFY(session.StartByTime(false, &info) > 0);
        QCOMPARE(session.DataCount(), 0);
        QCOMPARE(session.CheckDataStall(), 0);
        QCOMPARE(session.CheckDataStall(), 1);
        QCOMPARE(session.CheckDataStall(), 0);
        // Each check counts: wait with one call a poll.
        QVERIFY(QTest::qWaitFor([&] { return session.CheckDataStall() == 2; }, 10000));
        const int seen = session.DataCount();
        QTRY_VERIFY_WITH_TIMEOUT(session.DataCount() > seen, 5000);
        QCOMPARE(session.CheckDataStall(), 0); // flowing

        // A stall that ends with the playback is taken back.
        QCOMPARE(m_sim.control(QStringLiteral("hold nvr 2000")), QStringLiteral("OK"));
        QTest::qWait(300); // what was on its way
        int answer = 0;
        for (int i = 0; i < 3 && answer == 0; ++i)
            answer = session.CheckDataStall();
        QCOMPARE(answer, 1);
        QVERIFY(session.Stop());
        QCOMPARE(session.CheckDataStall(), 2);
        QCOMPARE(session.CheckDataStall(), 0);

        // A download's data is its position reports: the stall test leaves it to the download's watch.
        QTemporaryDir dir;
        QVERIFY(session.SetSaveFileName(dir.filePath(QStringLiteral("d.zvmf")).toUtf8().constData()));
        QCOMPARE(m_sim.control(QStringLiteral("hold nvr 1500")), QStringLiteral("OK"));
        QVERIFY(session.StartByTime(true, &info) > 0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(session.CheckDataStall(), 0);
        QVERIFY(session.Stop());
    }

private:
    ScratchTree m_tree;
    DevsimProcess m_sim;
    SdkRegistry m_registry{TestPaths::BinDir()};
    NewPlayer m_store;
    DecodeChannelPool m_pool{&m_registry, &m_store, nullptr};
    int m_login = 0;
    int m_playNo = 0;
    std::vector<VG_Record_File_Info> m_files;
};

QTEST_MAIN(TestPlaybackSession)
#include "tst_playback_session.moc"
