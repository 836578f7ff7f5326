// An alarm of a camera reaches the operator, in-process on a real X server against devsim, from a new
// installation's first session on (wizard, login, the recorder entered through the Devices page's add
// dialog). The motion linkage of the recorder's first camera is set on the alarm linkage page with the
// mouse: the source in its tree, the type, the Open, Capture and Sound switches, two cameras dragged
// from the live view's tree (in a window of its own) onto the Link Video tab's panes, with short stay
// times and a preset, and the armed period drawn on today's
// day bar around now; then saved. An alarm raised on devsim then gives the event row, the badge count,
// the pop-up with changing live video in the two panes until their stay ends, the preset call on the
// device, the snapshot files and the alarm sound. With the period redrawn away from now, the same alarm
// gives the alarm-log row and the event row only. The skin comes from ZORVIK_TEST_SKIN (1 dark, the
// default; 2 light); screenshots are left beside the test binary (alarme2e-*-dark.png, -light.png).
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <atomic>

#include "AlarmDriving.h"
#include "AlarmLinkItem.h"
#include "AlarmLogRows.h"
#include "AlarmService.h"
#include "CAlarmEventDialog.h"
#include "CAlarmHandle.h"
#include "CAlarmVideoDlg.h"
#include "CDefenceTimeWidget.h"
#include "CDeviceTreeWidget.h"
#include "CEventCfg.h"
#include "CEventWidget.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CLiveViewWidget.h"
#include "CLoginDeviceTree.h"
#include "COrganizationswnd.h"
#include "CPaneron.h"
#include "CPortTable.h"
#include "CTimeWidget.h"
#include "CVideoWidget.h"
#include "ChildTabWidget.h"
#include "EventListRules.h"
#include "FirstSession.h"
#include "LinkTargetRules.h"
#include "LivePanes.h"
#include "LiveTreeFinders.h"
#include "QMyLabel.h"
#include "RealDrag.h"
#include "SkinShots.h"

namespace {

const QString kPassword = QStringLiteral("Zorvik#2026");
const char kNvr[] = "Demo_NVR"; // devsim's control name of the fleet's recorder
constexpr int kSourceChannel = 0;
// The linked cameras and their panes, stay times (the shortest the table takes, and one more) and
// presets (0: none).
struct LinkedPane {
    int channel;
    int pane;
    int staySeconds;
    int preset;
};
constexpr LinkedPane kLinked[] = {{1, 0, 5, 3}, {2, 1, 6, 0}};
constexpr int kSettleMs = 1500; // how long an alarm that must change nothing is given to change something

} // namespace

class TstAlarmE2e : public QObject {
    Q_OBJECT

    FirstSession session;
    const SkinRow* skin = &kSkins[0];
    int nvrId = 0;
    std::atomic<int> motionEnds{0};
    CEventCfg* linkage = nullptr;
    CEventWidget* events = nullptr;
    // The day bars and cells the armed period was drawn on, for redrawing it.
    QList<QPair<int, QPair<int, int>>> drawn; // day -> first and last cell

