// The alarm video pop-up (CAlarmVideoDlg) offscreen: what an alarm does to the header and the panes,
// which messages reach the logic layer (through a fake request entry), the link timer on an injected
// clock, the "Stop Refresh" and "Stop Popup" boxes, and the alarm sounds of the runnable tree.
#include "TestPaths.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QtTest>
#include <memory>
#include <thread>

#include "AlarmLinkItem.h"
#include "AlarmSoundPlayer.h"
#include "AlarmVideoRules.h"
#include "CAlarmVideoDlg.h"
#include "CAppContext.h"
#include "CConfigureHandle.h"
#include "CInitLanguage.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CVideoTitleWidget.h"
#include "CVideoWidget.h"
#include "FirstRunStores.h"
#include "LogicFakes.h"
#include "LogicTestData.h"
#include "QMyLabel.h"

using namespace AlarmVideoRules;

namespace {

AlarmLinkTarget Target(int devId, int channel, int window, int stay = 20, int stream = 2)
{
    AlarmLinkTarget t;
    t.nDevID = devId;
    t.nChannel = static_cast<int16_t>(channel);
    t.nWindow = static_cast<int16_t>(window);
    t.nStayTime = stay;
    t.nStream = stream;
    return t;
}

std::unique_ptr<AlarmLinkItem> Item(std::initializer_list<AlarmLinkTarget> targets, int kind = kMotionDetect)
{
    auto item = std::make_unique<AlarmLinkItem>(static_cast<int16_t>(kind));
    item->nOpen = 1;
    for (const AlarmLinkTarget& t : targets)
        item->AddTarget(t);
    return item;
}

int P(const Inner_Msg_t& m, int i)
{
    return static_cast<int>(m.param[i]);
}

CPlayWndInfo* Pane(int n)
{
    return CAppContext::GetInstance()->GetAlarmWndState(n);
}

// A device that is logged in (a login handle), or not.
int Device(const char* name, int mode, bool loggedIn)
{
    static int port = 9000;
    const int id = LogicTestData::AddDevice(name, ++port, mode);
    if (loggedIn)
        LogicTestData::SetLoginHandle(id, 77);
    return id;
}

} // namespace

class TstAlarmVideo : public QObject {
    Q_OBJECT

    // The window under test and what it reaches, made again for every test function.
    struct Fixture {
        LogicTestData data;
        FakeRequestEntry requests;
        FakeLiveService live;
        int64_t now = 1'800'000'000;
        int pictureRoomRequests = 0;
        std::unique_ptr<CAlarmVideoDlg> dlg;

        Fixture()
        {
            CAlarmVideoDlg::Hooks hooks;
            hooks.now = [this] { return now; };
            hooks.makePictureRoom = [this] { ++pictureRoomRequests; };
            dlg = std::make_unique<CAlarmVideoDlg>(nullptr, live.live, hooks);
        }
        QLabel* Label(const char* name) { return dlg->findChild<QLabel*>(QString::fromLatin1(name)); }
        QCheckBox* Box(const char* name) { return dlg->findChild<QCheckBox*>(QString::fromLatin1(name)); }
        // The stream of pane n has opened (what the open result does): its link starts now.
        void StreamOpened(int n)
        {
            const auto lock = CAppContext::LockWndStates();
            Pane(n)->nAlarmStart = static_cast<int>(now);
        }
    };
    std::unique_ptr<Fixture> f;

private slots:
    void init()
    {
        CAppContext::GetInstance()->bPopDialog = true;
        CAppContext::GetInstance()->bAlarmVoice = true;
        f = std::make_unique<Fixture>();
    }
    void cleanup()
    {
        f.reset();
        CRealPlayHandle::DestroyInstance();
        CConfigureHandle::DestroyInstance();
        CAppContext::Destroy();
    }

    // ---- Rules --------------------------------------------------------------------------------

