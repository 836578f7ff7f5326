// Link-video targets added by real drags on an X server (Xvfb, the pointer moved by xdotool): a camera
// of the live view's device tree (in a window of its own beside the page) and one of the linkage page's
// own tree, each dropped on a preview pane, become rows of the target table. The drag from the page's
// own tree leaves the source being edited and its unsaved switches as they were; choosing another
// source while edits are unsaved asks first, and a refusal keeps the edits.
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CEventCfg.h"
#include "CLoginDeviceTree.h"
#include "COrganizationswnd.h"
#include "CPaneron.h"
#include "CVideoWidget.h"
#include "DataNotifier.h"
#include "EventCfgFixture.h"
#include "LinkageDriving.h"
#include "LiveTreeFinders.h"
#include "QMyLabel.h"
#include "RealDrag.h"
#include "SkinShots.h"
#include "TestWaits.h"

namespace {

constexpr int kDragWaitMs = 15000;
const char kUnsaved[] =
    "EventCfg.The changes to the alarm source being edited are not saved and will be lost. Continue?";

} // namespace

class TstEventCfgDrags : public QObject {
    Q_OBJECT

    std::unique_ptr<EventCfgFixture> fixture;
    std::unique_ptr<CEventCfg> page;
    std::unique_ptr<COrganizationswnd> liveTree;
    int lobby = 0;  // the source's device
    int street = 0; // the device whose cameras are dragged
    QStringList asked;
    bool answer = false;

    QTreeWidget* PageTree() const { return page->DeviceTree()->treeWidget; }
    QTreeWidgetItem* LiveChannel(int devId, int channel) const
    {
        return LiveTreeItem(liveTree->Devicetree, kTreeChannel, devId, channel);
    }
    QWidget* Pane(int pane) const { return page->Preview()->GetVideoWidget(pane)->GetSurfaceLabel(); }
    // A real drag of a tree item onto a preview pane; false when xdotool failed.
    bool DragOnPane(QTreeWidgetItem* item, int pane)
    {
        QTreeWidget* tree = item->treeWidget();
        tree->scrollToItem(item);
        RealDrag drag;
        return drag.Start(tree->viewport(), tree->visualItemRect(item), Pane(pane), Pane(pane)->rect()) &&
               drag.Finish(kDragWaitMs);
    }
    bool EditingLobbyCamera() const { return page->Editor().IsSource(lobby, 0, 0); }

private slots:
    void initTestCase()
    {
        fixture = std::make_unique<EventCfgFixture>();
        lobby = EventCfgFixture::AddDevice("Lobby", "10.0.0.1", 2, 0);
        street = EventCfgFixture::AddDevice("Street", "10.0.0.2", 4, 0);
        QVERIFY(lobby > 0 && street > 0);
        CAppContext* ctx = CAppContext::GetInstance();
        // The trees' icons: an item without one is not dragged.
        ctx->LoadImages();
        ctx->strUserName = QStringLiteral("admin");
        ctx->mapDeviceRight = {{QStringLiteral("admin"), QStringLiteral("admin")}};
        ctx->mapChannelRight = {{QStringLiteral("admin"), QStringLiteral("admin")}};
        CDataManager* mgr = CDataManager::GetInstance();
        for (int id : {lobby, street})
            mgr->SetDeviceLoginState(id, 2);

        page = std::make_unique<CEventCfg>();
        page->SetAskHook([this](const char* key) {
            asked << QString::fromUtf8(key);
            return answer;
        });
        page->setGeometry(0, 0, 1100, 700);
        page->show();
        // The live view's tree in a window of its own, right of the page.
        liveTree = std::make_unique<COrganizationswnd>(1);
        liveTree->setGeometry(1200, 0, 300, 700);
        liveTree->show();
        for (int id : {lobby, street})
            DataNotifier::Instance()->LoginStateChanged(id);
        QVERIFY(QTest::qWaitForWindowExposed(page.get()) && QTest::qWaitForWindowExposed(liveTree.get()));
        liveTree->Devicetree->expandAll();
        QTRY_VERIFY_WITH_TIMEOUT(LiveChannel(street, 3), kScreenWaitMs);
        PageTree()->expandAll();

        // Editing the lobby camera's motion: its linkage switched on, not saved.
        QVERIFY(ChooseLinkSource(page.get(), lobby, 0, kMotionDetect, kScreenWaitMs) >= 0);
        QVERIFY(ClickTabOf(page->Tabs(), 0, kScreenWaitMs));
        const QString notOn = PressLinkSwitches(page.get(), {"btnOpen"});
        QVERIFY2(notOn.isEmpty(), qPrintable(notOn));
        QVERIFY(page->Editor().HasUnsavedChanges());
        QVERIFY(ClickTabOf(page->Tabs(), 1, kScreenWaitMs));
    }

