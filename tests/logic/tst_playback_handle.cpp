// The playback request handle's rules without a device: what it posts, how the playback windows'
// states follow the requests and their answers, speed steps, volume levels, and answers handed over
// from another thread. The decode channels have no decoder here, so every decoder call answers false.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "DecodeChannelPool.h"
#include "LogicFakes.h"
#include "LogicMessages.h"
#include "LogicTestData.h"
#include "NewPlayer.h"
#include "PlaybackHandleFakes.h"
#include "PlaybackService.h"
#include "PlaybackSession.h"
#include "ResultTexts.h"
#include "SdkRegistry.h"
#include "SyncPlayClock.h"

namespace {

// What the handle reaches, recorded: the requests it posts, the live service's painting switches and
// notices, and the playback service's tool-bar switch.
class PostingFrame {
public:
    struct Refresh {
        int wnd;
        bool on;
        int type;
    };
    PostingFrame() : playback(PlaybackService::Instance())
    {
        QObject::connect(
            playback, &PlaybackService::sig_SetToolBtnEnable, playback,
            [this](bool enable, bool audio) { toolBars += enable && audio; }, Qt::DirectConnection);
    }
    ~PostingFrame() { PlaybackService::DestroyInstance(); }

    std::vector<Inner_Msg_t> Posts(int id) { return requests.Posted(id); }
    Inner_Msg_t Last()
    {
        const std::vector<Inner_Msg_t> posts = requests.Posted();
        return posts.empty() ? ZeroMsg() : posts.back();
    }
    int Count() { return int(requests.Posted().size()); }
    std::vector<Refresh> Refreshes()
    {
        std::vector<Refresh> out;
        for (const FakeLiveService::Call& c : live.Calls("EnableRefresWnd"))
            out.push_back(Refresh{int(c.args[0]), c.args[1] != 0, int(c.args[2])});
        return out;
    }
    QStringList Tips()
    {
        QStringList out;
        for (const FakeLiveService::Call& c : live.Calls("showTipMessage"))
            if (c.args[1] == 0)
                out << c.text;
        return out;
    }
    void Clear()
    {
        requests.Clear();
        live.Clear();
        toolBars = 0;
    }

    FakeRequestEntry requests{true};
    FakeLiveService live;
    PlaybackService* const playback;
    std::atomic<int> toolBars{0};
};

CPlayWndInfo* Wnd(int n)
{
    return CAppContext::GetInstance()->GetPlaybackWndState(n);
}

VG_Record_File_Info File(int device, uint32_t start, uint32_t end, int size, const char* name = "f")
{
    VG_Record_File_Info e;
    std::memset(&e, 0, sizeof e);
    e.nDeviceId = device;
    e.tStart = start;
    e.tEnd = end;
    e.nFileSize = size;
    e.byLocal = 1;
    std::strncpy(e.szFileName, name, sizeof e.szFileName - 1);
    return e;
}

constexpr uint32_t kDay = 1'773'100'800; // 2026-03-10 00:00:00 UTC (the test runs in UTC)

// Time that stands still: a play in step's clock starts only when its members' first pictures say so.
class FrozenTime : public ISyncTime {
public:
    int64_t NowUs() const override { return 5'000'000; }
};

Inner_Msg_t Answer(const Inner_Msg_t& request, int result)
{
    Inner_Msg_t response = request;
    response.kind = MSG_KIND_RESPONSE;
    response.result = result;
    return response;
}

} // namespace

class TstPlaybackHandle : public QObject {
    Q_OBJECT

    std::unique_ptr<LogicTestData> data;
    QTemporaryDir emptySdk;
    std::unique_ptr<SdkRegistry> registry;
    std::unique_ptr<NewPlayer> frameStore;
    std::unique_ptr<DecodeChannelPool> pool;
    std::unique_ptr<PostingFrame> frame;
    RecordingPlaybackPage page; // registered as the playback page while the test lives
    std::unique_ptr<CPlaybackHandle> handle;
    int dev = 0;

