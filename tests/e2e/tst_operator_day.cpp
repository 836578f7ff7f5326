// An operator's day with the program, end to end, in-process on a real X server against devsim's fleet,
// from a new installation's empty data folder: the first-run wizard and the login; the device list
// filled three ways (the NVR typed into the add dialog, both IP cameras found by the LAN search and
// added, the DVR read from a DeviceList file another installation exported); the live page with sixteen
// panes of the NVR's changing video, the PTZ pad turning a camera (read back from devsim) and a voice
// talk with the DVR started and stopped from the device tree (devsim counts the open talk and the sound
// it takes); a tour over two camera sets built on the Tour & Task page and seen switching on the panes;
// a record plan made on the Record Plan page (two cameras double-clicked in, today drawn with the mouse)
// and run by the backup helper, whose files the Playback tab's Local pane then finds; two of the NVR's
// cameras searched for yesterday on the Device pane and played by time in step from the time line
// (changing pictures on both panes, their positions within two seconds), then a file of the first
// downloaded from its result row and opened from the download list with changing pictures; a motion
// alarm of a camera linked on the Event Config page to the pop-up video and to a map built on the E-Map
// page, raised on devsim (the pop-up's changing video, the Event tab's row, the badge, the e-map viewer
// with the camera's hot spot blinking); a restricted user made on the Users page (a role of two pages
// and two cameras) logging in after the title bar's Switch User and seeing only its pages and cameras;
// the log viewer listing the day's operations and the alarm, and exporting them to an XML file; the
// other skin chosen in the system configuration, seen after the restart; the lock screen and the exit
// by the close button (which quits the helper).
// A restart (Switch User, the skin) starts the program file again, which here is this test: it then
// runs the program's own start-up and leaves a report (RestartedProgram.h); the test's own window,
// hidden by the restart, is shown again for the stages that follow.
// Each stage is one test function, run in order; a stage that fails says what it missed and leaves its
// screenshot beside the test binary (day-<stage>-failed.png); stages that pass leave day-<name>.png.
// The skin comes from ZORVIK_TEST_SKIN (1 dark, the default; 2 light).
#include "TestPaths.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>
#include <tinyxml2.h>
#include <unistd.h>

#include "AlarmDriving.h"
#include "AlarmLinkItem.h"
#include "BoxAnswerer.h"
#include "CAlarmEventDialog.h"
#include "CAlarmVideoDlg.h"
#include "CChannelWidget.h"
#include "CDeviceLogindialog.h"
#include "CDeviceSearchDialog.h"
#include "CDeviceTreeWidget.h"
#include "CDownloadDialog.h"
#include "CEMapDlg.h"
#include "CEMapEditPage.h"
#include "CEventCfg.h"
#include "CEventWidget.h"
#include "CGuiCenter.h"
#include "CIconButton.h"
#include "CLiveViewWidget.h"
#include "CLogWidget.h"
#include "CLoginDeviceTree.h"
#include "CMapScene.h"
#include "COrganizationswnd.h"
#include "CPTZButtons.h"
#include "CPTZwnd.h"
#include "CPUandRAM.h"
#include "CPaneron.h"
#include "CPasswordlineEdit.h"
#include "CPlayBackWidget.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CPortTable.h"
#include "CPushButton.h"
#include "CRealPlayHandle.h"
#include "CRecordIndexDb.h"
#include "CRecordPlanWidget.h"
#include "CRecordTable.h"
#include "CRecordTimeWidget.h"
#include "CSeachResultsDialog.h"
#include "CSystemConfig.h"
#include "CTaskEditDialog.h"
#include "CTasksWidget.h"
#include "CTourTaskWidget.h"
#include "CUserDeviceTree.h"
#include "CUsersWidget.h"
#include "CVideoWidget.h"
#include "DefDateTimeEdit.h"
#include "DeviceListFile.h"
#include "DevsimBars.h"
#include "EmapFile.h"
#include "EmapKeys.h"
#include "EventListRules.h"
#include "FileChooser.h"
#include "FirstSession.h"
#include "LivePanes.h"
#include "LogViewRules.h"
#include "MenuDriving.h"
#include "MyMimeData.h"
#include "PlaybackDriving.h"
#include "QMyLabel.h"
#include "RealDrag.h"
#include "RecordTableStrokes.h"
#include "RestartedProgram.h"
#include "ScratchTree.h"
#include "SkinShots.h"
#include "TourDriving.h"
#include "TreeItemDrag.h"
#include "UserTreeClicks.h"
#include "WidgetFinders.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

namespace {

const QString kPassword = QStringLiteral("Day-Shift-7");
constexpr int kNvrChannels = 16; // the NVR of this run reports sixteen channels at its login
constexpr int kFleetSize = 4;
constexpr int kTaskSeconds = 20; // long enough for a busy machine to show a set's video and check it
constexpr int kStaySeconds = 5;
// The tour's two camera sets: the NVR's channel shown in each pane of the task's four.
const QList<PaneChannel> kSetA = {{0, 0}, {1, 1}};
const QList<PaneChannel> kSetB = {{2, 2}, {3, 3}};
// The NVR's cameras the record plan records (0-based channels).
const QList<int> kRecordedChannels = {0, 1};
// The NVR's cameras played in step, the first also downloaded (0-based channels).
const QList<int> kPlayedChannels = {0, 1};
// The NVR's camera whose motion the alarm stage links (0-based channel).
constexpr int kAlarmChannel = 0;
const QColor kFloorColour(70, 150, 90);
// The restricted user of the users stage: its role, name and password, its pages (the menu rights'
// texts) and the NVR's cameras it may watch and play back (0-based channels).
const QString kGuardRole = QStringLiteral("Night watch");
const QString kGuardUser = QStringLiteral("guard1");
const QString kGuardPassword = QStringLiteral("Guard-Post-4");
const QStringList kGuardPages = {QStringLiteral("Live view"), QStringLiteral("Playback")};
const QList<int> kGuardChannels = {0, 1};

} // namespace

class TstOperatorDay : public QObject {
    Q_OBJECT

    FirstSession session;
    std::unique_ptr<FatherTabWidget>& window = session.window;
    QTemporaryDir files; // what the operator brings on a stick: the DeviceList file
    int nvrId = 0;
    int dvrId = 0;
    CLiveViewWidget* live = nullptr;

    CAppContext* ctx() { return CAppContext::GetInstance(); }
    DevsimProcess& sim() { return session.sim; }
    QString SkinSuffix() const { return session.skin == 2 ? QStringLiteral("-light") : QString(); }

    // What the screen shows under the main window (or the whole screen without one), saved beside the
    // test binary as day-<name>.png.
    void SaveShot(const QString& name)
    {
        const QString path = ShotPath(QStringLiteral("day-") + name + SkinSuffix());
        if (window && window->isVisible())
            GrabScreen(window.get()).save(path);
        else
            QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    }

