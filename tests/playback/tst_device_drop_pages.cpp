// A device that drops its link and comes back, under the program's pages as the operator has them
// open, against devsim's default fleet on a real X server: the main window on the demo data, its NVR
// logged in, and each page with an item of the NVR selected.
//
// The playback page first: four channels of the NVR ticked and searched, the NVR dropped (devsim's
// "drop") and back; its ticks and its expanded item come back with it and name only items of the
// tree, one more tick and a search ask for the five channels, and a logout of the NVR from the live
// tree leaves no tick behind, and they come back at its next login. Then two ticked DVR cameras, the
// DVR refusing logins and dropped: a search says that the device is not online, and the current item
// waits with the DVR's group. Then Event Config with an NVR camera chosen and its linkage saved: the
// NVR dropped and back: while it is away the pane shows the stored linkage read-only under a line that
// says so; back, the tree keeps its row, its expansion and its current camera, and the pane shows the
// stored linkage, enabled; a change not saved and the NVR dropped again: the change shown under a line
// that says it is not saved, and back, editable with it and saved. Then every page with a device
// tree (live view, Event Config, Users, Record Plan, Tour & Task's task editor, e-map, playback): an
// NVR channel selected in each tree that shows one (the Users page's rights trees show a channel only
// where the role grants it) and a drag of it begun, the NVR dropped and back, repeated
// (ZORVIK_DROP_ROUNDS, 2 by default): every tree's current item and every tick is an item of its
// tree, and a drag whose item the tree deleted no longer names it.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <memory>

#include "AdminSession.h"
#include "BoxAnswerer.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CEMapEditPage.h"
#include "CEventCfg.h"
#include "CLiveViewWidget.h"
#include "CLoginDeviceTree.h"
#include "CPlayBackWidget.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CRealPlayHandle.h"
#include "CRecordPlanWidget.h"
#include "CTaskEditDialog.h"
#include "CTourTaskWidget.h"
#include "CUsersWidget.h"
#include "DataNotifier.h"
#include "DefDateTimeEdit.h"
#include "DeviceTreeBuilder.h"
#include "DevsimFleet.h"
#include "DevsimProcess.h"
#include "FatherTabWidget.h"
#include "HeldLoadMonitor.h"
#include "MyMimeData.h"
#include "ProgramStart.h"
#include "RealDrag.h"
#include "ScratchTree.h"
#include "SkinShots.h"
#include "StartupSteps.h"
#include "TabType.h"
#include "TestWaits.h"
#include "TreeItemDrag.h"

namespace {

const int kNvr = 1; // the demo data's NVR, eight channels, in the root group
const char kNvrName[] = "Demo_NVR";
constexpr int kLoggedIn = 2; // the login table's state of a device logged in
// A drop is noticed and the device logged in again by the program's own rounds: generous bounds for
// a loaded machine.
constexpr int kGoneWithinMs = 30000;
constexpr int kBackWithinMs = 90000;

int Rounds()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZORVIK_DROP_ROUNDS", &ok);
    return ok && n > 0 ? n : 2;
}

// What an item of any of the program's device trees stands for.
DraggedNode NodeOf(const QTreeWidgetItem* item)
{
    if (qobject_cast<CDeviceTreeWidget*>(item->treeWidget())) {
        const DraggedNode node = CDeviceTreeWidget::DraggedNodeOf(item);
        if (node.kind != DraggedNode::Other)
            return node;
    }
    return DeviceTreeBuilder::NodeOf(item);
}

QTreeWidgetItem* NodeItem(QTreeWidget* tree, DraggedNode::Kind kind, int devId, int channel = 0)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const DraggedNode node = NodeOf(*it);
        if (node.kind == kind && node.devId == devId &&
            (kind == DraggedNode::Device || node.channel == channel))
            return *it;
    }
    return nullptr;
}

// Whether the pointer is one of the tree's items (compared, never read).
bool InTree(QTreeWidget* tree, const QTreeWidgetItem* item)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (*it == item)
            return true;
    return false;
}

} // namespace