    // A device with this connection method, login answer flag and video channel count.
    int Device(int model, int loginFlag, int videoChannels = 4)
    {
        static int port = 9000; // the data manager refuses a second device at one address and port
        const int id = LogicTestData::AddDevice("10.0.0.9", ++port);
        CDataManager* mgr = CDataManager::GetInstance();
        DeviceRef d(mgr->GetDevice(id));
        if (!d)
            return 0;
        mgr->Lock();
        d->Model = model;
        d->bLoginFlag = uint8_t(loginFlag);
        d->nVideoChannel = videoChannels;
        mgr->Unlock();
        return id;
    }
    Series_Play_Info_t Series(int device, int wnd, int channel = 0)
    {
        Series_Play_Info_t s;
        s.nReserved = 0;
        s.nDevId = device;
        s.nChannel = channel;
        s.nWnd = wnd;
        s.files = {File(device, kDay + 100, kDay + 200, 1000), File(device, kDay + 300, kDay + 500, 2000)};
        return s;
    }
    Time_Play_Info_t Span(int device, int wnd, uint32_t from, uint32_t to)
    {
        Time_Play_Info_t t;
        t.nReserved = 0;
        t.tSpanBegin = from;
        t.tPlayFrom = from;
        t.tEnd = to;
        t.nDevId = device;
        t.nChannel = 0;
        t.nWnd = wnd;
        return t;
    }

private slots:
    void initTestCase()
    {
        data = std::make_unique<LogicTestData>();
        registry = std::make_unique<SdkRegistry>(emptySdk.path());
        frameStore = std::make_unique<NewPlayer>();
        pool = std::make_unique<DecodeChannelPool>(registry.get(), frameStore.get(), nullptr);
        QVERIFY(pool->CreateChannels(DecodeChannelPool::kMaxChannels));
        frame = std::make_unique<PostingFrame>();
        dev = Device(CONNECT_IP, 1);
    }
    void init()
    {
        handle = std::make_unique<CPlaybackHandle>(pool.get(), registry.get());
        CAppContext::GetInstance()->nPlaybackWnd = -1;
        CAppContext::GetInstance()->lTalkDevID = 0;
    }
    void cleanup()
    {
        handle.reset();
        for (int w = 0; w < CPlaybackHandle::kWindows; ++w) {
            Wnd(w)->Reset();
            Wnd(w)->bLinkOwner = 0;
        }
        CPlaybackStore::DestroyInstance();
        frame->Clear();
        page.Clear();
    }
    void cleanupTestCase()
    {
        frame.reset();
        pool.reset();
        frameStore.reset();
        registry.reset();
        data.reset();
    }

