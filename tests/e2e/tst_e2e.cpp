// An operator's first session with the program, end to end, in-process under Xvfb against devsim's
// fleet: a fresh data folder meets the first-run wizard, then the login dialog, then the main window
// on its new-tab launcher, whose Devices tile opens the device list; its add dialog enters the fleet's
// devices, which log in; a new launcher tab's Live View tile opens the live page; the split button chooses 16
// panes and the NVR's "Open All Channel" fills them with its sixteen channels of changing video; the PTZ pad
// moves the camera of the active pane; a pane's snapshot and local recording buttons leave their
// files; the lock screen refuses a wrong password and opens to the right one; the close button and
// its confirmation end the event loop with the program's exit code. The stages run in order, each
// waiting with a bound on the program's windows, states and files, and checking what the screen shows
// by its pixels. The wall's screenshot is left in the build folder as e2e-wall.png (e2e-wall-light.png
// for the light skin, ZORVIK_TEST_SKIN=2).
#include "TestPaths.h"
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <memory>
#include <optional>

#include "CAppContext.h"
#include "CDeviceTreeWidget.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "CLiveViewWidget.h"
#include "CLockDialog.h"
#include "CNewtab.h"
#include "COrganizationswnd.h"
#include "CPTZButtons.h"
#include "CPTZwnd.h"
#include "CPUandRAM.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CPushButton.h"
#include "CRealPlayHandle.h"
#include "CTitleBar.h"
#include "CVideoTitleWidget.h"
#include "CVideoWidget.h"
#include "DevsimBars.h"
#include "FatherTabWidget.h"
#include "FirstSession.h"
#include "LivePanes.h"
#include "MenuDriving.h"
#include "OwnFiles.h"
#include "ScreenPixels.h"
#include "TestWaits.h"
#include "TreeItemRecord.h"

namespace {

const QString kPassword = QStringLiteral("Zorvik-42");
const int kNvrChannels = 16;           // the NVR of this run reports sixteen channels at its login
const int kWindowWait = kScreenWaitMs; // bound for a window or menu to come up

} // namespace

class TstE2e : public QObject {
    Q_OBJECT

    FirstSession session;
    std::unique_ptr<FatherTabWidget>& window = session.window;
    int nvrId = 0; // the NVR's device id, given when it is added

    // A busy machine brings up the load popup under the title bar, over the top-right pane; the
    // screen reads of the panes close it first, as the operator would.
    void HideLoadPopup()
    {
        if (QWidget* popup = window ? window->LoadPopup() : nullptr; popup && popup->isVisible())
            popup->hide();
    }
    CLiveViewWidget* page = nullptr;

    CAppContext* ctx() { return CAppContext::GetInstance(); }
    CPaneron* pan() { return page->Paneron(); }
    QWidget* Surface(int pane) { return static_cast<QWidget*>(pan()->GetHWND(pane)); }

    QTreeWidgetItem* TreeItem(int kind, int devId, int channel)
    {
        return DeviceTreeItem(page->DeviceTree()->Devicetree, kind, devId, channel);
    }

    // Moves the pointer onto a pane (the real pointer, so the pane gets its enter event) and waits for
    // the floating title bar with the pane's buttons.
    // The cursor over the pane (at its centre, or at a point of it), until the pane's title bar shows.
    CVideoTitleWidget* HoverPane(int pane, std::optional<QPoint> at = std::nullopt)
    {
        QWidget* surface = Surface(pane);
        QCursor::setPos(surface->mapToGlobal(at.value_or(surface->rect().center())));
        if (!QTest::qWaitFor([&] { return pan()->TitleOwner() == pane && pan()->TitleBar()->isVisible(); },
                             kWindowWait))
            return nullptr;
        return pan()->TitleBar();
    }

