// The live request handle without devices: what each operation posts and how the window records and
// channel states change, and what the answers and notifications make of the records, the trees, the
// recording index and the alarm dialogs. The main window is a recording fake with no router behind
// it; answers are built here the way the logic modules build them (a copy of the request with its
// result).
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <atomic>
#include <memory>
#include <set>
#include <thread>

#include "AlarmLinkItem.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CRealPlayMdl.h"
#include "CRecordIndex.h"
#include "LiveHarness.h"
#include "LiveRules.h"
#include "LogicMessages.h"
#include "LogicTestData.h"
#include "ResultTexts.h"
#include "UserRights.h"

namespace {

Inner_Msg_t AnswerTo(const Inner_Msg_t& request, int result)
{
    Inner_Msg_t answer = request;
    answer.kind = MSG_KIND_RESPONSE;
    answer.result = result;
    return answer;
}

Inner_Msg_t Notice(int id, std::initializer_list<std::pair<int, intptr_t>> params, int result = 0)
{
    Inner_Msg_t msg = ZeroMsg();
    msg.id = id;
    msg.kind = MSG_KIND_NOTIFY;
    msg.result = result;
    for (const auto& [index, value] : params)
        msg.param[index] = value;
    return msg;
}

std::string Key(int dev, int channel)
{
    return CRealPlayMdl::SessionKey(dev, channel);
}

void WriteFile(const QString& path, int bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'r'));
}

} // namespace

class TstLiveHandle : public QObject {
    Q_OBJECT

    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<LiveHarness> frame;
    std::unique_ptr<CRecordIndex> index;
    std::unique_ptr<QTemporaryDir> scratch;
    QWidget paneA, paneB;
    CRealPlayHandle* handle = nullptr;
    std::vector<uint32_t> freeSpace; // answers of the free-space probe, in turn; the last repeats
    int recycles = 0;
    int nextPort = 9000;

    CAppContext* ctx() { return CAppContext::GetInstance(); }
    void SetRecordFolder(const QString& folder)
    {
        StorageFolders storage = ctx()->GetStorageFolders();
        storage.handleRecord = folder;
        ctx()->SetStorageFolders(storage);
    }
    CDataManager* mgr() { return CDataManager::GetInstance(); }

    // A device of type 1 (DVR) with 4 channels (2 analog); logged in: a handle and state 2.
    int Device(bool loggedIn, int type = 1, int state = -1)
    {
        const int id = LogicTestData::AddDevice("10.1.2.3", nextPort++);
        DeviceRef dev(mgr()->GetDevice(id));
        mgr()->Lock();
        std::strcpy(dev->szDevName, "Gate");
        dev->devcType = type;
        dev->nTotalChannel = 4;
        dev->nVideoChannel = 2;
        dev->nAlarmInChannel = 3;
        dev->nScreenWidth = 1920;
        dev->nScreenHeight = 1080;
        dev->lLoginHandle = loggedIn ? 77 : 0;
        mgr()->Unlock();
        mgr()->SetDeviceLoginState(id, state >= 0 ? state : (loggedIn ? 2 : 0));
        return id;
    }
    void SetLoggedIn(int id)
    {
        DeviceRef dev(mgr()->GetDevice(id));
        mgr()->Lock();
        dev->lLoginHandle = 77;
        mgr()->Unlock();
        mgr()->SetDeviceLoginState(id, 2);
    }
    // Makes a live record play (dev, channel) as an open would.
    CPlayWndInfo* Playing(int code, int dev, int channel, int kind = 1, int stream = 2)
    {
        CPlayWndInfo* w = LiveWndState(code, kind);
        w->lDevID = dev;
        w->nChannel = channel;
        w->nStreamType = stream;
        w->nPlayStatus = 1;
        w->nState = 1;
        w->nWndKind = kind;
        return w;
    }
    std::vector<Inner_Msg_t> GuiLog()
    {
        std::vector<Inner_Msg_t> out;
        Inner_Msg_t m;
        while (ctx()->PopGuiMessage(&m) == 0)
            if (m.id == MSG_GUI_LOG)
                out.push_back(m);
        return out;
    }
    int IndexCount(int dev, int channel, int type, bool picture)
    {
        VG_Record_Query_Info q;
        std::memset(&q, 0, sizeof q);
        q.byPicture = picture ? 1 : 0;
        q.nDeviceId = dev;
        q.nChannel = channel;
        q.tBegin = 0;
        q.tEnd = 0x7fffffff;
        q.nRecordType = type;
        q.nMaxEntries = 32;
        VG_Record_File_Info out[32];
        return index->QueryRecords(q, out, 32);
    }

private slots:
    void initTestCase()
    {
        ctx()->SetLiveWindow(&paneA, 0, 1, 1);
        ctx()->SetLiveWindow(&paneB, 0, 2, 1);
    }
    void init()
    {
        scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(scratch->isValid());
        data = std::make_unique<LogicTestData>();
        frame = std::make_unique<LiveHarness>();
        index = std::make_unique<CRecordIndex>(scratch->path());
        handle = CRealPlayHandle::GetInstance();
        freeSpace = {100};
        recycles = 0;
        CRealPlayHandle::Hooks hooks;
        hooks.index = index.get();
        hooks.freeSpace = [this](const QString&, uint32_t* out) {
            if (freeSpace.empty())
                return false;
            *out = freeSpace.front();
            if (freeSpace.size() > 1)
                freeSpace.erase(freeSpace.begin());
            return true;
        };
        hooks.recycle = [this](bool) { ++recycles; };
        hooks.runOnGui = [](std::function<void()> fn) { fn(); };
        handle->SetHooks(hooks);
        SetRecordFolder(scratch->path() + QStringLiteral("/records"));
        ctx()->bIsCover = false;
        ctx()->nRecordType = 2;
        ctx()->nCurLivePage = 1;
        ctx()->nActiveWnd[1] = 1;
        ctx()->nLiveShowMode = 0;
        GuiLog();
    }
    void cleanup()
    {
        ctx()->strUserName = QStringLiteral("admin");
        CRealPlayHandle::DestroyInstance();
        handle = nullptr;
        const auto lock = CAppContext::LockWndStates();
        ForEachLiveWnd([](CPlayWndInfo* w) { w->Reset(); });
        ForEachAlarmWnd([](CPlayWndInfo* w) { w->Reset(); });
        ctx()->GetSingleWndState()->Reset();
        ctx()->GetEmapWndState(0)->Reset();
        ctx()->GetEmapWndState(1)->Reset();
        frame.reset();
        index.reset();
        data.reset();
        scratch.reset();
    }

