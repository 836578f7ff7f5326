// A user of the live view, logged in, on the program's main window under Xvfb against devsim's default
// fleet: its role and itself hold the Live View right and the Preview and Playback of the NVR's cameras
// 1 and 2 (stored right="3", all the Users page lets an administrator give a channel), no Devices and
// no E-Map right, saved by the Users page's own save and logged in by its password. The device tree offers it
// no group change (the walk: a right-click on the root group "Device Group", or on empty space, opens
// no menu, and the device list stays whole); the NVR's menu offers no login, logout, clock sync or channel
// names, and such requests forced anyway leave the NVR on devsim as it was; "Open All Channel" on the NVR
// plays the two cameras it may watch; the live page's tool bar has no map button and the e-map does not come
// up; a motion alarm of a camera it may not watch adds no event row, no count on the badge, no pop-up and no
// sound, while one of its own cameras does; the PTZ pad steers the camera it watches, and a camera it may not
// preview is neither offered nor steered, with the refusal on the screen. The skin comes from
// ZORVIK_TEST_SKIN (1 dark, the default; 2 light); screenshots are left beside the test binary
// (liveview_restricted_*_dark.png, _light.png).
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTreeWidget>
#include <QtTest>
#include <cstring>
#include <memory>

#include "AdminSession.h"
#include "AlarmDriving.h"
#include "AlarmLinkItem.h"
#include "CAlarmEventDialog.h"
#include "CAlarmVideoDlg.h"
#include "CAppContext.h"
#include "CConfigureHandle.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CEMapDlg.h"
#include "CEventWidget.h"
#include "CGuiCenter.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CLiveViewWidget.h"
#include "COrganizationswnd.h"
#include "CPTZButtons.h"
#include "CPTZwnd.h"
#include "CPaneron.h"
#include "CPortTable.h"
#include "CPushButton.h"
#include "CRealPlayHandle.h"
#include "DevsimFleet.h"
#include "DevsimProcess.h"
#include "EventListRules.h"
#include "FatherTabWidget.h"
#include "FirstRunStores.h"
#include "HeldLoadMonitor.h"
#include "LivePanes.h"
#include "LiveService.h"
#include "MenuDriving.h"
#include "RestrictedUser.h"
#include "ScratchTree.h"
#include "StartupSteps.h"
#include "TestWaits.h"
#include "TreeItemRecord.h"
#include "TreeMenuRules.h"
#include "UserEditRules.h"

namespace {
const char kNvrControl[] = "Demo_NVR"; // devsim's control name of the NVR
constexpr int kNvr = 1;                // the demo data's device id of the NVR
constexpr int kForbiddenCamera = 5;    // a camera of the NVR the user may not watch
constexpr int kOwnCamera = 0;          // one it may

// The motion linkage of a camera of the NVR, armed all week: the alarm video pop-up with the camera in
// its first pane, the e-map and the sound.
void LinkMotion(int channel)
{
    CDataManager* mgr = CDataManager::GetInstance();
    mgr->LockAlarmLinks();
    AlarmLinkEntry* entry = mgr->GetAlarmLinkStore().FindEntry(kNvr, channel, kLinkVideoChannel);
    if (!entry)
        entry = mgr->GetAlarmLinkStore().AddEntry(kNvr, channel, kLinkVideoChannel);
    AlarmLinkItem* item = entry->FindItem(int16_t(kMotionDetect));
    if (!item)
        item = entry->AddItem(int16_t(kMotionDetect));
    item->nOpen = 1;
    item->nEmap = 1;
    item->nSound = 1;
    item->nWndCount = 1;
    item->ResetSchedule();
    AlarmLinkTarget target;
    target.nDevID = kNvr;
    target.nChannel = int16_t(channel);
    target.nWindow = 0;
    target.nStayTime = 20;
    target.nStream = 2;
    item->AddTarget(target);
    mgr->UnlockAlarmLinks();
}

int StoredDevices()
{
    CDataManager* mgr = CDataManager::GetInstance();
    int count = 0;
    for (DEVICE_INFO* dev = mgr->GetFirstDevice(); dev;) {
        const int id = dev->nDevID;
        dev->Release();
        ++count;
        dev = mgr->GetNextDevice(id);
    }
    return count;
}
} // namespace