class TstDeviceDropPages : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchTree> tree;
    DevsimProcess sim;
    std::unique_ptr<FatherTabWidget> window;
    int nvrLogouts = 0; // the program's announcements that the NVR logged out

    template <typename Page> Page* OpenPage(tab_type type)
    {
        window->slot_TabOpen(type, 0);
        Page* page = nullptr;
        (void)QTest::qWaitFor([&] { return (page = window->findChild<Page*>()) != nullptr; }, kScreenWaitMs);
        return page;
    }
    CPlayBackWidget* Playback() { return OpenPage<CPlayBackWidget>(kTabPlayback); }
    bool LoggedIn() { return CDataManager::GetInstance()->GetDeviceLoginState(kNvr) == kLoggedIn; }

    // Drops every link of the NVR and waits until the pane's tree has lost it; what went wrong, or
    // nothing. The NVR answers every login "busy" until Back(): else the retry thread may log it in again
    // before the GUI thread has shown it gone, and the tree's loss is never seen (on a busy machine).
    QString Drop(CPlaybackMenuwnd* pane) { return Drop(pane->Backtree); }
    QString Drop(QTreeWidget* tree)
    {
        const QString name = QLatin1String(kNvrName);
        const QString refused = sim.control(QStringLiteral("fail %1 login 7 1000000").arg(name));
        if (refused != QStringLiteral("OK"))
            return QStringLiteral("devsim did not refuse logins: ") + refused;
        const QString dropped = sim.control(QStringLiteral("drop %1").arg(name));
        if (!dropped.startsWith(QStringLiteral("OK ")) || dropped == QStringLiteral("OK 0"))
            return QStringLiteral("devsim dropped no login: ") + dropped;
        if (!QTest::qWaitFor([&] { return !NodeItem(tree, DraggedNode::Device, kNvr); }, kGoneWithinMs))
            return QStringLiteral("the tree kept the dropped NVR");
        return QString();
    }
    // Lets the NVR log in again and waits until it is logged in and the pane shows its channels.
    bool Back(CPlaybackMenuwnd* pane) { return Back(pane->Backtree); }
    bool Back(QTreeWidget* tree)
    {
        if (sim.control(QStringLiteral("fail %1 login 0").arg(QLatin1String(kNvrName))) !=
            QStringLiteral("OK"))
            return false;
        return QTest::qWaitFor([&] { return LoggedIn() && NodeItem(tree, DraggedNode::Channel, kNvr, 7); },
                               kBackWithinMs);
    }
    // Every tick of the pane names a channel item of its tree whose box is set.
    static QString StaleTick(CPlaybackMenuwnd* pane)
    {
        for (const PlaybackChannelKey& key : pane->CheckedChannels()) {
            QTreeWidgetItem* item = NodeItem(pane->Backtree, DraggedNode::Channel, key.devId, key.channel);
            if (!item || item->checkState(0) != Qt::Checked)
                return QStringLiteral("the tick of %1:%2 names no ticked item")
                    .arg(key.devId)
                    .arg(key.channel);
        }
        for (QTreeWidgetItem* item : pane->CheckedItems())
            if (!InTree(pane->Backtree, item))
                return QStringLiteral("a ticked item is not in the tree");
        return QString();
    }
    // A search of yesterday with the ticked channels; true once every answer came.
    static bool Search(CPlaybackMenuwnd* pane)
    {
        const QDate day = QDate::currentDate().addDays(-1);
        pane->dateTimeEditStart->getDateTime(QDateTime(day, QTime(0, 0)));
        pane->dateTimeEditFinish->getDateTime(QDateTime(day, QTime(23, 59, 59)));
        const int before = pane->CurrentQueryNumber();
        QTest::mouseClick(pane->btnSearch, Qt::LeftButton);
        return QTest::qWaitFor(
            [&] { return pane->CurrentQueryNumber() != before && pane->btnSearch->isEnabled(); }, 60000);
    }