    void paneSteps_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("paneDev");
        QTest::addColumn<int>("paneChannel");
        QTest::addColumn<int>("step");
        QTest::newRow("idle") << 0 << 0 << 0 << int(PaneStep::Open);
        QTest::newRow("idle, same channel left over") << 0 << 5 << 2 << int(PaneStep::Open);
        QTest::newRow("same channel") << 1 << 5 << 2 << int(PaneStep::Restart);
        QTest::newRow("other channel") << 1 << 5 << 3 << int(PaneStep::Replace);
        QTest::newRow("other device") << 1 << 6 << 2 << int(PaneStep::Replace);
    }
    void paneSteps()
    {
        QFETCH(int, state);
        QFETCH(int, paneDev);
        QFETCH(int, paneChannel);
        QFETCH(int, step);
        QCOMPARE(int(StepForPane(state, paneDev, paneChannel, 5, 2)), step);
    }

    void stayOver_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("stay");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("over");
        QTest::newRow("exactly the stay") << 2 << 1000 << 20 << qint64(1020) << false;
        QTest::newRow("one second more") << 2 << 1000 << 20 << qint64(1021) << true;
        QTest::newRow("not opened yet") << 2 << 0 << 20 << qint64(999'999) << false;
        QTest::newRow("opened by the live view") << 1 << 1000 << 20 << qint64(5000) << false;
        QTest::newRow("opened by the single window") << 4 << 1000 << 20 << qint64(5000) << false;
        QTest::newRow("stay 0") << 2 << 1000 << 0 << qint64(1001) << true;
    }
    void stayOver()
    {
        QFETCH(int, kind);
        QFETCH(int, start);
        QFETCH(int, stay);
        QFETCH(qint64, now);
        QFETCH(bool, over);
        QCOMPARE(StayOver(kind, start, stay, now), over);
    }

    void pictureTypeAndStream()
    {
        // Alarm type, code when a pane opens (from 11), code of a snapshot of an open pane (from 0).
        const int types[][3] = {{0, 11, 11}, {1, 12, 12}, {2, 17, 17}, {3, 16, 16},
                                {4, 11, 0},  {6, 11, 0},  {8, 11, 0},  {-1, 11, 0}};
        for (const auto& t : types) {
            QCOMPARE(PictureTypeCode(t[0], kPictureTypeOnOpen), t[1]);
            QCOMPARE(PictureTypeCode(t[0], kPictureTypeOnSnapshot), t[2]);
        }
        // Connection methods 3 and above are P2P or cloud kinds: always the sub stream.
        const int streams[][3] = {{0, 1, 1}, {0, 2, 2}, {1, 1, 1}, {2, 1, 1},
                                  {3, 1, 2}, {5, 1, 2}, {9, 1, 2}};
        for (const auto& s : streams)
            QCOMPARE(OpenStream(s[0], s[1]), s[2]);
    }

    // ---- The header -------------------------------------------------------------------------------

    void headerTexts_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("typeText");
        QTest::newRow("motion") << QByteArray("Gate") << 2 << 1 << "Gate/3"
                                << "[" + Translate("EventCfg.Motion") + "]";
        QTest::newRow("alarm input") << QByteArray("Yard") << 0 << 0 << "Yard/1"
                                     << "[" + Translate("EventCfg.AlarmSensor") + "]";
        QTest::newRow("sound detection: no type text")
            << QByteArray("Gate") << 0 << 6 << "Gate/1" << QString();
        QTest::newRow("unknown type") << QByteArray("Gate") << 15 << 42 << "Gate/16" << QString();
        QTest::newRow("no name: the address") << QByteArray() << 1 << 3 << "10.1.2.3/2"
                                              << "[" + Translate("EventCfg.Lost") + "]";
    }
    void headerTexts()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, channel);
        QFETCH(int, type);
        QFETCH(QString, source);
        QFETCH(QString, typeText);
        DEVICE_INFO dev;
        qstrncpy(dev.szDevName, name.constData(), sizeof dev.szDevName);
        qstrncpy(dev.szDevIP, "10.1.2.3", sizeof dev.szDevIP);
        dev.dwPort = 8000;
        const int devId = CDataManager::GetInstance()->AddDevice(dev);
        QVERIFY(devId > 0);
        auto item = Item({});
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QCOMPARE(f->dlg->ShowAlarmVideo(1, devId, channel, type, item.get()), 0);
        QCOMPARE(f->Label("labAlarmStr")->text(), source);
        QCOMPARE(f->Label("labAlarmType")->text(), typeText);
        const QString time = f->Label("labAlarmTime")->text();
        QVERIFY2(time.endsWith(QLatin1Char(' ')), qPrintable(time));
        const QDateTime shown = QDateTime::fromString(time.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY2(shown >= before && shown <= QDateTime::currentDateTime(), qPrintable(time));
        QCOMPARE(f->Label("labAlarmtime")->text(), Translate("EventCfg.Occur Time:"));
    }

    // ---- Panes --------------------------------------------------------------------------------------

    // A logged-in device opens at once: the record is filled and 160 carries the pane.
    void openingAPane()
    {
        const int dev = Device("Gate", 0, true);
        auto item = Item({Target(dev, 1, 3, 30, 1)});
        item->nCapture = 1;
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 1, kMotionDetect, item.get()), 0);
        const auto opens = f->requests.Posted(MSG_RP_OPEN_VIEW);
        QCOMPARE(opens.size(), size_t(1));
        const Inner_Msg_t& m = opens[0];
        QCOMPARE(m.kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(P(m, 0), 1);
        QCOMPARE(P(m, 1), 1);
        QCOMPARE(P(m, 2), 2);
        QCOMPARE(P(m, 3), 12); // motion
        QCOMPARE(reinterpret_cast<QWidget*>(m.param[4]), Pane(3)->pWnd);
        QVERIFY(Pane(3)->pWnd != nullptr);
        QCOMPARE(WId(m.param[5]), Pane(3)->hWnd);
        QCOMPARE(P(m, 6), dev);
        QCOMPARE(P(m, 7), 1);
        QCOMPARE(P(m, 8), 3);
        QCOMPARE(P(m, 9), 0);
        QCOMPARE(f->pictureRoomRequests, 1);
        const CPlayWndInfo* pane = Pane(3);
        QCOMPARE(pane->nState, 1);
        QCOMPARE(pane->nPlayStatus, 1);
        QCOMPARE(pane->nWndKind, 2);
        QCOMPARE(pane->lDevID, dev);
        QCOMPARE(pane->nChannel, 1);
        QCOMPARE(pane->nAlarmStay, 30);
        QCOMPARE(pane->nAlarmStart, 0); // stamped by the open result
        QVERIFY(f->requests.Posted(MSG_RP_CLOSE_VIEW).empty());
    }

    // The record says which stream was asked for: the target's, or the sub stream of a P2P device.
    void thePaneRecordsTheStreamRequested_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("targetStream");
        QTest::addColumn<int>("requested");
        QTest::newRow("IP, main") << 0 << 1 << 1;
        QTest::newRow("IP, sub") << 0 << 2 << 2;
        QTest::newRow("P2P asks main") << 3 << 1 << 2;
        QTest::newRow("cloud id asks main") << 7 << 1 << 2;
    }
    void thePaneRecordsTheStreamRequested()
    {
        QFETCH(int, mode);
        QFETCH(int, targetStream);
        QFETCH(int, requested);
        const int dev = Device("Cam", mode, true);
        auto item = Item({Target(dev, 0, 0, 20, targetStream)});
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 0, kMotionDetect, item.get()), 0);
        const auto opens = f->requests.Posted(MSG_RP_OPEN_VIEW);
        QCOMPARE(opens.size(), size_t(1));
        QCOMPARE(P(opens[0], 1), requested);
        QCOMPARE(Pane(0)->nStreamType, requested);
    }

    // Two targets for one pane: the second closes the first and takes the pane.
    void twoTargetsForOnePane()
    {
        const int dev = Device("Gate", 0, true);
        auto item = Item({Target(dev, 0, 5), Target(dev, 1, 5)});
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 0, kMotionDetect, item.get()), 0);
        const auto all = f->requests.Posted();
        QCOMPARE(all.size(), size_t(3));
        QCOMPARE(all[0].id, int(MSG_RP_OPEN_VIEW));
        QCOMPARE(P(all[0], 0), 0);
        QCOMPARE(all[1].id, int(MSG_RP_CLOSE_VIEW));
        QCOMPARE(all[1].kind, int(MSG_KIND_REQUEST));
        QCOMPARE(P(all[1], 0), 0);
        QCOMPARE(P(all[1], 1), 5);
        QCOMPARE(P(all[1], 2), 0);
        QCOMPARE(P(all[1], 3), 2);
        QCOMPARE(reinterpret_cast<QWidget*>(all[1].param[4]), Pane(5)->pWnd);
        QCOMPARE(P(all[1], 6), dev);
        QCOMPARE(all[2].id, int(MSG_RP_OPEN_VIEW));
        QCOMPARE(P(all[2], 0), 1);
        QCOMPARE(P(all[2], 8), 5);
        QCOMPARE(Pane(5)->nChannel, 1);
        QCOMPARE(Pane(5)->nState, 1);
    }

    // The same channel alarming again in its pane starts its stay time again and, with Capture, takes
    // a snapshot of the running stream instead of opening it again.
    void theSameChannelAgainRestartsItsStay()
    {
        const int dev = Device("Gate", 0, true);
        auto item = Item({Target(dev, 2, 0, 20)}, kVideoLost);
        item->nCapture = 1;
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 2, kVideoLost, item.get()), 0);
        f->StreamOpened(0);
        f->requests.Clear();
        f->now += 15;
        item->ReplaceTarget(dev, 2, Target(dev, 2, 0, 40));
        QCOMPARE(f->dlg->ShowAlarmVideo(2, dev, 2, kVideoLost, item.get()), 0);
        const auto all = f->requests.Posted();
        QCOMPARE(all.size(), size_t(1));
        const Inner_Msg_t& snap = all[0];
        QCOMPARE(snap.id, int(MSG_RP_CAPTURE));
        QCOMPARE(snap.kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(P(snap, 0), 2);
        QCOMPARE(P(snap, 1), 16); // video loss
        QCOMPARE(P(snap, 2), 2);
        QCOMPARE(P(snap, 6), dev);
        QCOMPARE(Pane(0)->nAlarmStart, int(f->now));
        QCOMPARE(Pane(0)->nAlarmStay, 40);
        QCOMPARE(f->pictureRoomRequests, 1); // only the open asked for room

        // Without Capture the restart takes no snapshot.
        item->nCapture = 0;
        f->requests.Clear();
        QCOMPARE(f->dlg->ShowAlarmVideo(3, dev, 2, kVideoLost, item.get()), 0);
        QVERIFY(f->requests.Posted().empty());
    }

    // Stay time 20: the pane closes at the first tick after more than 20 s since its stream opened;
    // a pane whose stream has not opened stays.
    void theTimerClosesAPaneAfterItsStay()
    {
        const int dev = Device("Gate", 0, true);
        auto item = Item({Target(dev, 0, 1, 20), Target(dev, 1, 2, 20)});
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 0, kMotionDetect, item.get()), 0);
        f->StreamOpened(1);
        f->requests.Clear();
        for (int tick = 1; tick <= 20; ++tick) {
            ++f->now;
            f->dlg->slot_timerOut();
        }
        QVERIFY(f->requests.Posted().empty());
        QCOMPARE(Pane(1)->nState, 1);
        ++f->now;
        f->dlg->slot_timerOut();
        const auto closes = f->requests.Posted(MSG_RP_CLOSE_VIEW);
        QCOMPARE(closes.size(), size_t(1));
        QCOMPARE(P(closes[0], 1), 1);
        QCOMPARE(Pane(1)->nState, 0);
        QCOMPARE(Pane(1)->nWndKind, 0);
        QCOMPARE(Pane(2)->nState, 1);
    }

    void thePaneStopButtonClosesIt()
    {
        const int dev = Device("Gate", 0, true);
        auto item = Item({Target(dev, 0, 4)});
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 0, kMotionDetect, item.get()), 0);
        f->requests.Clear();
        CPaneron* paneron = f->dlg->findChild<CPaneron*>();
        QVERIFY(paneron);
        emit paneron->sig_OnWndBtnClick(4, BTN_SNAPSHOT);
        QVERIFY(f->requests.Posted().empty());
        // The close button of the pane's floating title bar.
        paneron->showTitle(4);
        QCOMPARE(paneron->TitleOwner(), 4);
        paneron->TitleBar()->Button(BTN_CLOSE)->click();
        QCOMPARE(f->requests.Posted(MSG_RP_CLOSE_VIEW).size(), size_t(1));
        QCOMPARE(Pane(4)->nState, 0);
    }

    // ---- Refusals -----------------------------------------------------------------------------------

    void refusalsChangeNothing()
    {
        const int dev = Device("Gate", 0, true);
        auto item = Item({Target(dev, 0, 0)});
        item->nSound = 1;
        QSignalSpy sounds(f->dlg.get(), &CAlarmVideoDlg::sig_playSound);
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 0, kMotionDetect, nullptr), -1);
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev + 100, 0, kMotionDetect, item.get()), -1);
        f->Box("cbkRefresh")->setChecked(true);
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 0, kMotionDetect, item.get()), -1);
        QVERIFY(f->requests.Posted().empty());
        QCOMPARE(f->Label("labAlarmStr")->text(), QString());
        QCOMPARE(sounds.count(), 0);
        QCOMPARE(Pane(0)->nState, 0);
    }

    // ---- Other targets ------------------------------------------------------------------------------

    // An offline device: 202 goes out carrying the key of the kept open, which holds the stay time;
    // the record waits for the login.
    void anOfflineDeviceLogsInFirst()
    {
        const int dev = Device("Gate", 0, false);
        auto item = Item({Target(dev, 3, 6, 25, 1)});
        item->nCapture = 1;
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 3, kVideoShelter, item.get()), 0);
        const auto all = f->requests.Posted();
        QCOMPARE(all.size(), size_t(1));
        const Inner_Msg_t& login = all[0];
        QCOMPARE(login.id, int(MSG_LOGIN_DEVICE));
        QCOMPARE(login.kind, int(MSG_KIND_REQUEST));
        QCOMPARE(P(login, 6), dev);
        QVERIFY(login.context > 0);
        Inner_Msg_t open;
        QCOMPARE(CRealPlayHandle::GetInstance()->TakeDeferredMessage(login.context, &open), 0);
        QCOMPARE(open.id, int(MSG_RP_OPEN_VIEW));
        QCOMPARE(P(open, 0), 3);
        QCOMPARE(P(open, 1), 1);
        QCOMPARE(P(open, 2), 2);
        QCOMPARE(P(open, 3), 17); // video cover
        QCOMPARE(P(open, 6), dev);
        QCOMPARE(P(open, 7), 1);
        QCOMPARE(P(open, 8), 6);
        QCOMPARE(P(open, 9), 25);
        QCOMPARE(reinterpret_cast<QWidget*>(open.param[4]), Pane(6)->pWnd);
        QCOMPARE(Pane(6)->nState, 0);
        QCOMPARE(f->pictureRoomRequests, 0);
    }

    // A target whose device is gone empties its pane and opens nothing there.
    void aTargetOfAnUnknownDeviceEmptiesItsPane()
    {
        const int dev = Device("Gate", 0, true);
        auto first = Item({Target(dev, 0, 3)});
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 0, kMotionDetect, first.get()), 0);
        f->requests.Clear();
        auto second = Item({Target(dev + 50, 1, 3)});
        QCOMPARE(f->dlg->ShowAlarmVideo(2, dev, 0, kMotionDetect, second.get()), 0);
        const auto all = f->requests.Posted();
        QCOMPARE(all.size(), size_t(1));
        QCOMPARE(all[0].id, int(MSG_RP_CLOSE_VIEW));
        QCOMPARE(P(all[0], 1), 3);
        QCOMPARE(Pane(3)->nState, 0);
    }

    // A preset is called for a target of an existing pane; a "window" outside the panes opens nothing
    // and calls no preset, but its decoder link is still asked for.
    void presetsAndDecoderLinks()
    {
        const int dev = Device("Gate", 0, true);
        AlarmLinkTarget inside = Target(dev, 1, 0);
        inside.nPreset = 7;
        AlarmLinkTarget outside = Target(dev, 2, 75);
        outside.nPreset = 9;
        outside.nDecoder = 44;
        outside.nDecoderChannel = 3;
        AlarmLinkTarget negative = Target(dev, 4, -1);
        negative.nPreset = 9;
        auto item = Item({inside, outside, negative});
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 1, kMotionDetect, item.get()), 0);
        const auto all = f->requests.Posted();
        QCOMPARE(all.size(), size_t(3));
        QCOMPARE(all[0].id, int(MSG_RP_OPEN_VIEW));
        const Inner_Msg_t& preset = all[1];
        QCOMPARE(preset.id, int(MSG_PTZ_CONTROL));
        QCOMPARE(preset.kind, int(MSG_KIND_REQUEST));
        QCOMPARE(P(preset, 0), 1);
        QCOMPARE(P(preset, 1), 11);
        QCOMPARE(P(preset, 2), 7);
        QCOMPARE(P(preset, 6), dev);
        const Inner_Msg_t& link = all[2];
        QCOMPARE(link.id, int(MSG_CFG_LINK_DECODER));
        QCOMPARE(P(link, 6), 44);
        QCOMPARE(P(link, 7), 3);
        QCOMPARE(P(link, 8), dev);
        QCOMPARE(P(link, 9), 2);
    }

    // ---- The pop-up setting ---------------------------------------------------------------------------

    // "Stop Popup" always shows the setting: an alarm leaves both alone, a click changes both, and a
    // setting changed elsewhere shows when the window is shown.
    void stopPopupShowsTheSetting()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        QCheckBox* box = f->Box("ckbpopup");
        QVERIFY(!box->isChecked()); // the pop-up is on
        box->click();
        QVERIFY(box->isChecked());
        QVERIFY(!ctx->bPopDialog.load());

        const int dev = Device("Gate", 0, true);
        auto item = Item({Target(dev, 0, 0)});
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 0, kMotionDetect, item.get()), 0);
        QVERIFY(box->isChecked());
        QVERIFY(!ctx->bPopDialog.load());

        box->click();
        QVERIFY(!box->isChecked());
        QVERIFY(ctx->bPopDialog.load());

        ctx->bPopDialog = false;
        f->dlg->show();
        QVERIFY(box->isChecked());
        f->dlg->hide();
        ctx->bPopDialog = true;
        // A new window starts from the setting, not from an unchecked box.
        ctx->bPopDialog = false;
        CAlarmVideoDlg second(nullptr, nullptr);
        QVERIFY(second.findChild<QCheckBox*>(QStringLiteral("ckbpopup"))->isChecked());
    }

    // ---- Threads, sounds, window messages -------------------------------------------------------

    // The pump thread's call works on copies: the caller's item is gone when the GUI thread shows it.
    void theMessagePumpHandsTheAlarmOver()
    {
        const int dev = Device("Gate", 0, true);
        QCOMPARE(LogicPort<IAlarmVideoWindow>::Get(), static_cast<IAlarmVideoWindow*>(f->dlg.get()));
        std::thread pump([dev] {
            AlarmLinkTask task;
            task.nNumber = 4;
            task.lDevID = dev;
            task.nChannel = 1;
            task.nAlarmType = kMotionDetect;
            task.pItem = Item({Target(dev, 1, 2)}).release();
            LogicPort<IAlarmVideoWindow>::Get()->ShowAlarmVideo(task);
            delete task.pItem;
        });
        pump.join();
        QVERIFY(QTest::qWaitFor([&] { return !f->requests.Posted(MSG_RP_OPEN_VIEW).empty(); }, 5000));
        QCOMPARE(P(f->requests.Posted(MSG_RP_OPEN_VIEW)[0], 8), 2);
        QCOMPARE(f->Label("labAlarmStr")->text(), QStringLiteral("Gate/2"));
        f.reset();
        QCOMPARE(LogicPort<IAlarmVideoWindow>::Get(), nullptr);
    }

    // The sound of the alarm type plays when the item asks for it and the sound switch is on; sound
    // detection has a sound but no type text.
    void soundsFollowTheItemAndTheSwitch()
    {
        const int dev = Device("Gate", 0, true);
        auto item = Item({}, 6);
        QSignalSpy sounds(f->dlg.get(), &CAlarmVideoDlg::sig_playSound);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("alarm sound: no readable file"));
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 0, 6, item.get()), 0);
        QCOMPARE(sounds.count(), 0);
        item->nSound = 1;
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 0, 6, item.get()), 0);
        QCOMPARE(sounds.count(), 1);
        QCOMPARE(sounds[0][0].toInt(), 6);
        CAppContext::GetInstance()->bAlarmVoice = false;
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 0, 6, item.get()), 0);
        QCOMPARE(sounds.count(), 1);
    }

    // Missing and damaged files are silent with a log line; a type without a sound too.
    void badSoundFilesAreSilent()
    {
        ScratchTree tree;
        tree.Write(QStringLiteral("sound/bad.wav"), QByteArray("RIFF\x10\0\0\0WAVEjunkjunkjunk", 23));
        AlarmSoundPlayer player;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no readable file \"\""));
        QVERIFY(!player.Play(QString()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no readable file .*missing.wav"));
        QVERIFY(!player.Play(tree.Path(QStringLiteral("sound/missing.wav"))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bad.wav\" cannot be played"));
        QVERIFY(player.Play(tree.Path(QStringLiteral("sound/bad.wav"))));
        QVERIFY(QTest::qWaitFor(
            [&] { return player.findChild<QSoundEffect*>()->status() == QSoundEffect::Error; }, 5000));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no sound for alarm type 11"));
        f->dlg->slot_playSound(11);
    }

    // The runnable tree holds every sound file the first-run wizard names, as short PCM WAV files.
    void theShippedSoundsExist()
    {
        const QString bin = TestPaths::BinDir();
        for (const char* language : {"English", "Chinese", "French"}) {
            for (const auto& entry : FirstRunAlarmSounds(QString::fromLatin1(language))) {
                QFile file(QDir(bin).absoluteFilePath(entry.second));
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(entry.second));
                const QByteArray bytes = file.readAll();
                QVERIFY2(bytes.startsWith("RIFF") && bytes.mid(8, 8) == "WAVEfmt ", qPrintable(entry.second));
                QVERIFY2(bytes.size() > 1000 && bytes.size() < 64 * 1024, qPrintable(entry.second));
            }
        }
        // They decode: the player loads one without an error.
        AlarmSoundPlayer player;
        const QString motion =
            QDir(bin).absoluteFilePath(FirstRunAlarmSounds(QStringLiteral("English")).first().second);
        QVERIFY(player.Play(motion));
        auto* effect = player.findChild<QSoundEffect*>();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return effect->status() == QSoundEffect::Ready || effect->status() == QSoundEffect::Error;
            },
            5000));
        QCOMPARE(effect->status(), QSoundEffect::Ready);
        // Without a sound device (ZORVIK_AUDIO=null) the output is never opened; the play is logged.
        qputenv("ZORVIK_AUDIO", "null");
        AlarmSoundPlayer quiet;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("alarm sound: playing .*motion detect.wav"));
        QVERIFY(quiet.Play(motion));
        QVERIFY(!quiet.findChild<QSoundEffect*>());
        qunsetenv("ZORVIK_AUDIO");
    }

    // What the live service says about alarm window n reaches pane n; other window types do not; a
    // reset empties the pane's title.
    void windowMessagesOfTypeOne()
    {
        CPaneron* paneron = f->dlg->findChild<CPaneron*>();
        f->live.live->SetWndTitle(2, LiveService::kAlarmWnd, QStringLiteral("Gate-CH3"));
        f->live.live->SetWndTitle(3, LiveService::kLiveWnd, QStringLiteral("not mine"));
        f->live.live->SetWndMessage(2, LiveService::kAlarmWnd, QStringLiteral("Open failed"));
        f->live.live->SetWndMessage(3, LiveService::kLiveWnd, QStringLiteral("not mine"));
        QCOMPARE(paneron->GetVideoWidget(2)->Title(), QStringLiteral("Gate-CH3"));
        QCOMPARE(paneron->GetVideoWidget(2)->GetSurfaceLabel()->OverlayText(), QStringLiteral("Open failed"));
        QCOMPARE(paneron->GetVideoWidget(3)->Title(), QString());
        QCOMPARE(paneron->GetVideoWidget(3)->GetSurfaceLabel()->OverlayText(), QString());
        f->live.live->resetWnd(2, LiveService::kAlarmWnd);
        QCOMPARE(paneron->GetVideoWidget(2)->Title(), QString());
    }

    // Going away closes the panes the pop-up opened whose streams run.
    void destructionClosesTheOpenedPanes()
    {
        const int dev = Device("Gate", 0, true);
        auto item = Item({Target(dev, 0, 0), Target(dev, 1, 1)});
        QCOMPARE(f->dlg->ShowAlarmVideo(1, dev, 0, kMotionDetect, item.get()), 0);
        f->StreamOpened(1);
        f->requests.Clear();
        f->dlg.reset();
        const auto closes = f->requests.Posted(MSG_RP_CLOSE_VIEW);
        QCOMPARE(closes.size(), size_t(1));
        QCOMPARE(P(closes[0], 1), 1);
    }
};

QTEST_MAIN(TstAlarmVideo)
#include "tst_alarm_video.moc"