    CAppContext* ctx() { return CAppContext::GetInstance(); }
    QString Shot(const QString& name) const
    {
        return ShotPath(QStringLiteral("alarme2e-%1-%2").arg(name, QLatin1String(skin->name)));
    }
    QString Control(const QString& command) { return session.sim.control(command.arg(QLatin1String(kNvr))); }
    // Raises (or ends) motion on the source channel until a login of the program hears it (the login
    // opens its alarm channel just after it answers).
    bool Motion(int status)
    {
        return DevsimAlarm(session.sim, QLatin1String(kNvr), kSourceChannel, kDevsimMotion, status);
    }
    int PtzCount()
    {
        const QString answer = Control(QStringLiteral("ptzcount %1"));
        return answer.startsWith(QLatin1String("OK ")) ? answer.mid(3).toInt() : -1;
    }
    QStringList Pictures() const
    {
        return QDir(session.DataPath(QStringLiteral("Picture")))
            .entryList({QStringLiteral("*.jpg"), QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
    }
    CAlarmVideoDlg* Popup() const { return session.window->findChild<CAlarmVideoDlg*>(); }
    QWidget* PopupPane(int pane) const
    {
        auto* panes = Popup()->findChild<CPaneron*>();
        return panes ? static_cast<QWidget*>(panes->GetHWND(pane)) : nullptr;
    }
    bool AlarmPaneLive(int pane)
    {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* w = ctx()->GetAlarmWndState(pane);
        return w && w->nState == 1 && w->lDevID == nvrId;
    }
    bool AlarmPaneIdle(int pane)
    {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* w = ctx()->GetAlarmWndState(pane);
        return w && w->nState == 0;
    }
    int EventRows() const { return events->ui.tableEvent->rowCount(); }
    int UnhandledAlarms() { return ctx()->nEventCount[1].load(); }

    // The saved linkage item of motion on the source, copied from the store (null when none).
    std::unique_ptr<AlarmLinkItem> StoredMotionItem()
    {
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->LockAlarmLinks();
        std::unique_ptr<AlarmLinkItem> copy;
        if (AlarmLinkEntry* entry =
                mgr->GetAlarmLinkStore().FindEntry(nvrId, kSourceChannel, kLinkVideoChannel))
            if (AlarmLinkItem* item = entry->FindItem(int16_t(kMotionDetect)))
                copy.reset(item->Clone());
        mgr->UnlockAlarmLinks();
        return copy;
    }

    void ClickTab(QTabWidget* tabs, int index) { QVERIFY(ClickTabOf(tabs, index, kScreenWaitMs)); }

    // Edits a cell of the target table through its delegate's editor, as the operator does: a double
    // click opens the editor, the keys go into it, Return commits.
    void EditCell(int row, int column, const QString& keys)
    {
        QTableWidget* table = linkage->TargetTable();
        const QRect cell = table->visualRect(table->model()->index(row, column));
        const auto editor = [table]() -> QWidget* {
            for (QWidget* w : table->viewport()->findChildren<QWidget*>())
                if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
                    return w;
            return nullptr;
        };
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY_WITH_TIMEOUT(editor(), kScreenWaitMs);
        QWidget* edit = editor();
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
        QTest::keyClicks(edit, keys);
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!editor(), kScreenWaitMs);
    }

    // A stroke of the mouse on a day bar over the cells first to last: pressed at the start of the
    // first, released at the start of the cell after the last (a stroke takes the cells from the
    // pressed one up to, not including, the one under the release).
    static void Stroke(CTimeWidget* bar, int firstCell, int lastCell)
    {
        const DayPeriods::BarGeometry g = bar->Bar();
        const auto at = [&](int cell) {
            return QPoint(g.left + cell * g.CellWidth() + 1, bar->height() - 4);
        };
        QTest::mousePress(bar, Qt::LeftButton, {}, at(firstCell));
        for (int cell = firstCell + 1; cell <= lastCell + 1; ++cell)
            QTest::mouseMove(bar, at(cell));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at(lastCell + 1));
    }

