// The Device CFG tab as the operator uses it, under Xvfb, against devsim's default fleet: the program's
// main window on a scratch installation opens the configuration of the demo NVR; the configuration
// library's window covers the page in the skin's colours, reads the NVR's network settings, writes a
// new gateway that devsim keeps, and plays a channel's live video in its preview. The skin is the dark
// one unless ZORVIK_TEST_SKIN names another (2 light); screenshots are left beside the binary.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>
#include <memory>

#include "AdminSession.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CSubRemoteCfg.h"
#include "ChannelRights.h"
#include "DevsimFleet.h"
#include "DevsimProcess.h"
#include "FatherTabWidget.h"
#include "HeldLoadMonitor.h"
#include "LibrarySettings.h"
#include "LivePanes.h"
#include "PixelChecks.h"
#include "QMyLabel.h"
#include "ScratchTree.h"
#include "SkinShots.h"
#include "StartupSteps.h"
#include "TestWaits.h"

namespace {
const int kNvr = 1; // the demo data's NVR
} // namespace

class TstRemoteCfgScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchTree> tree;
    DevsimProcess sim;
    std::unique_ptr<FatherTabWidget> window;
    CSubRemoteCfg* page = nullptr;
    int skin = 1;

    template <class T> T* Child(const char* name) { return page->findChild<T*>(QLatin1String(name)); }
    QWidget* Library() { return Child<QWidget>("SetwrightWindow"); }
    QString Status() { return Child<QLabel>("labStatus")->text(); }
    QString SkinName() const { return skin == 2 ? QStringLiteral("light") : QStringLiteral("dark"); }
    void Save(const QString& step)
    {
        // What the widgets hold now is on the screen before the grab.
        window->repaint();
        QCoreApplication::processEvents();
        GrabScreen(window.get()).save(ShotPath(QStringLiteral("remotecfg_%1_%2").arg(step, SkinName())));
    }

