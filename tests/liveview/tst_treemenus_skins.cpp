// The device tree's context menu on a real X server (Xvfb) in both skins: the menu of a logged-in
// device pops up beside the tree with the skin's menu background and readable entries. The
// screenshots are saved beside the test binary (treemenu_<skin>.png) for a look by eye.
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QtTest>

#include "CDeviceTreeWidget.h"
#include "COrganizationswnd.h"
#include "ScratchData.h"
#include "SkinFixture.h"
#include "SkinShots.h"
#include "TestWaits.h"
#include "TreeItemRecord.h"
#include "TreeMenuPort.h"

namespace {

const char kDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="30"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Root" OrgType="0">
        <Org ID="5" OrgID="0" OrgName="Hall" OrgType="0"/>
    </Org>
</OrgInfo>
<DeviceInfo>
    <Device ID="10" DevName="Hall NVR" bIp="0" Adress="10.0.0.1" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="4" OrgID="5"/>
</DeviceInfo>
)";

// The skin's menu background (mystylesheet.qss, QMenu#treeMenu).
const QRgb kMenuBackground[] = {qRgb(0x1f, 0x20, 0x23), qRgb(0xff, 0xff, 0xff)};

} // namespace

class TstTreeMenusSkins : public QObject {
    Q_OBJECT
private slots:
    void menuInBothSkins_data() { AddSkinRows(); }
    void menuInBothSkins()
    {
        QFETCH(int, skinIndex);
        const SkinRow& row = kSkins[skinIndex];
        SkinFixture fixture(row.style, true);
        CAppContext* ctx = fixture.Context();
        ctx->LoadImages();
        ctx->strUserName = QStringLiteral("admin");
        ctx->mapChannelRight = {{QStringLiteral("admin"), QStringLiteral("admin")}};
        ctx->nUserRight = 0xFFFF;
        QVERIFY(DressApplication());
        CDataManager* data = LoadScratchData(fixture.Tree(), kDataXml);
        QVERIFY(data);
        data->SetDeviceLoginState(10, 2);

        auto owner = std::make_unique<COrganizationswnd>(0, nullptr);
        COrganizationswnd& tree = *owner;
        tree.setGeometry(40, 40, 210, 360);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree, kScreenWaitMs));
        {
            DeviceRef device(data->GetDevice(10));
            QVERIFY(device && device->pTreeItem);
            tree.slot_CreateDevChannelItem(device->pTreeItem, 10, 4, 0, false);
            tree.Devicetree->expandAll();
        }

        QImage shot;
        QRect menuRect;
        int entries = 0;
        TreeMenuPort port = ProgramTreeMenuPort();
        port.runMenu = [&](QMenu& menu) {
            entries = menu.actions().size();
            menu.popup(QPoint(140, 120));
            QVERIFY(QTest::qWaitForWindowExposed(&menu, kScreenWaitMs));
            QTest::qWait(100);
            menuRect = menu.geometry();
            shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 460, 460).toImage();
            menu.close();
        };
        SetTreeMenuPort(port);
        // A right press on the device item, as the operator gives it.
        QRect itemRect;
        {
            DeviceRef device(data->GetDevice(10));
            itemRect = tree.Devicetree->visualItemRect(device->pTreeItem);
        }
        QTest::mousePress(tree.Devicetree->viewport(), Qt::RightButton, {}, itemRect.center());
        QTest::mouseRelease(tree.Devicetree->viewport(), Qt::RightButton, {}, itemRect.center());
        SetTreeMenuPort(ProgramTreeMenuPort());
        qApp->setStyleSheet(QString());
        owner.reset(); // the primary tree clears its references in the data manager
        CDataManager::DestroyInstance();

        QCOMPARE(entries, 6);
        QVERIFY(!shot.isNull());
        shot.save(ShotPath(QStringLiteral("treemenu_%1").arg(QLatin1String(row.name))));
        QVERIFY(menuRect.width() > 120 && menuRect.height() > 6 * 20);
        QVERIFY(QRect(0, 0, 460, 460).contains(menuRect));
        // Inside the menu: mostly the skin's menu background, and text of another colour on it.
        const QRect inner = menuRect.adjusted(4, 4, -4, -4);
        const int background = PixelsNear(shot, inner, kMenuBackground[skinIndex], 12);
        const int ink = PixelsUnlike(shot, inner, kMenuBackground[skinIndex], 200);
        const int area = inner.width() * inner.height();
        QVERIFY2(background > area * 6 / 10,
                 qPrintable(QStringLiteral("background %1 of %2").arg(background).arg(area)));
        QVERIFY2(ink > 6 * 40, qPrintable(QStringLiteral("ink %1").arg(ink)));
    }
};

QTEST_MAIN(TstTreeMenusSkins)
#include "tst_treemenus_skins.moc"