class TstLiveViewRestricted : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchTree> tree;
    DevsimProcess sim;
    std::unique_ptr<FatherTabWidget> window;
    CLiveViewWidget* page = nullptr;
    int skin = 1;
    int devices = 0;

    CAppContext* ctx() { return CAppContext::GetInstance(); }
    CPaneron* pan() { return page->Paneron(); }
    QTreeWidget* DeviceTree() { return page->DeviceTree()->Devicetree; }
    QWidget* Surface(int pane) { return static_cast<QWidget*>(pan()->GetHWND(pane)); }
    CEventWidget* Events()
    {
        return qobject_cast<CEventWidget*>(CGuiCenter::GetInstance()->GetEventWidget());
    }
    QString Shot(const QString& name) const
    {
        return QCoreApplication::applicationDirPath() +
               QStringLiteral("/liveview_restricted_%1_%2.png").arg(name, skin == 2 ? "light" : "dark");
    }
    void SaveWindow(const QString& name)
    {
        // What the screen shows: the panes paint into native windows of their own.
        QGuiApplication::primaryScreen()
            ->grabWindow(0, window->x(), window->y(), window->width(), window->height())
            .save(Shot(name));
    }

    // devsim's count of the PTZ commands the NVR took.
    QString PtzCount() { return sim.control(QStringLiteral("ptzcount ") + QLatin1String(kNvrControl)); }
    // The texts of the pane's menu as a right-click brings it up (the menu is closed).
    QStringList PaneMenuTexts(int pane)
    {
        QStringList shown;
        WhenWindow([] { return PopupNamed(QStringLiteral("paneMenu")); },
                   [&](QWidget* menu) {
                       for (const QAction* action : menu->actions())
                           shown << action->text();
                       menu->close();
                   },
                   1000);
        page->slot_OnRBtnWnd(pane);
        return shown;
    }
    // Whether a notice on the screen says text.
    static bool NoticeShown(const QString& text)
    {
        for (QWidget* w : QApplication::allWidgets()) {
            const auto* hint = qobject_cast<CHintDialog*>(w);
            if (!hint || !hint->isVisible())
                continue;
            for (const QPushButton* line : hint->findChildren<QPushButton*>())
                if (line->text() == text || line->toolTip() == text)
                    return true;
            for (const QLabel* line : hint->findChildren<QLabel*>())
                if (line->text() == text)
                    return true;
        }
        return false;
    }

    // Right-clicks the tree at the point; the entries of any menu that came up within a second (the
    // menu is closed).
    QStringList MenuAt(const QPoint& at)
    {
        QStringList shown;
        bool seen = false;
        WhenWindow([] { return PopupNamed(QStringLiteral("treeMenu")); },
                   [&](QWidget* menu) {
                       seen = true;
                       for (const QAction* action : menu->actions())
                           shown << action->text();
                       menu->close();
                   },
                   1000);
        QTest::mouseClick(DeviceTree()->viewport(), Qt::RightButton, {}, at);
        (void)QTest::qWaitFor([&] { return seen; }, 2000);
        return shown;
    }

