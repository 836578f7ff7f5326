// A tour cycling the live page's panes, in-process on a real X server against devsim, from a new
// installation's first session on: the recorder entered through the Devices page's add dialog, a plan
// of two tasks built on the Tour & Task page (its cameras dropped from the task dialog's device tree on
// the dialog's panes), the plan chosen in the live page's tour combo and its tour button pressed. The
// two tasks show two sets of the recorder's cameras in different panes of the same four-pane split, so
// each pane's pixels tell which set is up: video that changes in the set's panes, the empty pane
// background in the others; the window records name the channels. Each set holds for the task's time,
// then the other takes over, and back. Stopping the tour closes its panes. The skin comes from
// ZORVIK_TEST_SKIN (1 dark, the default; 2 light); screenshots are left beside the test binary
// (toure2e-*-dark.png, -light.png). Then the same tour beside the operator's own video of the same
// cameras on another page of the split, with one camera the operator may not watch: the split buttons
// show the tour's split, every pane of a task plays or says why, and nothing a task said outlives it.
#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include "CDeviceTreeWidget.h"
#include "CIconButton.h"
#include "CLiveViewWidget.h"
#include "CLoginDeviceTree.h"
#include "CMonitorToolBar.h"
#include "CPaneron.h"
#include "CRealPlayHandle.h"
#include "CTaskEditDialog.h"
#include "CTasksWidget.h"
#include "CTourTaskWidget.h"
#include "CVideoWidget.h"
#include "ChannelRights.h"
#include "DevsimBars.h"
#include "FirstSession.h"
#include "LivePanes.h"
#include "ModalDriver.h"
#include "MyMimeData.h"
#include "QMyLabel.h"
#include "SkinShots.h"
#include "TourDriving.h"
#include "UserRights.h"

namespace {

const QString kPassword = QStringLiteral("Zorvik#2026");
constexpr int kTaskSeconds = 10;
constexpr int kStaySeconds = 5;
// The two camera sets: the recorder's channel shown in each pane of the task's four.
const QList<PaneChannel> kSetA = {{0, 0}, {1, 1}};
const QList<PaneChannel> kSetB = {{2, 2}, {3, 3}};

} // namespace

class TestTourE2e : public QObject {
    Q_OBJECT

    FirstSession session;
    const SkinRow* skin = &kSkins[0];
    int nvrId = 0;
    CLiveViewWidget* live = nullptr;

    CAppContext* ctx() const { return CAppContext::GetInstance(); }
    QString Shot(const QString& name) const
    {
        return ShotPath(QStringLiteral("toure2e-") + name + QLatin1Char('-') + QLatin1String(skin->name));
    }

    // The live page's pane surface.
    QWidget* Surface(int pane) const
    {
        auto* panes = live->findChild<CPaneron*>();
        return panes ? static_cast<QWidget*>(panes->GetHWND(pane)) : nullptr;
    }
    TourPanes Panes() const
    {
        return TourPanes(nvrId, [this](int pane) { return Surface(pane); });
    }
    bool SetUp(const QList<PaneChannel>& set) const { return Panes().SetUp(set); }
    bool Idle(const QList<PaneChannel>& set) const { return Panes().Idle(set); }

private slots:
    void initTestCase()
    {
        const int style = FirstSession::SkinFromEnvironment();
        skin = &kSkins[style == 2 ? 1 : 0];
        session.StartToMainWindow(style, 0, kPassword);
        QVERIFY(!QTest::currentTestFailed());
    }

