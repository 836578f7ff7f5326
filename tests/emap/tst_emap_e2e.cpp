// The e-map as an operator uses it, in-process on a real X server against devsim, from a new
// installation's first session on: the recorder entered through the Devices page, its first camera's
// motion linked to the e-map on the linkage page, two pictures added on the E-Map page through the
// add-picture dialog, a map built from the first with two cameras, an alarm input and a link to the
// second, and saved; the file read again as a restarted client reads it. Then a motion alarm raised
// on devsim pops up the viewer, switches it from the second map to the first and blinks the camera's
// hot spot (pixels); a click on the camera opens its live video in the pop-up (pixels change), a
// second click closes it; the camera playing in a pane of the live page plays in the pop-up too; the
// recorder's link dropped while the pop-up plays shows the loss there until it plays again; the
// recorder deleted on the Devices page takes its hot spots with it. The skin comes from
// ZORVIK_TEST_SKIN (1 dark, the default; 2 light); screenshots are left beside the test binary
// (emape2e-*-dark.png, -light.png).
#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>
#include <tinyxml2.h>

#include "AlarmDriving.h"
#include "AlarmLinkItem.h"
#include "BoxAnswerer.h"
#include "CDevicesWidget.h"
#include "CEMapDlg.h"
#include "CEMapEditPage.h"
#include "CEditMapSources.h"
#include "CEventCfg.h"
#include "CIconButton.h"
#include "CInitLanguage.h"
#include "CLiveViewWidget.h"
#include "CLoginDeviceTree.h"
#include "CMapPictureDrag.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CPortTable.h"
#include "CRealPlayHandle.h"
#include "CViewDialog.h"
#include "DeviceTreeBuilder.h"
#include "EmapFile.h"
#include "FileChooser.h"
#include "FirstSession.h"
#include "LivePanes.h"
#include "MyMimeData.h"
#include "SkinShots.h"
#include "TreeItemDrag.h"

namespace {

const QString kPassword = QStringLiteral("Zorvik#2026");
const QString kNvr = QStringLiteral("Demo_NVR"); // devsim's control name of the fleet's recorder
const QColor kFloorColour(70, 150, 90), kYardColour(60, 80, 170);

} // namespace

class TstEmapE2e : public QObject {
    Q_OBJECT

    FirstSession session;
    const SkinRow* skin = &kSkins[0];
    int nvrId = 0;
    int floorId = 0, yardId = 0;
    CEMapEditPage* editor = nullptr;

    CAppContext* ctx() { return CAppContext::GetInstance(); }
    CEMapDlg* Viewer() const { return session.window->EmapDialog(); }
    QString Shot(const QString& name) const
    {
        return ShotPath(QStringLiteral("emape2e-%1-%2").arg(name, QLatin1String(skin->name)));
    }
    bool Motion(int status) { return DevsimAlarm(session.sim, kNvr, 0, kDevsimMotion, status); }
    QTreeWidgetItem* TreeItem(QTreeWidget* tree, int kind, int channel)
    {
        return LoginTreeItem(tree, kind, nvrId, channel);
    }
    // The screen position of a hot spot's label on a view.
    static QPoint SpotOnScreen(CMapView* view, const CMapLabelItem* item)
    {
        return view->viewport()->mapToGlobal(view->mapFromScene(item->pos()) + QPoint(20, -8));
    }
private slots:
    void initTestCase()
    {
        const int style = FirstSession::SkinFromEnvironment();
        skin = &kSkins[style == 2 ? 1 : 0];
        session.StartToMainWindow(style, 0, kPassword);
        QVERIFY(!QTest::currentTestFailed());
        // The operator's alarm settings: an alarm linked to the e-map pops the viewer up.
        ctx()->bPopEmap = true;
        ctx()->bAcceptAll = true;
        session.tree->MakeDir(QStringLiteral("pictures"));
        QVERIFY(DrawMapPicture(session.tree->Path(QStringLiteral("pictures/floor.png")), kFloorColour));
        QVERIFY(DrawMapPicture(session.tree->Path(QStringLiteral("pictures/yard.png")), kYardColour));
    }

    void cleanupTestCase() { session.Stop(); }