    // ---- Opening --------------------------------------------------------------------------------

    // An offline device: the open waits behind a login request whose context is its key; the answer
    // re-issues kinds 1, 2 (the alarm pop-up's pane, which takes its stay time from the kept open) and 3
    // after a success (0) or "already" (1), drops every other open, and logs the login (a failed tour
    // login writes nothing). The entry is gone either way.
    void deferredOpenBehindLogin_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("reopened");
        QTest::addColumn<QString>("logged"); // text the log ends with, empty: no entry
        QTest::newRow("live, success") << 1 << 0 << true << QStringLiteral("Tip.Login success");
        QTest::newRow("tour, already in") << 3 << 1 << true << QStringLiteral("Tip.Login success");
        QTest::newRow("live, failed") << 1 << -1 << false << QStringLiteral("Tip.Login error");
        QTest::newRow("tour, failed") << 3 << -2 << false << QString();
        QTest::newRow("alarm window, success") << 2 << 0 << true << QStringLiteral("Tip.Login success");
        QTest::newRow("alarm window, failed") << 2 << -1 << false << QStringLiteral("Tip.Login error");
        QTest::newRow("kind 0, success") << 0 << 0 << false << QStringLiteral("Tip.Login success");
    }
    void deferredOpenBehindLogin()
    {
        QFETCH(int, kind);
        QFETCH(int, result);
        QFETCH(bool, reopened);
        QFETCH(QString, logged);
        const int dev = Device(false);
        const int code = kind == WND_KIND_ALARM ? 5 : 1001;
        if (kind == WND_KIND_ALARM)
            ctx()->SetAlarmWindow(&paneB, 0, code);
        handle->OpenLiveView(dev, 1, 2, code, kind, 0, 0, 0, 0, 1);
        QVERIFY(frame->Posted(MSG_RP_OPEN_VIEW).empty());
        const auto logins = frame->Posted(MSG_LOGIN_DEVICE);
        QCOMPARE(int(logins.size()), 1);
        const Inner_Msg_t login = logins[0];
        QVERIFY(login.context > 0);
        QCOMPARE(int(login.param[6]), dev);
        QCOMPARE(int(login.param[0]), kind == WND_KIND_TOUR ? 1 : 0);
        QCOMPARE(LiveWndState(code, kind)->nState, 0);

        if (result >= 0)
            SetLoggedIn(dev);
        handle->OnLogicMsgAck(login, AnswerTo(login, result));
        const auto opens = frame->Posted(MSG_RP_OPEN_VIEW);
        QCOMPARE(int(opens.size()), reopened ? 1 : 0);
        if (reopened) {
            QCOMPARE(int(opens[0].param[0]), 1);
            QCOMPARE(int(opens[0].param[1]), 2);
            QCOMPARE(int(opens[0].param[2]), kind);
            QCOMPARE(opens[0].param[4], reinterpret_cast<intptr_t>(kind == WND_KIND_ALARM ? &paneB : &paneA));
            QCOMPARE(int(opens[0].param[8]), code);
            QCOMPARE(LiveWndState(code, kind)->nState, 1);
            QCOMPARE(LiveWndState(code, kind)->nWndKind, kind);
            QCOMPARE(LiveWndState(code, kind)->lDevID, dev);
            if (kind == WND_KIND_ALARM) {
                // The kept open's param[9] is the pane's stay time, not an open parameter.
                QCOMPARE(int(opens[0].param[9]), 0);
                QCOMPARE(LiveWndState(code, kind)->nAlarmStay, 1);
            } else {
                QCOMPARE(int(opens[0].param[9]), 1);
                QCOMPARE(int(LiveWndState(code, kind)->bAnalog), 1);
            }
        }
        QCOMPARE(handle->TakeDeferredMessage(login.context, nullptr), -1);
        QCOMPARE(frame->Called("LoginDevice", {dev}), result == 0);
        QCOMPARE(frame->Called("SetDevImage", {dev, 0, 0}), result == 0);
        const auto log = GuiLog();
        QCOMPARE(int(log.size()), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty()) {
            QCOMPARE(int(log[0].param[1]), 10);
            QVERIFY(QString::fromUtf8(log[0].text1).startsWith(QStringLiteral("Oper.Device[Gate]")));
            QVERIFY(QString::fromUtf8(log[0].text1).endsWith(logged));
        }
    }

    // An alarm pane that another alarm took while the device logged in keeps that later alarm's
    // channel: the kept open is dropped.
    void deferredAlarmOpenLeavesATakenPane()
    {
        const int dev = Device(false);
        handle->OpenLiveView(dev, 1, 2, 5, WND_KIND_ALARM, 0, 0, 0, 0, 20);
        const Inner_Msg_t login = frame->Posted(MSG_LOGIN_DEVICE).at(0);
        CPlayWndInfo* pane = LiveWndState(5, WND_KIND_ALARM);
        pane->lDevID = dev;
        pane->nChannel = 4;
        pane->nState = 1;
        pane->nWndKind = WND_KIND_ALARM;
        SetLoggedIn(dev);
        handle->OnLogicMsgAck(login, AnswerTo(login, 0));
        QVERIFY(frame->Posted(MSG_RP_OPEN_VIEW).empty());
        QCOMPARE(pane->nChannel, 4);
        QCOMPARE(handle->TakeDeferredMessage(login.context, nullptr), -1);
    }

    // Connection lost (state 3): nothing is posted and the window stays idle.
    void connectionLostOpensNothing()
    {
        const int dev = Device(false, 1, 3);
        handle->OpenLiveView(dev, 0, 2, 1001, 1);
        QVERIFY(frame->Posted().empty());
        QCOMPARE(LiveWndState(1001, 1)->nState, 0);
        QVERIFY(frame->Called("SetFunctionParam", {1001, 0}));
    }

    // A window that plays closes its stream first (152 with its fields), then opens the new one.
    void openIntoPlayingWindowClosesFirst()
    {
        const int dev = Device(true);
        handle->OpenLiveView(dev, 0, 2, 1001, 1);
        handle->OnLogicMsgNotify(Notice(MSG_GUI_OPEN_RESULT, {{6, dev}, {0, 0}, {1, 0}, {3, 1001}, {7, 1}}));
        frame->ClearRecords();
        handle->OpenLiveView(dev, 3, 1, 1001, 1);
        const auto posted = frame->Posted();
        QCOMPARE(int(posted.size()), 2);
        QCOMPARE(posted[0].id, int(MSG_RP_CLOSE_VIEW));
        QCOMPARE(int(posted[0].param[0]), 0);
        QCOMPARE(int(posted[0].param[1]), 1001);
        QCOMPARE(int(posted[0].param[3]), 1);
        QCOMPARE(posted[0].param[4], reinterpret_cast<intptr_t>(&paneA));
        QCOMPARE(posted[1].id, int(MSG_RP_OPEN_VIEW));
        QCOMPARE(int(posted[1].param[0]), 3);
        QCOMPARE(LiveWndState(1001, 1)->nChannel, 3);
        QCOMPARE(int(LiveWndState(1001, 1)->bAnalog), 0);
    }

    // Two kind-1 opens of a channel: the second waits for the first one's result (the open gate).
    void openGate()
    {
        const int dev = Device(true);
        handle->OpenLiveView(dev, 0, 2, 1001, 1);
        handle->OpenLiveView(dev, 0, 2, 1002, 1);
        QCOMPARE(int(frame->Posted(MSG_RP_OPEN_VIEW).size()), 1);
        CHANNEL_STATE state;
        QVERIFY(mgr()->GetChannelState(Key(dev, 0), &state));
        QCOMPARE(state.bOpenGate, 0);
        handle->OnLogicMsgNotify(Notice(MSG_GUI_OPEN_RESULT, {{6, dev}, {0, 0}, {1, 0}, {3, 1001}, {7, 1}}));
        QVERIFY(mgr()->GetChannelState(Key(dev, 0), &state));
        QCOMPARE(state.bOpenGate, 1);
        handle->OpenLiveView(dev, 0, 2, 1002, 1);
        QCOMPARE(int(frame->Posted(MSG_RP_OPEN_VIEW).size()), 2);
    }

    // The live module stores channel states on its thread while the GUI side opens channels and takes
    // open results: the GUI side turns only the open gate and never writes an older state back over
    // the module's (a close lost that way left the channel marked open, and the next open of it was
    // dropped without a word). The module's stand-in counts states it finds changed behind its back.
    void gateTurnsKeepTheModulesStates()
    {
        const int dev = Device(true);
        const std::string key = Key(dev, 0);
        std::atomic<bool> done{false};
        std::atomic<int> changed{0}, written{0};
        std::thread module([&] {
            for (int i = 1; !done; ++i) {
                CHANNEL_STATE state;
                if (mgr()->GetChannelState(key, &state) && state.nWndKindMask != i - 1)
                    ++changed;
                state.bOpen = i % 2;
                state.nStreamType = 2;
                state.nWndKindMask = i;
                mgr()->SetChannelState(key, state);
                written = i;
            }
        });
        for (int round = 1; round <= 3000; ++round) {
            handle->OpenLiveView(dev, 0, 2, 1001, 1);
            handle->OnLogicMsgNotify(
                Notice(MSG_GUI_OPEN_RESULT, {{6, dev}, {0, 0}, {1, 0}, {3, 1001}, {7, 1}}));
            if (round % 256 == 0)
                frame->ClearRecords();
        }
        done = true;
        module.join();
        QCOMPARE(changed.load(), 0);
        CHANNEL_STATE state;
        QVERIFY(mgr()->GetChannelState(key, &state));
        QCOMPARE(state.nWndKindMask, written.load());
    }

    // An e-map window closes its own record; the live window of the same number keeps playing.
    void emapCloseKeepsLiveWindow()
    {
        const int dev = Device(true);
        Playing(1, dev, 0); // live page 0, window 1
        CPlayWndInfo* emap = ctx()->GetEmapWndState(1);
        emap->lDevID = dev;
        emap->nChannel = 2;
        emap->nState = 1;
        emap->nWndKind = WND_KIND_EMAP;
        handle->CloseLiveView(1, WND_KIND_EMAP);
        const auto closes = frame->Posted(MSG_RP_CLOSE_VIEW);
        QCOMPARE(int(closes.size()), 1);
        QCOMPARE(int(closes[0].param[0]), 2);
        QCOMPARE(int(closes[0].param[3]), int(WND_KIND_EMAP));
        QCOMPARE(emap->nState, 0);
        QCOMPARE(LiveWndState(1, 1)->nState, 1);
        QVERIFY(frame->Called("EnableRefresWnd", {1, 1, 5}));
    }

    // ---- Deferred table -------------------------------------------------------------------------

    void deferredKeys()
    {
        Inner_Msg_t msg = Notice(MSG_RP_OPEN_VIEW, {{6, 4}});
        QCOMPARE(handle->PutDeferredMessage(msg), 1);
        Inner_Msg_t out = ZeroMsg();
        QCOMPARE(handle->TakeDeferredMessage(1, &out), 0);
        QCOMPARE(int(out.param[6]), 4);
        QCOMPARE(handle->TakeDeferredMessage(1, &out), -1);
        QCOMPARE(handle->TakeDeferredMessage(99, &out), -1);
    }

    // Keys from two threads never repeat, and every stored message is taken exactly once by the
    // threads taking them.
    void deferredTableAcrossThreads()
    {
        constexpr int kEach = 500;
        std::vector<int> keysA, keysB;
        auto put = [this](std::vector<int>* keys, int tag) {
            for (int i = 0; i < kEach; ++i)
                keys->push_back(handle->PutDeferredMessage(Notice(MSG_RP_OPEN_VIEW, {{6, tag}, {0, i}})));
        };
        std::thread a(put, &keysA, 1), b(put, &keysB, 2);
        a.join();
        b.join();
        std::set<int> all(keysA.begin(), keysA.end());
        all.insert(keysB.begin(), keysB.end());
        QCOMPARE(int(all.size()), 2 * kEach);
        std::atomic<int> taken{0};
        auto take = [&](const std::vector<int>* keys) {
            for (int k : *keys) {
                Inner_Msg_t out;
                taken += handle->TakeDeferredMessage(k, &out) == 0;
            }
        };
        std::thread ta(take, &keysA), tb(take, &keysB), tc(take, &keysA);
        ta.join();
        tb.join();
        tc.join();
        QCOMPARE(taken.load(), 2 * kEach);
    }

    // ---- Local recording -------------------------------------------------------------------------

    void toggleLocalRecord_data()
    {
        QTest::addColumn<bool>("folderSet");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QList<int>>("space"); // free MiB answers; empty: the space cannot be read
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("recycled");
        QTest::addColumn<bool>("started");
        QTest::newRow("room") << true << false << QList<int>{100} << 0 << 0 << true;
        QTest::newRow("no folder") << false << false << QList<int>{100} << -1 << 0 << false;
        QTest::newRow("space unknown") << true << true << QList<int>{} << -2 << 0 << false;
        QTest::newRow("full, no recycling") << true << false << QList<int>{1} << -2 << 0 << false;
        QTest::newRow("full, recycled") << true << true << QList<int>{1, 50} << 0 << 1 << true;
        QTest::newRow("full, recycling freed too little")
            << true << true << QList<int>{0, 1} << -2 << 1 << false;
    }
    void toggleLocalRecord()
    {
        QFETCH(bool, folderSet);
        QFETCH(bool, cover);
        QFETCH(QList<int>, space);
        const int dev = Device(true);
        Playing(1002, dev, 1);
        if (!folderSet)
            SetRecordFolder(QString());
        ctx()->bIsCover = cover;
        freeSpace.assign(space.begin(), space.end());
        QTEST(handle->ToggleLocalRecord(1002), "expected");
        QTEST(recycles, "recycled");
        const auto starts = frame->Posted(MSG_RP_START_RECORD);
        QFETCH(bool, started);
        QCOMPARE(int(starts.size()), started ? 1 : 0);
        QVERIFY(frame->Posted(MSG_RP_STOP_RECORD).empty());
        if (started) {
            QCOMPARE(int(starts[0].param[6]), dev);
            QCOMPARE(int(starts[0].param[0]), 1);
            QCOMPARE(int(starts[0].param[1]), 2);
            QCOMPARE(starts[0].context, 1002);
        }
    }

    // A recording channel stops; an idle window does nothing.
    void toggleStopsRecording()
    {
        const int dev = Device(true);
        Playing(1002, dev, 1);
        mgr()->SetChannelRecording(Key(dev, 1), 1);
        QCOMPARE(handle->ToggleLocalRecord(1002), 0);
        QCOMPARE(int(frame->Posted(MSG_RP_STOP_RECORD).size()), 1);
        QCOMPARE(frame->Posted(MSG_RP_STOP_RECORD)[0].context, 1002);
        QCOMPARE(handle->ToggleLocalRecord(1003), 0);
        QCOMPARE(int(frame->Posted().size()), 1);
    }

    // ---- PTZ, click, colour ----------------------------------------------------------------------

    void ptzThroughActiveWindow()
    {
        const int dev = Device(true);
        Playing(1001, dev, 2);
        ctx()->nPtzParam[0] = 7;
        ctx()->nPtzSpeed[1] = 5;
        handle->SendPtzCommand(1, 11, 1, 0);
        QVERIFY(frame->Posted().empty());
        handle->SendPtzCommand(1, 11, 0, 0);
        handle->SendPtzCommand(1, 0, 1, 0); // speed 0: the page's speed
        const auto posted = frame->Posted();
        QCOMPARE(int(posted.size()), 2);
        QCOMPARE(posted[0].id, int(MSG_PTZ_CONTROL));
        QCOMPARE(int(posted[0].param[1]), 11);
        QCOMPARE(int(posted[0].param[2]), 7);
        QCOMPARE(int(posted[0].param[0]), 2);
        QCOMPARE(posted[1].id, int(MSG_PTZ_MOVE));
        QCOMPARE(int(posted[1].param[2]), 5);
        QCOMPARE(int(posted[1].param[8]), 1);
        // A running pan is stopped by command 40.
        PTZ_STATUS status;
        status.nFunction = 4;
        mgr()->SetPtzStatus(Key(dev, 2), status);
        handle->SendPtzCommand(1, 40, 0, 3);
        QCOMPARE(int(frame->Posted().back().param[1]), 41);
        // No active window: nothing.
        ctx()->nActiveWnd[1] = -1;
        handle->SendPtzCommand(1, 0, 1, 3);
        QCOMPARE(int(frame->Posted().size()), 3);
    }

    void mouseClickOnDeviceScreen()
    {
        const int dev = Device(true);
        Playing(1001, dev, 4); // channel 4 of 4 total: the device's own screen
        handle->SendMouseClick(1001, 1, 0, QPoint(352, 288), 704, 576);
        handle->SendMouseClick(1001, 1, 0, QPoint(352, 288), 0, 576); // no size: nothing
        Playing(1002, dev, 1);
        handle->SendMouseClick(1002, 1, 0, QPoint(352, 288), 704, 576); // a camera channel: nothing
        const auto clicks = frame->Posted(MSG_MOUSE_CLICK);
        QCOMPARE(int(clicks.size()), 1);
        QCOMPARE(int(clicks[0].param[0]), 960);
        QCOMPARE(int(clicks[0].param[1]), 540);
        QCOMPARE(int(clicks[0].param[2]), 1);
        QCOMPARE(int(clicks[0].param[6]), dev);
    }

    void colourFields()
    {
        const int dev = Device(true);
        QVERIFY(!handle->SetLiveColor(10, 20, 30, 40)); // the active window is idle
        Playing(1001, dev, 0);
        QVERIFY(handle->SetLiveColor(10, 20, 30, 40));
        const auto posted = frame->Posted(MSG_RP_SET_COLOR);
        QCOMPARE(int(posted.size()), 1);
        QCOMPARE(int(posted[0].param[1]), 10);
        QCOMPARE(int(posted[0].param[2]), 20);
        QCOMPARE(posted[0].context, 30);
        QCOMPARE(posted[0].seq, 40);
    }

    // ---- Open results ----------------------------------------------------------------------------

    // -14: the window is emptied only when another window of its table shows the same stream; any
    // other error empties it unless it waits for a reconnect.
    void openResultErrors_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("otherShows");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<bool>("reset");
        QTest::newRow("-14, shown elsewhere") << -14 << true << false << true;
        QTest::newRow("-14, alone") << -14 << false << false << false;
        QTest::newRow("-5") << -5 << false << false << true;
        QTest::newRow("-5, waiting to reconnect") << -5 << false << true << false;
    }
    void openResultErrors()
    {
        QFETCH(int, result);
        QFETCH(bool, otherShows);
        QFETCH(bool, reopen);
        const int dev = Device(true);
        CPlayWndInfo* w = Playing(1001, dev, 0);
        w->bReopen = reopen ? 1 : 0;
        if (otherShows)
            Playing(3010, dev, 0);
        Inner_Msg_t msg = Notice(MSG_GUI_OPEN_RESULT, {{6, dev}, {0, 0}, {1, result}, {3, 1001}, {7, 1}});
        handle->OnLogicMsgNotify(msg);
        QFETCH(bool, reset);
        QCOMPARE(w->nState == 0, reset);
        const auto shown = frame->Calls("SetWndMessage");
        QCOMPARE(int(shown.size()), 1);
        QCOMPARE(shown[0].args, (std::vector<long long>{1001, 0}));
        QCOMPARE(shown[0].text, GetResultText(msg));
        QVERIFY(frame->Calls("SetWndTitle").empty());
    }

    // Success: icon, title, refresh; a window given another channel meanwhile closes the stray stream
    // and nothing else.
    void openResultSuccess()
    {
        const int dev = Device(true);
        CPlayWndInfo* w = Playing(1001, dev, 0);
        w->bReopen = 1;
        handle->OnLogicMsgNotify(Notice(MSG_GUI_OPEN_RESULT, {{6, dev}, {0, 0}, {1, 0}, {3, 1001}, {7, 1}}));
        QVERIFY(frame->Called("SetChannelImage", {dev, 0, 0, 0, 0}));
        QCOMPARE(int(w->bReopen), 0);
        QVERIFY(frame->Called("RefreshWndBtnStatus", {1001}));
        const auto titles = frame->Calls("SetWndTitle");
        QCOMPARE(int(titles.size()), 1);
        QVERIFY(titles[0].text.startsWith(QStringLiteral("Gate:")));
        QCOMPARE(w->strTitle, titles[0].text);
        QVERIFY(frame->Called("EnableRefresWnd", {1001, 0, 0}));

        frame->ClearRecords();
        handle->OnLogicMsgNotify(Notice(MSG_GUI_OPEN_RESULT, {{6, dev}, {0, 3}, {1, 0}, {3, 1001}, {7, 1}}));
        const auto closes = frame->Posted(MSG_RP_CLOSE_VIEW);
        QCOMPARE(int(closes.size()), 1);
        QCOMPARE(int(closes[0].param[0]), 3);
        QCOMPARE(int(closes[0].param[2]), 0);
        QCOMPARE(closes[0].param[4], reinterpret_cast<intptr_t>(&paneA));
        QVERIFY(frame->live.Calls().empty());
        QCOMPARE(w->nChannel, 0);
        QCOMPARE(w->nState, 1);
    }

    // ---- Lost connection ---------------------------------------------------------------------------

    // Notification 1 with a lost handle: logout 206 (reason 16) and 101; only windows the user opened
    // (kind 1) are marked for reopening; the map and the trees follow.
    void lostConnectionMarksUserWindows()
    {
        FakeAlarmViews views(false, true);
        const int dev = Device(false, 1, 3);
        CPlayWndInfo* user = Playing(1001, dev, 0, WND_KIND_LIVE_USER);
        CPlayWndInfo* tour = Playing(2005, dev, 1, WND_KIND_TOUR);
        handle->OnLogicMsgNotify(Notice(MSG_GUI_LOGIN_STATE, {{6, dev}, {7, 55}}));
        const auto logouts = frame->Posted(MSG_LOGOUT_DEVICE);
        QCOMPARE(int(logouts.size()), 1);
        QCOMPARE(int(logouts[0].param[7]), 55);
        QCOMPARE(int(logouts[0].param[1]), 16);
        QCOMPARE(int(frame->Posted(MSG_DEVICE_DISCONNECTED).size()), 1);
        QCOMPARE(int(user->bReopen), 1);
        QCOMPARE(int(tour->bReopen), 0);
        QVERIFY(frame->Called("EnableRefresWnd", {1001, 1, 0}));
        QVERIFY(!frame->Called("EnableRefresWnd", {2005, 1, 0}));
        QCOMPARE(int(frame->Calls("startReconnectTimer").size()), 1);
        QCOMPARE(views.cleared, (std::vector<std::vector<int>>{{dev, 3}}));
        QVERIFY(frame->Called("LogoutDevice", {dev, 0, 1}));
        QVERIFY(frame->Called("OnLogicMsgNotify", {MSG_GUI_LOGIN_STATE}));
    }

    // ---- Stalled streams -----------------------------------------------------------------------------

    // A stream that stalls: its live and alarm panes say what a pane whose device dropped says, until
    // the video comes back; a pane of another channel hears nothing.
    void stalledPanesSayTheDropText()
    {
        const int dev = Device(true);
        Playing(1001, dev, 0);
        Playing(1002, dev, 1);
        Playing(3, dev, 0, WND_KIND_ALARM);
        const auto lastText = [this](long long wnd, long long type) {
            QString text = QStringLiteral("(none)");
            for (const LiveHarness::Call& c : frame->Calls("SetWndMessage"))
                if (c.args == std::vector<long long>{wnd, type})
                    text = c.text;
            return text;
        };
        const QString dropText = Translate("LiveView.Connecting device now");
        handle->OnLogicMsgNotify(Notice(MSG_GUI_DATA_STALL, {{6, dev}, {7, 0}}));
        QVERIFY(frame->Called("EnableRefresWnd", {1001, 1, 0}));
        QCOMPARE(lastText(1001, 0), dropText);
        QCOMPARE(lastText(3, 1), dropText);
        QCOMPARE(lastText(1002, 0), QStringLiteral("(none)"));
        handle->OnLogicMsgNotify(Notice(MSG_GUI_DATA_RESUME, {{6, dev}, {7, 0}}));
        QVERIFY(frame->Called("EnableRefresWnd", {1001, 0, 0}));
        QCOMPARE(lastText(3, 1), QString());
    }

    // ---- Recording reports ------------------------------------------------------------------------

    // Files of 1024 bytes or less are deleted, larger ones indexed in whole KiB; a disk-full stop
    // says why in its one notice (no other stop does; they name the file) and sets the button off; a
    // device that is gone keeps its tree icon.
    void recordStopped_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("link"); // the name holds a link to a file of that size
        QTest::addColumn<bool>("indexed");
        QTest::newRow("stopped, 2048 bytes") << 0 << 2048 << false << true;
        QTest::newRow("stopped, 1000 bytes") << 0 << 1000 << false << false;
        QTest::newRow("stopped, 1024 bytes") << 0 << 1024 << false << false;
        QTest::newRow("split") << 1 << 4096 << false << true;
        QTest::newRow("disk full") << 2 << 2048 << false << true;
        QTest::newRow("device gone") << 3 << 2048 << false << true;
        // Not a file the program kept: neither indexed (the recycler deletes what the index holds) nor
        // removed, nor named.
        QTest::newRow("a link to 2048 bytes") << 0 << 2048 << true << false;
        QTest::newRow("a link to 1000 bytes") << 0 << 1000 << true << false;
    }
    // The stop's file (the one the module says was kept): indexed when it holds a recording, removed
    // when it holds at most 1 KiB; a notice names a file kept.
    void recordStopped()
    {
        QFETCH(int, reason);
        QFETCH(int, bytes);
        QFETCH(bool, link);
        QFETCH(bool, indexed);
        const int dev = Device(true);
        CPlayWndInfo* w = Playing(1002, dev, 1);
        w->bLocalRecord = 1;
        mgr()->SetChannelRecording(Key(dev, 1), 1);
        const QString name = QStringLiteral("rec%1.mp4").arg(reason);
        const QString target = scratch->filePath(QStringLiteral("elsewhere.mp4"));
        WriteFile(link ? target : scratch->filePath(name), bytes);
        if (link)
            QVERIFY(QFile::link(target, scratch->filePath(name)));
        Inner_Msg_t msg =
            Notice(MSG_GUI_RECORD_STOPPED, {{6, dev}, {0, 1}, {1, reason}, {7, 1000000}, {8, 1000600}});
        std::strcpy(msg.text1, name.toUtf8().constData());
        std::strcpy(msg.text2, scratch->path().toUtf8().constData());
        handle->OnLogicMsgNotify(msg);

        const bool recording = reason == 1;
        QCOMPARE(int(mgr()->GetChannelRecording(Key(dev, 1))), recording ? 1 : 0);
        QCOMPARE(int(w->bLocalRecord), recording ? 1 : 0);
        QVERIFY(frame->Called("SetWndBtnState", {1002, 1, recording ? 1 : 0}));
        const auto tips = frame->Calls("showTipMessage");
        QCOMPARE(int(tips.size()), indexed || reason == 2 ? 1 : 0);
        if (reason == 2)
            QCOMPARE(tips[0].text, Translate("Tip.The disk is full,so all the handle record is stoped,please "
                                             "remove the files in the disk!"));
        else if (indexed)
            QCOMPARE(tips[0].text, scratch->filePath(name));
        QCOMPARE(QFileInfo(scratch->filePath(name)).isSymLink(), link);
        QCOMPARE(QFileInfo::exists(scratch->filePath(name)), indexed || link);
        if (link)
            QCOMPARE(QFileInfo(target).size(), qint64(bytes));
        QCOMPARE(IndexCount(dev, 1, 4, false), indexed ? 1 : 0);
        if (indexed) {
            VG_Record_Query_Info q{};
            q.nDeviceId = dev;
            q.nChannel = 1;
            q.tEnd = 0x7fffffff;
            q.nRecordType = 4;
            q.nMaxEntries = 1;
            VG_Record_File_Info entry;
            QCOMPARE(index->QueryRecords(q, &entry, 1), 1);
            QCOMPARE(entry.nFileSize, bytes / 1024);
            QCOMPARE(entry.tStart, 1000000u);
            QCOMPARE(entry.tEnd, 1000600u);
        }
        QCOMPARE(frame->Called("SetChannelImage", {dev, 1, recording ? 3 : 2, 0, 0}), reason != 3);
        QFile::remove(scratch->filePath(name));
        QFile::remove(target);
    }

    // The recording is the channel's: a stop sets the button of every pane that shows the channel,
    // the pane that started it too when another pane shows the channel first.
    void recordStopSetsEveryPaneOfTheChannel()
    {
        const int dev = Device(true);
        CPlayWndInfo* first = Playing(1001, dev, 1);
        CPlayWndInfo* recorder = Playing(1002, dev, 1);
        recorder->bLocalRecord = 1;
        mgr()->SetChannelRecording(Key(dev, 1), 1);
        handle->OnLogicMsgNotify(
            Notice(MSG_GUI_RECORD_STOPPED, {{6, dev}, {0, 1}, {1, 2}, {7, 1000000}, {8, 1000005}}));
        QVERIFY(frame->Called("SetWndBtnState", {1001, 1, 0}));
        QVERIFY(frame->Called("SetWndBtnState", {1002, 1, 0}));
        QCOMPARE(int(first->bLocalRecord), 0);
        QCOMPARE(int(recorder->bLocalRecord), 0);
    }

    // A recording cut by a full disk is indexed with the length its file holds, not up to the stop;
    // a recording stopped otherwise spans start to stop.
    void diskFullRecordingIsIndexedWithWhatItHolds_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<uint32_t>("end");
        QTest::newRow("disk full: 3 s held of 10") << 2 << 1000003u;
        QTest::newRow("stopped: start to stop") << 0 << 1000010u;
    }
    void diskFullRecordingIsIndexedWithWhatItHolds()
    {
        QFETCH(int, reason);
        QFETCH(uint32_t, end);
        const QString name = QStringLiteral("held%1.mp4").arg(reason);
        const QString path = scratch->filePath(name);
        // Three seconds of video in a fragmented MP4, as the local recording writes it.
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=3:size=64x48:rate=25",
                      "-c:v", "mpeg4", "-g", "25", "-movflags", "frag_keyframe+empty_moov+default_base_moof",
                      path});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        const int dev = Device(true);
        Playing(1002, dev, 1)->bLocalRecord = 1;
        mgr()->SetChannelRecording(Key(dev, 1), 1);
        Inner_Msg_t msg =
            Notice(MSG_GUI_RECORD_STOPPED, {{6, dev}, {0, 1}, {1, reason}, {7, 1000000}, {8, 1000010}});
        std::strcpy(msg.text1, name.toUtf8().constData());
        std::strcpy(msg.text2, scratch->path().toUtf8().constData());
        handle->OnLogicMsgNotify(msg);
        VG_Record_Query_Info q{};
        q.nDeviceId = dev;
        q.nChannel = 1;
        q.tEnd = 0x7fffffff;
        q.nRecordType = 4;
        q.nMaxEntries = 1;
        VG_Record_File_Info entry;
        QCOMPARE(index->QueryRecords(q, &entry, 1), 1);
        QCOMPARE(entry.tStart, 1000000u);
        QCOMPARE(entry.tEnd, end);
        QFile::remove(path);
    }

    // A snapshot is indexed as a picture: capture kind 16 as type 11, a manual one as 14; a failed
    // capture indexes nothing.
    void fileWritten()
    {
        const int dev = Device(true);
        const QString a = scratch->filePath(QStringLiteral("a.jpg")),
                      b = scratch->filePath(QStringLiteral("b.jpg"));
        WriteFile(a, 3000);
        WriteFile(b, 3000);
        Inner_Msg_t alarm = Notice(MSG_GUI_FILE_WRITTEN, {{6, dev}, {0, 2}, {1, 16}, {7, 1000000}});
        std::strcpy(alarm.text1, a.toUtf8().constData());
        handle->OnLogicMsgNotify(alarm);
        Inner_Msg_t failed = Notice(MSG_GUI_FILE_WRITTEN, {{6, dev}, {0, 2}, {1, 14}, {7, 1000000}}, -1);
        std::strcpy(failed.text1, b.toUtf8().constData());
        handle->OnLogicMsgNotify(failed);
        QCOMPARE(IndexCount(dev, 2, 11, true), 1);
        QCOMPARE(IndexCount(dev, 2, 14, true), 0);
        failed.result = 0;
        handle->OnLogicMsgNotify(failed);
        QCOMPARE(IndexCount(dev, 2, 14, true), 1);
    }

    void diskLowRecycles()
    {
        handle->OnLogicMsgNotify(Notice(MSG_GUI_DISK_LOW, {}));
        QCOMPARE(recycles, 1);
    }

    // ---- Answers -----------------------------------------------------------------------------------

    // The logout follows a device close whatever the close found.
    void closeDeviceThenLogout()
    {
        const int dev = Device(true);
        Playing(1001, dev, 0);
        Playing(5, dev, 1, WND_KIND_ALARM);
        handle->LogoutDevice(dev);
        QCOMPARE(LiveWndState(1001, 1)->nState, 0);
        QCOMPARE(LiveWndState(5, WND_KIND_ALARM)->nState, 0);
        const auto closes = frame->Posted(MSG_RP_CLOSE_DEVICE);
        QCOMPARE(int(closes.size()), 1);
        QCOMPARE(int(closes[0].param[0]), 1);
        QVERIFY(frame->Posted(MSG_LOGOUT_DEVICE).empty());
        QCOMPARE(int(frame->Posted(MSG_TALK_STOP).size()), 1);
        handle->OnLogicMsgAck(closes[0], AnswerTo(closes[0], -1));
        QCOMPARE(int(frame->Posted(MSG_LOGOUT_DEVICE).size()), 1);
        QVERIFY(frame->Calls("resetWnd").empty()); // only a successful close redraws the windows
        // Without windows the logout goes at once.
        frame->ClearRecords();
        handle->LogoutDevice(dev);
        QCOMPARE(int(frame->Posted(MSG_LOGOUT_DEVICE).size()), 1);
        QVERIFY(frame->Posted(MSG_RP_CLOSE_DEVICE).empty());
    }

    // A failed switch empties every window of the channel with the text of its result.
    void switchStreamFailure()
    {
        const int dev = Device(true);
        Playing(1001, dev, 0);
        Playing(2002, dev, 0);
        Playing(7, dev, 0, WND_KIND_ALARM);
        CHANNEL_STATE state;
        state.bOpen = 1;
        state.nStreamType = 2;
        state.nOpenParam = 1;
        mgr()->SetChannelState(Key(dev, 0), state);
        ctx()->nLiveShowMode = 1;
        handle->SwitchLiveStream(1001);
        handle->SwitchLiveStream(1001); // the switch gate holds the second one
        const auto switches = frame->Posted(MSG_RP_SWITCH_STREAM);
        QCOMPARE(int(switches.size()), 1);
        QCOMPARE(int(switches[0].param[1]), 1001);
        handle->OnLogicMsgAck(switches[0], AnswerTo(switches[0], -7));
        Inner_Msg_t expected = ZeroMsg();
        expected.param[1] = -7;
        const QString text = GetOpenChannelResultText(expected);
        for (int code : {1001, 2002})
            QCOMPARE(LiveWndState(code, 1)->nState, 0);
        QCOMPARE(LiveWndState(7, WND_KIND_ALARM)->nState, 0);
        const auto shown = frame->Calls("SetWndMessage");
        QCOMPARE(int(shown.size()), 3);
        for (const auto& call : shown)
            QCOMPARE(call.text, text);
        QVERIFY(frame->Called("SetChannelImage", {dev, 0, 1, 0, 0}));
    }

    // ---- Talk -------------------------------------------------------------------------------------------

    // A talk that did not start says why in a notice, and the device is no longer the one talking; a
    // started talk says nothing.
    void talkNotStartedSaysWhy_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("notice");
        QTest::newRow("started") << 0 << QString();
        QTest::newRow("no microphone")
            << -4 << QStringLiteral("LiveView.Talk did not start: no microphone was found.");
        QTest::newRow("another talk")
            << -2 << QStringLiteral("LiveView.Talk did not start: another talk is running.");
        QTest::newRow("session failed")
            << -3 << QStringLiteral("LiveView.Talk did not start: the device cannot talk now.");
    }
    void talkNotStartedSaysWhy()
    {
        QFETCH(int, result);
        QFETCH(QString, notice);
        const int dev = Device(true);
        handle->StartTalk(dev, 0);
        const auto starts = frame->Posted(MSG_TALK_START);
        QCOMPARE(int(starts.size()), 1);
        handle->OnLogicMsgAck(starts[0], AnswerTo(starts[0], result));
        QCOMPARE(ctx()->lTalkDevID.load(), notice.isEmpty() ? dev : 0);
        const auto tips = frame->Calls("showTipMessage");
        QCOMPARE(int(tips.size()), notice.isEmpty() ? 0 : 1);
        if (!notice.isEmpty())
            QCOMPARE(tips[0].text, notice);
        ctx()->lTalkDevID = 0;
    }

    // ---- Alarm link ---------------------------------------------------------------------------------

    void alarmLink_data()
    {
        QTest::addColumn<bool>("videoDialog");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("popped");
        QTest::addColumn<int>("blinks");
        QTest::addColumn<QString>("preview"); // the user's one previewable camera; empty: every one
        QTest::newRow("began") << true << 1 << true << true << 1 << QString();
        QTest::newRow("ended") << true << 0 << false << false << 1 << QString();
        QTest::newRow("no alarm-video dialog") << false << 1 << false << false << 0 << QString();
        // A user with the E-Map right: its own camera's alarm, and one of a camera it may not preview,
        // which is not announced at all (no pop-up, no e-map, no blink).
        QTest::newRow("began, a camera of the user's") << true << 1 << true << true << 1 << "12:3";
        QTest::newRow("began, a camera the user may not preview")
            << true << 1 << false << false << 0 << "12:2";
        QTest::newRow("ended, a camera the user may not preview")
            << true << 0 << false << false << 0 << "12:2";
    }
    void alarmLink()
    {
        QFETCH(bool, videoDialog);
        QFETCH(int, state);
        QFETCH(QString, preview);
        if (!preview.isEmpty()) {
            // The rights the login leaves for such a user.
            ctx()->strUserName = QStringLiteral("guard");
            ctx()->nUserRight = MenuRights::kLiveView | MenuRights::kEmap;
            ctx()->mapChannelRight = {{preview, QStringLiteral("1")}};
            ctx()->BuildRightsMap();
        }
        FakeAlarmViews views(videoDialog, true);
        ctx()->bPopDialog = true;
        ctx()->bPopEmap = true;
        auto* item = new AlarmLinkItem(kMotionDetect);
        item->nOpen = 1;
        item->nEmap = 1;
        item->nWndCount = 9;
        item->AddTarget(AlarmLinkTarget{});
        AlarmLinkTask task;
        task.lDevID = 12;
        task.nChannel = 3;
        task.nAlarmType = kMotionDetect;
        task.pItem = item;
        const int number = ctx()->PutAlarmLinkTask(&task);
        QCOMPARE(handle->OnLogicMsgNotify(Notice(MSG_GUI_ALARM_LINK, {{0, number}, {2, state}})), 0);
        QFETCH(bool, shown);
        QFETCH(bool, popped);
        QCOMPARE(int(views.shown.size()), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(views.shown[0].devId, 12);
            QCOMPARE(views.shown[0].panes, 9);
        }
        QCOMPARE(frame->Called("showAlarmVideoDlg", {}), popped);
        QCOMPARE(frame->Called("ShowEmap", {}), popped);
        QTEST(int(views.blinks.size()), "blinks");
        if (!views.blinks.empty())
            QCOMPARE(views.blinks[0], (std::vector<int>{12, 3, 1, state}));
        // The task is gone: a second notice of the number does nothing.
        QCOMPARE(handle->OnLogicMsgNotify(Notice(MSG_GUI_ALARM_LINK, {{0, number}, {2, state}})), -1);
    }
};

QTEST_MAIN(TstLiveHandle)
#include "tst_live_handle.moc"