    QString SaveShot(const QString& name)
    {
        const QString suffix = session.skin == 2 ? QStringLiteral("-light") : QString();
        const QString path = (TestPaths::BinDir() + QStringLiteral("/../../%1%2.png")).arg(name, suffix);
        GrabScreenOf(window.get()).save(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        const int skin = FirstSession::SkinFromEnvironment();
        session.Start(skin, kNvrChannels);
    }

    void cleanupTestCase()
    {
        if (window)
            CRealPlayHandle::GetInstance()->CloseAllLiveViews();
        session.Stop();
    }

    // The wizard, by keyboard: the password twice, Next, three answers, Finish; the stores it writes
    // let the login dialog follow.
    void wizardSetsThePassword()
    {
        session.RunWizard(kPassword);
        if (QTest::currentTestFailed())
            return;
        const QSettings config(ctx()->ConfigPath(), QSettings::IniFormat);
        QCOMPARE(config.value(QStringLiteral("Login/First")).toString(), QStringLiteral("false"));
    }

    // The login dialog takes the password the wizard set; the main window opens on the launcher.
    void loginOpensTheMainWindow()
    {
        session.RunLogin(kPassword);
        if (QTest::currentTestFailed())
            return;
        session.ShowMain();
    }

    // The launcher's Devices tile opens the device list, empty on a new installation; its add dialog
    // enters the fleet's devices one after the other ("Save and Continue"), and all of them log in.
    // A new launcher tab's Live View tile then opens the live page, whose tree grows the NVR's channels.
    void devicesAddedThroughTheAddDialog()
    {
        QVERIFY(window);
        session.OpenFromLauncher("Device", false);
        QTRY_VERIFY_WITH_TIMEOUT(
            window->currentWidget()->objectName() == QStringLiteral("CDevicesWidgetClass"), kWindowWait);
        QWidget* devices = window->currentWidget();
        auto* online = devices->findChild<QLabel*>(QStringLiteral("numOnlineCDevices"));
        auto* add = devices->findChild<QAbstractButton*>(QStringLiteral("btnAdd"));
        QVERIFY(online && add);
        QCOMPARE(online->text(), QStringLiteral("0"));
        const QList<DeviceEntry> fleet = session.FleetEntries();
        AddDevicesThroughDialog(add, fleet);
        if (QTest::currentTestFailed())
            return;
        nvrId = FirstSession::DeviceIdAt(QStringLiteral("127.0.0.1"),
                                         session.sim.port(QStringLiteral("Demo NVR")));
        QVERIFY(nvrId > 0);
        QTRY_COMPARE_WITH_TIMEOUT(online->text(), QString::number(fleet.size()), 30000);

        session.OpenFromLauncher("LiveView", true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CLiveViewWidget*>(window->currentWidget()), kWindowWait);
        page = qobject_cast<CLiveViewWidget*>(window->currentWidget());
        QCOMPARE(page, qobject_cast<CLiveViewWidget*>(CGuiCenter::GetInstance()->GetLiveViewWidget(0)));
        // The NVR's tree item grows to the sixteen channels it reports.
        QTRY_VERIFY_WITH_TIMEOUT(TreeItem(kTreeChannel, nvrId, kNvrChannels - 1) != nullptr, 30000);
    }

    // The split button chooses 16 panes; the NVR's tree menu opens all its channels into them; every
    // pane shows the fleet's colour bars, moving.
    void sixteenPanesOfVideo()
    {
        QVERIFY(page);
        auto* sixteen = pan()->ToolBar()->findChild<QToolButton*>(QStringLiteral("btnSixteenFrame"));
        QVERIFY(sixteen && sixteen->isVisible());
        QTest::mouseClick(sixteen, Qt::LeftButton);
        QTRY_COMPARE(pan()->PanesPerPage(), 16);
        QCOMPARE(ctx()->nLiveSplit.load(), 16);

        // The fill starts at the active pane: the first one, by a click.
        QTest::mouseClick(Surface(0), Qt::LeftButton, {}, Surface(0)->rect().center());
        QTRY_COMPARE(ctx()->nActiveWnd[0].load(), 0);
        QTreeWidgetItem* nvr = TreeItem(kTreeDevice, nvrId, 0);
        QVERIFY(nvr);
        QVERIFY(ChooseTreeMenuEntry(nvr, Translate("LiveView.Open All Channel")));

        for (int pane = 0; pane < 16; ++pane)
            QVERIFY2(WaitLiveVideo(0, pane, Surface(pane), 30000),
                     qPrintable(QStringLiteral("pane %1 shows no changing video").arg(pane)));
        QCOMPARE(pan()->PanesPerPage(), 16); // the fill kept the split
        for (int pane = 0; pane < 16; ++pane) {
            QVERIFY(pan()->GetVideoWidget(pane)->Title().contains(QStringLiteral("Demo NVR")));
            HideLoadPopup();
            const auto barsOnScreen = [&] {
                const QImage picture = GrabScreenOf(Surface(pane));
                return DevsimBarsSeen(picture, picture.height() / 2) >= 6;
            };
            QTRY_VERIFY2_WITH_TIMEOUT(
                barsOnScreen(), qPrintable(QStringLiteral("pane %1 shows no colour bars").arg(pane)), 5000);
        }
        SaveShot(QStringLiteral("e2e-wall"));
    }

    // The load popup, opened by its button over the wall, covers no pane's title strip (where a
    // pane's title bar with its buttons shows) and none of the page's video tools; the title bar of
    // the top-right pane, under the load button, shows whole beside it.
    void loadPopupLeavesThePanesFree()
    {
        QVERIFY(page && pan()->PanesPerPage() == 16);
        CTitleBar* title = window->TitleBar();
        QWidget* popup = window->LoadPopup();
        HideLoadPopup();
        QTest::mouseClick(title, Qt::LeftButton, {}, title->Layout().ButtonRect(kBtnLoad).center());
        QVERIFY(QTest::qWaitForWindowExposed(popup, kWindowWait));
        // Pointed at where the popup does not lie: the pane's lower right corner.
        CVideoTitleWidget* bar = HoverPane(3, Surface(3)->rect().bottomRight() - QPoint(8, 8));
        QVERIFY2(bar, "no title bar over pane 3");
        QVERIFY(popup->isVisible());
        // The screenshot once the screen shows the bar's title (light text) where it now is.
        const QRect barInWindow(bar->mapTo(window.get(), QPoint(0, 0)), bar->size());
        (void)QTest::qWaitFor(
            [&] {
                return PixelsNear(GrabScreenOf(window.get()), barInWindow, qRgb(0xee, 0xee, 0xee), 40) > 10;
            },
            kWindowWait);
        SaveShot(QStringLiteral("e2e-load-popup"));
        const QRect shown = popup->frameGeometry();
        const auto globalRect = [](QWidget* w, int height) {
            return QRect(w->mapToGlobal(QPoint(0, 0)), QSize(w->width(), height));
        };
        const auto where = [&](const QRect& r) {
            return QStringLiteral("popup %1,%2 %3x%4; covered %5,%6 %7x%8")
                .arg(shown.x())
                .arg(shown.y())
                .arg(shown.width())
                .arg(shown.height())
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height());
        };
        for (int pane = 0; pane < 16; ++pane) {
            const QRect strip = globalRect(pan()->GetVideoWidget(pane), CVideoTitleWidget::kHeight);
            QVERIFY2(!shown.intersects(strip),
                     qPrintable(QStringLiteral("pane %1: ").arg(pane) + where(strip)));
        }
        QWidget* tools = pan()->ToolBar();
        QVERIFY2(!shown.intersects(globalRect(tools, tools->height())),
                 qPrintable(where(globalRect(tools, tools->height()))));
        QVERIFY2(!shown.intersects(globalRect(bar, bar->height())),
                 qPrintable(where(globalRect(bar, bar->height()))));
        HideLoadPopup();
    }

