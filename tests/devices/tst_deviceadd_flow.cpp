// A new installation gets its first device through the add dialog, as an operator does it, under a
// real X server against devsim, in the skin ZORVIK_TEST_SKIN names (1 dark, 2 light): the first-run
// wizard and the login on an empty data folder, the launcher's Devices tile, the device list's Add
// button, the dialog (a refused port shown in red under its field, then the device saved), the device
// logging in on the list (its online counter) and its channels in the live view's device tree. The
// dialog, the list and the tree are checked by their pixels; their screenshots are left beside the
// test binary (deviceadd-*-dark.png, deviceadd-*-light.png) for a look by eye.
#include <QAbstractButton>
#include <QLabel>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include "CDeviceTreeWidget.h"
#include "CLiveViewWidget.h"
#include "COrganizationswnd.h"
#include "FirstSession.h"
#include "SkinShots.h"
#include "TreeItemRecord.h"

namespace {

const QString kPassword = QStringLiteral("Zorvik-42");
const int kNvrChannels = 8; // the fleet's NVR without a channel count of the test's own

// Text pixels (unlike the area's most common colour) in the widget's rectangle of a window shot.
int TextPixels(const QImage& shot, const QWidget* w, const QWidget* top)
{
    const QRect r = RectIn(w, top);
    return PixelsUnlike(shot, r, shot.pixel(r.left() + 1, r.top() + 1), 120);
}

} // namespace

class TstDeviceAddFlow : public QObject {
    Q_OBJECT

    FirstSession session;
    const SkinRow* skin = &kSkins[0];

    QString Shot(const QString& name) const
    {
        return ShotPath(QStringLiteral("deviceadd-%1-%2").arg(name, QLatin1String(skin->name)));
    }

private slots:
    void initTestCase()
    {
        const int style = FirstSession::SkinFromEnvironment();
        skin = &kSkins[style == 2 ? 1 : 0];
        session.Start(style, 0);
    }
    void cleanupTestCase() { session.Stop(); }

