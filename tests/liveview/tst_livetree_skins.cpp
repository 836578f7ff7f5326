// The live page's device tree on a real X server (Xvfb) in both skins, as the operator sees it: a
// logged-in recorder with its channels and alarm outputs under nested groups. The screenshot must
// show the skin's tree background, a drawn icon and text on every visible row, and the search line
// inside the frame. The screenshots are saved beside the test binary (livetree_<skin>.png) for a look
// by eye. A device moved to another group by a real drag (the X server's pointer, as the operator
// drags) stays the tree's current item (livetree_drag_<skin>.png).
#include <QApplication>
#include <QScreen>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <memory>

#include "CAppContext.h"
#include "CDeviceTreeWidget.h"
#include "COrganizationswnd.h"
#include "CSearchEdit.h"
#include "LiveTreeFinders.h"
#include "MainWindowLink.h"
#include "RealDrag.h"
#include "ScratchData.h"
#include "SkinFixture.h"
#include "SkinShots.h"
#include "TestWaits.h"
#include "TreeFakes.h"

namespace {

const char kDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="30"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Device group" OrgType="0">
        <Org ID="5" OrgID="0" OrgName="Warehouse" OrgType="0">
            <Org ID="6" OrgID="5" OrgName="Loading bay" OrgType="0"/>
        </Org>
        <Org ID="8" OrgID="0" OrgName="Office" OrgType="0"/>
    </Org>
</OrgInfo>
<DeviceInfo>
    <Device ID="10" DevName="Gate recorder" bIp="0" Adress="10.0.0.1" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="0" DevFac="3" DevType="1" OrgID="6"/>
    <Device ID="11" DevName="Lobby camera" bIp="0" Adress="10.0.0.2" Port="80" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="2" OrgID="8"/>
    <Device ID="14" DevName="Yard NVR" bIp="0" Adress="10.0.0.5" Port="80" TotalChannel="8" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="4" OrgID="8"/>
</DeviceInfo>
)";

// The tree widget's background in each skin (mystylesheet.qss).
const QRgb kTreeBackground[] = {qRgb(0x1f, 0x20, 0x23), qRgb(0xff, 0xff, 0xff)};

// The administrator of the skin's installation, every right, with the tree's devices loaded under the
// skin's sheet; the data manager, null when the devices could not be loaded.
CDataManager* AdminTree(const SkinFixture& skin)
{
    if (!DressApplication())
        return nullptr;
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->LoadImages();
    ctx->strUserName = QStringLiteral("admin");
    ctx->nUserRight = 0xFFFF;
    ctx->mapChannelRight = {{QStringLiteral("admin"), QStringLiteral("admin")}};
    return LoadScratchData(skin.Tree(), kDataXml);
}

} // namespace

class TstLiveTreeSkins : public QObject {
    Q_OBJECT
private slots:
    void tree_data() { AddSkinRows(); }
    void tree()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        CDataManager* mgr = AdminTree(skin);
        QVERIFY(mgr);
        {
            DeviceRef d{mgr->GetDevice(10)};
            d->lLoginHandle = 1;
            d->nIPChannel = 1;
            d->nAlarmOutChannel = 2;
            mgr->SetDeviceLoginState(10, 2);
            CHANNEL_STATE open;
            open.bOpen = 1;
            mgr->SetChannelState("10:1", open);
        }

