// The LAN search dialog on a real X server against devsim's default fleet, in both skins, with the
// logic layer running as in the program (router, plug-in, device module): the search finds the four
// devices at their own addresses, two ticked devices are added in one go (stored in data.xml, then
// logged in by the login module), and a found device moved to another address over the LAN answers
// there afterwards. The screenshots are saved beside the test binary (devsearch_<skin>.png).
#include "TestPaths.h"
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "BoxAnswerer.h"
#include "CDataManager.h"
#include "CDeviceLogindialog.h"
#include "CDeviceModifyDialog.h"
#include "CDeviceSearchDialog.h"
#include "CLogicMdl.h"
#include "CPortTable.h"
#include "CWaitingDialog.h"
#include "DeviceEdits.h"
#include "DevsimFleet.h"
#include "IMainFrame.h"
#include "LogicRoutes.h"
#include "ModalDriver.h"
#include "RouterHarness.h"
#include "ScratchData.h"
#include "SdkRegistry.h"
#include "SkinFixture.h"
#include "SkinShots.h"
#include "WidgetFinders.h"

namespace {

const char kDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="1"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Site" OrgType="0"/>
</OrgInfo>
<DeviceInfo/>
)";

constexpr int kWaitMs = 20000;

// The main frame's device edits over the scratch data folder, their notifications going to the router
// (DevicesFixture's EditsFrame keeps them in a fake request entry instead).
class RoutedEditsFrame : public IMainFrame {
public:
    RoutedEditsFrame() : m_port(this) {}
    int AddDevice(DEVICE_INFO device) override { return edits.AddDevice(device); }
    int ModifyDevice(DEVICE_INFO device) override { return edits.ModifyDevice(device); }
    void DelDevice(DEVICE_INFO device) override { edits.DelDevice(device); }
    int AddGroupOrg(ORG_INFO* org) override { return edits.AddGroupOrg(org); }
    int EditGroupOrg(ORG_INFO org) override { return edits.EditGroupOrg(org); }
    int DelGroupOrg(ORG_INFO org) override { return edits.DelGroupOrg(org); }
    void ShowRemoteConfigure(int) override {}

    DeviceEdits edits;

private:
    LogicPort<IMainFrame>::Registration m_port;
};

// Hands what the router sends the GUI to the program's routes on the GUI thread, in arrival order, as
// the main window's message pump does (the services then emit to the pages).
class GuiPump {
public:
    explicit GuiPump(RouterHarness* frame) : m_frame(frame)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Pump(); });
        m_timer.start(10);
    }

private:
    void Pump()
    {
        std::vector<Inner_Msg_t> notices;
        std::vector<RouterHarness::Answer> answers;
        {
            std::lock_guard<std::mutex> lock(m_frame->waiter.m);
            notices.assign(m_frame->notices.begin() + long(m_notices), m_frame->notices.end());
            answers.assign(m_frame->answers.begin() + long(m_answers), m_frame->answers.end());
            m_notices = m_frame->notices.size();
            m_answers = m_frame->answers.size();
        }
        for (const Inner_Msg_t& n : notices)
            LogicRoutes::Program().DeliverNotice(n);
        for (const RouterHarness::Answer& a : answers)
            LogicRoutes::Program().DeliverAnswer(a.request, a.response);
    }

    RouterHarness* m_frame;
    QTimer m_timer;
    size_t m_notices = 0;
    size_t m_answers = 0;
};

QStringList Column(const CPortTable* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    texts.sort();
    return texts;
}

} // namespace

class TstDevSearchLive : public QObject {
    Q_OBJECT
private slots:
    void searchAddAndMoveInBothSkins_data() { AddSkinRows(); }
    void searchAddAndMoveInBothSkins()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        SkinFixture fx(skin.style, true);
        const auto release = qScopeGuard([] {
            qApp->setStyleSheet(QString());
            CDataManager::DestroyInstance();
        });
        CDataManager* mgr = LoadScratchData(fx.Tree(), kDataXml);
        QVERIFY(mgr);
        fx.Context()->LoadImages();
        fx.Context()->nUserRight = 0xFFFF; // whoever reaches the LAN search holds the Devices page's right
        QVERIFY(DressApplication());

