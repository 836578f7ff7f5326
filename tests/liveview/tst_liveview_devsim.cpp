// The live view as the operator uses it, under Xvfb, against devsim's default fleet: the program's
// main window on a scratch installation, its first live page with the device tree. One channel opens
// by a double-click, four by drops on panes; in 16 panes all of the NVR's channels play, and the
// panes' pixels show changing video. A PTZ move and a preset call reach the device (devsim's
// lastptz); a snapshot and a local recording leave their files; the NVR's link is dropped and its
// panes play again after the reconnect.
#include <QAction>
#include <QDirIterator>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <memory>

#include "AdminSession.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "CLiveViewWidget.h"
#include "COrganizationswnd.h"
#include "CPTZwnd.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CVideoWidget.h"
#include "DevsimFleet.h"
#include "DevsimProcess.h"
#include "FatherTabWidget.h"
#include "HeldLoadMonitor.h"
#include "LibrarySettings.h"
#include "LivePanes.h"
#include "MyMimeData.h"
#include "QMyLabel.h"
#include "ScratchTree.h"
#include "StartupSteps.h"
#include "TestWaits.h"
#include "TreeItemDrag.h"
#include "TreeItemRecord.h"
#include "TreeMenuPort.h"
#include "TreeMenuRules.h"

class TstLiveViewDevsim : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchTree> tree;
    DevsimProcess sim;
    std::unique_ptr<FatherTabWidget> window;
    CLiveViewWidget* page = nullptr;
    const int nvr = 1; // the demo data's device ids
    const int ipc = 2;
    const int dvr = 4;

    CAppContext* ctx() { return CAppContext::GetInstance(); }
    CPaneron* pan() { return page->Paneron(); }
    QWidget* Surface(int pane) { return static_cast<QWidget*>(pan()->GetHWND(pane)); }

    QTreeWidgetItem* ChannelItem(int devId, int channel)
    {
        QTreeWidget* t = page->DeviceTree()->Devicetree;
        for (QTreeWidgetItemIterator it(t); *it; ++it) {
            const TreeItemRecord* r = TreeRecordOf(*it);
            if (r && r->nKind == kTreeChannel && r->nId == devId && r->nChannel == channel)
                return *it;
        }
        return nullptr;
    }
    bool Playing(int pane) { return LivePanePlaying(0, pane); }
    bool WaitVideo(int pane, int ms = 20000) { return WaitLiveVideo(0, pane, Surface(pane), ms); }
    void DoubleClick(QTreeWidgetItem* item)
    {
        QTreeWidget* t = item->treeWidget();
        t->scrollToItem(item);
        const QRect r = t->visualItemRect(item);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Drops a tree item on a pane the way the pane receives a drag from the device tree.
    bool Drop(QTreeWidgetItem* item, int pane)
    {
        const std::unique_ptr<MyMimeData> mime(
            NewTreeItemDragData(item->treeWidget(), item, QStringLiteral("0")));
        return pan()->GetVideoWidget(pane)->GetSurfaceLabel()->HandleDrop(mime.get(), true);
    }
    QString Save(const QString& name)
    {
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name + ".png";
        // What the screen shows: the panes paint into native windows of their own.
        QGuiApplication::primaryScreen()
            ->grabWindow(0, window->x(), window->y(), window->width(), window->height())
            .save(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        tree = std::make_unique<ScratchTree>();
        // The dark skin unless ZORVIK_TEST_SKIN names another (2 light), for a look at that skin.
        const int skin = qEnvironmentVariableIsSet("ZORVIK_TEST_SKIN")
                             ? qEnvironmentVariableIntValue("ZORVIK_TEST_SKIN")
                             : 1;
        MakeDevsimDemoTree(*tree, sim, skin);
        QVERIFY(!QTest::currentTestFailed());
        {
            QSettings config(tree->Path(QStringLiteral("Organization/Config.ini")), QSettings::IniFormat);
            config.setValue(QStringLiteral("Storage/PicturePath"),
                            tree->Path(QStringLiteral("pictures/live")));
            config.setValue(QStringLiteral("Storage/HandleRecordPath"),
                            tree->Path(QStringLiteral("records")));
            config.setValue(QStringLiteral("Storage/Picture"), 0);
        }
        tree->MakeDir(QStringLiteral("pictures"));
        tree->MakeDir(QStringLiteral("records"));
        RegisterRecordTypes();
        StartAdminSession(tree->Bin(), tree->Path(QStringLiteral("Organization/Config.ini")));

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
        QVERIFY(page->DeviceTree());
        // The NVR logs in and shows its eight channels.
        QTRY_VERIFY_WITH_TIMEOUT(ChannelItem(nvr, 7) != nullptr, 30000);
    }

    void cleanupTestCase()
    {
        if (window) {
            CRealPlayHandle::GetInstance()->CloseAllLiveViews();
            QTest::qWait(300);
            window.reset();
        }
        sim.stop();
        tree.reset();
    }

    void doubleClickOpensInTheActivePane()
    {
        pan()->SetActiveWnd(0);
        DoubleClick(ChannelItem(nvr, 0));
        QVERIFY2(WaitVideo(0), "pane 0 shows no changing video");
        QTRY_COMPARE(pan()->activeWndNo(), 1); // the next window becomes the active one
        QVERIFY(pan()->GetVideoWidget(0)->Title().contains(QStringLiteral("Demo NVR")));
        Save(QStringLiteral("liveview_devsim_one"));
    }

    void dropsOpenFourPanes()
    {
        page->setPageNum(4);
        for (int pane = 0; pane < 4; ++pane)
            QVERIFY(Drop(ChannelItem(nvr, pane + 1), pane));
        for (int pane = 0; pane < 4; ++pane)
            QVERIFY2(WaitVideo(pane),
                     qPrintable(QStringLiteral("pane %1 shows no changing video").arg(pane)));
        QTRY_COMPARE(pan()->GetVideoWidget(3)->Title(), QStringLiteral("Demo NVR:Camera 05")); // channel 4
        // A drop on pane 74 opens there, and the active window stays inside the page.
        QVERIFY(Drop(ChannelItem(nvr, 5), 74));
        QTRY_VERIFY_WITH_TIMEOUT(Playing(74), kScreenWaitMs);
        QVERIFY(pan()->activeWndNo() <= 74);
        Save(QStringLiteral("liveview_devsim_four"));
    }

    void sixteenPanesShowTheWholeNvr()
    {
        page->slot_closeAllWnd();
        QTRY_VERIFY_WITH_TIMEOUT(!Playing(0) && !Playing(74), kScreenWaitMs);
        page->setPageNum(16);
        QCOMPARE(pan()->PanesPerPage(), 16);
        for (int ch = 0; ch < 8; ++ch)
            QVERIFY(Drop(ChannelItem(nvr, ch), ch));
        for (int pane = 0; pane < 8; ++pane)
            QVERIFY2(WaitVideo(pane),
                     qPrintable(QStringLiteral("pane %1 shows no changing video").arg(pane)));
        QVERIFY(!Playing(8));
        Save(QStringLiteral("liveview_devsim_sixteen"));
    }

    void ptzReachesTheDevice()
    {
        QVERIFY(Playing(2));
        pan()->SetActiveWnd(2);
        QTRY_COMPARE(ctx()->nActiveWnd[0].load(), 2);
        const QString nvrName = QStringLiteral("Demo_NVR");
        auto lastPtz = [&] { return sim.control(QStringLiteral("lastptz ") + nvrName); };
        // The PTZ panel's pad: right (code 3) for the active window's channel 2.
        page->PtzButton()->click();
        QVERIFY(page->PtzPanel()->isVisible());
        page->PtzPanel()->slot_btnClicked(3, 0);
        QTRY_VERIFY_WITH_TIMEOUT(lastPtz().startsWith(QStringLiteral("OK 2 3 ")), kScreenWaitMs);
        page->PtzPanel()->slot_btnClicked(3, 1);
        // Each stop reaches the device (last field 1) before the next command, so that
        // a late stop is never taken for the answer to the next one.
        QTRY_VERIFY_WITH_TIMEOUT(lastPtz().startsWith(QStringLiteral("OK 2 3 ")) &&
                                     lastPtz().endsWith(QStringLiteral(" 1")),
                                 kScreenWaitMs);
        // Mouse PTZ on the picture: up (direction 1 is PTZ code 0).
        page->slot_MousePtz();
        QCOMPARE(pan()->GetVideoWidget(2)->Function(), 1);
        page->slot_OnPTZSend(2, 1, 0);
        QTRY_VERIFY_WITH_TIMEOUT(lastPtz().startsWith(QStringLiteral("OK 2 0 ")), kScreenWaitMs);
        page->slot_OnPTZSend(2, 1, 1);
        QTRY_VERIFY_WITH_TIMEOUT(lastPtz().startsWith(QStringLiteral("OK 2 0 ")) &&
                                     lastPtz().endsWith(QStringLiteral(" 1")),
                                 kScreenWaitMs);
        page->slot_MousePtz();
        // A preset call from the panel: preset 3.
        ctx()->nPtzParam[0] = 3;
        const QString before = lastPtz();
        page->PtzPanel()->slot_btnClicked(11, 0);
        QTRY_VERIFY_WITH_TIMEOUT(lastPtz() != before, kScreenWaitMs);
        QVERIFY2(lastPtz().startsWith(QStringLiteral("OK 2 ")) && lastPtz().contains(QStringLiteral(" 3")),
                 qPrintable(lastPtz()));
        Save(QStringLiteral("liveview_devsim_ptz"));
        page->PtzButton()->click();
    }

    void snapshotAndRecording()
    {
        const QString pictures = tree->Path(QStringLiteral("pictures/live"));
        page->slot_OnWndBtnClick(1, BTN_SNAPSHOT);
        // The picture is written under the page's name: device, channel word and number, time.
        auto written = [&] {
            for (const QString& f : FilesUnder(pictures))
                if (f.endsWith(QStringLiteral(".jpg")))
                    return f;
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!written().isEmpty(), 15000);
        const QFileInfo picture(written());
        const QRegularExpression named(QStringLiteral("^Demo NVR_%1_2-\\d{8}_\\d{6}\\.jpg$")
                                           .arg(QRegularExpression::escape(Translate("LiveView.Channel"))));
        QVERIFY2(named.match(picture.fileName()).hasMatch(), qPrintable(picture.fileName()));
        QCOMPARE(picture.absolutePath(), QDir(pictures).absolutePath());
        QVERIFY(!QImage(picture.filePath()).isNull());

        const QString records = tree->Path(QStringLiteral("records"));
        pan()->setBtnCheck(3, BTN_LOCAL_RECORD);
        page->slot_OnWndBtnClick(3, BTN_LOCAL_RECORD);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto lock = CAppContext::LockWndStates();
                return ctx()->GetLiveWndState(0, 3)->bLocalRecord != 0;
            }(),
            kScreenWaitMs);
        QTest::qWait(3000);
        pan()->setBtnCheck(3, BTN_LOCAL_RECORD);
        page->slot_OnWndBtnClick(3, BTN_LOCAL_RECORD);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QString& f : FilesUnder(records))
                    if (QFileInfo(f).size() > 1024)
                        return true;
                return false;
            }(),
            15000);
    }

    // The NVR's link drops and the device stays busy for a while: its panes lose their last picture
    // and say that the device is being connected; once it takes a login again they play again and
    // the message is gone.
    void droppedLinkReconnects()
    {
        for (int pane = 0; pane < 8; ++pane)
            QVERIFY(Playing(pane));
        const QString busy = QStringLiteral("fail Demo_NVR login 7");
        QCOMPARE(sim.control(busy), QStringLiteral("OK"));
        const QString answer = sim.control(QStringLiteral("drop Demo_NVR"));
        QVERIFY2(answer.startsWith(QStringLiteral("OK")), qPrintable(answer));
        const QString connecting = Translate("LiveView.Connecting device now");
        // The lower part of each pane: the load indicator may stand over the top of the last column.
        auto lower = [&](int pane) {
            const QImage whole = GrabScreenOf(Surface(pane));
            return whole.copy(0, whole.height() / 2, whole.width(), whole.height() - whole.height() / 2);
        };
        auto waiting = [&](int pane) {
            const QImage shown = lower(pane);
            return pan()->GetVideoWidget(pane)->GetSurfaceLabel()->OverlayText() == connecting &&
                   RedPixels(shown, QRect()) > 15 && FlatShare(shown) > 0.9;
        };
        // Every retry of the login is refused as busy while the panes are looked at.
        QElapsedTimer t;
        t.start();
        bool allWaiting = false;
        while (!allWaiting && t.elapsed() < 40000) {
            QCOMPARE(sim.control(busy), QStringLiteral("OK"));
            allWaiting = true;
            for (int pane = 0; pane < 8 && allWaiting; ++pane)
                allWaiting = waiting(pane);
            if (!allWaiting)
                QTest::qWait(250);
        }
        Save(QStringLiteral("liveview_devsim_connecting"));
        for (int pane = 0; pane < 8; ++pane) {
            const QImage shown = lower(pane);
            QVERIFY2(waiting(pane),
                     qPrintable(QStringLiteral("pane %1 is %2 flat, %3 red pixels, '%4'")
                                    .arg(pane)
                                    .arg(FlatShare(shown))
                                    .arg(RedPixels(shown, QRect()))
                                    .arg(pan()->GetVideoWidget(pane)->GetSurfaceLabel()->OverlayText())));
        }
        sim.control(QStringLiteral("fail Demo_NVR login 0"));
        // The device takes the login again: the reconnect timer reopens the panes.
        for (int pane = 0; pane < 8; ++pane)
            QVERIFY2(WaitVideo(pane, 45000),
                     qPrintable(QStringLiteral("pane %1 did not play again after the link drop").arg(pane)));
        QTRY_VERIFY_WITH_TIMEOUT(!page->ReconnectTimerActive(), 15000);
        for (int pane = 0; pane < 8; ++pane)
            QVERIFY(pan()->GetVideoWidget(pane)->GetSurfaceLabel()->OverlayText().isEmpty());
        Save(QStringLiteral("liveview_devsim_reconnected"));
    }

    // "Open All Channel" on the NVR from pane 4 of nine fills the nine panes shown from there,
    // wrapping to the first ones: all eight channels play, and only pane 3 stays empty.
    void openAllFillsThePanesShown()
    {
        page->slot_closeAllWnd();
        QTRY_VERIFY_WITH_TIMEOUT(!Playing(0) && !Playing(7), 10000);
        page->setPageNum(9);
        pan()->SetActiveWnd(3);
        QTRY_COMPARE(ctx()->nActiveWnd[0].load(), 3);
        COrganizationswnd* tree = page->DeviceTree();
        QTreeWidgetItem* nvrItem = nullptr;
        for (QTreeWidgetItemIterator it(tree->Devicetree); *it && !nvrItem; ++it) {
            const TreeItemRecord* r = TreeRecordOf(*it);
            if (r && r->nKind == kTreeDevice && r->nId == nvr)
                nvrItem = *it;
        }
        QVERIFY(nvrItem);
        tree->Devicetree->setCurrentItem(nvrItem);
        QAction openAll;
        openAll.setData(int(kMenuOpenAll));
        tree->Onmenutriggered(&openAll);
        for (int pane : {3, 4, 5, 6, 7, 8, 0, 1})
            QVERIFY2(WaitVideo(pane),
                     qPrintable(QStringLiteral("pane %1 shows no changing video").arg(pane)));
        QVERIFY(!Playing(2));
        QVERIFY(!ShowsChangingVideo(Surface(2)));
        QTRY_COMPARE(pan()->activeWndNo(), 2); // the pane after the last one filled
        Save(QStringLiteral("liveview_devsim_open_all"));
    }

    // devsim answers the logins as the device kinds do: the demo fleet's NVR, camera and DVR each offer
    // the remote configuration, the clock sync and the talk in the menu a right press on them opens.
    void demoDevicesOfferTheirMenus()
    {
        COrganizationswnd* tree = page->DeviceTree();
        QStringList shown;
        TreeMenuPort port = ProgramTreeMenuPort();
        port.runMenu = [&](QMenu& menu) {
            for (QAction* a : menu.actions())
                shown << a->text();
        };
        SetTreeMenuPort(port);
        const auto restore = qScopeGuard([] { SetTreeMenuPort(ProgramTreeMenuPort()); });
        for (int id : {nvr, ipc, dvr}) {
            QTreeWidgetItem* device = tree->DeviceItemOf(id);
            QVERIFY(device);
            tree->Devicetree->scrollToItem(device);
            shown.clear();
            QTest::mousePress(tree->Devicetree->viewport(), Qt::RightButton, {},
                              tree->Devicetree->visualItemRect(device).center());
            QTest::mouseRelease(tree->Devicetree->viewport(), Qt::RightButton, {},
                                tree->Devicetree->visualItemRect(device).center());
            for (const char* key : {"LiveView.RemoteConfig", "LiveView.Sync time", "LiveView.StartTalk"})
                QVERIFY2(shown.contains(Translate(key)),
                         qPrintable(QStringLiteral("device %1 offers no %2: %3")
                                        .arg(id)
                                        .arg(QLatin1String(key), shown.join(QLatin1Char('|')))));
        }
    }

    // The DVR refuses to open a channel: the pane the double-click filled says why in red, and the
    // NVR's windows play on untouched.
    void refusedChannelSaysWhy()
    {
        QTRY_COMPARE(ctx()->nActiveWnd[0].load(), 2);
        QVERIFY(!Playing(2));
        QTreeWidgetItem* refused = ChannelItem(dvr, 1);
        QVERIFY(refused);
        QCOMPARE(sim.control(QStringLiteral("fail Demo_DVR stream -11200")), QStringLiteral("OK"));
        DoubleClick(refused);
        QMyLabel* label = pan()->GetVideoWidget(2)->GetSurfaceLabel();
        QTRY_VERIFY_WITH_TIMEOUT(!label->OverlayText().isEmpty(), 15000);
        QCOMPARE(label->OverlayText(), Translate("toolFuction.Error Happens When Open Channel"));
        QTRY_VERIFY_WITH_TIMEOUT(RedPixels(GrabScreenOf(Surface(2)), QRect()) > 30, 5000);
        QVERIFY(!Playing(2));
        for (int pane : {3, 4, 5, 6, 7, 8, 0, 1})
            QVERIFY2(Playing(pane), qPrintable(QStringLiteral("pane %1 stopped").arg(pane)));
        QVERIFY(WaitVideo(3));
        CHANNEL_STATE state;
        QVERIFY(!CDataManager::GetInstance()->GetChannelState("4:1", &state) || state.bOpen == 0);
        Save(QStringLiteral("liveview_devsim_refused"));
    }
};

QTEST_MAIN(TstLiveViewDevsim)
#include "tst_liveview_devsim.moc"
