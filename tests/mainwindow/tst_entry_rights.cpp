// A restricted user at every entry point that opens a page, a dialog or a channel's video, offscreen:
// a guard who may open the live view and the event list, and preview channel 0 of the recorder (its
// channel 1 only for playback). What the guard may not use never opens, whichever road asks (the
// launcher's tiles, a page restored from another user's session, the title bar's settings button),
// and a channel it may not preview never plays (a tour, a view, the alarm pop-up): its window says the
// live page's refusal instead. The e-map's pop-up has its own test (tests/emap).
//
// The logic layer is a fake request entry: the tests answer the posted closes themselves, as the live
// module would.
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <cstring>
#include <memory>

#include "AlarmLinkItem.h"
#include "BoxAnswerer.h"
#include "CAlarmVideoDlg.h"
#include "CAppContext.h"
#include "CConfigureHandle.h"
#include "CInitLanguage.h"
#include "CNewtab.h"
#include "CPageTabs.h"
#include "CPaneron.h"
#include "CPictureToolButton.h"
#include "CPlayWndInfo.h"
#include "CProjectCommandHandler.h"
#include "CRealPlayHandle.h"
#include "CTitleBar.h"
#include "CVideoWidget.h"
#include "ChannelRights.h"
#include "Inner_Msg_ID.h"
#include "LiveRules.h"
#include "LiveService.h"
#include "LogicFakes.h"
#include "LogicTestData.h"
#include "MsgPayloads.h"
#include "QMyLabel.h"
#include "ScratchData.h"
#include "SkinFixture.h"
#include "UserRights.h"
#include "ViewRestore.h"
#include "XMLTourRecords.h"

namespace {

QString Refusal()
{
    return Translate("LiveView.You have no right to preview this channel.");
}

} // namespace

class TestEntryRights : public QObject {
    Q_OBJECT

    // The guard's session: the skin, the recorder logged in, the fake logic layer.
    struct Session {
        SkinFixture skin{1, true};
        FakeRequestEntry requests;
        FakeLiveService live;
        int recorder = 0;

        Session()
        {
            LoadScratchData(skin.Tree(), kRootOnlyDataXml);
            recorder = LogicTestData::AddDevice("10.0.0.9", 8000);
            LogicTestData::SetLoginHandle(recorder, 5);
            CDataManager::GetInstance()->SetDeviceLoginState(recorder, 2);
            CAppContext* ctx = skin.Context();
            ctx->LoadImages();
            ctx->strUserName = QStringLiteral("guard");
            ctx->nUserRight = MenuRights::kLiveView | MenuRights::kEvent;
            ctx->mapChannelRight = {{ChannelRights::Key(recorder, 0), QStringLiteral("1")},
                                    {ChannelRights::Key(recorder, 1), QStringLiteral("2")}};
            ctx->BuildRightsMap();
        }
        ~Session()
        {
            CProjectCommandHandler::DestroyInstance();
            CRealPlayHandle::DestroyInstance();
            CConfigureHandle::DestroyInstance();
            CDataManager::DestroyInstance();
        }

        // The live module's answer to every close posted so far, as its pump hands them over.
        void AnswerCloses()
        {
            for (const Inner_Msg_t& close : requests.Posted(MSG_RP_CLOSE_VIEW)) {
                Inner_Msg_t answer = close;
                answer.kind = MSG_KIND_RESPONSE;
                CRealPlayHandle::GetInstance()->OnLogicMsgAck(close, answer);
            }
            requests.Clear();
        }
        // Whether the window of the code and type was last told the refusal.
        bool Refused(int code, int wndType)
        {
            QString last;
            for (const FakeLiveService::Call& c : live.Calls("SetWndMessage"))
                if (c.args == std::vector<long long>{code, wndType})
                    last = c.text;
            return last == Refusal();
        }
    };

private slots:
    void cleanup() { CAppContext::Destroy(); }

