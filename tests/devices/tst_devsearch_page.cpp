// The device list page's auto-search button: it shows the LAN search dialog over the page without
// waiting, and the devices the dialog adds show in the page's table.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "BoxAnswerer.h"
#include "CDeviceLogindialog.h"
#include "CDeviceSearchDialog.h"
#include "CDevicesWidget.h"
#include "CIconButton.h"
#include "CPortTable.h"
#include "ConfigureService.h"
#include "DevicesFixture.h"
#include "ModalDriver.h"

class TstDevSearchPage : public QObject {
    Q_OBJECT
private slots:
    void autoSearchOpensTheDialogAndAddedDevicesShow()
    {
        DevicesFixture fx;
        EditsFrame frame;
        CDevicesWidget page;
        page.show();
        // The click only opens the dialog, so the test can reach it with findChild on the page and
        // drive it from here.
        page.ui.btnAutoSearch->click(); // returns while the dialog is up
        QPointer<CDeviceSearchDialog> dialog = page.findChild<CDeviceSearchDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        // The dialog opens at a fixed size of 717 by 455.
        QCOMPARE(dialog->size(), QSize(717, 455));

        // The result is zeroed first so that every text field the test does not fill ends in a
        // zero and every other field reads 0.
        SEARCH_DEVICE_INFO found;
        std::memset(&found, 0, sizeof found);
        CopyUtf8Field(found.szDevIP, "10.0.0.7");
        CopyUtf8Field(found.szMac, "00:11:22:33:44:55");
        found.nPort = 8000;
        found.devcType = 2;
        // The result is stored before any notice, because the dialog builds its rows from the
        // stored results when a notice shows a family.
        CDataManager::GetInstance()->AddSearchResult(found);
        // The first notice announces one answer and shows no family (-1); the second is that
        // answer for family 0, which shows family 0 and so lists the stored result.
        emit ConfigureService::Instance()->sig_searchResult({0, 1, -1});
        emit ConfigureService::Instance()->sig_searchResult({0, 1, 0});
        auto* table = dialog->findChild<CPortTable*>(QStringLiteral("tableAuto"));
        QCOMPARE(table->rowCount(), 1);
        table->item(0, 0)->setCheckState(Qt::Checked);
        // BoxAnswerer answers yes to the confirmation that the Ok click raises.
        BoxAnswerer boxes({true});
        // The handler is set up before the click because the login dialog opens inside that click;
        // it fills only the user name and leaves the password empty.
        WhenWindow(
            [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* login = qobject_cast<CDeviceLogindialog*>(w); login && login->isVisible())
                        return static_cast<QWidget*>(login);
                return static_cast<QWidget*>(nullptr);
            },
            [](QWidget* login) {
                login->findChild<QLineEdit*>(QStringLiteral("lineUserName"))
                    ->setText(QStringLiteral("admin"));
                login->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            });
        dialog->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        // The store holds the device as soon as the click returns, but the page's table fills
        // through later notifications, hence the wait.
        QCOMPARE(DevicesFixture::DeviceCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(page.ui.tableAll->rowCount(), 1, 5000);
        QCOMPARE(page.ui.tableAll->item(0, CDevicesWidget::kColAddress)->text(), QStringLiteral("10.0.0.7"));
        QCOMPARE(DevicesFixture::TakeOperationLogs(), QStringList{"Device.Add device,Ip:10.0.0.7"});

        dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        // The QPointer turns null once the closed dialog is destroyed, which may happen after the
        // click returns.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 5000);
    }
};

QTEST_MAIN(TstDevSearchPage)
#include "tst_devsearch_page.moc"