    void firstDeviceThroughTheAddDialog()
    {
        session.RunWizard(kPassword);
        QVERIFY(!QTest::currentTestFailed());
        session.RunLogin(kPassword);
        QVERIFY(!QTest::currentTestFailed());
        session.ShowMain();
        QVERIFY(!QTest::currentTestFailed());
        FatherTabWidget* window = session.window.get();

        session.OpenFromLauncher("Device", false);
        QTRY_VERIFY_WITH_TIMEOUT(
            window->currentWidget()->objectName() == QStringLiteral("CDevicesWidgetClass"), kScreenWaitMs);
        QWidget* devices = window->currentWidget();
        auto* online = devices->findChild<QLabel*>(QStringLiteral("numOnlineCDevices"));
        auto* all = devices->findChild<QLabel*>(QStringLiteral("numAllCDevices"));
        auto* add = devices->findChild<QAbstractButton*>(QStringLiteral("btnAdd"));
        QVERIFY(online && all && add);
        QCOMPARE(all->text(), QStringLiteral("0"));

        DeviceEntry nvr = session.FleetEntries().first();
        QCOMPARE(nvr.name, QStringLiteral("Demo NVR"));
        nvr.type = 4; // NVR
        QString lookFault;
        AddDevicesThroughDialog(add, {nvr}, [&](CDeviceAddDialog* dialog) {
            // A port out of range first: refused in red under the port, the form kept.
            auto* port = dialog->findChild<QLineEdit*>(QStringLiteral("linePort"));
            auto* hint = dialog->findChild<QLabel*>(QStringLiteral("labHintPort"));
            port->setFocus();
            port->selectAll();
            TypeText(QStringLiteral("70000"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnadd")), Qt::LeftButton);
            QImage shot;
            const bool red = QTest::qWaitFor(
                [&] {
                    shot = GrabScreen(dialog);
                    return hint->isVisible() && RedPixels(shot, RectIn(hint, dialog)) > 20;
                },
                kScreenWaitMs);
            shot.save(Shot(QStringLiteral("dialog")));
            if (!red)
                lookFault = QStringLiteral("the port's refusal is not shown in red");
            else if (Distance(shot.pixel(6, 6), skin->titleBar) >= 12)
                lookFault = QStringLiteral("the title bar is not in the skin's colour");
            else if (PixelsNear(shot, QRect(), skin->background, 12) < shot.width() * shot.height() / 3)
                lookFault = QStringLiteral("the form is not on the skin's background");
            else {
                QList<QWidget*> form;
                for (QWidget* w : dialog->findChildren<QWidget*>())
                    if (w->inherits("QLabel") || w->inherits("QLineEdit") || w->inherits("QComboBox") ||
                        w->inherits("QPushButton"))
                        form << w;
                lookFault = LayoutFault(dialog, form);
            }
            for (const char* label :
                 {"labDeviceName", "labIPDomain", "labPort", "labUserName", "labPassword"})
                if (lookFault.isEmpty() &&
                    TextPixels(shot, dialog->findChild<QLabel*>(QLatin1String(label)), dialog) < 20)
                    lookFault = QStringLiteral("%1 shows no text").arg(QLatin1String(label));
            port->setFocus();
            port->selectAll();
            TypeText(QString::number(nvr.port));
        });
        QVERIFY2(lookFault.isEmpty(), qPrintable(lookFault));
        QVERIFY(!QTest::currentTestFailed());

        // The device logs in: the list counts it online.
        QTRY_COMPARE_WITH_TIMEOUT(all->text(), QStringLiteral("1"), kScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(online->text(), QStringLiteral("1"), kScreenWaitMs);
        auto* table = devices->findChild<QTableWidget*>(QStringLiteral("tableAll"));
        QVERIFY(table && table->rowCount() == 1);
        QImage list;
        QVERIFY(QTest::qWaitFor(
            [&] {
                list = GrabScreenOf(devices);
                return TextPixels(list, table->viewport(), devices) > 200;
            },
            kScreenWaitMs));
        list.save(Shot(QStringLiteral("list")));

        // The live view's tree shows the device with its channels.
        const int devId = FirstSession::DeviceIdAt(nvr.address, nvr.port);
        QVERIFY(devId > 0);
        session.OpenFromLauncher("LiveView", true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CLiveViewWidget*>(window->currentWidget()), kScreenWaitMs);
        auto* live = qobject_cast<CLiveViewWidget*>(window->currentWidget());
        QTreeWidget* tree = live->DeviceTree()->Devicetree;
        const auto channels = [&] {
            int n = 0;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const TreeItemRecord* r = TreeRecordOf(*it);
                n += r && r->nKind == kTreeChannel && r->nId == devId;
            }
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(channels(), kNvrChannels, kScreenWaitMs);
        // On the screen: the tree as it paints itself, the device's row with its name.
        QTreeWidgetItem* device = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !device; ++it) {
            const TreeItemRecord* r = TreeRecordOf(*it);
            if (r && r->nKind == kTreeDevice && r->nId == devId)
                device = *it;
        }
        QVERIFY(device);
        tree->scrollToItem(device);
        QImage treeShot;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         treeShot = GrabScreenOf(tree);
                         const QImage painted = tree->grab().toImage().convertToFormat(QImage::Format_RGB32);
                         return ChangedShare(treeShot, painted) < 0.05;
                     },
                     kScreenWaitMs),
                 "the screen does not show the device tree");
        const QRect row(tree->viewport()->mapTo(tree, tree->visualItemRect(device).topLeft()),
                        tree->visualItemRect(device).size());
        QVERIFY2(PixelsUnlike(treeShot, row, treeShot.pixel(row.right() - 2, row.center().y()), 120) > 20,
                 "the device's row shows no text");
        treeShot.save(Shot(QStringLiteral("tree")));
    }
};

QTEST_MAIN(TstDeviceAddFlow)
#include "tst_deviceadd_flow.moc"