    void recorderAdded()
    {
        session.OpenFromLauncher("Device", false);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CDevicesWidget*>(session.window->currentWidget()),
                                 kScreenWaitMs);
        auto* devices = qobject_cast<CDevicesWidget*>(session.window->currentWidget());
        DeviceEntry nvr = session.FleetEntries().first();
        nvr.type = 4;
        AddDevicesThroughDialog(devices->findChild<QAbstractButton*>(QStringLiteral("btnAdd")), {nvr});
        QVERIFY(!QTest::currentTestFailed());
        nvrId = FirstSession::DeviceIdAt(nvr.address, nvr.port);
        QVERIFY(nvrId > 0);
        QTRY_COMPARE_WITH_TIMEOUT(devices->findChild<QLabel*>(QStringLiteral("numOnlineCDevices"))->text(),
                                  QStringLiteral("1"), kScreenWaitMs);
    }

    // Motion on the first camera, linked to the e-map with the mouse on the linkage page.
    void motionLinkedToTheEmap()
    {
        QVERIFY(nvrId > 0);
        session.OpenFromLauncher("EventConfig", true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CEventCfg*>(session.window->currentWidget()), kScreenWaitMs);
        auto* linkage = qobject_cast<CEventCfg*>(session.window->currentWidget());
        QVERIFY(ChooseLinkSource(linkage, nvrId, 0, kMotionDetect, kScreenWaitMs) >= 0);
        QVERIFY(ClickTabOf(linkage->Tabs(), 0, kScreenWaitMs));
        const QString notOn = PressLinkSwitches(linkage, {"btnOpen", "btnEmap"});
        QVERIFY2(notOn.isEmpty(), qPrintable(notOn));
        BoxAnswerer boxes;
        QTest::mouseClick(linkage->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->LockAlarmLinks();
        AlarmLinkEntry* entry = mgr->GetAlarmLinkStore().FindEntry(nvrId, 0, kLinkVideoChannel);
        AlarmLinkItem* item = entry ? entry->FindItem(int16_t(kMotionDetect)) : nullptr;
        const bool linked = item && item->nEmap == 1 && item->nOpen == 1;
        mgr->UnlockAlarmLinks();
        QVERIFY(linked);
    }

    // Two pictures added through the dialog; the first made a map with two cameras, an alarm input and
    // a link to the second, dropped from the page's device tree and picture list; saved.
    void mapBuiltAndSaved()
    {
        session.OpenFromLauncher("E_Map", true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CEMapEditPage*>(session.window->currentWidget()),
                                 kScreenWaitMs);
        editor = qobject_cast<CEMapEditPage*>(session.window->currentWidget());
        const auto shot = [this](QWidget* dialog) {
            dialog->grab().save(Shot(QStringLiteral("addpicture")));
        };
        for (const auto& [file, name] :
             {std::pair{"floor.png", "Ground floor"}, std::pair{"yard.png", "Yard"}})
            QVERIFY(AddMapPicture(editor,
                                  session.tree->Path(QStringLiteral("pictures/") + QLatin1String(file)),
                                  QLatin1String(name), shot));
        QListWidget* list = editor->pictureList();
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, kScreenWaitMs);
        floorId = EmapInt(static_cast<CMyListWidgetItem*>(list->item(0))->element(), "id");
        yardId = EmapInt(static_cast<CMyListWidgetItem*>(list->item(1))->element(), "id");
        QCOMPARE(floorId, 10001);
        QCOMPARE(yardId, 10002);
        // The yard's map first (it stays without hot spots), then the floor's.
        // A person's double click starts with a click: the list opens the map on the double click
        // that follows.
        for (int row : {1, 0}) {
            OpenMapOfRow(editor, row);
            QTRY_COMPARE_WITH_TIMEOUT(editor->view()->currentMapId(), row == 0 ? floorId : yardId,
                                      kScreenWaitMs);
        }
        QCOMPARE(editor->m_leMapName->text(), QStringLiteral("Ground floor"));

        QTreeWidget* tree = editor->deviceTree()->treeWidget;
        QTRY_VERIFY_WITH_TIMEOUT(TreeItem(tree, NodeChannel, 1) && TreeItem(tree, NodeAlarmIn, 0),
                                 kScreenWaitMs);
        CMapView* view = editor->view();
        const QPoint centre = view->viewport()->rect().center();
        const struct {
            int kind, channel;
            QPoint at;
        } drops[] = {{NodeChannel, 0, centre + QPoint(-150, -60)},
                     {NodeChannel, 1, centre + QPoint(120, -60)},
                     {NodeAlarmIn, 0, centre + QPoint(-150, 90)}};
        for (const auto& d : drops) {
            const std::unique_ptr<MyMimeData> drag(
                NewTreeItemDragData(tree, TreeItem(tree, d.kind, d.channel), QStringLiteral("2")));
            QVERIFY(view->dropData(drag.get(), d.at));
        }
        CMapPictureDrag link(yardId);
        link.SetSource(list);
        QVERIFY(view->dropData(&link, centre + QPoint(120, 90)));
        QCOMPARE(view->currentScene()->itemMap().size(), 4);
        QTest::qWait(200);
        QImage page = GrabScreenOf(editor);
        page.save(Shot(QStringLiteral("editor")));
        // The floor's picture fills the view; the four hot spots sit on it with their dark labels.
        const QRect viewRect = RectIn(view, editor);
        QVERIFY(PixelsNear(page, viewRect, kFloorColour.rgb(), 30) >
                viewRect.width() * viewRect.height() / 4);
        for (CMapLabelItem* spot : view->currentScene()->itemMap()) {
            const QPoint at = view->mapTo(editor, view->mapFromScene(spot->pos()));
            QVERIFY(PixelsUnlike(page, QRect(at + QPoint(12, -16), QSize(30, 12)), kFloorColour.rgb(), 60) >
                    50);
        }
        QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
        QVERIFY(!editor->isChanged());
    }

    // The saved file, read as a restarted client reads it: both pictures, both maps, the floor's four
    // hot spots.
    void reopenedAfterRestart()
    {
        QVERIFY(editor);
        CEMapEditPage reopened;
        QCOMPARE(reopened.pictureList()->count(), 2);
        QVERIFY(reopened.switchMapScene(reopened.document()->FindPicture(floorId)));
        QCOMPARE(reopened.view()->currentScene()->itemMap().size(), 4);
        // The viewer read the file at the save.
        QTreeWidget* tree = Viewer()->tree();
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Ground floor"));
        QCOMPARE(tree->topLevelItem(1)->childCount(), 4);
    }

    // Motion on the camera pops the viewer up, switches it from the yard to the floor and blinks the
    // camera's hot spot.
    void alarmBlinksAndSwitchesTheMap()
    {
        CEMapDlg* viewer = Viewer();
        viewer->onTreeItemClicked(viewer->tree()->topLevelItem(0));
        QCOMPARE(viewer->view()->currentMapId(), yardId);
        QVERIFY(!viewer->isVisible());
        QVERIFY(Motion(kDevsimAlarmBegins));
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isVisible(), kScreenWaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QTRY_COMPARE_WITH_TIMEOUT(viewer->view()->currentMapId(), floorId, kScreenWaitMs);
        CMapLabelItem* camera = viewer->view()->currentScene()->item(*DeviceSpotKey(nvrId, 1, 0));
        QVERIFY(camera && camera->isBlinking());
        // On the screen: the floor's picture, and the camera's label yellow, then green.
        QTest::qWait(300);
        const QImage shown = GrabScreenOf(viewer->view()->viewport());
        QVERIFY(PixelsNear(shown, shown.rect(), kFloorColour.rgb(), 30) > shown.width() * shown.height() / 4);
        QVERIFY(SpotBlinksOnScreen(viewer->view(), camera, 5000));
        GrabScreen(viewer).save(Shot(QStringLiteral("alarm")));
        QVERIFY(Motion(kDevsimAlarmEnds));
        QTRY_VERIFY_WITH_TIMEOUT(!camera->isBlinking(), kScreenWaitMs);
    }

    // A click on the camera opens its live video in the pop-up; the pictures change; a second click
    // closes it.
    void cameraClickOpensLiveVideo()
    {
        CEMapDlg* viewer = Viewer();
        QVERIFY(viewer->isVisible());
        CMapView* view = viewer->view();
        CMapLabelItem* camera = view->currentScene()->item(*DeviceSpotKey(nvrId, 1, 0));
        const QPoint at = view->viewport()->mapFromGlobal(SpotOnScreen(view, camera));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        CViewDialog* popup = view->popup();
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kScreenWaitMs);
        CPlayWndInfo* rec = ctx()->GetEmapWndState(1);
        {
            const auto lock = CAppContext::LockWndStates();
            QCOMPARE(rec->nState, 1);
            QCOMPARE(rec->lDevID, nvrId);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!popup->Frame().isNull(), kScreenWaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // A picture on the screen (the test picture's many colours), then pictures that change.
        QImage first;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         first = GrabScreenOf(popup);
                         return DistinctColours(first, first.rect(), 4) > 20;
                     },
                     kScreenWaitMs),
                 "the pop-up shows no picture");
        QVERIFY(QTest::qWaitFor([&] { return ChangedShare(first, GrabScreenOf(popup)) > 0.02; }, 10000));
        GrabScreen(viewer).save(Shot(QStringLiteral("live")));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kScreenWaitMs);
        const auto lock = CAppContext::LockWndStates();
        QCOMPARE(rec->nState, 0);
    }

    // The camera plays in a pane of the live page on the stream the pop-up asks for: a click on it on
    // the map plays in the pop-up as well, from the one open stream, and the live pane plays on.
    void cameraLiveElsewherePlaysInThePopup()
    {
        CEMapDlg* viewer = Viewer();
        viewer->hide(); // the live page in sight first
        session.OpenFromLauncher("LiveView", true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CLiveViewWidget*>(session.window->currentWidget()),
                                 kScreenWaitMs);
        auto* panes = session.window->currentWidget()->findChild<CPaneron*>();
        QVERIFY(panes);
        auto* pane = static_cast<QWidget*>(panes->GetHWND(0));
        constexpr int kSubStream = 2; // the pop-up's stream
        CRealPlayHandle::GetInstance()->OpenLiveView(nvrId, 0, kSubStream, 0, WND_KIND_LIVE_USER);
        const auto closeLive =
            qScopeGuard([] { CRealPlayHandle::GetInstance()->CloseLiveView(0, WND_KIND_LIVE_USER); });
        QVERIFY2(WaitLiveVideo(0, 0, pane, 20000), "the live pane shows no video");

        viewer->show();
        viewer->raise();
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        CMapView* view = viewer->view();
        CMapLabelItem* camera = view->currentScene()->item(*DeviceSpotKey(nvrId, 1, 0));
        QVERIFY(camera);
        const QPoint at = view->viewport()->mapFromGlobal(SpotOnScreen(view, camera));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        CViewDialog* popup = view->popup();
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kScreenWaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QImage first;
        QVERIFY2(
            QTest::qWaitFor(
                [&] {
                    first = GrabScreenOf(popup);
                    return DistinctColours(first, first.rect(), 4) > 20;
                },
                kScreenWaitMs),
            qPrintable(QStringLiteral("the pop-up shows no picture (it says \"%1\")").arg(popup->message())));
        QVERIFY(QTest::qWaitFor([&] { return ChangedShare(first, GrabScreenOf(popup)) > 0.02; }, 10000));
        GrabScreen(viewer).save(Shot(QStringLiteral("shared")));
        QVERIFY(LivePanePlaying(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kScreenWaitMs);
        viewer->hide();
        QVERIFY2(WaitLiveVideo(0, 0, pane, 10000), "the live pane stopped with the pop-up");
        viewer->show();
    }

    // The recorder's link drops while its camera plays in the pop-up, and the device stays busy for a
    // while: the pop-up loses its picture and says that the device is being connected, as a live pane
    // does; once the device takes a login again the pop-up plays again.
    void droppedDeviceShowsInThePopup()
    {
        CEMapDlg* viewer = Viewer();
        viewer->show();
        viewer->raise();
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        CMapView* view = viewer->view();
        CMapLabelItem* camera = view->currentScene()->item(*DeviceSpotKey(nvrId, 1, 0));
        QVERIFY(camera);
        const QPoint at = view->viewport()->mapFromGlobal(SpotOnScreen(view, camera));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        CViewDialog* popup = view->popup();
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kScreenWaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        const auto picture = [&] {
            const QImage shown = GrabScreenOf(popup);
            return DistinctColours(shown, shown.rect(), 4) > 20;
        };
        QVERIFY2(QTest::qWaitFor(picture, kScreenWaitMs), "the pop-up shows no picture");

        // Every login the device is asked for is refused as busy until the test lets it back.
        QCOMPARE(session.sim.control(QStringLiteral("fail %1 login 7 100000").arg(kNvr)),
                 QStringLiteral("OK"));
        const auto letBack =
            qScopeGuard([&] { session.sim.control(QStringLiteral("fail %1 login 0").arg(kNvr)); });
        const QString answer = session.sim.control(QStringLiteral("drop %1").arg(kNvr));
        QVERIFY2(answer.startsWith(QStringLiteral("OK")), qPrintable(answer));
        const QString connecting = Translate("LiveView.Connecting device now");
        const auto waiting = [&] {
            const QImage shown = GrabScreenOf(popup);
            return popup->message() == connecting && RedPixels(shown, QRect()) > 15 && FlatShare(shown) > 0.9;
        };
        const auto said = [&] {
            const QImage now = GrabScreenOf(popup);
            return QStringLiteral("the pop-up says \"%1\", %2 flat, %3 red pixels")
                .arg(popup->message())
                .arg(FlatShare(now))
                .arg(RedPixels(now, QRect()));
        };
        QVERIFY2(QTest::qWaitFor(waiting, 40000), qPrintable(said()));
        GrabScreen(viewer).save(Shot(QStringLiteral("dropped")));
        // The loss stays shown: no picture of before the drop comes back while the device is away.
        QTest::qWait(2000);
        QVERIFY2(waiting(), qPrintable(said()));
        QCOMPARE(session.sim.control(QStringLiteral("fail %1 login 0").arg(kNvr)), QStringLiteral("OK"));
        QVERIFY2(QTest::qWaitFor(picture, 45000), "the pop-up did not play again after the link drop");
        QImage first = GrabScreenOf(popup);
        QVERIFY(QTest::qWaitFor([&] { return ChangedShare(first, GrabScreenOf(popup)) > 0.02; }, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(popup->message().isEmpty(), kScreenWaitMs);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kScreenWaitMs);
    }

    // The recorder deleted on the Devices page: its hot spots leave the viewer's tree and maps.
    void deletedDeviceLeavesTheMap()
    {
        auto* devices = session.window->findChild<CDevicesWidget*>();
        QVERIFY(devices);
        CMapView* view = Viewer()->view();
        CMapLabelItem* camera = view->currentScene()->item(*DeviceSpotKey(nvrId, 1, 0));
        QVERIFY(camera);
        const QRect label(view->viewport()->mapToGlobal(view->mapFromScene(camera->pos())) + QPoint(12, -16),
                          QSize(30, 12));
        const int row = devices->FindDeviceRow(nvrId);
        QVERIFY(row >= 0);
        devices->ui.tableAll->item(row, CDevicesWidget::kColNumber)->setCheckState(Qt::Checked);
        QTest::mouseClick(devices->ui.btnDelete, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Viewer()->tree()->topLevelItem(1)->childCount(), 1, kScreenWaitMs);
        const CMapScene::ItemMap& spots = Viewer()->view()->scene(floorId)->itemMap();
        QCOMPARE(spots.keys(), QList<qint64>{LinkSpotKey(yardId)});
        // On the screen the floor shows where the camera's label was.
        const auto labelGone = [&] {
            const QImage at = QGuiApplication::primaryScreen()
                                  ->grabWindow(0, label.x(), label.y(), label.width(), label.height())
                                  .toImage();
            return PixelsUnlike(at, at.rect(), kFloorColour.rgb(), 60) < 10;
        };
        QVERIFY2(QTest::qWaitFor(labelGone, kScreenWaitMs), "the deleted camera's label is still on the map");
        GrabScreen(Viewer()).save(Shot(QStringLiteral("deleted")));
    }
};

QTEST_MAIN(TstEmapE2e)
#include "tst_emap_e2e.moc"