    void refused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("launcher tiles") << QStringLiteral("launcher");
        QTest::newRow("pages from other roads") << QStringLiteral("pages");
        QTest::newRow("title bar settings") << QStringLiteral("settings");
        QTest::newRow("tour") << QStringLiteral("tour");
        QTest::newRow("view") << QStringLiteral("view");
        QTest::newRow("alarm pop-up") << QStringLiteral("alarm");
    }
    void refused()
    {
        QFETCH(QString, entry);
        Session s;
        if (entry == QLatin1String("launcher")) {
            // Only the pages of the guard's menu rights are offered.
            CNewtab launcher(nullptr);
            QStringList tiles;
            for (CPictureToolButton* tile : launcher.findChildren<CPictureToolButton*>())
                tiles << tile->objectName();
            tiles.sort();
            QCOMPARE(tiles, (QStringList{QStringLiteral("Event"), QStringLiteral("LiveView")}));
        } else if (entry == QLatin1String("pages")) {
            // A page restored from the administrator's session, or asked for by any other road (the
            // alarm badge asks for the event list, the tree for the device configuration), opens only
            // within the guard's rights.
            QTabWidget main;
            QLabel page;
            CPageTabs tabs(&main, [&page](int, int) { return &page; });
            QCOMPARE(tabs.OpenTabByType(kTabUsers), 0);
            QCOMPARE(main.count(), 0);
            tabs.slot_TabOpen(kTabTourTask, 1);
            tabs.slot_TabOpen(kTabDeviceCfg, 1);
            QCOMPARE(main.count(), 0);
            tabs.slot_TabOpen(kTabEvent, 1);
            QCOMPARE(main.count(), 1);
        } else if (entry == QLatin1String("settings")) {
            // The settings button tells the guard it may not open the system configuration.
            QTabWidget window;
            window.setWindowFlags(Qt::FramelessWindowHint);
            auto* bar = new CTitleBar(&window);
            bar->SetTabWidget(&window);
            window.addTab(new QLabel, QStringLiteral("Live View 1"));
            bar->SetShownTabCount(1);
            window.resize(1024, 768);
            window.show();
            QSignalSpy asked(bar, &CTitleBar::sig_SystemConfig);
            BoxAnswerer boxes;
            const QPoint at = bar->Layout().ButtonRect(kBtnSetting).center();
            QTest::mouseClick(bar, Qt::LeftButton, {}, at);
            QTRY_COMPARE(boxes.texts.size(), 1);
            QCOMPARE(boxes.texts.first(),
                     Translate("Main.You have no right to open the system configuration."));
            QCOMPARE(asked.count(), 0);
        } else if (entry == QLatin1String("tour")) {
            // The tour opens channel 0 in window 1; channel 1 in window 0 is refused and said there.
            CProjectCommandHandler* tour = CProjectCommandHandler::GetInstance();
            XMLChannel allowed, refused;
            allowed.nDevID = refused.nDevID = s.recorder;
            allowed.nChannelNo = 0;
            refused.nChannelNo = 1;
            allowed.nSubStream = refused.nSubStream = 2;
            tour->OpenChannel(&refused, 0);
            tour->OpenChannel(&allowed, 1);
            const auto opens = s.requests.Posted(MSG_RP_OPEN_VIEW);
            QCOMPARE(int(opens.size()), 1);
            QCOMPARE(opens[0].param[0], intptr_t(0));
            QCOMPARE(opens[0].param[8], intptr_t(1));
            s.AnswerCloses();
            QVERIFY(s.Refused(0, LiveService::kLiveWnd));
            QVERIFY(!s.Refused(1, LiveService::kLiveWnd));
        } else if (entry == QLatin1String("view")) {
            // A view naming channel 1 leaves its window closed and says so.
            VIEW_INFO view;
            view.ScreenNumber = QStringLiteral("4");
            view.wnds.append(VIEW_WND_INFO{QStringLiteral("0"), QStringLiteral("1"),
                                           QString::number(s.recorder), QStringLiteral("1"),
                                           QStringLiteral("1"), QString(), QString()});
            QCOMPARE(RestoreViewWindows(0, view), 0);
            QCOMPARE(CAppContext::GetInstance()->GetLiveWndState(0, 0)->nState, 0);
            QCOMPARE(int(s.live.Calls("showTipMessage").size()), 1);
            QVERIFY(s.requests.Posted(MSG_RP_OPEN_VIEW).empty());
        } else if (entry == QLatin1String("alarm")) {
            // A motion alarm linked to channels 1 (pane 0) and 0 (pane 1): pane 1 plays, pane 0 says
            // the refusal.
            CAlarmVideoDlg popup(nullptr, LiveService::Instance());
            AlarmLinkItem item(1);
            item.nOpen = 1;
            item.nWndCount = 4;
            for (int channel : {1, 0}) {
                AlarmLinkTarget target;
                target.nDevID = s.recorder;
                target.nChannel = int16_t(channel);
                target.nWindow = int16_t(1 - channel);
                target.nStayTime = 20;
                target.nStream = 2;
                item.AddTarget(target);
            }
            // An alarm of channel 1, which the guard may not preview, is not announced at all.
            QCOMPARE(popup.ShowAlarmVideo(0, s.recorder, 1, 1, &item), -1);
            QVERIFY(s.requests.Posted(MSG_RP_OPEN_VIEW).empty());
            QVERIFY(popup.findChild<QLabel*>(QStringLiteral("labAlarmStr"))->text().isEmpty());
            QCOMPARE(popup.ShowAlarmVideo(0, s.recorder, 0, 1, &item), 0);
            const auto opens = s.requests.Posted(MSG_RP_OPEN_VIEW);
            QCOMPARE(int(opens.size()), 1);
            QCOMPARE(opens[0].param[0], intptr_t(0));
            s.AnswerCloses();
            QVERIFY(s.Refused(0, LiveService::kAlarmWnd));
            QCoreApplication::processEvents();
            auto* paneron = popup.findChild<CPaneron*>();
            QCOMPARE(paneron->GetVideoWidget(0)->GetSurfaceLabel()->OverlayText(), Refusal());
            const auto lock = CAppContext::LockWndStates();
            QCOMPARE(CAppContext::GetInstance()->GetAlarmWndState(0)->nState, 0);
        }
    }

    // Steering a channel's camera is one question (UserRights::MaySteer, what the PTZ panel, the pane
    // menu and the cruise editor offer) with one gate (CRealPlayHandle::MayDrivePtz, before every PTZ
    // request): both give the same answer for every stored right, and a refusal is one log line of one
    // form and one notice, the live page's refusal.
    void ptzQuestionHasOneAnswer_data()
    {
        QTest::addColumn<QString>("right"); // the channel's stored right-kind bits
        QTest::addColumn<bool>("steers");
        QTest::newRow("Preview and Playback, as the Users page saves them") << QStringLiteral("3") << true;
        QTest::newRow("Preview") << QStringLiteral("1") << true;
        QTest::newRow("a PTZ bit stored by hand") << QStringLiteral("8") << true;
        QTest::newRow("Playback only") << QStringLiteral("2") << false;
        QTest::newRow("Backup and E_focus") << QStringLiteral("20") << false;
        QTest::newRow("nothing") << QStringLiteral("0") << false;
    }
    void ptzQuestionHasOneAnswer()
    {
        QFETCH(QString, right);
        QFETCH(bool, steers);
        Session s;
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->mapChannelRight = {{ChannelRights::Key(s.recorder, 2), right}};
        ctx->BuildRightsMap();
        QCOMPARE(UserRights::MaySteer(s.recorder, 2), steers);
        if (!steers)
            QTest::ignoreMessage(
                QtWarningMsg, qPrintable(QStringLiteral("refused to steer channel 3 of device %1: the user "
                                                        "\"guard\" holds neither its Preview nor its PTZ "
                                                        "right; nothing is sent")
                                             .arg(s.recorder)));
        QCOMPARE(CRealPlayHandle::GetInstance()->MayDrivePtz(s.recorder, 2), steers);
        QCoreApplication::processEvents();
        const auto notices = s.live.Calls("showTipMessage");
        QCOMPARE(int(notices.size()), steers ? 0 : 1);
        if (!steers)
            QCOMPARE(notices[0].text, QString::fromUtf8(UserRights::NoPreviewRightKey()));
    }

    // The requests that change a device for every user (its login, clock, channel names, alarm outputs),
    // sent by the handles whatever menu, button or page asked: the guard's are refused (nothing posted, the
    // stored channel names kept) with a log line naming the guard; with the page's right they go out.
    void deviceRequestsNeedTheirRight_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("right"); // the menu right it needs
        QTest::addColumn<int>("message");
        QTest::newRow("log in") << QStringLiteral("log in") << int(MenuRights::kDevices)
                                << int(MSG_LOGIN_DEVICE);
        QTest::newRow("log out") << QStringLiteral("log out") << int(MenuRights::kDevices)
                                 << int(MSG_LOGOUT_DEVICE);
        QTest::newRow("clock") << QStringLiteral("set the clock of") << int(MenuRights::kDevices)
                               << int(MSG_SYNC_TIME);
        QTest::newRow("channel names") << QStringLiteral("rename the channels of")
                                       << int(MenuRights::kDevicesCfg) << int(MSG_CFG_SET_CHANNEL_NAMES);
        QTest::newRow("alarm output")
            << QStringLiteral("switch alarm output 2 of") << int(MenuRights::kDevices) << int(MSG_IO_CONTROL);
    }
    void deviceRequestsNeedTheirRight()
    {
        QFETCH(QString, request);
        QFETCH(int, right);
        QFETCH(int, message);
        Session s;
        CDataManager* mgr = CDataManager::GetInstance();
        VG_CHANNELNAME_CFG stored{};
        std::strcpy(stored.entries[0].szName, "Gate");
        QCOMPARE(mgr->SetDeviceChannelNames(s.recorder, stored), 0);
        const auto send = [&] {
            if (request == QLatin1String("log in"))
                return CRealPlayHandle::GetInstance()->LoginDevice(s.recorder);
            if (request == QLatin1String("log out"))
                return CRealPlayHandle::GetInstance()->LogoutDevice(s.recorder);
            if (request == QLatin1String("set the clock of"))
                return CConfigureHandle::GetInstance()->SyncTime(s.recorder);
            if (request.startsWith(QLatin1String("switch alarm output")))
                return CConfigureHandle::GetInstance()->IoControl(s.recorder, 1, 1, true);
            VG_CHANNELNAME_CFG names{};
            std::strcpy(names.entries[0].szName, "Renamed");
            return CConfigureHandle::GetInstance()->SetChannelName(s.recorder, names);
        };
        const auto firstName = [&] {
            VG_CHANNELNAME_CFG names{};
            return mgr->GetDeviceChannelNames(s.recorder, &names) == 0
                       ? QString::fromUtf8(names.entries[0].szName)
                       : QString();
        };

        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QStringLiteral("refused to %1 device %2: the user \"guard\" lacks the right of the "
                                      "%3 page; nothing is changed")
                           .arg(request)
                           .arg(s.recorder)
                           .arg(right == MenuRights::kDevices ? QStringLiteral("Devices")
                                                              : QStringLiteral("Devices CFG"))));
        QVERIFY(!send());
        QVERIFY(s.requests.Posted().empty());
        QCOMPARE(firstName(), QStringLiteral("Gate"));

        CAppContext::GetInstance()->nUserRight |= right;
        QVERIFY(send());
        QCOMPARE(int(s.requests.Posted(message).size()), 1);
        QCOMPARE(s.requests.Posted(message)[0].param[6], intptr_t(s.recorder));
        QCOMPARE(firstName(),
                 message == MSG_CFG_SET_CHANNEL_NAMES ? QStringLiteral("Renamed") : QStringLiteral("Gate"));
    }
};

QTEST_MAIN(TestEntryRights)
#include "tst_entry_rights.moc"