    // The active pane's camera follows the PTZ pad: held right, then released.
    void ptzPadMovesTheCamera()
    {
        QVERIFY(page && LivePanePlaying(0, 2));
        QTest::mouseClick(Surface(2), Qt::LeftButton, {}, Surface(2)->rect().center());
        QTRY_COMPARE(ctx()->nActiveWnd[0].load(), 2);
        QTest::mouseClick(page->PtzButton(), Qt::LeftButton);
        QTRY_VERIFY(page->PtzPanel()->isVisible());
        auto* pad = page->PtzPanel()->findChild<CPTZButtons*>();
        QVERIFY(pad && pad->isVisible());
        const auto lastPtz = [&] { return session.sim.control(QStringLiteral("lastptz Demo_NVR")); };
        // The right sector of the round pad, near its right edge.
        const QPoint right(pad->btnRight->width() - 12, pad->btnRight->height() / 2);
        QTest::mousePress(pad->btnRight, Qt::LeftButton, {}, right);
        // The camera of channel 2 turns right (code 3) while the part is held and stops at its release
        // (the command's last field: 0 start, 1 stop).
        QTRY_VERIFY_WITH_TIMEOUT(lastPtz().startsWith(QStringLiteral("OK 2 3 ")), kScreenWaitMs);
        QVERIFY2(lastPtz().endsWith(QStringLiteral(" 0")), qPrintable(lastPtz()));
        QTest::mouseRelease(pad->btnRight, Qt::LeftButton, {}, right);
        QTRY_VERIFY_WITH_TIMEOUT(lastPtz().startsWith(QStringLiteral("OK 2 3 ")) &&
                                     lastPtz().endsWith(QStringLiteral(" 1")),
                                 kScreenWaitMs);
        SaveShot(QStringLiteral("e2e-ptz"));
        QTest::mouseClick(page->PtzButton(), Qt::LeftButton);
    }