    void speedRequests_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("code");
        QTest::newRow("normal") << 1024 << true << 1 << 0;
        QTest::newRow("x2") << 2048 << true << 1 << 1;
        QTest::newRow("x4") << 4096 << true << 1 << 2;
        QTest::newRow("x8") << 8192 << true << 1 << 3;
        QTest::newRow("/2") << 512 << true << 0 << 1;
        QTest::newRow("/4") << 256 << true << 0 << 2;
        QTest::newRow("/8") << 128 << true << 0 << 3;
        QTest::newRow("x16") << 16384 << false << 0 << 0;
        QTest::newRow("/16") << 64 << false << 0 << 0;
        QTest::newRow("odd") << 1000 << false << 0 << 0;
    }
    void speedRequests()
    {
        QFETCH(int, speed);
        QFETCH(bool, valid);
        CPlaybackHandle::SpeedRequest r{-1, -1};
        QCOMPARE(CPlaybackHandle::SpeedRequestFor(speed, &r), valid);
        if (valid) {
            QFETCH(int, command);
            QFETCH(int, code);
            QCOMPARE(r.command, command);
            QCOMPARE(r.code, code);
        }
    }

    // The level set comes back for 1..10, and 0 reads as 1.
    void volumeLevels()
    {
        for (int level = 0; level <= 10; ++level)
            QCOMPARE(CPlaybackHandle::VolumeLevel(level * CPlaybackHandle::kVolumeStep), qMax(level, 1));
        QCOMPARE(CPlaybackHandle::VolumeLevel(65535), 10);
        QCOMPARE(CPlaybackHandle::VolumeLevel(-5), 1);
        QCOMPARE(handle->GetVolume(4), 1); // an idle window
    }

    // From normal speed three steps reach each limit; the fourth is refused without a request; a
    // paused window changes no speed.
    void speedStepsPostTheirCodes()
    {
        Time_Play_Info_t t = Span(dev, 2, kDay, kDay + 600);
        QVERIFY(handle->PlayByTime(&t));
        auto steps = [&](bool faster, int n) {
            for (int i = 0; i < n; ++i)
                if (!(faster ? handle->PlayFast(2) : handle->PlaySlow(2)))
                    return false;
            return true;
        };
        QVERIFY(steps(true, 3));
        QCOMPARE(Wnd(2)->nSpeed, 8192);
        QVERIFY(!handle->PlayFast(2));
        QVERIFY(steps(false, 6));
        QCOMPARE(Wnd(2)->nSpeed, 128);
        QVERIFY(!handle->PlaySlow(2));
        QVERIFY(steps(true, 3));
        QCOMPARE(Wnd(2)->nSpeed, 1024);

        const std::vector<Inner_Msg_t> posts = frame->Posts(MSG_PB_SPEED);
        const int expected[][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 2}, {1, 1}, {1, 0},
                                   {0, 1}, {0, 2}, {0, 3}, {0, 2}, {0, 1}, {1, 0}};
        QCOMPARE(posts.size(), std::size(expected));
        for (size_t i = 0; i < posts.size(); ++i) {
            QCOMPARE(int(posts[i].param[0]), t.nPlayNo);
            QCOMPARE(int(posts[i].param[1]), int(PLAY_BY_TIME));
            QCOMPARE(int(posts[i].param[2]), expected[i][0]);
            QCOMPARE(int(posts[i].param[7]), expected[i][1]);
        }

        QVERIFY(handle->PauseOrResume(2));
        QCOMPARE(Wnd(2)->nPlayStatus, 2);
        QVERIFY(!handle->PlayFast(2));
        QVERIFY(!handle->PlaySlow(2));
        QVERIFY(handle->PauseOrResume(2));
        QCOMPARE(Wnd(2)->nPlayStatus, 1);
        const std::vector<Inner_Msg_t> pauses = frame->Posts(MSG_PB_PAUSE);
        QCOMPARE(pauses.size(), size_t(2));
        QCOMPARE(int(pauses[0].param[6]), 1);
        QCOMPARE(int(pauses[1].param[6]), 0);
        QCOMPARE(int(pauses[0].param[3]), -1);
        QCOMPARE(int(pauses[0].param[8]), 2);
        QVERIFY(!handle->PlayFast(7)); // idle
    }

    // Which way a file is asked for: by its span, except for a cloud-id device without the login
    // answer flag; the next file of a cloud-id device always by name.
    void playByFileSpanFlag_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("loginFlag");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("next");
        QTest::newRow("ip") << int(CONNECT_IP) << 0 << 1 << 1;
        QTest::newRow("serial") << int(CONNECT_SERIAL) << 0 << 1 << 1;
        QTest::newRow("cloud, no flag") << int(CONNECT_CLOUD_ID) << 0 << 0 << 0;
        QTest::newRow("cloud, flag") << int(CONNECT_CLOUD_ID) << 1 << 1 << 0;
    }
    void playByFileSpanFlag()
    {
        QFETCH(int, model);
        QFETCH(int, loginFlag);
        QFETCH(int, first);
        QFETCH(int, next);
        const int device = Device(model, loginFlag, 2);
        QVERIFY(device > 0);
        QWidget pane;
        CAppContext::GetInstance()->SetPlaybackWindow(&pane, 0, 3);
        Series_Play_Info_t s = Series(device, 3, 1);
        QVERIFY(handle->PlayByFile(&s));
        QVERIFY(s.nPlayNo > 0);
        const Inner_Msg_t open = frame->Last();
        QCOMPARE(open.id, int(MSG_PB_OPEN));
        QCOMPARE(int(open.param[0]), s.nPlayNo);
        QCOMPARE(int(open.param[1]), int(PLAY_BY_FILE));
        QCOMPARE(int(open.param[6]), first);
        Series_Play_Info_t stored;
        QVERIFY(CPlaybackStore::GetInstance()->FindFilePlayInfo(s.nPlayNo, &stored));
        QCOMPARE(stored.pRenderWidget, &pane);
        CPlayWndInfo* ws = Wnd(3);
        QCOMPARE(ws->nState, 2);
        QCOMPARE(ws->nPlayStatus, 1);
        QCOMPARE(ws->nPlayMode, int(PLAY_BY_FILE));
        QCOMPARE(ws->nPlayID, s.nPlayNo);
        QCOMPARE(ws->lDevID, device);
        QCOMPARE(ws->nChannel, 1);
        QCOMPARE(int(ws->bAnalog), 1);
        QCOMPARE(ws->nFileSize, 1000);
        QCOMPARE(ws->nBeginTime, int(kDay + 100));
        QCOMPARE(ws->nEndTime, int(kDay + 200));

        // The following file: the current one is stopped and kept, the next one asked for.
        frame->Clear();
        ws->nSpeed = 4096;
        QVERIFY(handle->StopFilePlayback(s.nPlayNo, false));
        QCOMPARE(frame->Count(), 2);
        const Inner_Msg_t close = frame->Posts(MSG_PB_CLOSE).at(0);
        QCOMPARE(int(close.param[6]), 0);
        QCOMPARE(int(close.param[8]), 3);
        QCOMPARE(int(frame->Last().param[6]), next);
        QCOMPARE(ws->nSpeed, 1024);
        QCOMPARE(ws->nFileSize, 2000);
        QCOMPARE(ws->nBeginTime, int(kDay + 300));
        QCOMPARE(ws->nEndTime, int(kDay + 500));
        QVERIFY(CPlaybackStore::GetInstance()->FindFilePlayInfo(s.nPlayNo, &stored));
        QCOMPARE(stored.nFileIndex, 1);

        // The stop: 404 with the remove flag, the window idle.
        QVERIFY(handle->StopFilePlayback(s.nPlayNo, true));
        const Inner_Msg_t stop = frame->Last();
        QCOMPARE(stop.id, int(MSG_PB_CLOSE));
        QCOMPARE(int(stop.param[6]), 1);
        QCOMPARE(int(stop.param[3]), -1);
        QCOMPARE(ws->nState, 0);
        QCOMPARE(ws->pWnd, &pane); // the pane survives the reset
        CAppContext::GetInstance()->SetPlaybackWindow(nullptr, 0, 3);
    }

    // A move past the end of the list still asks the module (whose start then fails) and leaves the
    // window describing the last file instead of reading past the list.
    void nextFilePastTheListAsksTheModule()
    {
        Series_Play_Info_t s = Series(dev, 0);
        QVERIFY(handle->PlayByFile(&s));
        QVERIFY(handle->StopFilePlayback(s.nPlayNo, false, 5));
        QCOMPARE(frame->Last().id, int(MSG_PB_OPEN));
        QCOMPARE(Wnd(0)->nFileSize, 1000);
        Series_Play_Info_t bad = Series(dev, 0);
        bad.nFileIndex = 2;
        QVERIFY(!handle->PlayByFile(&bad));
        bad.nFileIndex = 0;
        bad.nWnd = 9;
        QVERIFY(!handle->PlayByFile(&bad));
        Time_Play_Info_t t = Span(dev, -1, kDay, kDay + 60);
        const int posts = frame->Count();
        QVERIFY(!handle->PlayByTime(&t));
        QCOMPARE(frame->Count(), posts);
    }

    // A play by time: the window state, the stored record with the window's pane, the day's colours
    // kept for the time line, one more running play.
    void playByTimeKeepsTheDaysColours()
    {
        VG_Record_File_Info a = File(dev, kDay + 3600, kDay + 7200, 1, "ch0_[R]_a");
        VG_Record_File_Info b = File(dev, kDay + 36000, kDay + 36600, 1, "ch0_b");
        b.byRecordType = 4;
        CPlaybackStore::GetInstance()->MergeQueryResult(77, &a, 1);
        CPlaybackStore::GetInstance()->MergeQueryResult(77, &b, 1);
        QWidget pane;
        CAppContext::GetInstance()->SetPlaybackWindow(&pane, 0, 5);
        Time_Play_Info_t t = Span(dev, 5, kDay + 3000, kDay + 40000);
        QVERIFY(handle->PlayByTime(&t));
        QCOMPARE(handle->RunningTimePlays(), 1);
        Time_Play_Info_t stored;
        QVERIFY(CPlaybackStore::GetInstance()->FindTimePlayInfo(t.nPlayNo, &stored));
        QCOMPARE(stored.nWnd, 5);
        QCOMPARE(stored.pRenderWidget, &pane);
        const Inner_Msg_t open = frame->Last();
        QCOMPARE(open.id, int(MSG_PB_OPEN));
        QCOMPARE(int(open.param[1]), int(PLAY_BY_TIME));
        CPlayWndInfo* ws = Wnd(5);
        QCOMPARE(ws->nState, 2);
        QCOMPARE(int(ws->bByTime), 1);
        QCOMPARE(int(ws->bWaitAnswer), 1);
        QCOMPARE(ws->nBeginTime, int(kDay + 3000));
        QCOMPARE(ws->nEndTime, int(kDay + 40000));
        QVERIFY(ws->TimeBarColors());
        QCOMPARE(ws->TimeBarColors()[3599], CPlaybackHandle::kTimeBarGrey);
        QCOMPARE(ws->TimeBarColors()[3600], CPlaybackHandle::TimeBarColor(3));
        QCOMPARE(ws->TimeBarColors()[36000], CPlaybackHandle::TimeBarColor(4));
        QCOMPARE(ws->TimeBarColors()[36600], CPlaybackHandle::kTimeBarGrey);

        // Stopping by the window: 404 by time, the window idle, no running play.
        handle->StopWindow(5);
        const Inner_Msg_t stop = frame->Last();
        QCOMPARE(stop.id, int(MSG_PB_CLOSE));
        QCOMPARE(int(stop.param[0]), t.nPlayNo);
        QCOMPARE(int(stop.param[1]), int(PLAY_BY_TIME));
        QCOMPARE(int(stop.param[8]), 5);
        QCOMPARE(ws->nState, 0);
        QVERIFY(!ws->TimeBarColors());
        QCOMPARE(handle->RunningTimePlays(), 0);
        CAppContext::GetInstance()->SetPlaybackWindow(nullptr, 0, 5);
    }

    // Stops of unknown plays and of plays their window no longer shows post nothing; a window whose
    // record is gone still goes idle.
    void stopRefusals()
    {
        QVERIFY(!handle->StopFilePlayback(4242, true));
        QVERIFY(!handle->StopTimePlayback(4242));
        Time_Play_Info_t first = Span(dev, 1, kDay, kDay + 60);
        QVERIFY(handle->PlayByTime(&first));
        Time_Play_Info_t second = Span(dev, 1, kDay + 100, kDay + 160);
        QVERIFY(handle->PlayByTime(&second)); // stops the first in the window
        QCOMPARE(handle->RunningTimePlays(), 1);
        CPlaybackStore::GetInstance()->PutTimePlayInfo(first.nPlayNo, &first); // its 404 answer is due
        const int posts = frame->Count();
        QVERIFY(!handle->StopTimePlayback(first.nPlayNo));
        QCOMPARE(frame->Count(), posts);
        QCOMPARE(Wnd(1)->nPlayID, second.nPlayNo);

        CPlaybackStore::GetInstance()->RemoveTimePlayInfo(second.nPlayNo);
        handle->StopWindow(1);
        QCOMPARE(Wnd(1)->nState, 0);
        QCOMPARE(frame->Count(), posts);
        QCOMPARE(handle->RunningTimePlays(), 0);
    }

    // Answers to a play's start: success enables the window; failure undoes the window (when it still
    // shows the play), removes the record, and for a busy channel shows the tip.
    void openAnswers_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("movedOn");
        QTest::newRow("time ok") << int(PLAY_BY_TIME) << 0 << false;
        QTest::newRow("time busy") << int(PLAY_BY_TIME) << -10 << false;
        QTest::newRow("time failed") << int(PLAY_BY_TIME) << -1 << false;
        QTest::newRow("time failed, moved on") << int(PLAY_BY_TIME) << -1 << true;
        QTest::newRow("file ok") << int(PLAY_BY_FILE) << 0 << false;
        QTest::newRow("file busy") << int(PLAY_BY_FILE) << -10 << false;
    }
    void openAnswers()
    {
        QFETCH(int, mode);
        QFETCH(int, result);
        QFETCH(bool, movedOn);
        const bool byTime = mode == PLAY_BY_TIME;
        CAppContext::GetInstance()->nPlaybackWnd = 6;
        QSignalSpy active(handle.get(), &CPlaybackHandle::sig_activeWnd);
        Time_Play_Info_t t = Span(dev, 6, kDay, kDay + 60);
        Series_Play_Info_t s = Series(dev, 6);
        QVERIFY(byTime ? handle->PlayByTime(&t) : handle->PlayByFile(&s));
        const int playNo = byTime ? t.nPlayNo : s.nPlayNo;
        const Inner_Msg_t request = frame->Last();
        int other = 0;
        if (movedOn) {
            Time_Play_Info_t next = Span(dev, 6, kDay + 100, kDay + 160);
            QVERIFY(handle->PlayByTime(&next));
            other = next.nPlayNo;
        }
        const int running = handle->RunningTimePlays();
        frame->Clear();
        handle->OnLogicMsgAck(request, Answer(request, result));

        CPlayWndInfo* ws = Wnd(6);
        const bool stored = byTime ? CPlaybackStore::GetInstance()->FindTimePlayInfo(playNo, nullptr)
                                   : CPlaybackStore::GetInstance()->FindFilePlayInfo(playNo, nullptr);
        QCOMPARE(active.count(), 1);
        QCOMPARE(active.at(0).at(0).toInt(), 6);
        if (result == 0) {
            QVERIFY(stored);
            QCOMPARE(ws->nState, 2);
            QCOMPARE(int(ws->bWaitAnswer), 0);
            QCOMPARE(frame->Refreshes().size(), size_t(1));
            QCOMPARE(frame->Refreshes()[0].wnd, 6);
            QVERIFY(!frame->Refreshes()[0].on);
            QCOMPARE(frame->Refreshes()[0].type, 2);
            QCOMPARE(frame->toolBars.load(), 1);
            return;
        }
        QVERIFY(!stored);
        QVERIFY(frame->Refreshes().empty());
        if (movedOn) {
            QCOMPARE(ws->nPlayID, other);
            QCOMPARE(int(ws->bWaitAnswer), 1);
            QCOMPARE(handle->RunningTimePlays(), running);
        } else {
            QCOMPARE(ws->nState, 0);
            QCOMPARE(handle->RunningTimePlays(), 0);
        }
        const QStringList tips =
            byTime && result == -10 ? QStringList{Translate("Tip.Download or open!")} : QStringList{};
        QCOMPARE(frame->Tips(), tips);
    }

    // Download answers reach the download list; a failed one loses its record and its target file; a
    // device that is not online is said so, also when its link went down as the start was refused; a
    // path the request cannot carry is refused before anything is stored.
    void downloadAnswers_data()
    {
        QTest::addColumn<bool>("byFile");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("linkUp"); // the device's login handle is set when the answer arrives
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        const QString offline = Translate("toolFuction.The device is not online!");
        const QString busy = Translate("toolFuction.The channel is opened!");
        QTest::newRow("file ok") << true << 0 << true << 1 << Translate("Playback.Down Loading");
        QTest::newRow("file busy") << true << -10 << true << 4 << busy;
        QTest::newRow("time failed") << false << -1 << true << 0 << Translate("Playback.Waiting");
        QTest::newRow("time busy") << false << -10 << true << 4 << busy;
        QTest::newRow("file, device not online") << true << -3 << true << 4 << offline;
        QTest::newRow("time failed, link gone meanwhile") << false << -1 << false << 4 << offline;
    }
    void downloadAnswers()
    {
        QFETCH(bool, byFile);
        QFETCH(int, result);
        QFETCH(bool, linkUp);
        QFETCH(int, status);
        QFETCH(QString, text);
        LogicTestData::SetLoginHandle(dev, linkUp ? 77 : 0);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r\u00e9cup\u00e9r\u00e9.dat"));
        QFile target(path);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.close();
        Series_Play_Info_t s = Series(dev, -1);
        Time_Play_Info_t t = Span(dev, -1, kDay, kDay + 60);
        QVERIFY(byFile ? handle->DownloadByFile(&s, path) : handle->DownloadByTime(&t, path));
        const int playNo = byFile ? s.nPlayNo : t.nPlayNo;
        const Inner_Msg_t request = frame->Last();
        QCOMPARE(int(request.param[1]), int(byFile ? DOWNLOAD_BY_FILE : DOWNLOAD_BY_TIME));
        QCOMPARE(QString::fromUtf8(request.text1), path);
        handle->OnLogicMsgAck(request, Answer(request, result));

        const std::vector<RecordingPlaybackPage::Status> statuses = page.Statuses();
        QCOMPARE(statuses.size(), size_t(1));
        QCOMPARE(statuses[0].playNo, playNo);
        LogicTestData::SetLoginHandle(dev, 0);
        QCOMPARE(statuses[0].status, status);
        QCOMPARE(statuses[0].text, text);
        const bool stored = byFile ? CPlaybackStore::GetInstance()->FindFilePlayInfo(playNo, nullptr)
                                   : CPlaybackStore::GetInstance()->FindTimePlayInfo(playNo, nullptr);
        QCOMPARE(stored, result == 0);
        QCOMPARE(QFile::exists(path), result == 0);

        const int posts = frame->Count();
        QVERIFY(!handle->DownloadByFile(&s, QString(256, QLatin1Char('a'))));
        QVERIFY(!handle->DownloadByTime(&t, QString()));
        QCOMPARE(frame->Count(), posts);
    }

    // A stop answer that arrives after its window went on to another play leaves that window's pane
    // alone (its picture, title and tool bar are the new play's); an idle linked window still resets.
    void aLateStopAnswerLeavesTheNextPlayAlone()
    {
        const int playNo = CAppContext::GetInstance()->NextRequestNumber();
        Wnd(4)->nState = 3;
        Wnd(4)->nPlayID = playNo + 1;
        Inner_Msg_t request = ZeroMsg();
        request.id = MSG_PB_CLOSE;
        request.param[0] = playNo;
        request.param[1] = PLAY_BY_FILE;
        request.param[3] = 8;
        request.param[8] = 4;
        handle->OnLogicMsgAck(request, Answer(request, 0));
        QCOMPARE(page.Resets(), std::vector<int>{8});
    }

    // Answers to a stop: the tool bars of the window and its linked window reset; the record goes
    // (a file play's only when the stop ended it); a named local play starts again unless kept.
    void closeAnswers_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("removeFlag");
        QTest::addColumn<bool>("keepLocal");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("localAgain");
        QTest::newRow("file stop") << int(PLAY_BY_FILE) << 1 << false << true << true;
        QTest::newRow("file next") << int(PLAY_BY_FILE) << 0 << false << false << false;
        QTest::newRow("file stop, keep local") << int(PLAY_BY_FILE) << 1 << true << true << false;
        QTest::newRow("time stop") << int(PLAY_BY_TIME) << 0 << false << true << true;
        QTest::newRow("download by file") << int(DOWNLOAD_BY_FILE) << 1 << false << true << true;
        QTest::newRow("download by time") << int(DOWNLOAD_BY_TIME) << 0 << false << true << true;
    }
    void closeAnswers()
    {
        QFETCH(int, mode);
        QFETCH(int, removeFlag);
        QFETCH(bool, keepLocal);
        QFETCH(bool, removed);
        QFETCH(bool, localAgain);
        const bool fileTable = mode == PLAY_BY_FILE || mode == DOWNLOAD_BY_FILE;
        const int playNo = CAppContext::GetInstance()->NextRequestNumber();
        Series_Play_Info_t s = Series(dev, 4);
        Time_Play_Info_t t = Span(dev, 4, kDay, kDay + 60);
        if (fileTable)
            CPlaybackStore::GetInstance()->PutFilePlayInfo(playNo, &s);
        else
            CPlaybackStore::GetInstance()->PutTimePlayInfo(playNo, &t);
        Series_Play_Info_t local = Series(dev, 7);
        local.files = {File(0, kDay, kDay + 10, 10, "/nonexistent/local.zvmf")};
        const int localNo = CAppContext::GetInstance()->NextRequestNumber();
        CPlaybackStore::GetInstance()->PutFilePlayInfo(localNo, &local);

        Inner_Msg_t request = ZeroMsg();
        request.id = MSG_PB_CLOSE;
        request.param[0] = playNo;
        request.param[1] = mode;
        request.param[2] = keepLocal ? 1 : 0;
        request.param[3] = mode <= PLAY_BY_TIME ? 8 : 0;
        request.param[6] = removeFlag;
        request.param[7] = localNo;
        request.param[8] = mode <= PLAY_BY_TIME ? 4 : 0;
        handle->OnLogicMsgAck(request, Answer(request, 0));

        const std::vector<int> resets = mode <= PLAY_BY_TIME ? std::vector<int>{4, 8} : std::vector<int>();
        QCOMPARE(page.Resets(), resets);
        const bool stored = fileTable ? CPlaybackStore::GetInstance()->FindFilePlayInfo(playNo, nullptr)
                                      : CPlaybackStore::GetInstance()->FindTimePlayInfo(playNo, nullptr);
        QCOMPARE(stored, !removed);
        // The local file does not open here; the attempt still tells the main window about window 7.
        QCOMPARE(frame->Refreshes().size(), size_t(localAgain ? 1 : 0));
        if (localAgain)
            QCOMPARE(frame->Refreshes()[0].wnd, 7);
        QCOMPARE(Wnd(7)->nState, 0);
    }

    // Answers handed over by the message-pump thread are handled on the handle's thread.
    void answersFromThePumpThread()
    {
        QTemporaryDir dir;
        Time_Play_Info_t t = Span(dev, -1, kDay, kDay + 60);
        QVERIFY(handle->DownloadByTime(&t, dir.filePath(QStringLiteral("a.dat"))));
        const Inner_Msg_t request = frame->Last();
        std::thread pump([&] { handle->OnLogicMsgAck(request, Answer(request, 0)); });
        pump.join();
        QVERIFY(page.Statuses().empty());
        QTRY_COMPARE(page.Statuses().size(), size_t(1));
        QVERIFY(page.AllOn(QThread::currentThread()));
    }

    // Seeks: a remote window posts a restart at the position and waits for it; with synchronous time
    // play every window playing by time moves to the new start; StopAll ends it all.
    void seeks()
    {
        Time_Play_Info_t a = Span(dev, 0, kDay, kDay + 600);
        Time_Play_Info_t b = Span(dev, 1, kDay, kDay + 600);
        std::vector<Time_Play_Info_t> list{a, b};
        QCOMPARE(handle->PlayByTimeList(list), 2);
        QVERIFY(handle->IsSynchronousTimePlay());
        QCOMPARE(handle->RunningTimePlays(), 2);
        Wnd(0)->bWaitAnswer = 0;

        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QVERIFY(handle->SetPlayPos(0, 250));
        Inner_Msg_t seek = frame->Last();
        QCOMPARE(seek.id, int(MSG_PB_SEEK));
        QCOMPARE(int(seek.param[0]), list[0].nPlayNo);
        QCOMPARE(int(seek.param[1]), int(PLAY_BY_TIME));
        QCOMPARE(int(seek.param[6]), 1);
        QCOMPARE(int(seek.param[7]), 250);
        QCOMPARE(int(seek.param[3]), -1);
        QCOMPARE(int(seek.param[8]), 0);
        QCOMPARE(int(Wnd(0)->bWaitAnswer), 1);
        QVERIFY(Wnd(0)->nSeekTime >= before);
        QVERIFY(!handle->SetPlayPos(8, 250)); // idle

        frame->Clear();
        Time_Play_Info_t to = list[1];
        to.tPlayFrom = kDay + 300;
        QVERIFY(handle->SeekTimePlayback(&to));
        const std::vector<Inner_Msg_t> seeks = frame->Posts(MSG_PB_SEEK);
        QCOMPARE(seeks.size(), size_t(2));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(int(seeks[size_t(i)].param[0]), list[size_t(i)].nPlayNo);
            Time_Play_Info_t stored;
            QVERIFY(CPlaybackStore::GetInstance()->FindTimePlayInfo(list[size_t(i)].nPlayNo, &stored));
            QCOMPARE(stored.tPlayFrom, kDay + 300);
        }

        handle->StopAll();
        QVERIFY(!handle->IsSynchronousTimePlay());
        QCOMPARE(handle->RunningTimePlays(), 0);
        QCOMPARE(frame->Posts(MSG_PB_CLOSE).size(), size_t(2));
        QCOMPARE(Wnd(0)->nState, 0);
        QCOMPARE(Wnd(1)->nState, 0);
        frame->Clear();
        QVERIFY(handle->SeekTimePlayback(&to)); // no longer synchronous: one restart for its own number
        QCOMPARE(frame->Posts(MSG_PB_SEEK).size(), size_t(1));
    }

    // The windows of a play in step end one at a time, each as a play ends: stopped alone (as the page
    // stops a play that failed), stopped with its window, or its start refused by the module. A window
    // that ended no longer holds the others' start, and the play in step ends with its last window, so
    // that the next double click on the time line starts a new play instead of stopping an empty one.
    void aPlayInStepEndsWithItsLastWindow_data()
    {
        QTest::addColumn<int>("ending");
        QTest::newRow("stopped alone") << 0;
        QTest::newRow("window stopped") << 1;
        QTest::newRow("start refused") << 2;
    }
    void aPlayInStepEndsWithItsLastWindow()
    {
        QFETCH(int, ending);
        FrozenTime frozen;
        handle->SetSyncTime(&frozen);
        std::vector<Time_Play_Info_t> list;
        for (int w = 0; w < 3; ++w)
            list.push_back(Span(dev, w, kDay, kDay + 600));
        QCOMPARE(handle->PlayByTimeList(list), 3);
        const std::vector<Inner_Msg_t> opens = frame->Posts(MSG_PB_OPEN);
        QCOMPARE(opens.size(), size_t(3));
        const std::shared_ptr<SyncPlayClock> clock = handle->SyncClock();
        QVERIFY(clock);
        const auto end = [&](int w) {
            if (ending == 0)
                QVERIFY(handle->StopTimePlayback(list[size_t(w)].nPlayNo));
            else if (ending == 1)
                handle->StopWindow(w);
            else
                handle->OnLogicMsgAck(opens[size_t(w)], Answer(opens[size_t(w)], -1));
            QCOMPARE(Wnd(w)->nState, 0);
        };

        end(0);
        QVERIFY(handle->IsSynchronousTimePlay());
        // The two windows left start together from their first pictures, without window 0's.
        const int port = CPlaybackHandle::kSlotBase;
        QCOMPARE(clock->DueInUs(port + 1, 1000, true), SyncPlayClock::kHoldUs);
        QVERIFY(clock->DueInUs(port + 2, 1000, true) <= 0);
        QVERIFY(clock->Running());
        end(1);
        QVERIFY(handle->IsSynchronousTimePlay());
        end(2);
        QVERIFY(!handle->IsSynchronousTimePlay());
        QVERIFY(!handle->SyncClock());
        QCOMPARE(handle->RunningTimePlays(), 0);
    }

    // Local windows: a pause the decoder refuses keeps the play state, also through a linked window;
    // sound needs a playing window and no voice talk.
    void localPauseAndSound()
    {
        CPlayWndInfo* ws = Wnd(2);
        ws->nState = 3;
        ws->nPlayStatus = 1;
        QVERIFY(!handle->PauseOrResume(2));
        QCOMPARE(ws->nPlayStatus, 1);
        ws->pLinked = Wnd(3);
        QVERIFY(!handle->PauseOrResume(2));
        QCOMPARE(ws->nPlayStatus, 1);
        QVERIFY(!handle->PauseOrResume(4)); // idle

        CAppContext::GetInstance()->lTalkDevID = dev;
        QVERIFY(!handle->EnableSound(2, true));
        QCOMPARE(int(ws->bSoundOn), 0);
        CAppContext::GetInstance()->lTalkDevID = 0;
        QVERIFY(!handle->EnableSound(2, true)); // no decoder here to play it
        QCOMPARE(int(ws->bSoundOn), 1);
        QVERIFY(!handle->EnableSound(2, false));
        QCOMPARE(int(ws->bSoundOn), 0);
        QVERIFY(!handle->EnableSound(5, true)); // idle
        QCOMPARE(int(Wnd(5)->bSoundOn), 0);
    }

    // A local file that does not open leaves the window idle but still enables the page's tool bar.
    void localFileThatDoesNotOpen()
    {
        Series_Play_Info_t s = Series(0, 2);
        s.files = {File(0, kDay, kDay + 10, 10, "/nonexistent/a.zvmf")};
        QVERIFY(!handle->PlayLocalFile(s, true));
        QCOMPARE(Wnd(2)->nState, 0);
        QCOMPARE(frame->toolBars.load(), 1);
        QCOMPARE(frame->Count(), 0);
        s.nFileIndex = 1;
        QVERIFY(!handle->PlayLocalFile(s, true));
        s.nWnd = 12;
        QVERIFY(!handle->PlayLocalFile(s, true));
    }
};

QTEST_MAIN(TstPlaybackHandle)
#include "tst_playback_handle.moc"