        {
            COrganizationswnd tree(0);
            tree.Devicetree->expandAll();
            tree.move(100, 80);
            tree.show();
            QVERIFY(QTest::qWaitForWindowExposed(&tree, kScreenWaitMs));
            const QRgb background = kTreeBackground[skinIndex];
            // A point of the tree below its last row.
            QTreeWidgetItem* last = nullptr;
            for (QTreeWidgetItemIterator it(tree.Devicetree); *it; ++it)
                last = *it;
            const QRect lastRect = tree.Devicetree->visualItemRect(last);
            QVERIFY2(lastRect.bottom() + 20 < tree.Devicetree->viewport()->height(),
                     "every row fits the tree");
            const QPoint emptyPoint = tree.Devicetree->viewport()->mapTo(
                &tree, QPoint(tree.Devicetree->viewport()->width() / 2, lastRect.bottom() + 12));
            QImage shot;
            QTRY_VERIFY_WITH_TIMEOUT((shot = GrabScreen(&tree),
                                      !shot.isNull() && Distance(shot.pixel(emptyPoint), background) < 12),
                                     kScreenWaitMs);
            const QString file = ShotPath(QStringLiteral("livetree_") + QLatin1String(skinRow.name));
            QVERIFY(shot.save(file));

            // Every row shows an icon and its text: pixels unlike the background in both parts.
            for (QTreeWidgetItemIterator it(tree.Devicetree); *it; ++it) {
                const QRect row = tree.Devicetree->visualItemRect(*it);
                const QPoint origin = tree.Devicetree->viewport()->mapTo(&tree, row.topLeft());
                const int iconWidth =
                    tree.Devicetree->iconSize().isValid() ? tree.Devicetree->iconSize().width() : 16;
                const int indent = tree.Devicetree->indentation() * (*it == tree.RootItem() ? 0 : 1);
                // The icon part ends 4 pixels after the icon; the text part is the rest of the row.
                QRect iconPart(origin, row.size()), textPart(origin, row.size());
                iconPart.setWidth(qMin(indent + iconWidth + 4, row.width()));
                textPart.setLeft(iconPart.right() + 1);
                const int iconPixels = PixelsUnlike(shot, iconPart, background, 59);
                const int textPixels = PixelsUnlike(shot, textPart, background, 59);
                QVERIFY2(iconPixels >= 8, qPrintable((*it)->text(0) + QStringLiteral(" icon in ") + file));
                QVERIFY2(textPixels >= 10, qPrintable((*it)->text(0) + QStringLiteral(" text in ") + file));
            }
            // No name is cut: every row's cell holds its icon and its whole text.
            const QFontMetrics metrics(tree.Devicetree->font());
            for (QTreeWidgetItemIterator it(tree.Devicetree); *it; ++it)
                QVERIFY2(tree.Devicetree->visualItemRect(*it).width() >=
                             16 + metrics.horizontalAdvance((*it)->text(0)),
                         qPrintable((*it)->text(0)));
            // The search line lies whole inside the frame, above the tree.
            const QRect search = RectIn(tree.lineSearch, &tree);
            const QRect frame = RectIn(tree.frameTree, &tree);
            QVERIFY(frame.contains(search));
            QVERIFY(search.bottom() < tree.Devicetree->mapTo(&tree, QPoint(0, 0)).y());
            QVERIFY(search.height() >= 23);
        }
        CDataManager::DestroyInstance();
        qApp->setStyleSheet(QString());
    }

    // The administrator drags "Lobby camera" from Office onto Warehouse with the pointer: the device
    // moves (tree and data.xml) and stays the current, selected item; the row that took its place
    // (or any other) does not become current.
    void dragKeepsTheMovedDeviceCurrent_data() { AddSkinRows(); }
    void dragKeepsTheMovedDeviceCurrent()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        CDataManager* mgr = AdminTree(skin);
        QVERIFY(mgr);
        {
            TreeFrame frame;
            COrganizationswnd tree(0);
            tree.Devicetree->expandAll();
            tree.move(100, 80);
            tree.show();
            QVERIFY(QTest::qWaitForWindowExposed(&tree, kScreenWaitMs));
            QTreeWidget* view = tree.Devicetree;
            QTreeWidgetItem* lobby = LiveTreeItem(view, kTreeDevice, 11);
            QTreeWidgetItem* warehouse = LiveTreeItem(view, kTreeGroup, 5);
            QVERIFY(lobby && warehouse);
            QVERIFY(lobby->parent() != warehouse);

            RealDrag drag;
            QVERIFY(drag.Start(view->viewport(), view->visualItemRect(lobby), view->viewport(),
                               view->visualItemRect(warehouse)));
            QVERIFY(drag.Finish(kScreenWaitMs));
            QTRY_COMPARE_WITH_TIMEOUT(lobby->parent(), warehouse, kScreenWaitMs);
            {
                DeviceRef moved{mgr->GetDevice(11)};
                QCOMPARE(moved->nOrgID, 5);
            }
            QCoreApplication::processEvents();
            QVERIFY(view->currentItem());
            QCOMPARE(view->currentItem()->text(0), lobby->text(0));
            QVERIFY(lobby->isSelected());
            QCOMPARE(view->selectedItems(), QList<QTreeWidgetItem*>{lobby});
            GrabScreen(&tree).save(ShotPath(QStringLiteral("livetree_drag_") + QLatin1String(skinRow.name)));
        }
        CDataManager::DestroyInstance();
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TstLiveTreeSkins)
#include "tst_livetree_skins.moc"