    // A busy machine brings up the load popup under the title bar, over the top-right pane; the screen
    // reads of the panes close it first, as the operator would.
    void HideLoadPopup()
    {
        if (QWidget* popup = window ? window->LoadPopup() : nullptr; popup && popup->isVisible())
            popup->hide();
    }
    // A restart hides the test's main window and starts the program file again; the window is shown
    // again for the stages that follow, as the seat the operator goes on from.
    void ShowAgain()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kScreenWaitMs));
        QVERIFY(ActivateWindow(window.get()));
    }
    QWidget* Surface(int pane) { return static_cast<QWidget*>(live->Paneron()->GetHWND(pane)); }
    QTreeWidget* LiveTree() { return live->DeviceTree()->Devicetree; }

    // The tab the launcher tile opened, once it is current.
    template <typename Page> Page* OpenPage(const char* tile, bool newTab)
    {
        session.OpenFromLauncher(tile, newTab);
        if (QTest::currentTestFailed())
            return nullptr;
        (void)QTest::qWaitFor([&] { return qobject_cast<Page*>(window->currentWidget()) != nullptr; },
                              kScreenWaitMs);
        return qobject_cast<Page*>(window->currentWidget());
    }

    // The first field of devsim's answer to a control line as a number, -1 for an error answer.
    int SimNumber(const QString& line, int field = 0)
    {
        const QStringList parts = sim().control(line).split(QLatin1Char(' '));
        return parts.value(0) == QLatin1String("OK") ? parts.value(field + 1).toInt() : -1;
    }

    int BackupState() { return ctx()->GetRunState().nBackupState; }
    QString HelperLog()
    {
        QFile log(session.tree->Path(QStringLiteral("rivelta.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(4000)) : QString();
    }

    // The NVR's channel item of a page's device tree, or null.
    QTreeWidgetItem* ChannelItemOf(QTreeWidget* tree, int channel)
    {
        return LoginTreeItem(tree, NodeChannel, nvrId, channel);
    }

private slots:
    void initTestCase()
    {
        const int skin = FirstSession::SkinFromEnvironment();
        session.Start(skin, kNvrChannels);
        QVERIFY(!QTest::currentTestFailed());
        // The LAN search asks devsim's discovery port, not the devices' own.
        qputenv("LINKWRIGHT_DISCOVERY_PORT", QByteArray::number(sim().discoveryPort()));
        QVERIFY(files.isValid());
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            SaveShot(QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral("-failed"));
    }

    void cleanupTestCase()
    {
        SetFileChooser({});
        if (window) {
            CRealPlayHandle::GetInstance()->CloseAllLiveViews();
            if (window->BackupClient()->HasProcess())
                window->BackupClient()->QuitProcess();
        }
        session.Stop();
    }

    // ---- 1. The wizard sets the password; the login opens the main window ----------------------------

    void wizardThenLogin()
    {
        session.RunWizard(kPassword);
        QVERIFY2(!QTest::currentTestFailed(), "the wizard did not finish");
        const QSettings config(ctx()->ConfigPath(), QSettings::IniFormat);
        QCOMPARE(config.value(QStringLiteral("Login/First")).toString(), QStringLiteral("false"));
        session.RunLogin(kPassword);
        QVERIFY2(!QTest::currentTestFailed(), "the login with the wizard's password failed");
        session.ShowMain();
        QVERIFY2(window && window->isVisible(), "no main window after the login");
        SaveShot(QStringLiteral("launcher"));
    }

    // ---- 2. The device list: by hand, by LAN search, from a DeviceList file ---------------------------

    void deviceListFilledThreeWays()
    {
        QVERIFY2(window, "needs the main window of the login");
        session.OpenFromLauncher("Device", false);
        QTRY_VERIFY_WITH_TIMEOUT(
            window->currentWidget()->objectName() == QStringLiteral("CDevicesWidgetClass"), kScreenWaitMs);
        QWidget* devices = window->currentWidget();
        auto* online = Child<QLabel>(devices, "numOnlineCDevices");
        QVERIFY(online);
        QCOMPARE(online->text(), QStringLiteral("0"));

        // By hand: the NVR, typed into the add dialog.
        DeviceEntry nvr;
        nvr.name = QStringLiteral("Demo NVR");
        nvr.address = QStringLiteral("127.0.0.1");
        nvr.port = sim().port(nvr.name);
        nvr.type = 4;
        AddDevicesThroughDialog(Child<QAbstractButton>(devices, "btnAdd"), {nvr});
        QVERIFY2(!QTest::currentTestFailed(), "the NVR was not added by hand");
        nvrId = FirstSession::DeviceIdAt(nvr.address, nvr.port);
        QVERIFY(nvrId > 0);

        // By LAN search: the two IP cameras, ticked and added in one go with their login.
        QTest::mouseClick(Child<QAbstractButton>(devices, "btnAutoSearch"), Qt::LeftButton);
        QPointer<CDeviceSearchDialog> search;
        QTRY_VERIFY_WITH_TIMEOUT((search = VisibleWindow<CDeviceSearchDialog>()), kScreenWaitMs);
        auto* table = Child<CPortTable>(search, "tableAuto");
        QTest::mouseClick(Child<QPushButton>(search, "btnSerch"), Qt::LeftButton);
        const QStringList cameras = {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")};
        QTRY_VERIFY2_WITH_TIMEOUT(!search->isSearching() && RowOf(table, cameras[0]) >= 0 &&
                                      RowOf(table, cameras[1]) >= 0,
                                  "the LAN search did not find both IP cameras", kScreenWaitMs);
        for (const QString& address : cameras)
            table->item(RowOf(table, address), 0)->setCheckState(Qt::Checked);
        {
            BoxAnswerer boxes({true});
            WhenWindow([] { return VisibleWindow<CDeviceLogindialog>(); },
                       [](QWidget* login) {
                           Child<QLineEdit>(login, "lineUserName")->setText(QStringLiteral("admin"));
                           Child<QLineEdit>(login, "linePassword")->setText(QStringLiteral("admin"));
                           QTest::mouseClick(Child<QPushButton>(login, "btnOk"), Qt::LeftButton);
                       },
                       kScreenWaitMs);
            QTest::mouseClick(Child<QPushButton>(search, "btnOk"), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kScreenWaitMs);
        }
        const int ipc1 = sim().port(QStringLiteral("Demo IPC 1")),
                  ipc2 = sim().port(QStringLiteral("Demo IPC 2"));
        QTRY_VERIFY2_WITH_TIMEOUT(FirstSession::DeviceIdAt(cameras[0], ipc1) > 0 &&
                                      FirstSession::DeviceIdAt(cameras[1], ipc2) > 0,
                                  "the found cameras were not stored", kScreenWaitMs);
        if (search)
            search->close();

        // From a file: the DVR, in a DeviceList file another installation exported.
        DEVICE_INFO dvr;
        qstrncpy(dvr.szDevName, "Demo DVR", sizeof dvr.szDevName);
        qstrncpy(dvr.szDevIP, "127.0.0.4", sizeof dvr.szDevIP);
        qstrncpy(dvr.szUserName, "admin", sizeof dvr.szUserName);
        qstrncpy(dvr.szPassWord, "admin", sizeof dvr.szPassWord);
        dvr.dwPort = sim().port(QStringLiteral("Demo DVR"));
        dvr.devcType = 1;
        const QString list = files.filePath(QStringLiteral("DeviceList.xml"));
        QStringList leftOut;
        QString error;
        QVERIFY2(WriteDeviceList(list, {dvr}, &leftOut, &error), qPrintable(error));
        SetFileChooser([list](QWidget*, const FileChooserRequest&) { return list; });
        const auto noChooser = qScopeGuard([] { SetFileChooser({}); });
        bool chosen = false;
        WhenWindow([] { return QApplication::activeModalWidget(); },
                   [&](QWidget* dialog) {
                       // The file button lies over the right end of the path field.
                       auto* path = Child<QLineEdit>(dialog, "lineLocalPath");
                       QWidget* tab = path->parentWidget();
                       const QPoint end = path->geometry().topRight() + QPoint(-4, path->height() / 2);
                       if (auto* button = qobject_cast<QPushButton*>(tab->childAt(end)))
                           QTest::mouseClick(button, Qt::LeftButton);
                       chosen = path->text() == list;
                       QTest::mouseClick(Child<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
                   },
                   kScreenWaitMs);
        {
            BoxAnswerer boxes;
            QTest::mouseClick(Child<QAbstractButton>(devices, "btnImport"), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kScreenWaitMs);
            QCOMPARE(boxes.texts[0], Translate("Device.Successfully to import device config filr!"));
        }
        QVERIFY2(chosen, "the import dialog's path field did not take the chosen file");
        dvrId = FirstSession::DeviceIdAt(QStringLiteral("127.0.0.4"), dvr.dwPort);
        QVERIFY2(dvrId > 0, "the DVR was not imported");

        // All four log in; the list shows them and data.xml holds them.
        QTRY_COMPARE_WITH_TIMEOUT(online->text(), QString::number(kFleetSize), kScreenWaitMs);
        const auto stored = [&] {
            QFile xml(session.DataPath(QStringLiteral("data.xml")));
            if (!xml.open(QIODevice::ReadOnly))
                return false;
            const QByteArray text = xml.readAll();
            for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"})
                if (!text.contains(QByteArray("Adress=\"") + address + '"'))
                    return false;
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(stored(), "data.xml does not hold the four devices", kScreenWaitMs);
        SaveShot(QStringLiteral("devices"));
    }

    // ---- 3. Live view: sixteen panes, PTZ, talk ---------------------------------------------------------

    void liveSixteenPanesPtzAndTalk()
    {
        QVERIFY2(nvrId > 0, "needs the NVR of the device list");
        live = OpenPage<CLiveViewWidget>("LiveView", true);
        QVERIFY(live);
        QTRY_VERIFY2_WITH_TIMEOUT(DeviceTreeItem(LiveTree(), kTreeChannel, nvrId, kNvrChannels - 1),
                                  "the tree never showed the NVR's sixteen channels", kScreenWaitMs);

        // Sixteen panes, filled by the NVR's "Open All Channel" from the first pane on.
        CPaneron* panes = live->Paneron();
        auto* sixteen = panes->ToolBar()->findChild<QToolButton*>(QStringLiteral("btnSixteenFrame"));
        QVERIFY(sixteen && sixteen->isVisible());
        QTest::mouseClick(sixteen, Qt::LeftButton);
        QTRY_COMPARE(panes->PanesPerPage(), 16);
        QTest::mouseClick(Surface(0), Qt::LeftButton, {}, Surface(0)->rect().center());
        QTRY_COMPARE(ctx()->nActiveWnd[0].load(), 0);
        QTreeWidgetItem* nvr = DeviceTreeItem(LiveTree(), kTreeDevice, nvrId);
        QVERIFY(nvr);
        QVERIFY2(ChooseTreeMenuEntry(nvr, Translate("LiveView.Open All Channel")),
                 "no \"Open All Channel\" in the NVR's menu");
        for (int pane = 0; pane < 16; ++pane) {
            QVERIFY2(WaitLiveVideo(0, pane, Surface(pane), kScreenWaitMs),
                     qPrintable(QStringLiteral("pane %1 shows no changing video").arg(pane)));
            HideLoadPopup();
            const QImage picture = GrabScreenOf(Surface(pane));
            QVERIFY2(DevsimBarsSeen(picture, picture.height() / 2) >= 6,
                     qPrintable(QStringLiteral("pane %1 shows no colour bars").arg(pane)));
        }
        SaveShot(QStringLiteral("live-wall"));

        // The PTZ pad turns the camera of the active pane right while held; devsim reads it back.
        QTest::mouseClick(Surface(2), Qt::LeftButton, {}, Surface(2)->rect().center());
        QTRY_COMPARE(ctx()->nActiveWnd[0].load(), 2);
        QTest::mouseClick(live->PtzButton(), Qt::LeftButton);
        QTRY_VERIFY(live->PtzPanel()->isVisible());
        auto* pad = live->PtzPanel()->findChild<CPTZButtons*>();
        QVERIFY(pad && pad->isVisible());
        const auto lastPtz = [&] { return sim().control(QStringLiteral("lastptz Demo_NVR")); };
        const QPoint right(pad->btnRight->width() - 12, pad->btnRight->height() / 2);
        QTest::mousePress(pad->btnRight, Qt::LeftButton, {}, right);
        QTRY_VERIFY2_WITH_TIMEOUT(
            lastPtz().startsWith(QStringLiteral("OK 2 3 ")) && lastPtz().endsWith(QStringLiteral(" 0")),
            qPrintable(QStringLiteral("no turn right on channel 2: ") + lastPtz()), kScreenWaitMs);
        QTest::mouseRelease(pad->btnRight, Qt::LeftButton, {}, right);
        QTRY_VERIFY2_WITH_TIMEOUT(
            lastPtz().startsWith(QStringLiteral("OK 2 3 ")) && lastPtz().endsWith(QStringLiteral(" 1")),
            qPrintable(QStringLiteral("the turn did not stop: ") + lastPtz()), kScreenWaitMs);
        SaveShot(QStringLiteral("live-ptz"));
        QTest::mouseClick(live->PtzButton(), Qt::LeftButton);

        // Talk from the DVR's menu (the NVR's class offers none): devsim holds one open talk and takes its
        // sound until it is stopped.
        QTreeWidgetItem* dvr = DeviceTreeItem(LiveTree(), kTreeDevice, dvrId);
        QVERIFY(dvr);
        QStringList entries;
        QVERIFY2(
            ChooseTreeMenuEntry(dvr, Translate("LiveView.StartTalk"), &entries),
            qPrintable(QStringLiteral("no StartTalk in the DVR's menu: ") + entries.join(QLatin1Char('|'))));
        QTRY_COMPARE_WITH_TIMEOUT(ctx()->lTalkDevID.load(), dvrId, kScreenWaitMs);
        QTRY_VERIFY2_WITH_TIMEOUT(SimNumber(QStringLiteral("talks Demo_DVR")) == 1,
                                  "devsim holds no open talk", kScreenWaitMs);
        const int early = SimNumber(QStringLiteral("talks Demo_DVR"), 1);
        QTRY_VERIFY2_WITH_TIMEOUT(SimNumber(QStringLiteral("talks Demo_DVR"), 1) > early + 5,
                                  "the talk sends no sound", kScreenWaitMs);
        QVERIFY2(ChooseTreeMenuEntry(dvr, Translate("LiveView.StopTalk")),
                 "no \"StopTalk\" in the DVR's menu");
        QTRY_VERIFY2_WITH_TIMEOUT(SimNumber(QStringLiteral("talks Demo_DVR")) == 0,
                                  "the talk stayed open on devsim", kScreenWaitMs);
        QCOMPARE(ctx()->lTalkDevID.load(), 0);

        // The day goes on with a clear wall: the NVR's "Close All Channel" closes its panes.
        QVERIFY(ChooseTreeMenuEntry(nvr, Translate("LiveView.Close All Channel")));
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                for (int pane = 0; pane < 16; ++pane)
                    if (LivePanePlaying(0, pane))
                        return false;
                return true;
            }(),
            "panes still play after Close All Channel", kScreenWaitMs);
    }

    // ---- 4. A tour over two camera sets ----------------------------------------------------------------

    void tourOverTwoCameraSets()
    {
        QVERIFY2(nvrId > 0 && live, "needs the NVR and the live page");
        auto* page = OpenPage<CTourTaskWidget>("TourTask", true);
        QVERIFY(page);
        QTest::mouseClick(page->AddButton(), Qt::LeftButton);
        QCOMPARE(page->PlanList()->count(), 1);
        page->PlanList()->currentItem()->setText(QStringLiteral("Day sets"));
        CTasksWidget* tasks = page->Tasks();
        CTaskEditDialog* dialog = tasks->EditDialog();
        const QList<std::pair<QString, QList<PaneChannel>>> taskSets = {{QStringLiteral("Gate"), kSetA},
                                                                        {QStringLiteral("Yard"), kSetB}};
        for (const auto& [name, set] : taskSets) {
            WhenWindow([dialog]() -> QWidget* { return dialog->isVisible() ? dialog : nullptr; },
                       [&, name = name, set = set](QWidget*) {
                           (void)QTest::qWaitFor(
                               [&] { return dialog->Tree()->treeWidget->topLevelItemCount() > 0; },
                               kScreenWaitMs);
                           dialog->Tree()->treeWidget->expandAll();
                           FillTask(dialog, nvrId, name, set, kTaskSeconds, kStaySeconds);
                           if (dialog->isVisible())
                               dialog->reject();
                       },
                       kScreenWaitMs);
            QTest::mouseClick(qobject_cast<QPushButton*>(tasks->Widgets()[0]), Qt::LeftButton);
        }
        QCOMPARE(tasks->Widgets().size(), 3); // the add tile and the two tasks
        const XMLPlan* plan = CDataManager::GetInstance()->GetMonitorScheme().FindPlanByName("Day sets");
        QVERIFY2(plan && plan->Tasks().Size() == 2, "MonitorScheme does not hold the plan's two tasks");
        SaveShot(QStringLiteral("tour-plan"));

        // Back on the live page, the plan chosen and started: set A, then set B after the task time.
        const int liveTab = window->indexOf(live);
        QVERIFY(liveTab >= 0);
        window->setCurrentIndex(liveTab);
        auto* combo = Child<QComboBox>(live, "cmbTourPlan");
        auto* button = Child<QPushButton>(live, "btnTourPlan");
        QVERIFY(combo && button);
        QTRY_VERIFY_WITH_TIMEOUT(combo->findText(QStringLiteral("Day sets")) >= 0, kScreenWaitMs);
        combo->setCurrentIndex(combo->findText(QStringLiteral("Day sets")));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        const TourPanes tour(nvrId, [this](int pane) { return Surface(pane); });
        QTRY_VERIFY2_WITH_TIMEOUT(tour.SetUp(kSetA) && tour.Idle(kSetB), "the tour never showed set A", 5000);
        QElapsedTimer clock;
        clock.start();
        for (const PaneChannel& p : kSetA)
            QVERIFY2(WaitLiveVideo(0, p.pane, Surface(p.pane), 8000),
                     qPrintable(QStringLiteral("set A: pane %1 shows no video").arg(p.pane)));
        QCOMPARE(tour.WaitShown(kSetA, kSetB, 8000, [this] { HideLoadPopup(); }), QString());
        SaveShot(QStringLiteral("tour-set-a"));
        QTRY_VERIFY2_WITH_TIMEOUT(tour.SetUp(kSetB), "the tour never switched to set B",
                                  (kTaskSeconds + 3) * 1000);
        QVERIFY2(clock.elapsed() >= (kTaskSeconds - 2) * 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(tour.Idle(kSetA));
        for (const PaneChannel& p : kSetB)
            QVERIFY2(WaitLiveVideo(0, p.pane, Surface(p.pane), 8000),
                     qPrintable(QStringLiteral("set B: pane %1 shows no video").arg(p.pane)));
        QCOMPARE(tour.WaitShown(kSetB, kSetA, 8000, [this] { HideLoadPopup(); }), QString());
        SaveShot(QStringLiteral("tour-set-b"));

        // Stopped: the tour's panes close.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isChecked());
        QTRY_VERIFY2_WITH_TIMEOUT(tour.Idle(kSetA) && tour.Idle(kSetB), "the tour's panes stayed open", 5000);
    }

    // ---- 5. A record plan run by the backup helper, its files found in local playback -------------------

    void recordPlanRunThenFoundInLocalPlayback()
    {
        QVERIFY2(nvrId > 0 && window, "needs the NVR of the device list");
        {
            QTcpServer probe;
            QVERIFY2(probe.listen(QHostAddress::LocalHost, 9800), "port 9800 of the backup helper is taken");
        }
        // The helper, its writer and the libraries they load beside the program, as installed (hard
        // links: the helper finds the data folder beside its own file).
        const QDir dist(TestPaths::BinDir());
        for (const QString& name : dist.entryList(QDir::Files)) {
            const QString to = session.tree->Path(QStringLiteral("bin/") + name);
            QVERIFY2(::link(QFile::encodeName(dist.filePath(name)).constData(),
                            QFile::encodeName(to).constData()) == 0 ||
                         QFile::copy(dist.filePath(name), to),
                     qPrintable(name));
        }
        qputenv("RIVELTA_LOG", session.tree->Path(QStringLiteral("rivelta.log")).toLocal8Bit());
        qputenv("RIVELTA_RETRY_MS", "500");

        auto* page = OpenPage<CRecordPlanWidget>("RecordPlan", true);
        QVERIFY(page);
        // Two of the NVR's cameras, double-clicked in the page's device tree.
        auto* tree = page->findChild<CLoginDeviceTree*>(QStringLiteral("treeWidget"))->treeWidget;
        QTRY_VERIFY_WITH_TIMEOUT(tree->topLevelItemCount() > 0, kScreenWaitMs);
        tree->expandAll();
        for (int channel : kRecordedChannels) {
            QTreeWidgetItem* item = ChannelItemOf(tree, channel);
            QVERIFY2(item,
                     qPrintable(QStringLiteral("no camera %1 in the record plan's tree").arg(channel + 1)));
            tree->scrollToItem(item);
            // A double click as the window system sends it: press, release, double click, release.
            const QPoint at = tree->visualItemRect(item).center();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
        }
        QTRY_COMPARE_WITH_TIMEOUT(page->ChannelWidget()->Tiles().size(), kRecordedChannels.size(),
                                  kScreenWaitMs);
        {
            BoxAnswerer boxes({false}); // no restart: the helper is not running yet
            QTest::mouseClick(
                page->findChild<QWidget*>(QStringLiteral("page"))
                    ->findChild<QPushButton*>(QStringLiteral("btnSave"), Qt::FindDirectChildrenOnly),
                Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kScreenWaitMs);
        }
        // Today regular recording all day, drawn with the mouse on today's table.
        auto* planButton = page->findChild<CIconButton*>(QStringLiteral("btnRecordPlan"));
        QTest::mouseClick(planButton, Qt::LeftButton);
        CRecordTimeWidget* week = page->TimeWidget();
        QTRY_VERIFY_WITH_TIMEOUT(week->isVisible(), kScreenWaitMs);
        CRecordTable* today = week->DayTable(QDate::currentDate().dayOfWeek() % 7);
        Drag(today, 0, DayPeriods::kDaySeconds + 1800, 0);
        QCOMPARE(today->Periods()[0].Begin(), 0);
        QCOMPARE(today->Periods()[0].End(), DayPeriods::kDaySeconds);
        {
            BoxAnswerer boxes({false});
            QTest::mouseClick(week->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kScreenWaitMs);
        }
        SaveShot(QStringLiteral("record-plan"));

        // Run: the helper starts and records both cameras into the backup folder.
        const QString folder = ctx()->GetStorageFolders().backupRecord;
        QVERIFY(!folder.isEmpty());
        auto* run = page->findChild<QPushButton*>(QStringLiteral("btnRun"));
        QVERIFY(run && !run->isChecked());
        BoxAnswerer tips; // a helper that breaks down says so in a box
        QTest::mouseClick(run, Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(BackupState() == 2, "the backup helper did not start", kScreenWaitMs);
        QVERIFY(run->isChecked());
        const auto recorded = [&] {
            QMap<QString, qint64> sizes;
            for (const QString& f : FilesUnder(folder))
                if (f.endsWith(QStringLiteral(".mp4")))
                    sizes[f] = QFileInfo(f).size();
            return sizes;
        };
        const auto bothGrew = [&](qint64 bytes) {
            const QMap<QString, qint64> sizes = recorded();
            int grown = 0;
            for (qint64 size : sizes)
                grown += size > bytes ? 1 : 0;
            return grown >= int(kRecordedChannels.size());
        };
        QTRY_VERIFY2_WITH_TIMEOUT(bothGrew(16 * 1024),
                                  qPrintable(QStringLiteral("no recording of both cameras in ") + folder +
                                             QStringLiteral("\n") + HelperLog()),
                                  60000);
        // Pause: the files in progress close and are indexed.
        QTest::mouseClick(run, Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(BackupState() == 3, "the backup helper did not pause", kScreenWaitMs);

        // The Playback tab's Local pane finds them: today, both cameras.
        auto* playback = OpenPage<CPlayBackWidget>("Playback", true);
        QVERIFY(playback);
        QTest::mouseClick(playback->LocalButton(), Qt::LeftButton);
        CPlaybackMenuwnd* local = playback->LocalPane();
        QTRY_VERIFY_WITH_TIMEOUT(local->isVisible(), kScreenWaitMs);
        // The Local pane searches the channel chosen in its tree, at once, for the helper's timed records.
        const int timed = local->cmbRecordType->findData(1);
        QVERIFY(timed >= 0);
        local->cmbRecordType->setCurrentIndex(timed);
        for (int channel : kRecordedChannels) {
            QTreeWidgetItem* item = ChannelItemOf(local->Backtree, channel);
            QVERIFY2(item, qPrintable(QStringLiteral("no camera %1 in the Local pane").arg(channel + 1)));
            local->Backtree->scrollToItem(item);
            QTest::mouseClick(local->Backtree->viewport(), Qt::LeftButton, {},
                              local->Backtree->visualItemRect(item).center());
            QCOMPARE(local->Backtree->currentItem(), item);
            local->dateTimeEditStart->getDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
            local->dateTimeEditFinish->getDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
            QTest::mouseClick(local->btnSearch, Qt::LeftButton);
            QStringList found;
            for (const VG_Record_File_Info& e : playback->Results()->ShownEntries())
                if (e.nDeviceId == nvrId && e.byChannel == channel &&
                    CRecordIndexDb::EntryPath(e).startsWith(folder + QLatin1Char('/')) &&
                    QFileInfo(CRecordIndexDb::EntryPath(e)).size() > 16 * 1024)
                    found << CRecordIndexDb::EntryPath(e);
            QVERIFY2(found.size() == 1, qPrintable(QStringLiteral("camera %1: the local search lists %2")
                                                       .arg(channel + 1)
                                                       .arg(found.join(QLatin1Char(' ')))));
        }
        if (!playback->Results()->isVisible())
            QTest::mouseClick(local->btnSearchResults, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(playback->Results()->isVisible(), kScreenWaitMs);
        SaveShot(QStringLiteral("local-playback"));
        playback->Results()->hide();
    }

    // ---- 6. Two channels played by time in step, then a download -------------------------------------

    void playbackOfTwoChannelsInStepThenADownload()
    {
        QVERIFY2(nvrId > 0 && window, "needs the NVR of the device list");
        // The Playback tab the local search opened, or a new one; its Device pane.
        CPlayBackWidget* playback = nullptr;
        for (int tab = 0; tab < window->count() && !playback; ++tab)
            if ((playback = qobject_cast<CPlayBackWidget*>(window->widget(tab))))
                window->setCurrentIndex(tab);
        if (!playback)
            playback = OpenPage<CPlayBackWidget>("Playback", true);
        QVERIFY(playback);
        QTRY_VERIFY_WITH_TIMEOUT(playback->isVisible(), kScreenWaitMs);
        QTest::mouseClick(playback->DeviceButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(playback->DevicePane()->isVisible(), kScreenWaitMs);
        const auto stopAll = qScopeGuard([] { CPlaybackHandle::GetInstance()->StopAll(); });
        PlaybackDriver drive(playback, nvrId);
        QTRY_VERIFY_WITH_TIMEOUT(drive.ChannelItem(kPlayedChannels.last()), kScreenWaitMs);

        // Yesterday of both cameras searched; a double click on the time line at 10:00 plays them in step.
        const QDate yesterday = QDate::currentDate().addDays(-1);
        QVERIFY2(drive.SearchDay(kPlayedChannels, yesterday), "the search of both cameras got no answer");
        drive.PlayInStep(int(kPlayedChannels.size()), 4, 10 * 3600,
                         [this] { SaveShot(QStringLiteral("playback-in-step")); });
        QVERIFY2(!QTest::currentTestFailed(), "the two cameras did not play in step");
        drive.StopInStep(int(kPlayedChannels.size()));
        QVERIFY2(!QTest::currentTestFailed(), "Stop did not stop both plays");

        // A file of the first camera downloaded from its result row, into the remote-record folder.
        const QString downloads = ctx()->GetStorageFolders().remoteRecord;
        QVERIFY(!downloads.isEmpty());
        const QStringList before = FilesUnder(downloads);
        QVERIFY2(drive.SearchDay({kPlayedChannels.first()}, yesterday),
                 "the search of camera 1 got no answer");
        QPushButton* download = drive.ResultButton(kPlayedChannels.first(), 14, "btnDownload");
        QVERIFY2(download, "no Download button on a result row of camera 1 at 14:00");
        CDownloadDialog* list = playback->DownloadList();
        const int rows = list->ExportedTable()->rowCount();
        download->click();
        QTRY_COMPARE_WITH_TIMEOUT(list->ExportedTable()->rowCount(), rows + 1, 60000);
        const auto downloaded = [&] {
            QStringList grown;
            for (const QString& f : FilesUnder(downloads))
                if (!before.contains(f) && QFileInfo(f).size() > 1024)
                    grown << f;
            return grown;
        };
        QTRY_COMPARE_WITH_TIMEOUT(downloaded().size(), 1, kScreenWaitMs);

        // The file opens from the download list in a playback window, with changing pictures.
        drive.Activate(0);
        QVERIFY(!QTest::currentTestFailed());
        QPushButton* open = list->RowButton(list->ExportedTable(), rows, "btnOpen");
        QVERIFY2(open, "the download list's row has no Open button");
        open->click();
        QTRY_COMPARE_WITH_TIMEOUT(PlaybackDriver::State(0), 3, kScreenWaitMs);
        QVERIFY2(drive.PanePlays(0),
                 qPrintable(QStringLiteral("the downloaded file shows no changing pictures: ") +
                            downloaded().value(0)));
        SaveShot(QStringLiteral("playback-download"));
    }

    // ---- 7. A motion alarm: the linked pop-up video, the event row, the badge, the e-map ---------------

    void motionAlarmPopsUpVideoAndMap()
    {
        QVERIFY2(nvrId > 0 && window, "needs the NVR of the device list");
        // The operator's alarm settings: the video pop-up and the e-map come up, every alarm that begins
        // is logged, the floating badge is shown.
        ctx()->bPopDialog = true;
        ctx()->bPopEmap = true;
        ctx()->bAcceptAll = true;
        ctx()->bEventDialog = true;
        window->RefreshEventDialog();

        // The camera's motion linked on the Event Config page: the link on, the e-map, the camera itself
        // dragged from the page's tree onto the Link Video tab's first pane with the mouse.
        auto* linkage = OpenPage<CEventCfg>("EventConfig", true);
        QVERIFY(linkage);
        QVERIFY2(ChooseLinkSource(linkage, nvrId, kAlarmChannel, kMotionDetect, kScreenWaitMs) >= 0,
                 "the camera's motion could not be chosen on the Event Config page");
        QVERIFY(ClickTabOf(linkage->Tabs(), 0, kScreenWaitMs));
        const QString notOn = PressLinkSwitches(linkage, {"btnOpen", "btnEmap"});
        QVERIFY2(notOn.isEmpty(), qPrintable(notOn));
        QVERIFY(ClickTabOf(linkage->Tabs(), 1, kScreenWaitMs));
        {
            QTreeWidget* tree = linkage->DeviceTree()->treeWidget;
            QTreeWidgetItem* camera = LoginTreeItem(tree, NodeChannel, nvrId, kAlarmChannel);
            QVERIFY(camera);
            tree->scrollToItem(camera);
            QWidget* pane = linkage->Preview()->GetVideoWidget(0)->GetSurfaceLabel();
            RealDrag drag;
            QVERIFY(drag.Start(tree->viewport(), tree->visualItemRect(camera), pane, pane->rect()));
            QVERIFY2(drag.Finish(kScreenWaitMs), "xdotool did not run the drag");
        }
        QTRY_COMPARE_WITH_TIMEOUT(linkage->TargetTable()->rowCount(), 1, kScreenWaitMs);
        QTest::mouseClick(linkage->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        {
            CDataManager* mgr = CDataManager::GetInstance();
            mgr->LockAlarmLinks();
            AlarmLinkEntry* entry =
                mgr->GetAlarmLinkStore().FindEntry(nvrId, kAlarmChannel, kLinkVideoChannel);
            AlarmLinkItem* item = entry ? entry->FindItem(int16_t(kMotionDetect)) : nullptr;
            const bool linked = item && item->nOpen == 1 && item->nEmap == 1;
            mgr->UnlockAlarmLinks();
            QVERIFY2(linked, "the saved linkage does not hold the motion's pop-up and e-map");
        }
        SaveShot(QStringLiteral("event-config"));

        // A map on the E-Map page: one picture, the camera's hot spot, saved.
        const QString picture = files.filePath(QStringLiteral("floor.png"));
        QVERIFY(DrawMapPicture(picture, kFloorColour));
        auto* editor = OpenPage<CEMapEditPage>("E_Map", true);
        QVERIFY(editor);
        QVERIFY2(AddMapPicture(editor, picture, QStringLiteral("Ground floor")), "no add-picture dialog");
        QTRY_COMPARE_WITH_TIMEOUT(editor->pictureList()->count(), 1, kScreenWaitMs);
        const int floorId =
            EmapInt(static_cast<CMyListWidgetItem*>(editor->pictureList()->item(0))->element(), "id");
        OpenMapOfRow(editor, 0);
        QTRY_COMPARE_WITH_TIMEOUT(editor->view()->currentMapId(), floorId, kScreenWaitMs);
        {
            QTreeWidget* tree = editor->deviceTree()->treeWidget;
            QTRY_VERIFY_WITH_TIMEOUT(LoginTreeItem(tree, NodeChannel, nvrId, kAlarmChannel), kScreenWaitMs);
            const std::unique_ptr<MyMimeData> drag(NewTreeItemDragData(
                tree, LoginTreeItem(tree, NodeChannel, nvrId, kAlarmChannel), QStringLiteral("2")));
            QVERIFY(editor->view()->dropData(drag.get(), editor->view()->viewport()->rect().center()));
        }
        QCOMPARE(editor->view()->currentScene()->itemMap().size(), 1);
        QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
        QVERIFY2(!editor->isChanged(), "the map was not saved");
        SaveShot(QStringLiteral("emap-editor"));

        // The Event tab open, where the operator watches the alarms.
        auto* events = OpenPage<CEventWidget>("Event", true);
        QVERIFY(events);
        const int rowsBefore = events->ui.tableEvent->rowCount();
        const int badgeBefore = window->AlarmBadge()->Text().toInt();
        auto* popup = window->findChild<CAlarmVideoDlg*>();
        CEMapDlg* viewer = window->EmapDialog();
        QVERIFY(popup && !popup->isVisible() && viewer && !viewer->isVisible());

        // Motion on the camera.
        QVERIFY2(
            DevsimAlarm(sim(), QStringLiteral("Demo_NVR"), kAlarmChannel, kDevsimMotion, kDevsimAlarmBegins),
            "devsim raised no motion alarm");
        const auto motionEnds = qScopeGuard([this] {
            DevsimAlarm(sim(), QStringLiteral("Demo_NVR"), kAlarmChannel, kDevsimMotion, kDevsimAlarmEnds);
        });
        // The Event tab's row and the title bar's badge.
        QTRY_COMPARE_WITH_TIMEOUT(events->ui.tableEvent->rowCount(), rowsBefore + 1, kScreenWaitMs);
        QCOMPARE(events->ui.tableEvent->item(0, kEventColDevice)->text(), QStringLiteral("Demo NVR"));
        QCOMPARE(events->ui.tableEvent->item(0, kEventColType)->text(), QStringLiteral("Motion"));
        QCOMPARE(events->ui.tableEvent->item(0, kEventColChannel)->text(), EventChannelText(kAlarmChannel));
        QVERIFY(window->AlarmBadge()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(window->AlarmBadge()->Text(), QString::number(badgeBefore + 1),
                                  kScreenWaitMs);

        // The video pop-up with the camera's changing video.
        QTRY_VERIFY2_WITH_TIMEOUT(popup->isVisible(), "no alarm video pop-up", kScreenWaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(popup, kScreenWaitMs));
        popup->raise();
        auto* popupPanes = popup->findChild<CPaneron*>();
        QVERIFY(popupPanes);
        QVERIFY2(QTest::qWaitFor(
                     [&] { return ShowsChangingVideo(static_cast<QWidget*>(popupPanes->GetHWND(0))); }, 8000),
                 "the alarm pop-up shows no changing video");
        GrabScreen(popup).save(ShotPath(QStringLiteral("day-alarm-popup") + SkinSuffix()));

        // The e-map viewer on the floor's map, the camera's hot spot blinking on the screen.
        QTRY_VERIFY2_WITH_TIMEOUT(viewer->isVisible(), "the e-map viewer did not pop up", kScreenWaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(viewer, kScreenWaitMs));
        viewer->raise();
        QTRY_COMPARE_WITH_TIMEOUT(viewer->view()->currentMapId(), floorId, kScreenWaitMs);
        CMapLabelItem* spot = viewer->view()->currentScene()->item(*DeviceSpotKey(nvrId, 1, kAlarmChannel));
        QVERIFY(spot && spot->isBlinking());
        QVERIFY2(SpotBlinksOnScreen(viewer->view(), spot, 5000), "the camera's hot spot does not blink");
        GrabScreen(viewer).save(ShotPath(QStringLiteral("day-alarm-emap") + SkinSuffix()));

        // The motion ends; the operator closes the pop-ups.
        QVERIFY(
            DevsimAlarm(sim(), QStringLiteral("Demo_NVR"), kAlarmChannel, kDevsimMotion, kDevsimAlarmEnds));
        QTRY_VERIFY_WITH_TIMEOUT(!spot->isBlinking(), kScreenWaitMs);
        viewer->hide();
        QTest::mouseClick(popup->findChild<QToolButton*>(QStringLiteral("close")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kScreenWaitMs);
    }

    // ---- 8. A restricted user made on the Users page logs in and sees only its channels and pages -----

    void restrictedUserSeesOnlyItsChannelsAndPages()
    {
        QVERIFY2(window && nvrId > 0, "needs the NVR of the device list");
        auto* users = OpenPage<CUsersWidget>("User", true);
        QVERIFY(users);
        const auto typeInto = [](QWidget* field, const QString& text) {
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, field->height() / 2));
            QTest::keyClicks(field, text, Qt::NoModifier, 5);
        };
        // Leaves exactly the pages of kGuardPages checked, each box clicked on its indicator.
        const auto checkPages = [&] {
            for (QCheckBox* box : users->menuChecks()) {
                if (box->isChecked() == kGuardPages.contains(box->text()))
                    continue;
                QStyleOptionButton option;
                option.initFrom(box);
                const QRect indicator =
                    box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
                QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
            }
        };
        // The role: live view and playback; the NVR's guarded cameras to watch and to play back.
        QTest::mouseClick(users->ui.btnAddRole, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(users->ui.stackedRight->currentIndex(), 1, kScreenWaitMs);
        checkPages();
        for (CUserDeviceTree* tree : users->rightsTrees(2).mid(0, 2))
            for (int channel : kGuardChannels)
                ClickChannel(tree, nvrId, channel, Qt::Checked);
        typeInto(users->ui.lineName_2, kGuardRole);
        QTest::mouseClick(users->ui.btnSave, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(users->ui.stackedRight->currentIndex(), 0, kScreenWaitMs);
        const QString roleId = XMLRoleInfo::GetRoleId(kGuardRole);
        QVERIFY2(!roleId.isEmpty(), "the role was not stored");

        // The user in that role, with the same cameras.
        QTest::mouseClick(users->ui.btnAddUser, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(users->ui.stackedRight->currentIndex(), 1, kScreenWaitMs);
        const int role = users->ui.comRole_2->findText(kGuardRole);
        QVERIFY(role >= 0);
        users->ui.comRole_2->setCurrentIndex(role);
        checkPages();
        for (CUserDeviceTree* tree : users->rightsTrees(2).mid(0, 2))
            for (int channel : kGuardChannels)
                ClickChannel(tree, nvrId, channel, Qt::Checked);
        typeInto(users->ui.lineName_2, kGuardUser);
        typeInto(users->ui.linePassword_2, kGuardPassword);
        typeInto(users->ui.lineConfirm_2, kGuardPassword);
        SaveShot(QStringLiteral("users"));
        {
            BoxAnswerer boxes; // a refusal would be said in a box
            QTest::mouseClick(users->ui.btnSave, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(users->ui.stackedRight->currentIndex(), 0, kScreenWaitMs);
            QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('\n'))));
        }
        QCOMPARE(XMLUserInfo::GetUserRoleId(kGuardUser), roleId);

        // The title bar's Switch User restarts the program, which asks for a login: the new user's.
        RestartedProgram restarted(session.tree->Root(), QStringLiteral("restarted-user"), kGuardUser,
                                   kGuardPassword);
        BoxAnswerer question({true});
        CTitleBar* title = window->TitleBar();
        WhenWindow([] { return PopupNamed(QStringLiteral("userMenu")); },
                   [](QWidget* menu) { ChooseEntry(menu, Translate("Main.Switch User")); }, kScreenWaitMs);
        QTest::mouseClick(title, Qt::LeftButton, {}, title->Layout().ButtonRect(kBtnUser).center());
        QTRY_VERIFY2_WITH_TIMEOUT(!window->isVisible(), "the switch of user did not end the program",
                                  kScreenWaitMs);
        QCOMPARE(question.texts, QStringList{Translate("Main.Are you sure to switch user now?")});
        QVERIFY2(restarted.WaitForEnd(kProgramWaitMs), "the restarted program left no report");
        restarted.LauncherShot().save(ShotPath(QStringLiteral("day-user-launcher") + SkinSuffix()));
        restarted.LiveShot().save(ShotPath(QStringLiteral("day-user-live") + SkinSuffix()));
        const QSettings seen = restarted.Report();
        QCOMPARE(seen.value("user").toString(), kGuardUser);
        // Only its pages on the launcher, only its cameras in the live page's tree.
        QCOMPARE(seen.value("tiles").toStringList(), (QStringList{"LiveView", "Playback"}));
        QStringList guarded;
        for (int channel : kGuardChannels)
            guarded << QStringLiteral("%1:%2").arg(nvrId).arg(channel);
        QCOMPARE(seen.value("channels").toStringList(), guarded);
        QCOMPARE(seen.value("devices").toStringList(), QStringList{QStringLiteral("Demo NVR")});
        // Its window painted the live page: the tree's rows are not one flat colour.
        QVERIFY2(DistinctColours(restarted.LiveShot(), QRect(), 4) > 20, "the restarted window looked blank");
        QCOMPARE(restarted.ExitCode(), FatherTabWidget::kExitCode);

        // The test's own program stands in for the administrator's seat for the stages that follow.
        ShowAgain();
    }

    // ---- 9. The log viewer finds the day's operations and exports them --------------------------------

    void logViewerFindsAndExportsTheDay()
    {
        QVERIFY2(window && nvrId > 0, "needs the day's device list");
        auto* logs = OpenPage<CLogWidget>("Log", true);
        QVERIFY(logs);
        // The operation log of today (the page's default kind and span).
        QCOMPARE(logs->ui.cmbLogType->currentIndex(), int(kLogOperation));
        QTest::mouseClick(logs->ui.btnSearch, Qt::LeftButton);
        const auto listed = [&] {
            QStringList cells;
            for (int r = 0; r < logs->ui.tableWidget->rowCount(); ++r)
                for (int c = 0; c < logs->ui.tableWidget->columnCount(); ++c)
                    if (const QTableWidgetItem* item = logs->ui.tableWidget->item(r, c))
                        cells << item->text();
            return cells.join(QLatin1Char('\n'));
        };
        // The four devices added (by hand, by search, from the file), and the record plan saved.
        QStringList operations = {Translate("RecordPlan.Edit backup configure!")};
        for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"})
            operations << QStringLiteral("IP:") + QLatin1String(address);
        for (const QString& operation : operations)
            QVERIFY2(
                listed().contains(operation),
                qPrintable(QStringLiteral("the log does not list \"%1\":\n%2").arg(operation, listed())));
        // The operator sees them: the first row's texts on the screen.
        CPortTable* table = logs->ui.tableWidget;
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                const QRect first = table->visualItemRect(table->item(0, 1));
                const QImage shot = GrabScreenOf(table->viewport());
                return !table->isRowHidden(0) && first.isValid() &&
                       DistinctColours(shot, first.intersected(shot.rect()), 2) > 3;
            }(),
            "the listed rows do not show", kScreenWaitMs);
        SaveShot(QStringLiteral("log-viewer"));

        // The alarm log of today lists the stage's motion alarm of the NVR's camera.
        logs->ui.cmbLogType->setCurrentIndex(int(kLogAlarm));
        QTest::mouseClick(logs->ui.btnSearch, Qt::LeftButton);
        const auto alarmListed = [&] {
            for (int r = 0; r < table->rowCount(); ++r) {
                QStringList row;
                for (int c = 0; c < table->columnCount(); ++c)
                    row << (table->item(r, c) ? table->item(r, c)->text() : QString());
                if (row.contains(QStringLiteral("Demo NVR")) && row.contains(Translate("Log.Motion")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            alarmListed(), qPrintable(QStringLiteral("the alarm log does not list the motion:\n") + listed()),
            kScreenWaitMs);
        SaveShot(QStringLiteral("alarm-log"));
        // Back to the operations for the export.
        logs->ui.cmbLogType->setCurrentIndex(int(kLogOperation));
        QTest::mouseClick(logs->ui.btnSearch, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(listed().contains(operations.first()), kScreenWaitMs);

        // Exported to the file the operator names; the question whether to open it is declined.
        const QString file = files.filePath(QStringLiteral("day-log.xml"));
        SetFileChooser([file](QWidget*, const FileChooserRequest&) { return file; });
        const auto noChooser = qScopeGuard([] { SetFileChooser({}); });
        BoxAnswerer boxes({false});
        QTest::mouseClick(logs->ui.btnBackup, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kScreenWaitMs);
        QCOMPARE(boxes.texts[0], Translate("Log.The file has been exported. Is it open now?"));
        QFile exported(file);
        QVERIFY2(exported.open(QIODevice::ReadOnly), qPrintable(file));
        tinyxml2::XMLDocument doc;
        const QByteArray xml = exported.readAll();
        QCOMPARE(doc.Parse(xml.constData(), size_t(xml.size())), tinyxml2::XML_SUCCESS);
        const QString text = QString::fromUtf8(xml);
        for (const QString& operation : operations)
            QVERIFY2(text.contains(operation.toHtmlEscaped()) || text.contains(operation),
                     qPrintable(QStringLiteral("the export does not hold \"%1\"").arg(operation)));
    }

    // ---- 10. The other skin chosen in the system configuration, seen after the restart ---------------

    void otherSkinAfterTheRestart()
    {
        QVERIFY2(window, "needs the main window");
        const int other = session.skin == 2 ? 1 : 2;
        RestartedProgram restarted(session.tree->Root(), QStringLiteral("restarted-skin"),
                                   QStringLiteral("admin"), kPassword);
        // The title bar's settings button: the other skin, saved; the restart question accepted.
        BoxAnswerer question({true});
        bool chosen = false;
        WhenWindow([] { return qobject_cast<CSystemConfig*>(QApplication::activeModalWidget()); },
                   [&](QWidget* dialog) {
                       auto* skins = dialog->findChild<QComboBox*>(QStringLiteral("cmbSkin"));
                       chosen = skins && skins->findData(other) >= 0;
                       if (!chosen) {
                           dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                           return;
                       }
                       skins->setCurrentIndex(skins->findData(other));
                       QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnSave")),
                                         Qt::LeftButton);
                   },
                   kScreenWaitMs);
        CTitleBar* title = window->TitleBar();
        const QPoint setting = title->Layout().ButtonRect(kBtnSetting).center();
        QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, setting);
        QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, setting);
        QVERIFY2(chosen, "the system configuration offers no other skin");
        QCOMPARE(question.texts, QStringList{Translate("Main.Are you restarting?")});
        QTRY_VERIFY2_WITH_TIMEOUT(!window->isVisible(), "the restart did not end the program", kScreenWaitMs);
        QVERIFY2(restarted.WaitForEnd(kProgramWaitMs), "the restarted program left no report");
        const QImage launcher = restarted.LauncherShot();
        launcher.save(ShotPath(QStringLiteral("day-restarted") + SkinSuffix()));
        restarted.LiveShot().save(ShotPath(QStringLiteral("day-restarted-live") + SkinSuffix()));

        // The administrator again, in the other skin, with the day's four devices.
        const QSettings seen = restarted.Report();
        QCOMPARE(seen.value("user").toString(), QStringLiteral("admin"));
        QCOMPARE(seen.value("skin").toInt(), other);
        QCOMPARE(seen.value("devices").toStringList().size(), kFleetSize);
        // The title area and the launcher's tile in the other skin's colours, on the screen.
        const SkinRow& was = kSkins[session.skin == 2 ? 1 : 0];
        const SkinRow& now = kSkins[other == 2 ? 1 : 0];
        QVERIFY(!launcher.isNull());
        QVERIFY2(Distance(launcher.pixel(200, 2), now.background) < 12,
                 "the title area is not in the other skin");
        const QRect tile = seen.value("tile").toRect();
        QVERIFY(!tile.isEmpty());
        const QRgb tileColour = MeanColour(launcher, tile).rgb();
        QVERIFY2(Distance(tileColour, now.background) < Distance(tileColour, was.background),
                 "the launcher is not in the other skin");
        QCOMPARE(restarted.ExitCode(), FatherTabWidget::kExitCode);
        ShowAgain();
    }

    // ---- 11. Lock, exit -----------------------------------------------------------------------------

    void lockThenExit()
    {
        QVERIFY2(window, "needs the main window");
        session.LockAndUnlock(kPassword);
        QVERIFY2(!QTest::currentTestFailed(), "the lock screen failed");
        session.ExitByCloseButton();
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // A restart of the program under test starts this file again: it then runs the program.
    if (int code = 0; RestartedProgram::RunIfRestarted(&code))
        return code;
    TstOperatorDay test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_operator_day.moc"