    // Draws the armed period with the mouse: first the whole week (a new item is armed all week) is
    // erased, a stroke over each day; then today from an hour before now to an hour after it (into
    // tomorrow's bar when that passes midnight).
    void DrawPeriodAroundNow(CDefenceTimeWidget* week)
    {
        constexpr int kCellSeconds = 900, kCells = 96;
        for (int day = 0; day < DefenceWeek::kDays; ++day) {
            CTimeWidget* bar = week->DayBar(day);
            QVERIFY(bar->Bar().Usable());
            const DayPeriods::BarGeometry g = bar->Bar();
            QVERIFY(bar->IsCellSet(g.left + 1));
            Stroke(bar, 0, kCells - 1);
            for (int cell = 0; cell < kCells; ++cell)
                QVERIFY(!bar->IsCellSet(g.left + cell * g.CellWidth() + 1));
        }
        const QDateTime now = QDateTime::currentDateTime();
        const int today = now.date().dayOfWeek() % 7;
        const int second = now.time().msecsSinceStartOfDay() / 1000;
        const int first = qMax(0, (second - 3600) / kCellSeconds);
        const int last = (second + 3600) / kCellSeconds;
        drawn.clear();
        drawn.append({today, {first, qMin(last, kCells - 1)}});
        if (last >= kCells)
            drawn.append({(today + 1) % 7, {0, last - kCells}});
        for (const auto& d : drawn) {
            CTimeWidget* bar = week->DayBar(d.first);
            QVERIFY(bar->Bar().Usable());
            Stroke(bar, d.second.first, d.second.second);
            for (int cell : {d.second.first, d.second.second}) {
                const DayPeriods::BarGeometry g = bar->Bar();
                QVERIFY(bar->IsCellSet(g.left + cell * g.CellWidth() + 1));
            }
        }
    }

    // Erases what DrawPeriodAroundNow drew with a stroke over it, and draws an hour twelve hours away
    // from now on today's bar instead.
    void MovePeriodAwayFromNow(CDefenceTimeWidget* week)
    {
        for (const auto& d : drawn) {
            CTimeWidget* bar = week->DayBar(d.first);
            Stroke(bar, d.second.first, d.second.second);
            const DayPeriods::BarGeometry g = bar->Bar();
            QVERIFY(!bar->IsCellSet(g.left + d.second.first * g.CellWidth() + 1));
        }
        const QDateTime now = QDateTime::currentDateTime();
        const int cell = ((now.time().msecsSinceStartOfDay() / 1000 + 12 * 3600) % 86400) / 900;
        const int first = qMin(cell, 96 - 4);
        Stroke(week->DayBar(now.date().dayOfWeek() % 7), first, first + 3);
    }

private slots:
    void initTestCase()
    {
        const int style = FirstSession::SkinFromEnvironment();
        skin = &kSkins[style == 2 ? 1 : 0];
        SoundLines::Install();
        session.Start(style, 0);
        QVERIFY(!QTest::currentTestFailed());
        // The ends of the source's motion as the program takes them (on the message pump's thread).
        QObject::connect(
            AlarmService::Instance(), &AlarmService::sig_deviceAlarm, AlarmService::Instance(),
            [this](DeviceAlarmNotice n) {
                if (n.channel == kSourceChannel && n.kind == kMotionDetect && n.state == 0)
                    ++motionEnds;
            },
            Qt::DirectConnection);
        session.RunWizard(kPassword);
        QVERIFY(!QTest::currentTestFailed());
        session.RunLogin(kPassword);
        QVERIFY(!QTest::currentTestFailed());
        session.ShowMain();
        QVERIFY(!QTest::currentTestFailed());
        // The operator's alarm settings: the pop-up comes up, every alarm that begins is logged, the
        // floating badge is shown.
        ctx()->bPopDialog = true;
        ctx()->bAcceptAll = true;
        ctx()->bEventDialog = true;
        session.window->RefreshEventDialog();
    }

    void cleanupTestCase()
    {
        session.Stop();
        SoundLines::Remove();
    }

    // The recorder, entered through the add dialog, logs in.
    void recorderAddedThroughTheAddDialog()
    {
        session.OpenFromLauncher("Device", false);
        QTRY_VERIFY_WITH_TIMEOUT(session.window->currentWidget()->objectName() ==
                                     QStringLiteral("CDevicesWidgetClass"),
                                 kScreenWaitMs);
        QWidget* devices = session.window->currentWidget();
        auto* online = devices->findChild<QLabel*>(QStringLiteral("numOnlineCDevices"));
        auto* add = devices->findChild<QAbstractButton*>(QStringLiteral("btnAdd"));
        QVERIFY(online && add);
        DeviceEntry nvr = session.FleetEntries().first();
        QCOMPARE(nvr.name, QStringLiteral("Demo NVR"));
        nvr.type = 4; // NVR
        AddDevicesThroughDialog(add, {nvr});
        QVERIFY(!QTest::currentTestFailed());
        nvrId = FirstSession::DeviceIdAt(nvr.address, nvr.port);
        QVERIFY(nvrId > 0);
        QTRY_COMPARE_WITH_TIMEOUT(online->text(), QStringLiteral("1"), kScreenWaitMs);
    }