    void cleanupTestCase() { session.Stop(); }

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
        nvr.type = 4; // NVR
        AddDevicesThroughDialog(add, {nvr});
        QVERIFY(!QTest::currentTestFailed());
        nvrId = FirstSession::DeviceIdAt(nvr.address, nvr.port);
        QVERIFY(nvrId > 0);
        QTRY_COMPARE_WITH_TIMEOUT(online->text(), QStringLiteral("1"), kScreenWaitMs);
    }

    // The plan of two tasks, built on the Tour & Task page and saved.
    void tourBuiltOnThePage()
    {
        QVERIFY(nvrId > 0);
        session.OpenFromLauncher("TourTask", true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CTourTaskWidget*>(session.window->currentWidget()),
                                 kScreenWaitMs);
        auto* page = qobject_cast<CTourTaskWidget*>(session.window->currentWidget());
        QTest::mouseClick(page->AddButton(), Qt::LeftButton);
        QCOMPARE(page->PlanList()->count(), 1);
        page->PlanList()->currentItem()->setText(QStringLiteral("Two sets"));
        CTasksWidget* tasks = page->Tasks();
        CTaskEditDialog* dialog = tasks->EditDialog();
        const QList<std::pair<QString, QList<PaneChannel>>> taskSets = {{QStringLiteral("Set A"), kSetA},
                                                                        {QStringLiteral("Set B"), kSetB}};
        for (const auto& [name, set] : taskSets) {
            WhenWindow([dialog]() -> QWidget* { return dialog->isVisible() ? dialog : nullptr; },
                       [&, name = name, set = set](QWidget*) {
                           QTRY_VERIFY_WITH_TIMEOUT(dialog->Tree()->treeWidget->topLevelItemCount() > 0,
                                                    5000);
                           dialog->Tree()->treeWidget->expandAll();
                           FillTask(dialog, nvrId, name, set, kTaskSeconds, kStaySeconds);
                           if (dialog->isVisible())
                               dialog->reject();
                       });
            QTest::mouseClick(qobject_cast<QPushButton*>(tasks->Widgets()[0]), Qt::LeftButton);
        }
        QCOMPARE(tasks->Widgets().size(), 3);
        session.window->repaint();
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("page")));

        XMLPlan* plan = CDataManager::GetInstance()->GetMonitorScheme().FindPlanByName("Two sets");
        QVERIFY(plan);
        QCOMPARE(plan->Tasks().Size(), size_t(2));
        for (int t = 0; t < 2; ++t) {
            const XMLTask* task = plan->Tasks().At(size_t(t));
            QCOMPARE(task->nTime, kTaskSeconds);
            QCOMPARE(task->nWindows, 4);
            for (const PaneChannel& p : t == 0 ? kSetA : kSetB) {
                QCOMPARE(task->GetWindow(p.pane)->GetChannelCount(), 1);
                QCOMPARE(task->GetWindow(p.pane)->Channels().At(0)->nChannelNo, p.channel);
            }
        }
    }

    // The tour started on the live page shows set A, then set B after the task time, then set A
    // again; stopping it closes the panes.
    void tourCyclesThePanes()
    {
        QVERIFY(nvrId > 0);
        session.OpenFromLauncher("LiveView", true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CLiveViewWidget*>(session.window->currentWidget()),
                                 kScreenWaitMs);
        live = qobject_cast<CLiveViewWidget*>(session.window->currentWidget());
        auto* combo = live->findChild<QComboBox*>(QStringLiteral("cmbTourPlan"));
        auto* button = live->findChild<QPushButton*>(QStringLiteral("btnTourPlan"));
        QVERIFY(combo && button);
        QTRY_VERIFY_WITH_TIMEOUT(combo->findText(QStringLiteral("Two sets")) >= 0, kScreenWaitMs);
        combo->setCurrentIndex(combo->findText(QStringLiteral("Two sets")));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        QCOMPARE(ctx()->GetRunState().bTourRunning, 1);

        // Set A: its panes play and show video, the others are empty.
        QVERIFY(QTest::qWaitFor([&] { return SetUp(kSetA) && Idle(kSetB); }, 5000));
        QElapsedTimer clock;
        clock.start();
        for (const PaneChannel& p : kSetA)
            QVERIFY2(WaitLiveVideo(0, p.pane, Surface(p.pane), 8000), qPrintable(QString::number(p.pane)));
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("setA")));
        QCOMPARE(Panes().WaitShown(kSetA, kSetB, 8000), QString());

        // Set B takes over after the task time (steps are a second apart), and set A after it.
        QVERIFY(QTest::qWaitFor([&] { return SetUp(kSetB); }, (kTaskSeconds + 3) * 1000));
        const qint64 aShown = clock.restart();
        QVERIFY2(aShown >= (kTaskSeconds - 2) * 1000 && aShown <= (kTaskSeconds + 2) * 1000,
                 qPrintable(QString::number(aShown)));
        QVERIFY(Idle(kSetA));
        for (const PaneChannel& p : kSetB)
            QVERIFY2(WaitLiveVideo(0, p.pane, Surface(p.pane), 8000), qPrintable(QString::number(p.pane)));
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("setB")));
        QCOMPARE(Panes().WaitShown(kSetB, kSetA, 8000), QString());

        QVERIFY(QTest::qWaitFor([&] { return SetUp(kSetA); }, (kTaskSeconds + 3) * 1000));
        const qint64 bShown = clock.elapsed();
        QVERIFY2(bShown >= (kTaskSeconds - 2) * 1000 && bShown <= (kTaskSeconds + 2) * 1000,
                 qPrintable(QString::number(bShown)));
        QVERIFY(Idle(kSetB));

        // Stopped: the tour's panes close and the record of the running tour is cleared.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isChecked());
        QCOMPARE(ctx()->GetRunState().bTourRunning, 0);
        QVERIFY(QTest::qWaitFor([&] { return Idle(kSetA) && Idle(kSetB); }, 5000));
        QTest::qWait(1500); // a step that would still run would reopen a pane within a second
        QVERIFY(Idle(kSetA) && Idle(kSetB));
    }

    // The operator watches set B's cameras in panes of their own on a 16-pane split (on another page
    // of the tour's 4-pane split) and may not watch camera 1. The running tour shows its split in the
    // split buttons; set B's panes play the cameras the operator also watches (one stream for both),
    // pane 1 says why it shows nothing while its task runs, and no tour pane keeps any text once its
    // task or the tour is over; the operator's own panes play on.
    void tourBesideTheOperatorsOwnVideo()
    {
        QVERIFY(live);
        auto* bar = live->findChild<CMonitorToolBar*>();
        auto* combo = live->findChild<QComboBox*>(QStringLiteral("cmbTourPlan"));
        auto* button = live->findChild<QPushButton*>(QStringLiteral("btnTourPlan"));
        QVERIFY(bar && combo && button && !button->isChecked());
        QTest::mouseClick(bar->ui().btnSixteenFrame, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(bar->ui().btnSixteenFrame->isChecked(), kScreenWaitMs);

        const XMLPlan* plan = CDataManager::GetInstance()->GetMonitorScheme().FindPlanByName("Two sets");
        QVERIFY(plan);
        const int stream = plan->Tasks().At(1)->GetWindow(kSetB.first().pane)->Channels().At(0)->nSubStream;
        constexpr int kOwnPane = 8; // set B's pane p is watched in pane 8 + p as well
        for (const PaneChannel& p : kSetB)
            CRealPlayHandle::GetInstance()->OpenLiveView(nvrId, p.channel, stream, kOwnPane + p.pane,
                                                         WND_KIND_LIVE_USER);
        for (const PaneChannel& p : kSetB)
            QVERIFY2(WaitLiveVideo(0, kOwnPane + p.pane, Surface(kOwnPane + p.pane), 20000),
                     qPrintable(QString::number(kOwnPane + p.pane)));

        const ChannelRightsMap all = ctx()->mapChannelRight;
        const auto restore = qScopeGuard([this, all] {
            ctx()->mapChannelRight = all;
            ctx()->BuildRightsMap();
        });
        ChannelRightsMap some;
        for (int channel : {0, 2, 3})
            some.insert(ChannelRights::Key(nvrId, channel), QStringLiteral("1"));
        ctx()->mapChannelRight = some;
        ctx()->BuildRightsMap();

        const auto text = [this](int pane) {
            auto* label = qobject_cast<QMyLabel*>(Surface(pane));
            return label ? label->OverlayText() : QStringLiteral("?");
        };
        const auto redOn = [this](int pane) {
            const QImage shot = GrabScreenOf(Surface(pane));
            return RedPixels(shot, shot.rect());
        };
        const QString refusal = Translate(UserRights::NoPreviewRightKey());
        combo->setCurrentIndex(combo->findText(QStringLiteral("Two sets")));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(
            bar->ui().btnFourFrame->isChecked() && !bar->ui().btnSixteenFrame->isChecked(), kScreenWaitMs);

        // Set A: pane 0 plays, pane 1 says why it does not.
        QVERIFY2(WaitLiveVideo(0, 0, Surface(0), 8000), "pane 0");
        QTRY_COMPARE_WITH_TIMEOUT(text(1), refusal, kScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(redOn(1) > 100, kScreenWaitMs);
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("beside-setA")));

        // Set B: its panes play the streams the operator's panes play; pane 1's text went with set A.
        QVERIFY(QTest::qWaitFor([&] { return SetUp(kSetB); }, (kTaskSeconds + 3) * 1000));
        for (const PaneChannel& p : kSetB)
            QVERIFY2(WaitLiveVideo(0, p.pane, Surface(p.pane), 8000), qPrintable(QString::number(p.pane)));
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("beside-setB")));
        QTRY_COMPARE_WITH_TIMEOUT(text(1), QString(), kScreenWaitMs);

        // Back to set A, then stopped: no tour pane keeps a text, the operator's panes play on.
        QTRY_COMPARE_WITH_TIMEOUT(text(1), refusal, (kTaskSeconds + 5) * 1000);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isChecked());
        for (int pane = 0; pane < 4; ++pane)
            QTRY_COMPARE_WITH_TIMEOUT(text(pane), QString(), kScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(redOn(1) < 5, kScreenWaitMs);
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("beside-stopped")));
        for (const PaneChannel& p : kSetB)
            QVERIFY(LivePanePlaying(0, kOwnPane + p.pane));
    }
};

QTEST_MAIN(TestTourE2e)
#include "tst_tour_e2e.moc"