private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        tree = std::make_unique<ScratchTree>();
        MakeDevsimDemoTree(*tree, sim, 1);
        QVERIFY(!QTest::currentTestFailed());
        RegisterRecordTypes();
        connect(DataNotifier::Instance(), &DataNotifier::sig_DeviceLoggedOut, this, [this](int devId, int) {
            if (devId == kNvr)
                ++nvrLogouts;
        });
        StartAdminSession(tree->Bin(), tree->Path(QStringLiteral("Organization/Config.ini")));
        qApp->setStyleSheet(ProgramStyleSheet(CAppContext::GetInstance()));
        window = std::make_unique<FatherTabWidget>();
        HoldLoadMonitor(*window);
        window->resize(1280, 860);
        window->move(0, 0);
        window->RestoreStartPage();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kScreenWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kBackWithinMs);
    }

    void cleanupTestCase()
    {
        if (window) {
            CPlaybackHandle::GetInstance()->StopAll();
            CRealPlayHandle::GetInstance()->CloseAllLiveViews();
            window.reset();
        }
        sim.stop();
        tree.reset();
    }

    void ticksOfTheNvrComeBackWithIt()
    {
        CPlayBackWidget* page = Playback();
        QVERIFY(page);
        CPlaybackMenuwnd* pane = page->DevicePane();
        QVERIFY(Back(pane));
        QTreeWidgetItem* nvr = NodeItem(pane->Backtree, DraggedNode::Device, kNvr);
        nvr->setExpanded(true);
        for (int channel : {1, 2, 3, 4})
            NodeItem(pane->Backtree, DraggedNode::Channel, kNvr, channel)->setCheckState(0, Qt::Checked);
        QVERIFY2(Search(pane), "the search of four channels got no answer");

        const QString dropped = Drop(pane);
        QVERIFY2(dropped.isEmpty(), qPrintable(dropped));
        QVERIFY2(StaleTick(pane).isEmpty(), qPrintable(StaleTick(pane)));
        QVERIFY(pane->CheckedChannels().isEmpty());
        QVERIFY2(Back(pane), "the NVR did not come back");
        QVERIFY2(StaleTick(pane).isEmpty(), qPrintable(StaleTick(pane)));
        QCOMPARE(pane->CheckedChannels().size(), 4);
        QVERIFY(NodeItem(pane->Backtree, DraggedNode::Device, kNvr)->isExpanded());

        // One more tick and a search: the five channels are asked for.
        NodeItem(pane->Backtree, DraggedNode::Channel, kNvr, 6)->setCheckState(0, Qt::Checked);
        QVERIFY2(Search(pane), "the search after the return got no answer");
        QCOMPARE(pane->QueryList().size(), size_t(5));

        // Logged out from the live tree: its ticks leave with it and come back at its login.
        CRealPlayHandle::GetInstance()->LogoutDevice(kNvr);
        QTRY_VERIFY_WITH_TIMEOUT(!NodeItem(pane->Backtree, DraggedNode::Device, kNvr), kGoneWithinMs);
        QVERIFY(pane->CheckedChannels().isEmpty());
        CRealPlayHandle::GetInstance()->LoginDevice(kNvr);
        QVERIFY2(Back(pane), "the NVR did not log in again");
        QCOMPARE(pane->CheckedChannels().size(), 5);
        QVERIFY2(StaleTick(pane).isEmpty(), qPrintable(StaleTick(pane)));
    }

    // The DVR's cameras 1 and 2 ticked, the DVR refusing its next logins and dropped: while it is away
    // the tree shows no tick of it and a search says that the device is not online (not that no channel
    // is ticked); the tree's current item, a DVR camera, waits on the group, never on another device.
    // Once the DVR is back its two ticks and the current item are back, and a search asks for both.
    void aSearchOfTheTicksOfADroppedDeviceSaysItIsNotOnline()
    {
        constexpr int kDvr = 4; // the demo data's DVR, four channels, in the root group
        CPlaybackMenuwnd* pane = Playback()->DevicePane();
        QTRY_VERIFY_WITH_TIMEOUT(NodeItem(pane->Backtree, DraggedNode::Channel, kDvr, 1), kBackWithinMs);
        for (QTreeWidgetItemIterator it(pane->Backtree); *it; ++it)
            if ((*it)->checkState(0) == Qt::Checked)
                (*it)->setCheckState(0, Qt::Unchecked);
        QVERIFY(pane->CheckedChannels().isEmpty());
        NodeItem(pane->Backtree, DraggedNode::Device, kDvr)->setExpanded(true);
        for (int channel : {0, 1})
            NodeItem(pane->Backtree, DraggedNode::Channel, kDvr, channel)->setCheckState(0, Qt::Checked);
        QTreeWidgetItem* group = NodeItem(pane->Backtree, DraggedNode::Device, kDvr)->parent();
        pane->Backtree->setCurrentItem(NodeItem(pane->Backtree, DraggedNode::Channel, kDvr, 1));

        QCOMPARE(sim.control(QStringLiteral("fail Demo_DVR login 2 4")), QStringLiteral("OK"));
        QVERIFY(sim.control(QStringLiteral("drop Demo_DVR")).startsWith(QStringLiteral("OK")));
        QTRY_VERIFY_WITH_TIMEOUT(!NodeItem(pane->Backtree, DraggedNode::Device, kDvr), kGoneWithinMs);
        QVERIFY2(StaleTick(pane).isEmpty(), qPrintable(StaleTick(pane)));
        QCOMPARE(pane->Backtree->currentItem(), group);
        {
            const int before = pane->CurrentQueryNumber();
            BoxAnswerer boxes;
            QTest::mouseClick(pane->btnSearch, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{QStringLiteral("The device is not online!")},
                                      kScreenWaitMs);
            QCOMPARE(pane->CurrentQueryNumber(), before); // nothing asked
            QVERIFY(pane->btnSearch->isEnabled());
        }

        QTRY_VERIFY_WITH_TIMEOUT(NodeItem(pane->Backtree, DraggedNode::Channel, kDvr, 1) &&
                                     pane->CheckedChannels().size() == 2,
                                 kBackWithinMs);
        QVERIFY2(StaleTick(pane).isEmpty(), qPrintable(StaleTick(pane)));
        QCOMPARE(pane->Backtree->currentItem(), NodeItem(pane->Backtree, DraggedNode::Channel, kDvr, 1));
        QVERIFY2(Search(pane), "the search after the DVR came back got no answer");
        QCOMPARE(pane->QueryList().size(), size_t(2));
        for (const VG_Record_Query_Info& q : pane->QueryList())
            QCOMPARE(q.nDeviceId, kDvr);
        for (int channel : {0, 1})
            NodeItem(pane->Backtree, DraggedNode::Channel, kDvr, channel)->setCheckState(0, Qt::Unchecked);
    }

    // Event Config with the NVR expanded, its camera 3 chosen and a linkage saved for it: the NVR drops
    // and comes back. The tree keeps its place (the NVR's row among the group's devices, its expansion,
    // camera 3 current and selected) and the pane shows the stored linkage again, its switches enabled.
    void eventConfigKeepsThePlaceOfADeviceThatCameBack()
    {
        auto* page = OpenPage<CEventCfg>(kTabEventCfg);
        QVERIFY(page);
        window->setCurrentWidget(page);
        QTreeWidget* tree = page->DeviceTree()->treeWidget;
        QVERIFY(Back(tree));
        // Every device of the fleet shown (their logins come in any order).
        QTRY_VERIFY_WITH_TIMEOUT(NodeItem(tree, DraggedNode::Channel, 4, 1), kBackWithinMs);
        QTreeWidgetItem* nvr = NodeItem(tree, DraggedNode::Device, kNvr);
        QTreeWidgetItem* group = nvr->parent();
        const auto devicesOfGroup = [&] {
            QList<int> ids;
            for (int i = 0; i < group->childCount(); ++i)
                if (NodeOf(group->child(i)).kind == DraggedNode::Device)
                    ids << NodeOf(group->child(i)).devId;
            return ids;
        };
        // The NVR last but one in the group, so a return at the end shows.
        if (group->indexOfChild(nvr) == group->childCount() - 1)
            DeviceTreeBuilder::MoveItem(nvr, group, 0);
        const QList<int> order = devicesOfGroup();
        QVERIFY(order.size() >= 2);
        for (int i = 0; i < group->childCount(); ++i)
            group->child(i)->setExpanded(false);
        nvr->setExpanded(true);
        QTreeWidgetItem* camera = NodeItem(tree, DraggedNode::Channel, kNvr, 2);
        tree->scrollToItem(camera);
        QVERIFY(RealClick(tree->viewport()->mapToGlobal(tree->visualItemRect(camera).center())));
        QTRY_VERIFY_WITH_TIMEOUT(page->Editor().IsSource(kNvr, 2, 0) && page->TypeList()->isEnabled(),
                                 kScreenWaitMs);
        QCOMPARE(tree->currentItem(), camera);
        // A stored linkage: the type's alarm on, its e-map and sound on, its snapshots off.
        const QStringList on{"btnOpen", "btnEmap", "btnSound"};
        for (const QString& name : QStringList{"btnOpen", "btnEmap", "btnPicture", "btnSound"}) {
            auto* button = page->findChild<QPushButton*>(name);
            QVERIFY(button);
            if (button->isChecked() != on.contains(name))
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page->Editor().HasUnsavedChanges(), kScreenWaitMs);
        const int row = page->TypeList()->currentRow();

        const QString dropped = Drop(tree);
        QVERIFY2(dropped.isEmpty(), qPrintable(dropped));
        // While it is away: its stored linkage, read-only, and a line that says why.
        auto* away = page->findChild<QLabel*>(QStringLiteral("labLinkState"));
        QVERIFY(away);
        QTRY_VERIFY_WITH_TIMEOUT(away->isVisible(), kScreenWaitMs);
        QVERIFY(page->Editor().IsSource(kNvr, 2, 0));
        for (const QString& name : QStringList{"btnOpen", "btnEmap", "btnPicture", "btnSound", "btnSave"}) {
            auto* button = page->findChild<QPushButton*>(name);
            QVERIFY2(!button->isEnabled(), qPrintable(name));
            QVERIFY2(name == "btnSave" || button->isChecked() == on.contains(name), qPrintable(name));
        }
        // For a look by eye: the screen once it shows the drop, then the return (two grabs alike,
        // bounded).
        const auto settledShot = [&] {
            QImage shot = GrabScreen(window.get());
            (void)QTest::qWaitFor(
                [&] {
                    QTest::qWait(150);
                    QImage now = GrabScreen(window.get());
                    const bool settled = now == shot;
                    shot = std::move(now);
                    return settled;
                },
                kScreenWaitMs);
            return shot;
        };
        QVERIFY(settledShot().save(ShotPath(QStringLiteral("eventcfg_device_away"))));
        QVERIFY2(Back(tree), "the NVR did not come back");
        QTRY_VERIFY_WITH_TIMEOUT(page->TypeList()->isEnabled() && !away->isVisible(), kScreenWaitMs);
        nvr = NodeItem(tree, DraggedNode::Device, kNvr);
        QCOMPARE(devicesOfGroup(), order);
        QVERIFY(nvr->isExpanded());
        for (int i = 0; i < group->childCount(); ++i)
            QVERIFY(group->child(i) == nvr || !group->child(i)->isExpanded());
        camera = NodeItem(tree, DraggedNode::Channel, kNvr, 2);
        QCOMPARE(tree->currentItem(), camera);
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{camera});
        QVERIFY(page->Editor().IsSource(kNvr, 2, 0));
        QCOMPARE(page->TypeList()->currentRow(), row);
        for (const QString& name : QStringList{"btnOpen", "btnEmap", "btnPicture", "btnSound"}) {
            auto* button = page->findChild<QPushButton*>(name);
            QVERIFY2(button->isEnabled(), qPrintable(name));
            QVERIFY2(button->isChecked() == on.contains(name), qPrintable(name));
        }
        QVERIFY(settledShot().save(ShotPath(QStringLiteral("eventcfg_device_back"))));

        // Snapshots switched on and not saved, and the NVR drops again: the change stays in sight, under
        // a line that says it is not saved; back, it is editable with the change, and Save stores it.
        auto* picture = page->findChild<QPushButton*>(QStringLiteral("btnPicture"));
        auto* save = page->findChild<QPushButton*>(QStringLiteral("btnSave"));
        QTest::mouseClick(picture, Qt::LeftButton);
        QVERIFY(picture->isChecked() && page->Editor().HasUnsavedChanges());
        const QString droppedAgain = Drop(tree);
        QVERIFY2(droppedAgain.isEmpty(), qPrintable(droppedAgain));
        QTRY_VERIFY_WITH_TIMEOUT(away->isVisible(), kScreenWaitMs);
        QCOMPARE(away->text(), QStringLiteral("The device is offline: the changes shown are not saved and "
                                              "cannot be changed or saved until it is back."));
        QVERIFY(picture->isChecked() && !picture->isEnabled() && !save->isEnabled());
        QVERIFY(settledShot().save(ShotPath(QStringLiteral("eventcfg_device_away_changed"))));
        QVERIFY2(Back(tree), "the NVR did not come back again");
        QTRY_VERIFY_WITH_TIMEOUT(page->TypeList()->isEnabled() && !away->isVisible(), kScreenWaitMs);
        QCOMPARE(tree->currentItem(), NodeItem(tree, DraggedNode::Channel, kNvr, 2));
        QVERIFY(page->Editor().IsSource(kNvr, 2, 0) && page->Editor().HasUnsavedChanges());
        for (const QString& name : QStringList{"btnOpen", "btnEmap", "btnPicture", "btnSound", "btnSave"}) {
            auto* button = page->findChild<QPushButton*>(name);
            QVERIFY2(button->isEnabled(), qPrintable(name));
            // The stored switches, and the snapshots' switch on.
            const bool expected = name == "btnPicture" || on.contains(name);
            QVERIFY2(name == "btnSave" || button->isChecked() == expected, qPrintable(name));
        }
        QVERIFY(settledShot().save(ShotPath(QStringLiteral("eventcfg_device_back_changed"))));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page->Editor().HasUnsavedChanges(), kScreenWaitMs);
        const int16_t type = page->Editor().CurrentItem()->GetKind();
        CDataManager* data = CDataManager::GetInstance();
        data->LockAlarmLinks();
        const AlarmLinkEntry* stored = data->GetAlarmLinkStore().FindEntry(kNvr, 2, 0);
        const AlarmLinkItem* item = stored ? stored->FindItem(type) : nullptr;
        const int capture = item ? item->nCapture : -1;
        data->UnlockAlarmLinks();
        QCOMPARE(capture, 1);
    }

    void everyPageTakesDropsWithItsItemsSelected()
    {
        // Each page opened (Tour & Task's device tree lives in its task editor, a window of its own).
        QList<QPair<QString, QWidget*>> pages{
            {QStringLiteral("live view"), OpenPage<CLiveViewWidget>(kTabLiveView)},
            {QStringLiteral("Event Config"), OpenPage<CEventCfg>(kTabEventCfg)},
            {QStringLiteral("Users"), OpenPage<CUsersWidget>(kTabUsers)},
            {QStringLiteral("Record Plan"), OpenPage<CRecordPlanWidget>(kTabRecordPlan)},
            {QStringLiteral("e-map"), OpenPage<CEMapEditPage>(kTabEmap)},
            {QStringLiteral("playback"), Playback()}};
        QVERIFY(OpenPage<CTourTaskWidget>(kTabTourTask));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* editor = qobject_cast<CTaskEditDialog*>(w))
                pages.append({QStringLiteral("Tour & Task's editor"), editor});
        QCOMPARE(pages.size(), 7);
        for (const auto& page : std::as_const(pages))
            QVERIFY2(page.second, qPrintable(page.first));
        CPlaybackMenuwnd* pane = Playback()->DevicePane();
        // The trees of a page that show the NVR's channel 3.
        const auto treesOf = [](QWidget* page) {
            QList<QTreeWidget*> found;
            for (QTreeWidget* t : page->findChildren<QTreeWidget*>())
                if (NodeItem(t, DraggedNode::Channel, kNvr, 2))
                    found << t;
            return found;
        };

        for (int round = 0; round < Rounds(); ++round) {
            QVERIFY2(Back(pane), qPrintable(QStringLiteral("round %1: the NVR is not logged in").arg(round)));
            // In every tree an NVR channel is the current item, and a drag of it has begun.
            QList<QTreeWidget*> trees;
            QStringList names; // the page of each tree
            QStringList without;
            const bool all = QTest::qWaitFor(
                [&] {
                    trees.clear();
                    names.clear();
                    without.clear();
                    for (const auto& page : std::as_const(pages)) {
                        const QList<QTreeWidget*> found = treesOf(page.second);
                        // The Users page shows a right kind's channels only once a role grants them.
                        if (found.isEmpty() && page.first != QStringLiteral("Users"))
                            without << page.first;
                        trees << found;
                        for (QTreeWidget* t : found)
                            names << page.first + QLatin1Char('/') + t->objectName();
                    }
                    return without.isEmpty();
                },
                kBackWithinMs);
            QVERIFY2(all,
                     qPrintable(QStringLiteral("no NVR channel in: ") + without.join(QStringLiteral(", "))));
            if (round == 0)
                qInfo("trees that show the NVR: %s", qPrintable(names.join(QStringLiteral(", "))));
            std::vector<std::unique_ptr<MyMimeData>> drags;
            for (QTreeWidget* t : std::as_const(trees)) {
                QTreeWidgetItem* item = NodeItem(t, DraggedNode::Channel, kNvr, 2);
                t->setCurrentItem(item);
                drags.emplace_back(NewTreeItemDragData(t, item, QStringLiteral("2")));
            }
            QCoreApplication::processEvents();

            const int logoutsBefore = nvrLogouts;
            const QString dropped = Drop(pane);
            QVERIFY2(dropped.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(dropped)));
            // The program announced the NVR's logout to every page.
            QTRY_VERIFY_WITH_TIMEOUT(nvrLogouts > logoutsBefore, kGoneWithinMs);
            // Back again: whatever the drop made each tree delete, it has deleted by now.
            QVERIFY2(Back(pane),
                     qPrintable(QStringLiteral("round %1: the NVR did not come back").arg(round)));
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (QTreeWidget* t : std::as_const(trees))
                        if (!NodeItem(t, DraggedNode::Channel, kNvr, 2))
                            return false;
                    return true;
                }(),
                kBackWithinMs);
            QStringList kept;
            for (int i = 0; i < trees.size(); ++i)
                if (drags[size_t(i)]->GetItem() == NodeItem(trees[i], DraggedNode::Channel, kNvr, 2))
                    kept << names[i];
            qInfo("round %d: trees that kept the NVR's items: %s", round,
                  qPrintable(kept.join(QStringLiteral(", "))));
            for (int i = 0; i < trees.size(); ++i) {
                QTreeWidget* t = trees[i];
                const QString where = QStringLiteral("round %1, %2").arg(round).arg(names[i]);
                QVERIFY2(!t->currentItem() || InTree(t, t->currentItem()), qPrintable(where));
                QVERIFY2(!drags[size_t(i)]->GetItem() || InTree(t, drags[size_t(i)]->GetItem()),
                         qPrintable(where + QStringLiteral(": the drag names a deleted item")));
            }
            QVERIFY2(StaleTick(pane).isEmpty(), qPrintable(StaleTick(pane)));
        }
        QVERIFY2(Back(pane), "the NVR did not come back");
    }
};

QTEST_MAIN(TstDeviceDropPages)
#include "tst_device_drop_pages.moc"