private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        skin = qEnvironmentVariableIsSet("ZORVIK_TEST_SKIN")
                   ? qEnvironmentVariableIntValue("ZORVIK_TEST_SKIN")
                   : 1;
        tree = std::make_unique<ScratchTree>();
        MakeDevsimDemoTree(*tree, sim, skin);
        QVERIFY(!QTest::currentTestFailed());
        RegisterRecordTypes();
        StartAdminSession(tree->Bin(), tree->Path(QStringLiteral("Organization/Config.ini")));
        DressApplication();

        window = std::make_unique<FatherTabWidget>();
        HoldLoadMonitor(*window);
        window->resize(1280, 860);
        window->move(0, 0);
        window->RestoreStartPage();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kScreenWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(CDataManager::GetInstance()->GetDeviceLoginState(kNvr), 2, 30000);
    }

    void cleanupTestCase()
    {
        if (window) {
            CRealPlayHandle::GetInstance()->CloseAllLiveViews();
            window.reset();
        }
        sim.stop();
        tree.reset();
    }

    // The main window opens the NVR's configuration on the Device CFG tab: the library's window
    // covers the page in the skin's colours, shows the device and its network settings as read.
    void opensTheDeviceConfiguration()
    {
        window->ShowRemoteConfigure(kNvr);
        page = qobject_cast<CSubRemoteCfg*>(CGuiCenter::GetInstance()->PeekPage(CGuiCenter::kDeviceCfg));
        QVERIFY(page);
        QCOMPARE(window->currentWidget(), static_cast<QWidget*>(page));
        QCOMPARE(page->DeviceId(), kNvr);
        QVERIFY(Library() && Library()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(Library()->geometry(), page->rect(), kScreenWaitMs);
        QCOMPARE(Status(), QStringLiteral("Settings read."));
        QCOMPARE(Child<QLineEdit>("editIp")->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(Child<QLineEdit>("editPort")->text(), QString::number(sim.port(QStringLiteral("Demo_NVR"))));
        QVERIFY(Child<QLabel>("labDevice")->text().startsWith(QStringLiteral("NVR: ")));
        const QString fault = LayoutFault(
            Library(), QList<QWidget*>{Child<QWidget>("frameNetwork"), Child<QWidget>("framePreview")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        for (const char* name : {"editIp", "editMask", "editGateway", "editPort", "btnRead", "btnSave"}) {
            const QString cut =
                LayoutFault(Child<QWidget>("frameNetwork"), QList<QWidget*>{Child<QWidget>(name)});
            QVERIFY2(cut.isEmpty(), qPrintable(cut));
        }
        // The page and the panels in the skin's colours (devicecfgsheet.qss).
        const QRgb pageColour = skin == 2 ? qRgb(0xe9, 0xec, 0xf0) : qRgb(0x23, 0x24, 0x27);
        const QRgb panelColour = skin == 2 ? qRgb(0xf4, 0xf5, 0xf7) : qRgb(0x2b, 0x2d, 0x31);
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QImage shown = GrabArea(Library());
                const QRect net = RectIn(Child<QWidget>("frameNetwork"), Library());
                return Distance(shown.pixel(4, shown.height() - 4), pageColour) < 12 &&
                       Distance(shown.pixel(net.left() + 6, net.bottom() - 6), panelColour) < 12;
            },
            kScreenWaitMs));
        Save(QStringLiteral("read"));
    }

    // A new gateway and mask are written to the NVR: devsim keeps them in its network record.
    void writesTheNetworkSettings()
    {
        QVERIFY(page);
        Child<QLineEdit>("editMask")->setText(QStringLiteral("255.255.0.0"));
        Child<QLineEdit>("editGateway")->setText(QStringLiteral("127.0.0.254"));
        QTest::mouseClick(Child<QPushButton>("btnSave"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("Settings saved."), kScreenWaitMs);
        const QString record = sim.control(QStringLiteral("getrecord Demo_NVR 20 -1"));
        QVERIFY2(record.startsWith(QStringLiteral("OK ")), qPrintable(record));
        QCOMPARE(QByteArray::fromHex(record.mid(3).toLatin1()).mid(68, 8).toHex(),
                 QByteArray("ffff00007f0000fe"));
        Save(QStringLiteral("write"));
    }

    // The preview plays channel 2 of the NVR in the library's window; stopping it frees the single
    // window again.
    void previewShowsLiveVideo()
    {
        QVERIFY(page);
        Child<QComboBox>("cmbChannel")->setCurrentIndex(1);
        QTest::mouseClick(Child<QPushButton>("btnPreview"), Qt::LeftButton);
        const QWidget* pane = Child<QWidget>("widPreview")->findChild<QMyLabel*>();
        QVERIFY(pane);
        QVERIFY(QTest::qWaitFor([&] { return ShowsChangingVideo(pane); }, 20000));
        Save(QStringLiteral("preview"));
        QTest::mouseClick(Child<QPushButton>("btnPreview"), Qt::LeftButton);
        const auto lock = CAppContext::LockWndStates();
        QCOMPARE(CAppContext::GetInstance()->GetSingleWndState()->nState, 0);
    }

    // A channel the user may not preview: the preview says the live page's refusal in the pane and asks
    // for no stream; stopping it clears the text.
    void previewOfARefusedChannelSaysSo()
    {
        QVERIFY(page);
        CAppContext* ctx = CAppContext::GetInstance();
        const auto restore = qScopeGuard([ctx, all = ctx->mapChannelRight] { ctx->mapChannelRight = all; });
        ctx->mapChannelRight = {{ChannelRights::Key(kNvr, 0), QStringLiteral("2")}}; // playback only
        Child<QComboBox>("cmbChannel")->setCurrentIndex(0);
        QTest::mouseClick(Child<QPushButton>("btnPreview"), Qt::LeftButton);
        auto* pane = Child<QWidget>("widPreview")->findChild<QMyLabel*>();
        QVERIFY(pane);
        QCOMPARE(pane->OverlayText(), Translate("LiveView.You have no right to preview this channel."));
        {
            const auto lock = CAppContext::LockWndStates();
            QCOMPARE(ctx->GetSingleWndState()->nState, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(RedPixels(GrabScreenOf(pane), QRect()) > 30, kScreenWaitMs);
        Save(QStringLiteral("preview_refused"));
        QTest::mouseClick(Child<QPushButton>("btnPreview"), Qt::LeftButton);
        QVERIFY(pane->OverlayText().isEmpty());
    }

    // The NVR goes offline while its configuration is open: a preview started then says so in the
    // pane, in red as a live pane does, instead of a black pane under "Stop preview"; stopping it
    // clears the text.
    void previewOfAnOfflineDeviceSaysSo()
    {
        QVERIFY(page);
        CRealPlayHandle::GetInstance()->LogoutDevice(kNvr);
        QTRY_VERIFY_WITH_TIMEOUT(!DeviceRef(CDataManager::GetInstance()->GetDevice(kNvr))->lLoginHandle,
                                 kScreenWaitMs);
        QTest::mouseClick(Child<QPushButton>("btnPreview"), Qt::LeftButton);
        auto* pane = Child<QWidget>("widPreview")->findChild<QMyLabel*>();
        QVERIFY(pane);
        QCOMPARE(pane->OverlayText(), Translate("toolFuction.The device is not online!"));
        QTRY_VERIFY_WITH_TIMEOUT(RedPixels(GrabScreenOf(pane), QRect()) > 30, kScreenWaitMs);
        Save(QStringLiteral("preview_offline"));
        QTest::mouseClick(Child<QPushButton>("btnPreview"), Qt::LeftButton);
        QVERIFY(pane->OverlayText().isEmpty());
    }
};

QTEST_MAIN(TstRemoteCfgScreen)
#include "tst_remotecfg_screen.moc"