private slots:
    void initTestCase()
    {
        skin = qEnvironmentVariableIntValue("ZORVIK_TEST_SKIN") == 2 ? 2 : 1;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        tree = std::make_unique<ScratchTree>();
        MakeDevsimDemoTree(*tree, sim, skin);
        QVERIFY(!QTest::currentTestFailed());
        {
            QSettings config(tree->Path(QStringLiteral("Organization/Config.ini")), QSettings::IniFormat);
            // An alarm pops up its video and the e-map, with its sound, and the floating badge counts.
            config.setValue(QStringLiteral("Alarm/PopDialog"), QStringLiteral("true"));
            config.setValue(QStringLiteral("Alarm/PopEmap"), QStringLiteral("true"));
            config.setValue(QStringLiteral("Alarm/EventDialog"), QStringLiteral("true"));
            for (const auto& [key, sound] : FirstRunAlarmSounds(QStringLiteral("English")))
                config.setValue(key, sound);
        }
        RegisterRecordTypes();
        SoundLines::Install();
        StartAdminSession(tree->Bin(), tree->Path(QStringLiteral("Organization/Config.ini")));
        devices = StoredDevices();
        QVERIFY(devices >= 4);

        // The administrator saves the role "guards" and the user "guard" as the Users page does, with
        // Preview and Playback ticked for cameras 1 and 2; then the guard logs in.
        const ChannelRightsMap cameras{{QStringLiteral("%1:0").arg(kNvr), QStringLiteral("3")},
                                       {QStringLiteral("%1:1").arg(kNvr), QStringLiteral("3")}};
        UseDataFolderForUsers();
        UserEditRules::EditInput role;
        role.mode = UserEditRules::kAddRole;
        role.name = QStringLiteral("guards");
        role.menuMask = MenuRights::kLiveView;
        role.chnl = cameras;
        QCOMPARE(UserEditRules::Save(role), nullptr);
        UserEditRules::EditInput user = role;
        user.mode = UserEditRules::kAddUser;
        user.name = QStringLiteral("guard");
        user.roleName = role.name;
        user.password = user.confirm = QStringLiteral("Guard#2026");
        user.passwordGrade = UserEditRules::PasswordGrade(user.password);
        QCOMPARE(UserEditRules::Save(user), nullptr);
        ChannelRightsMap stored;
        XMLUserInfo::GetUserChannelRights(stored, user.name);
        QCOMPARE(stored, cameras);
        QCOMPARE(CheckUserPassword(user.name, user.password), LoginCheck::Accepted);
        ApplyLogin(user.name);
        QCOMPARE(ctx()->strUserName, QStringLiteral("guard"));
        QCOMPARE(ctx()->nUserRight, int(MenuRights::kLiveView));
        LinkMotion(kForbiddenCamera);
        LinkMotion(kOwnCamera);

        window = std::make_unique<FatherTabWidget>();
        HoldLoadMonitor(*window);
        window->resize(1280, 860);
        window->move(0, 0);
        window->RestoreStartPage();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kScreenWaitMs));
        page = qobject_cast<CLiveViewWidget*>(CGuiCenter::GetInstance()->GetLiveViewWidget(0));
        QVERIFY(page);
        QCOMPARE(window->currentWidget(), static_cast<QWidget*>(page));
        // The NVR logs in and shows the guard's two cameras, and only those.
        QTRY_VERIFY_WITH_TIMEOUT(DeviceTreeItem(DeviceTree(), kTreeChannel, kNvr, 1) != nullptr, 30000);
        QVERIFY(DeviceTreeItem(DeviceTree(), kTreeChannel, kNvr, 0));
        QVERIFY(!DeviceTreeItem(DeviceTree(), kTreeChannel, kNvr, 2));
    }

    void cleanupTestCase()
    {
        if (window) {
            CRealPlayHandle::GetInstance()->CloseAllLiveViews();
            QTest::qWait(300);
            window.reset();
        }
        SoundLines::Remove();
        sim.stop();
        tree.reset();
    }

    // "Open All Channel" on the NVR plays the two cameras the guard may watch, from the active pane on.
    void openAllOpensTheChannelsTheUserMayWatch()
    {
        pan()->SetActiveWnd(0);
        QTreeWidgetItem* nvr = DeviceTreeItem(DeviceTree(), kTreeDevice, kNvr);
        QStringList entries;
        QVERIFY(ChooseTreeMenuEntry(nvr, Translate("LiveView.Open All Channel"), &entries));
        QVERIFY2(!entries.contains(Translate("LiveView.Delete Group")), qPrintable(entries.join(", ")));
        for (int pane = 0; pane < 2; ++pane)
            QVERIFY2(WaitLiveVideo(0, pane, Surface(pane)),
                     qPrintable(QStringLiteral("pane %1 shows no changing video").arg(pane)));
        for (int pane = 2; pane < pan()->PanesPerPage(); ++pane)
            QVERIFY(!LivePanePlaying(0, pane));
        SaveWindow(QStringLiteral("openall"));
    }

    // Right-click "Device Group" (the root group), a group of the user's device and empty space: no
    // menu comes up, and the device list keeps every device.
    void treeOffersNoGroupChange()
    {
        QTreeWidgetItem* root = page->DeviceTree()->RootItem();
        QVERIFY(root);
        QCOMPARE(root->text(0), QStringLiteral("Device Group"));
        QTreeWidgetItem* nvr = DeviceTreeItem(DeviceTree(), kTreeDevice, kNvr);
        QVERIFY(nvr && nvr->parent());
        for (QTreeWidgetItem* group : {root, nvr->parent()}) {
            DeviceTree()->scrollToItem(group);
            QCOMPARE(MenuAt(DeviceTree()->visualItemRect(group).center()), QStringList());
        }
        const QRect last = DeviceTree()->visualItemRect(DeviceTreeItem(DeviceTree(), kTreeChannel, kNvr, 1));
        const QPoint empty(DeviceTree()->viewport()->width() / 2, last.bottom() + 3 * last.height());
        QVERIFY(!DeviceTree()->itemAt(empty));
        QCOMPARE(MenuAt(empty), QStringList());
        QCOMPARE(StoredDevices(), devices);
    }

    // The NVR's menu offers the guard no entry that changes the NVR for everyone (log in or out, its
    // clock, its channel names, its remote configuration), only the live view's own; the requests
    // forced anyway (stray menu actions, the handles called straight) are refused with a log line each,
    // and the NVR keeps its connection, its clock and its names on devsim.
    void deviceChangesAreNeitherOfferedNorSent()
    {
        QTreeWidgetItem* nvr = DeviceTreeItem(DeviceTree(), kTreeDevice, kNvr);
        QVERIFY(nvr);
        DeviceTree()->scrollToItem(nvr);
        const QStringList entries = MenuAt(DeviceTree()->visualItemRect(nvr).center());
        QVERIFY2(entries.contains(Translate("LiveView.Open All Channel")), qPrintable(entries.join(", ")));
        for (const char* key : {"LiveView.Logout", "LiveView.Login", "LiveView.Sync time",
                                "LiveView.Refresh ChanName", "LiveView.RemoteConfig"})
            QVERIFY2(!entries.contains(Translate(key)), qPrintable(entries.join(", ")));
        SaveWindow(QStringLiteral("devicemenu"));

        const QString nvrName = QLatin1String(kNvrControl);
        const auto onDevsim = [&] {
            return QStringList{sim.control(QStringLiteral("connections ") + nvrName),
                               sim.control(QStringLiteral("writes %1 45").arg(nvrName)),  // the clock
                               sim.control(QStringLiteral("writes %1 31").arg(nvrName))}; // the names
        };
        const QStringList before = onDevsim();
        QVERIFY2(before[0].startsWith(QStringLiteral("OK 1 ")), qPrintable(before.join(" | ")));
        VG_CHANNELNAME_CFG names{};
        QCOMPARE(CDataManager::GetInstance()->GetDeviceChannelNames(kNvr, &names), 0);
        const QByteArray storedName(names.entries[5].szName);

        const QRegularExpression refusal(
            QStringLiteral("^refused to .* device %1: the user \"guard\" lacks the right of the").arg(kNvr));
        for (int i = 0; i < 7; ++i) // the three handles and the four stray menu entries
            QTest::ignoreMessage(QtWarningMsg, refusal);
        QVERIFY(!CRealPlayHandle::GetInstance()->LogoutDevice(kNvr));
        QVERIFY(!CConfigureHandle::GetInstance()->SyncTime(kNvr));
        VG_CHANNELNAME_CFG renamed = names;
        std::strcpy(renamed.entries[5].szName, "Renamed by the guard");
        QVERIFY(!CConfigureHandle::GetInstance()->SetChannelName(kNvr, renamed));
        DeviceTree()->setCurrentItem(nvr);
        for (int id : {kMenuSyncTime, kMenuRefreshChanName, kMenuLogout, kMenuRemoteConfig}) {
            QAction stray;
            stray.setData(id);
            page->DeviceTree()->Onmenutriggered(&stray);
        }
        QVERIFY(!QApplication::activeModalWidget());

        // Anything sent would reach devsim within this bound; nothing may.
        QVERIFY(!QTest::qWaitFor([&] { return onDevsim() != before; }, 3000));
        QCOMPARE(onDevsim(), before);
        QCOMPARE(CDataManager::GetInstance()->GetDeviceLoginState(kNvr), 2);
        QCOMPARE(CDataManager::GetInstance()->GetDeviceChannelNames(kNvr, &names), 0);
        QCOMPARE(QByteArray(names.entries[5].szName), storedName);
        QVERIFY(DeviceTreeItem(DeviceTree(), kTreeChannel, kNvr, 1));
    }

    // The tool bar has no map button, and no road brings the e-map up for the guard.
    void noMapWithoutTheEmapRight()
    {
        QPushButton* map = page->EmapButton();
        QVERIFY(map && !map->isVisible());
        page->slot_btnEmapClick();
        LiveService::Instance()->ShowEmap();
        QCoreApplication::processEvents();
        QVERIFY(!window->EmapDialog()->isVisible());
        // The tool bar still shows its other controls whole.
        QWidget* bar = page->findChild<QWidget*>(QStringLiteral("cmbScale"));
        QVERIFY(bar && bar->isVisible());
        QVERIFY(DistinctColours(GrabScreenOf(bar), QRect(), 2) > 3);
        SaveWindow(QStringLiteral("toolbar"));
    }

    // The camera the guard may not watch raises a motion alarm, then its own camera does: only the
    // second gives an event row, the badge's count, the pop-up and the sound; the e-map stays down.
    void alarmOfACameraTheUserMayNotWatchIsNotAnnounced()
    {
        CEventWidget* events = Events();
        QVERIFY(events);
        CAlarmVideoDlg* popup = window->AlarmVideoDialog();
        QVERIFY(popup && !popup->isVisible());
        const int rowsBefore = events->ui.tableEvent->rowCount();
        const int soundsBefore = int(SoundLines::Lines().size());
        QCOMPARE(ctx()->nEventCount[1].load(), 0);

        QVERIFY(DevsimAlarm(sim, QLatin1String(kNvrControl), kForbiddenCamera, kDevsimMotion,
                            kDevsimAlarmBegins));
        QVERIFY(DevsimAlarm(sim, QLatin1String(kNvrControl), kOwnCamera, kDevsimMotion, kDevsimAlarmBegins));
        // The device's alarms come in order: once the second one's row is there, the first was handled.
        QTRY_COMPARE_WITH_TIMEOUT(events->ui.tableEvent->rowCount(), rowsBefore + 1, kScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kScreenWaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(popup, kScreenWaitMs));
        QCOMPARE(events->ui.tableEvent->item(0, kEventColChannel)->text(), Translate("Event.Channel") + " 1");
        QCOMPARE(ctx()->nEventCount[1].load(), 1);
        CAlarmEventDialog* badge = window->AlarmBadge();
        QTRY_COMPARE_WITH_TIMEOUT(badge->Text(), QStringLiteral("1"), kScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(int(SoundLines::Lines().size()), soundsBefore + 1, kScreenWaitMs);
        QVERIFY(!window->EmapDialog()->isVisible());
        QTest::qWait(300); // the pop-up lays out and paints its header
        QGuiApplication::primaryScreen()->grabWindow(0).save(Shot(QStringLiteral("alarm")));
        // The pop-up names the guard's camera, never the other one.
        const QString source = popup->findChild<QLabel*>(QStringLiteral("labAlarmStr"))->text();
        QVERIFY2(!source.contains(QString::number(kForbiddenCamera + 1)), qPrintable(source));
        for (int camera : {kForbiddenCamera, kOwnCamera})
            QVERIFY(DevsimAlarm(sim, QLatin1String(kNvrControl), camera, kDevsimMotion, kDevsimAlarmEnds));
        popup->hide();
    }

    // The guard watches camera 1 in pane 0, on which it holds Preview and Playback: the PTZ tab's pad
    // is offered and its "up" reaches the camera on devsim, and the pane's menu offers "PTZ Simulation".
    void padSteersTheCameraTheUserWatches()
    {
        pan()->SetActiveWnd(0);
        QVERIFY(LivePanePlaying(0, 0));
        page->PtzButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->PtzPanel()->isVisible(), kScreenWaitMs);
        CPTZButtons* pad = page->PtzPanel()->findChild<CPTZButtons*>();
        QVERIFY(pad && pad->isEnabled());
        for (const char* name : {"btnMouse", "btnZoomInc", "btnMoreFunctions"})
            QVERIFY2(page->PtzPanel()->findChild<QPushButton*>(QLatin1String(name))->isEnabled(), name);
        QVERIFY(PaneMenuTexts(0).contains(Translate("LiveView.Ptz simulate")));

        const QString moves = PtzCount();
        QTest::mousePress(pad->btnUp, Qt::LeftButton, {}, QPoint(pad->width() / 2, 12));
        QTRY_VERIFY_WITH_TIMEOUT(PtzCount() != moves, kScreenWaitMs);
        QTest::mouseRelease(pad->btnUp, Qt::LeftButton, {}, QPoint(pad->width() / 2, 12));
        QTest::qWait(200); // the tab's panel paints
        SaveWindow(QStringLiteral("ptz"));
    }

    // The camera of pane 0 without the guard's Preview right: the pad and "PTZ Simulation" are no longer
    // offered, and a pad command forced anyway is refused with a log line and a notice on the screen,
    // and the camera on devsim takes nothing.
    void cameraWithoutPreviewIsNotSteered()
    {
        const auto rightsBefore = ctx()->mapChannelRight;
        auto restore = qScopeGuard([&] {
            ctx()->mapChannelRight = rightsBefore;
            ctx()->BuildRightsMap();
        });
        ctx()->mapChannelRight.insert(QStringLiteral("%1:0").arg(kNvr), QStringLiteral("2"));
        ctx()->BuildRightsMap();
        pan()->SetActiveWnd(0);
        QVERIFY(LivePanePlaying(0, 0));
        page->PtzPanel()->SetCurrentWnd(0);
        QVERIFY(!page->PtzPanel()->findChild<CPTZButtons*>()->isEnabled());
        QVERIFY(!PaneMenuTexts(0).contains(Translate("LiveView.Ptz simulate")));

        const QString moves = PtzCount();
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^refused to steer channel 1 of device %1: the "
                                                            "user \"guard\" holds neither its Preview")
                                                 .arg(kNvr)));
        page->PtzPanel()->slot_btnClicked(0, 0); // up
        const QString refusal = Translate(UserRights::NoPreviewRightKey());
        QTRY_VERIFY_WITH_TIMEOUT(NoticeShown(refusal), kScreenWaitMs);
        QTest::qWait(1200); // the notice slides in and paints, in the screen's corner
        QGuiApplication::primaryScreen()->grabWindow(0).save(Shot(QStringLiteral("ptz_refused")));
        QVERIFY(!QTest::qWaitFor([&] { return PtzCount() != moves; }, 2000));

        restore.dismiss();
        ctx()->mapChannelRight = rightsBefore;
        ctx()->BuildRightsMap();
        page->PtzPanel()->SetCurrentWnd(0);
        QVERIFY(page->PtzPanel()->findChild<CPTZButtons*>()->isEnabled());
    }
};

QTEST_MAIN(TstLiveViewRestricted)
#include "tst_liveview_restricted.moc"