        DevsimProcess sim;
        QVERIFY2(sim.start(DevsimFleetText()), qPrintable(sim.error()));
        qputenv("LINKWRIGHT_DISCOVERY_PORT", QByteArray::number(sim.discoveryPort()));
        SdkRegistry registry{TestPaths::BinDir()}; // the families offered by the dialog
        QCOMPARE(registry.LoadAll(), 0);
        LogicEnvironment env;
        env.registry = &registry;
        env.searchWaitMs = 1000;
        RouterHarness frame;
        auto router = std::make_unique<CLogicMdl>(env);
        frame.Attach(router.get());
        const auto stopRouter = qScopeGuard([&] {
            frame.Attach(nullptr);
            router.reset();
        });
        GuiPump pump(&frame);
        RoutedEditsFrame edits;

        QPointer<CDeviceSearchDialog> dialog = CDeviceSearchDialog::Open(nullptr);
        const auto closeDialog = qScopeGuard([&] { delete dialog.data(); });
        dialog->move(40, 40);
        auto* models = Child<QComboBox>(dialog, "cmbDeviceModel");
        QCOMPARE(models->currentText(), QStringLiteral("Quen"));
        auto* table = Child<CPortTable>(dialog, "tableAuto");
        Child<QPushButton>(dialog, "btnSerch")->click();
        QVERIFY(dialog->isSearching());
        QVERIFY(QTest::qWaitFor([&] { return !dialog->isSearching() && table->rowCount() == 4; }, kWaitMs));
        QCOMPARE(Column(table, 1), (QStringList{"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}));
        QStringList ports;
        for (const DeviceSpec& d : FleetConfig::defaultFleet().devices)
            ports << QString::number(sim.port(d.name));
        ports.sort();
        QCOMPARE(Column(table, 5), ports);

        // What the operator sees: the skin's title bar, the four rows, the drawn button pictures.
        const QRect firstRow = RectIn(table->viewport(), dialog)
                                   .adjusted(0, 0, 0, -1)
                                   .intersected(QRect(RectIn(table->viewport(), dialog).topLeft(),
                                                      QSize(table->viewport()->width(), 22)));
        const QImage shot = ShowAndGrab(dialog, skin, [&](const QImage& image) {
            return DistinctColours(image, firstRow) > 4; // the first result row's texts are on screen
        });
        QVERIFY(!shot.isNull());
        shot.save(ShotPath(QStringLiteral("devsearch_%1").arg(QLatin1String(skin.name))));
        // The busy ring leaves nothing over the results: where it stood while searching, the screen
        // shows the table as the table draws itself (no square of the window's colour), and the ring
        // takes no click there.
        auto* ring = Child<CWaitingDialog>(dialog, "waiting");
        const QRect ringAt = RectIn(ring, dialog);
        const QRect underRing(table->viewport()->mapFrom(dialog, ringAt.topLeft()), ringAt.size());
        QVERIFY(table->viewport()->rect().contains(underRing));
        const QImage tableDrawn =
            table->viewport()->grab(underRing).toImage().convertToFormat(QImage::Format_RGB32);
        int unlike = 0;
        for (int y = 0; y < ringAt.height(); ++y)
            for (int x = 0; x < ringAt.width(); ++x)
                unlike += Distance(shot.pixel(ringAt.x() + x, ringAt.y() + y), tableDrawn.pixel(x, y)) > 6;
        QVERIFY2(unlike < ringAt.width() * ringAt.height() / 50,
                 qPrintable(
                     QStringLiteral("%1 pixels where the busy ring stood are not the table's").arg(unlike)));
        QVERIFY(!ring->isVisible());
        auto* refresh = Child<QPushButton>(dialog, "btnRefresh");
        const QRect icon(RectIn(refresh, dialog).topLeft() + QPoint(4, 3), QSize(22, 17));
        QVERIFY2(PixelsUnlike(shot, icon, MeanColour(shot, icon).rgb(), 60) > 5, "no refresh picture");
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            QVERIFY2(button->width() >= button->sizeHint().width(),
                     qPrintable(button->objectName() + " is clipped"));
        QCOMPARE(LayoutFault(dialog.data(), QList<QWidget*>{Child<QPushButton>(dialog, "btnSerch"), refresh,
                                                            Child<QPushButton>(dialog, "btnModify"), table,
                                                            Child<QPushButton>(dialog, "btnOk"),
                                                            Child<QPushButton>(dialog, "btnCancel")}),
                 QString());

        // Two ticked devices added in one go: stored, then logged in at their own addresses.
        table->item(RowOf(table, "127.0.0.2"), 0)->setCheckState(Qt::Checked);
        table->item(RowOf(table, "127.0.0.3"), 0)->setCheckState(Qt::Checked);
        {
            BoxAnswerer boxes({true});
            WhenWindow([] { return VisibleWindow<CDeviceLogindialog>(); },
                       [](QWidget* login) {
                           Child<QLineEdit>(login, "lineUserName")->setText(QStringLiteral("admin"));
                           Child<QLineEdit>(login, "linePassword")->setText(QStringLiteral("admin"));
                           Child<QPushButton>(login, "btnOk")->click();
                       });
            Child<QPushButton>(dialog, "btnOk")->click();
            QCOMPARE(boxes.texts, QStringList{"Are you sure to add these devices?"});
        }
        QCOMPARE(Column(table, 1), (QStringList{"127.0.0.1", "127.0.0.4"}));
        QList<int> ids;
        for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
            const int port = sim.port(address[8] == '2' ? "Demo IPC 1" : "Demo IPC 2");
            const QByteArray key = QByteArray(address) + ':' + QByteArray::number(port);
            DeviceRef device(mgr->GetDeviceByAddress(key.constData()));
            QVERIFY2(device, key.constData());
            ids << device->nDevID;
        }
        QCOMPARE(mgr->SaveDeviceFile(), 0); // what the batched saver writes
        QFile stored(mgr->strDataPath + QStringLiteral("/data.xml"));
        QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(stored.fileName()));
        const QByteArray xml = stored.readAll();
        QVERIFY(xml.contains("Adress=\"127.0.0.2\"") && xml.contains("Adress=\"127.0.0.3\""));
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (int id : ids)
                    if (mgr->GetDeviceLoginState(id) != 2)
                        return false;
                return true;
            },
            kWaitMs));

        // The DVR moves to 127.0.0.44 over the LAN: the row and the stored result follow, and devsim
        // answers there.
        const int dvrPort = sim.port(QStringLiteral("Demo DVR"));
        table->setCurrentCell(RowOf(table, "127.0.0.4"), 1);
        WhenWindow([] { return VisibleWindow<CDeviceModifyDialog>(); },
                   [](QWidget* modify) {
                       Child<QLineEdit>(modify, "lineUsername")->setText(QStringLiteral("admin"));
                       Child<QLineEdit>(modify, "linePassword")->setText(QStringLiteral("admin"));
                       Child<QLineEdit>(modify, "lineNewIP")->setText(QStringLiteral("127.0.0.44"));
                       Child<QPushButton>(modify, "btnOk")->click();
                   });
        Child<QPushButton>(dialog, "btnModify")->click();
        QVERIFY(QTest::qWaitFor([&] { return RowOf(table, "127.0.0.44") >= 0; }, kWaitMs));
        LOGIN_DEVICE_INFO info{};
        int error = 0;
        const int login = registry.GetNetSdk(0)->LoginDevice("127.0.0.44", dvrPort, "admin", "admin", &info,
                                                             &error, QUEN_LOGIN_DIRECT);
        QVERIFY2(login > 0, qPrintable(QStringLiteral("login at the new address: error %1").arg(error)));
        registry.GetNetSdk(0)->Logout(login);
        QCOMPARE(registry.GetNetSdk(0)->LoginDevice("127.0.0.4", dvrPort, "admin", "admin", &info, &error,
                                                    QUEN_LOGIN_DIRECT),
                 0); // no longer at the old address
        // A new search finds it at its new address.
        Child<QPushButton>(dialog, "btnSerch")->click();
        QVERIFY(QTest::qWaitFor([&] { return !dialog->isSearching() && table->rowCount() == 2; }, kWaitMs));
        QCOMPARE(Column(table, 1), (QStringList{"127.0.0.1", "127.0.0.44"}));
    }
};

QTEST_MAIN(TstDevSearchLive)
#include "tst_devsearch_live.moc"