    void cleanupTestCase()
    {
        liveTree.reset();
        page.reset();
        fixture.reset();
    }

    // A camera of the live view's tree dropped on pane 2 is the pane's target.
    void cameraFromTheLiveTree()
    {
        QTreeWidgetItem* camera = LiveChannel(street, 3);
        QVERIFY(camera);
        QVERIFY2(DragOnPane(camera, 1), "xdotool did not run the drag");
        QTRY_COMPARE_WITH_TIMEOUT(page->Targets().RowCount(), 1, kScreenWaitMs);
        const AlarmLinkTarget& target = page->Targets().Row(0);
        QCOMPARE(target.nDevID, street);
        QCOMPARE(int(target.nChannel), 3);
        QCOMPARE(int(target.nWindow), 1);
        QVERIFY(EditingLobbyCamera());
        page->grab().save(ShotPath(QStringLiteral("eventcfg_drag_live")));
    }

    // A camera of the page's own tree dropped on pane 3: the pane's target, and the press that started
    // the drag chose no source: the lobby camera is still edited, its switch still on, and the tree
    // shows it again.
    void cameraFromThePageTreeKeepsTheSource()
    {
        QTreeWidgetItem* camera = LoginTreeItem(PageTree(), NodeChannel, street, 1);
        QVERIFY(camera);
        QVERIFY2(DragOnPane(camera, 2), "xdotool did not run the drag");
        QTRY_COMPARE_WITH_TIMEOUT(page->Targets().RowCount(), 2, kScreenWaitMs);
        QCOMPARE(page->Targets().Row(1).nDevID, street);
        QCOMPARE(int(page->Targets().Row(1).nChannel), 1);
        QCOMPARE(int(page->Targets().Row(1).nWindow), 2);
        QVERIFY(EditingLobbyCamera());
        QVERIFY(page->findChild<QPushButton*>(QStringLiteral("btnOpen"))->isChecked());
        QVERIFY(page->Editor().CurrentItem() && page->Editor().CurrentItem()->nOpen == 1);
        QTRY_COMPARE_WITH_TIMEOUT(PageTree()->currentItem(), LoginTreeItem(PageTree(), NodeChannel, lobby, 0),
                                  kScreenWaitMs);
        QVERIFY(asked.isEmpty());
        page->grab().save(ShotPath(QStringLiteral("eventcfg_drag_own")));
    }

    // A click on another camera while edits are unsaved asks; Cancel keeps the edits and the source,
    // OK drops them and edits the camera clicked.
    void anotherSourceAsksFirst()
    {
        QTreeWidgetItem* other = LoginTreeItem(PageTree(), NodeChannel, street, 0);
        QVERIFY(other);
        PageTree()->scrollToItem(other);
        answer = false;
        QTest::mouseClick(PageTree()->viewport(), Qt::LeftButton, {},
                          PageTree()->visualItemRect(other).center());
        QTRY_COMPARE_WITH_TIMEOUT(asked, QStringList{QLatin1String(kUnsaved)}, kScreenWaitMs);
        QVERIFY(EditingLobbyCamera());
        QCOMPARE(page->Targets().RowCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(PageTree()->currentItem(), LoginTreeItem(PageTree(), NodeChannel, lobby, 0),
                                  kScreenWaitMs);

        answer = true;
        QTest::mouseClick(PageTree()->viewport(), Qt::LeftButton, {},
                          PageTree()->visualItemRect(other).center());
        QTRY_VERIFY_WITH_TIMEOUT(page->Editor().IsSource(street, 0, 0), kScreenWaitMs);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(page->Targets().RowCount(), 0);
        QVERIFY(!page->Editor().HasUnsavedChanges());

        // Nothing edited: the next source is chosen without a question.
        QTreeWidgetItem* third = LoginTreeItem(PageTree(), NodeChannel, street, 2);
        QTest::mouseClick(PageTree()->viewport(), Qt::LeftButton, {},
                          PageTree()->visualItemRect(third).center());
        QTRY_VERIFY_WITH_TIMEOUT(page->Editor().IsSource(street, 2, 0), kScreenWaitMs);
        QCOMPARE(asked.size(), 2);
    }
};

QTEST_MAIN(TstEventCfgDrags)
#include "tst_eventcfg_drags.moc"