    // A pane's snapshot button leaves a picture of the pane's video; its record button, pressed twice,
    // leaves a recording.
    void snapshotAndRecordingLeaveFiles()
    {
        QVERIFY(page);
        const StorageFolders folders = ctx()->GetStorageFolders();
        QVERIFY(!folders.picture.isEmpty() && !folders.handleRecord.isEmpty());

        CVideoTitleWidget* bar = HoverPane(1);
        QVERIFY2(bar, "no title bar over pane 1");
        QTest::mouseClick(bar->Button(BTN_SNAPSHOT), Qt::LeftButton);
        QString picture;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QString& f : FilesUnder(folders.picture))
                    if (f.endsWith(QStringLiteral(".jpg")) && !QImage(f).isNull())
                        picture = f;
                return !picture.isEmpty();
            }(),
            15000);
        // Pane 1 shows channel 1, the second camera: "<device>_<Channel>_<number>-<time>.jpg".
        QVERIFY2(QFileInfo(picture).fileName().startsWith(QStringLiteral("Demo NVR_Channel_2-")),
                 qPrintable(picture));
        const QImage snapshot(picture);
        QVERIFY2(DevsimBarsSeen(snapshot, snapshot.height() / 2) >= 6, "the snapshot shows no colour bars");

        HideLoadPopup();
        bar = HoverPane(3);
        QVERIFY2(bar, "no title bar over pane 3");
        QTest::mouseClick(bar->Button(BTN_LOCAL_RECORD), Qt::LeftButton);
        const auto recording = [&] {
            const auto lock = CAppContext::LockWndStates();
            return ctx()->GetLiveWndState(0, 3)->bLocalRecord != 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(recording(), kScreenWaitMs);
        // The recording grows while the pane records, under its hidden name until it ends (its disk
        // reserve beside it shrinks as it grows, so it is not counted).
        const auto recorded = [&] {
            qint64 bytes = 0;
            QDirIterator it(folders.handleRecord, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString f = it.next();
                if (!f.contains(QLatin1String(ownfiles::kReserveMark)))
                    bytes += QFileInfo(f).size();
            }
            return bytes;
        };
        QTRY_VERIFY_WITH_TIMEOUT(recorded() > 0, 15000);
        const qint64 early = recorded();
        QTRY_VERIFY_WITH_TIMEOUT(recorded() > early + 1024, 15000);
        bar = HoverPane(3);
        QVERIFY2(bar, "no title bar over pane 3");
        QVERIFY(bar->IsBtnChecked(BTN_LOCAL_RECORD));
        QTest::mouseClick(bar->Button(BTN_LOCAL_RECORD), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!recording(), kScreenWaitMs);
        QVERIFY(recorded() > early + 1024);
        // One H.264 stream of the pane's channel (channel 3 is the fourth camera), playable from its
        // start: a start code and the sequence parameters first.
        const QStringList files = FilesUnder(folders.handleRecord);
        QCOMPARE(files.size(), 1);
        QVERIFY2(QFileInfo(files[0]).fileName().contains(QStringLiteral("Demo NVR_4")) &&
                     files[0].endsWith(QStringLiteral(".h264")),
                 qPrintable(files[0]));
        QFile stream(files[0]);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        const QByteArray head = stream.read(5);
        QCOMPARE(head.left(4), QByteArray("\0\0\0\1", 4));
        QCOMPARE(head.at(4) & 0x1f, 7);
    }

    // The user menu's lock entry covers the program; a wrong password leaves it locked, the password
    // of the wizard opens it.
    void lockAndUnlock() { session.LockAndUnlock(kPassword); }

    // The close button asks first; its OK closes the windows and ends the event loop with the exit
    // code.
    void closeButtonEndsTheProgram() { session.ExitByCloseButton(); }
};

QTEST_MAIN(TstE2e)
#include "tst_e2e.moc"