    // The motion linkage of camera 1, set with the mouse on the linkage page and saved.
    void motionLinkageSetOnThePage()
    {
        QVERIFY(nvrId > 0);
        // The live view in a window of its own at the screen's right: its tree is where the operator
        // takes the cameras from.
        session.OpenFromLauncher("LiveView", true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CLiveViewWidget*>(session.window->currentWidget()),
                                 kScreenWaitMs);
        auto* live = qobject_cast<CLiveViewWidget*>(session.window->currentWidget());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        session.window->sloself_tabDrag(session.window->currentIndex(),
                                        screen.topRight() + QPoint(-200, 300));
        ChildTabWidget* liveWindow = session.window->SecondaryWindow(0);
        QVERIFY(liveWindow);
        QTRY_VERIFY_WITH_TIMEOUT(liveWindow->isVisible(), kScreenWaitMs);
        liveWindow->setGeometry(screen.right() - 420, screen.top() + 60, 400, screen.height() - 120);
        QVERIFY(QTest::qWaitForWindowExposed(liveWindow, kScreenWaitMs));
        liveWindow->raise();
        QTreeWidget* liveTree = live->DeviceTree()->Devicetree;
        const auto liveCamera = [&](int channel) {
            return LiveTreeItem(liveTree, kTreeChannel, nvrId, channel);
        };
        QTRY_VERIFY_WITH_TIMEOUT(liveCamera(kLinked[0].channel) && liveCamera(kLinked[1].channel),
                                 kScreenWaitMs);

        session.OpenFromLauncher("EventConfig", true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CEventCfg*>(session.window->currentWidget()), kScreenWaitMs);
        linkage = qobject_cast<CEventCfg*>(session.window->currentWidget());

        // The source and the type: the recorder's first camera in the page's tree, motion.
        const int motionRow = ChooseLinkSource(linkage, nvrId, kSourceChannel, kMotionDetect, kScreenWaitMs);
        QVERIFY(motionRow >= 0);

        // The switches: the linkage on, snapshots, the sound.
        ClickTab(linkage->Tabs(), 0);
        const QString notOn = PressLinkSwitches(linkage, {"btnOpen", "btnPicture", "btnSound"});
        QVERIFY2(notOn.isEmpty(), qPrintable(notOn));
        QVERIFY(linkage->RowMark(motionRow)->isVisible());

        // Link Video: two cameras of the recorder dragged from the live view's tree onto two panes with
        // the mouse, then their stay times and the preset.
        ClickTab(linkage->Tabs(), 1);
        liveTree->expandAll();
        for (const LinkedPane& p : kLinked) {
            QTreeWidgetItem* camera = liveCamera(p.channel);
            QVERIFY(camera);
            liveTree->scrollToItem(camera);
            QWidget* pane = linkage->Preview()->GetVideoWidget(p.pane)->GetSurfaceLabel();
            const int rows = linkage->TargetTable()->rowCount();
            RealDrag drag;
            QVERIFY(drag.Start(liveTree->viewport(), liveTree->visualItemRect(camera), pane, pane->rect()));
            QVERIFY2(drag.Finish(kScreenWaitMs), "xdotool did not run the drag");
            QTRY_COMPARE_WITH_TIMEOUT(linkage->TargetTable()->rowCount(), rows + 1, kScreenWaitMs);
        }
        QVERIFY(linkage->Editor().IsSource(nvrId, kSourceChannel, 0));
        QTableWidget* table = linkage->TargetTable();
        QCOMPARE(table->rowCount(), int(std::size(kLinked)));
        for (int row = 0; row < table->rowCount(); ++row) {
            const LinkedPane& p = kLinked[row];
            QCOMPARE(table->item(row, LinkTargetTable::ColWindow)->text(), QString::number(p.pane + 1));
            QCOMPARE(table->item(row, LinkTargetTable::ColChannel)->text(), QString::number(p.channel + 1));
            EditCell(row, LinkTargetTable::ColStay, QString::number(p.staySeconds));
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(table->item(row, LinkTargetTable::ColStay)->text(), QString::number(p.staySeconds));
            if (p.preset != 0) {
                EditCell(row, LinkTargetTable::ColPreset, QString::number(p.preset));
                if (QTest::currentTestFailed())
                    return;
                QCOMPARE(table->item(row, LinkTargetTable::ColPreset)->text(), QString::number(p.preset));
            }
        }

        // Defence Time: the armed period drawn around now.
        ClickTab(linkage->Tabs(), 2);
        DrawPeriodAroundNow(linkage->DefenceTab());
        if (QTest::currentTestFailed())
            return;

        const int noticesBefore = EventCfgNotices().size();
        QTest::mouseClick(linkage->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        QCOMPARE(EventCfgNotices().mid(noticesBefore), QStringList{SavedText()});
        const std::unique_ptr<AlarmLinkItem> saved = StoredMotionItem();
        QVERIFY(saved);
        QCOMPARE(int(saved->nOpen), 1);
        QCOMPARE(int(saved->nCapture), 1);
        QCOMPARE(int(saved->nSound), 1);
        QVERIFY(CAlarmHandle::IsArmedAt(*saved, QDateTime::currentDateTime()));
        int targets = 0;
        AlarmLinkTarget t;
        for (int more = saved->GetFirstTarget(&t); more == 0; more = saved->GetNextTarget(&t), ++targets) {
            const LinkedPane& p = kLinked[t.nWindow == kLinked[0].pane ? 0 : 1];
            QCOMPARE(int(t.nWindow), p.pane);
            QCOMPARE(int(t.nDevID), nvrId);
            QCOMPARE(int(t.nChannel), p.channel);
            QCOMPARE(int(t.nStayTime), p.staySeconds);
            QCOMPARE(int(t.nPreset), p.preset);
        }
        QCOMPARE(targets, int(std::size(kLinked)));
        QVERIFY(QFileInfo(session.DataPath(QStringLiteral("alarmlink.xml"))).size() > 0);
    }

    // The armed alarm: the event row, the badge, the pop-up with live video in both panes until their
    // stay ends, the preset call, the snapshots and the sound.
    void armedAlarmReachesTheOperator()
    {
        QVERIFY(linkage);
        // The event list in a tab of its own, where the operator watches it.
        session.OpenFromLauncher("Event", true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CEventWidget*>(session.window->currentWidget()), kScreenWaitMs);
        events = qobject_cast<CEventWidget*>(session.window->currentWidget());
        QCOMPARE(EventRows(), 0);
        QVERIFY(Popup() && !Popup()->isVisible());
        const int ptzBefore = PtzCount();
        QVERIFY(ptzBefore >= 0);
        const int soundsBefore = SoundLines::Lines().size();
        const size_t logBefore = AlarmLogRows().size();

        QVERIFY(Motion(kDevsimAlarmBegins));
        // The event row and the badge.
        QTRY_COMPARE_WITH_TIMEOUT(EventRows(), 1, kScreenWaitMs);
        QTableWidget* rows = events->ui.tableEvent;
        QCOMPARE(rows->item(0, kEventColDevice)->text(), QStringLiteral("Demo NVR"));
        QCOMPARE(rows->item(0, kEventColType)->text(), QStringLiteral("Motion"));
        QCOMPARE(rows->item(0, kEventColChannel)->text(), EventChannelText(kSourceChannel));
        QCOMPARE(AlarmLogRows().size(), logBefore + 1);
        QCOMPARE(UnhandledAlarms(), 1);
        CAlarmEventDialog* badge = session.window->AlarmBadge();
        QVERIFY(badge->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(badge->Text(), QStringLiteral("1"), kScreenWaitMs);

        // The pop-up with the two cameras' live video, changing on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(Popup()->isVisible(), kScreenWaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(Popup(), kScreenWaitMs));
        for (const LinkedPane& p : kLinked) {
            QTRY_VERIFY_WITH_TIMEOUT(AlarmPaneLive(p.pane), kScreenWaitMs);
            QVERIFY2(QTest::qWaitFor([&] { return ShowsChangingVideo(PopupPane(p.pane)); }, 4000),
                     qPrintable(QStringLiteral("pane %1 shows no changing video").arg(p.pane)));
        }
        const QImage popupShot = GrabScreen(Popup());
        popupShot.save(Shot(QStringLiteral("popup")));
        for (const LinkedPane& p : kLinked) {
            const QRect pane =
                RectIn(PopupPane(p.pane), Popup())
                    .translated(Popup()->geometry().topLeft() - Popup()->frameGeometry().topLeft());
            QVERIFY2(DistinctColours(popupShot, pane, 2) > 40, "the pop-up's screenshot shows the video");
        }

        // The device took the preset call of the first camera; the snapshots are on disk; the sound
        // played.
        QTRY_COMPARE_WITH_TIMEOUT(PtzCount(), ptzBefore + 1, kScreenWaitMs);
        const QStringList ptz = Control(QStringLiteral("lastptz %1")).split(QLatin1Char(' '));
        QCOMPARE(ptz.value(1), QString::number(kLinked[0].channel));
        QCOMPARE(ptz.value(3), QString::number(kLinked[0].preset));
        QTRY_COMPARE_WITH_TIMEOUT(Pictures().size(), int(std::size(kLinked)), kScreenWaitMs);
        const QStringList pictures = Pictures();
        for (const LinkedPane& p : kLinked) {
            const QString tag = QStringLiteral("_%1]").arg(p.channel + 1);
            QVERIFY2(std::any_of(pictures.begin(), pictures.end(),
                                 [&](const QString& f) { return f.contains(tag); }),
                     qPrintable(pictures.join(QLatin1Char(' '))));
        }
        for (const QString& file : pictures)
            QVERIFY(QFileInfo(session.DataPath(QStringLiteral("Picture/") + file)).size() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(SoundLines::Lines().size(), soundsBefore + 1, kScreenWaitMs);

        // Each pane closes when its stay has passed, and shows no video any more.
        for (const LinkedPane& p : kLinked) {
            QTRY_VERIFY_WITH_TIMEOUT(AlarmPaneIdle(p.pane), (p.staySeconds + 15) * 1000);
            QVERIFY(QTest::qWaitFor([&] { return !ShowsChangingVideo(PopupPane(p.pane)); }, 4000));
        }
        // The device ends the motion; the program holds a motion alarm for a while after it began, so a
        // new one can begin only once the program has ended it.
        QVERIFY(Motion(kDevsimAlarmEnds));
        QTRY_VERIFY_WITH_TIMEOUT(motionEnds.load() == 1, kScreenWaitMs);
    }

    // The period moved away from now: the same alarm gives the log and event rows, nothing else.
    void alarmOutsideThePeriodIsOnlyLogged()
    {
        QVERIFY(events);
        // The operator closes the pop-up and moves the period on the linkage page.
        QTest::mouseClick(Popup()->findChild<QToolButton*>(QStringLiteral("close")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!Popup()->isVisible(), kScreenWaitMs);
        QTabBar* pages = session.window->tabBar();
        QTest::mouseClick(pages, Qt::LeftButton, {},
                          pages->tabRect(session.window->indexOf(linkage)).center());
        QTRY_VERIFY_WITH_TIMEOUT(linkage->isVisible(), kScreenWaitMs);
        ClickTab(linkage->Tabs(), 2);
        MovePeriodAwayFromNow(linkage->DefenceTab());
        const int noticesBefore = EventCfgNotices().size();
        QTest::mouseClick(linkage->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        QCOMPARE(EventCfgNotices().mid(noticesBefore), QStringList{SavedText()});
        const std::unique_ptr<AlarmLinkItem> saved = StoredMotionItem();
        QVERIFY(saved && saved->nOpen == 1);
        QVERIFY(!CAlarmHandle::IsArmedAt(*saved, QDateTime::currentDateTime()));
        QVERIFY(!CAlarmHandle::IsArmedAt(*saved, QDateTime::currentDateTime().addSecs(120)));

        const int ptzBefore = PtzCount();
        const int picturesBefore = Pictures().size();
        const int soundsBefore = SoundLines::Lines().size();
        const size_t logBefore = AlarmLogRows().size();
        const int rowsBefore = EventRows();
        QVERIFY(Motion(kDevsimAlarmBegins));
        QTRY_COMPARE_WITH_TIMEOUT(EventRows(), rowsBefore + 1, kScreenWaitMs);
        QCOMPARE(AlarmLogRows().size(), logBefore + 1);
        QCOMPARE(events->ui.tableEvent->item(0, kEventColType)->text(), QStringLiteral("Motion"));
        QTRY_COMPARE_WITH_TIMEOUT(session.window->AlarmBadge()->Text(), QStringLiteral("2"), kScreenWaitMs);
        // The filter hands a link on before the log row, so what a link would start has started by now;
        // the device's answers and the files get a moment more.
        QTest::qWait(kSettleMs);
        QVERIFY(!Popup()->isVisible());
        for (const LinkedPane& p : kLinked)
            QVERIFY(AlarmPaneIdle(p.pane));
        QCOMPARE(PtzCount(), ptzBefore);
        QCOMPARE(Pictures().size(), picturesBefore);
        QCOMPARE(SoundLines::Lines().size(), soundsBefore);
        QVERIFY(Motion(kDevsimAlarmEnds));

        // The event list as the operator sees it, with both rows.
        QTest::mouseClick(pages, Qt::LeftButton, {},
                          pages->tabRect(session.window->indexOf(events)).center());
        QTRY_VERIFY_WITH_TIMEOUT(events->isVisible(), kScreenWaitMs);
        QTableWidget* rows = events->ui.tableEvent;
        for (int row = 0; row < EventRows(); ++row) {
            const QRect cells = rows->visualItemRect(rows->item(row, kEventColType))
                                    .united(rows->visualItemRect(rows->item(row, kEventColChannel)));
            // Nothing lies over the row.
            QCOMPARE(QApplication::widgetAt(rows->viewport()->mapToGlobal(cells.center())), rows->viewport());
            const QRect inPage = cells.translated(rows->viewport()->mapTo(events, QPoint(0, 0)));
            // The screen shows the page as it paints itself, and the row carries text.
            QImage list;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             list = GrabScreenOf(events);
                             const QImage painted =
                                 events->grab().toImage().convertToFormat(QImage::Format_RGB32);
                             return ChangedShare(list, painted) < 0.05;
                         },
                         kScreenWaitMs),
                     "the screen does not show the event list");
            QVERIFY2(PixelsUnlike(list, inPage, list.pixel(inPage.right() - 2, inPage.top() + 2), 100) > 40,
                     qPrintable(QStringLiteral("event row %1 shows no text").arg(row)));
            if (row + 1 == EventRows())
                list.save(Shot(QStringLiteral("events")));
        }
    }

private:
    // The lines of the notices the linkage page shows, newest last, whole: a notice resting in the
    // title strip shortens its caption to fit, and keeps the whole text in its tool tip.
    QStringList EventCfgNotices() const
    {
        QStringList lines;
        for (CHintDialog* hint : linkage->findChildren<CHintDialog*>())
            for (const QPushButton* line : hint->textButtons())
                lines << line->toolTip();
        return lines;
    }
    QString SavedText() const { return Translate("EventCfg.Alarm scheme is saved sucessfully."); }
};

QTEST_MAIN(TstAlarmE2e)
#include "tst_alarm_e2e.moc"
