// The log viewer page on a real X server (Xvfb) in both skins, under the program's own style sheets,
// with 200 alarm rows listed: the page in its skin's colour, the filters, buttons, table and pager
// whole and apart and drawn, the rows' texts drawn, the pager's next page showing the next rows, and
// the export's own file chooser (the toolkit's save dialog) drawn and answered, the file written.
// Screenshots are saved beside the test binary (logviewer_<skin>.png, logviewer_chooser_<skin>.png)
// for a look by eye.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "BoxAnswerer.h"
#include "CLogWidget.h"
#include "CPortTable.h"
#include "CTurePageWidget.h"
#include "DefDateTimeEdit.h"
#include "LogViewerFixture.h"
#include "ModalDriver.h"
#include "SkinShots.h"
#include "TestWaits.h"

namespace {

// The page colour and the combo fields' colour of each skin's logsheet.qss.
const QRgb kPageColours[] = {qRgb(0x23, 0x24, 0x27), qRgb(0xe9, 0xec, 0xf0)};
const QRgb kFieldColours[] = {qRgb(0x1f, 0x20, 0x23), qRgb(0xff, 0xff, 0xff)};

QRect CellRect(const CLogWidget& page, int row, int column)
{
    CPortTable* table = page.ui.tableWidget;
    const QRect cell = table->visualRect(table->model()->index(row, column));
    return QRect(table->viewport()->mapTo(&page, cell.topLeft()), cell.size());
}

QImage Shot(CLogWidget& page)
{
    QTest::qWait(50);
    return page.grab().toImage();
}

} // namespace

class TstLogViewerSkins : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(MakeLogDatabase(m_dir.filePath(QStringLiteral("db")), 4000, 50)); }

    void pageInBothSkins_data() { AddSkinRows(); }
    void pageInBothSkins()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        LogViewerFixture fx(m_dir.filePath(QStringLiteral("db")), skin.style);
        QVERIFY(fx.Ready());
        const auto release = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        fx.Context()->LoadImages();
        QVERIFY(DressApplication());
        BoxAnswerer boxes({false});

        CLogWidget page;
        page.resize(1200, 560);
        page.move(20, 20);
        page.ui.cmbLogType->setCurrentIndex(1);
        page.ui.dteStartTime->setDateTime(QDateTime::fromSecsSinceEpoch(kLogT0));
        page.ui.dteLastTime->setDateTime(QDateTime::fromSecsSinceEpoch(kLogT0 + 86400));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, kScreenWaitMs));
        QTest::mouseClick(page.ui.btnSearch, Qt::LeftButton);
        QCOMPARE(page.ui.tableWidget->rowCount(), 200);
        const QImage shot = Shot(page);
        shot.save(ShotPath(QStringLiteral("logviewer_%1").arg(QLatin1String(skin.name))));

        // The page in its skin's colour; the filters, buttons, table and pager whole and apart.
        const QRgb pageColour = kPageColours[skinIndex];
        const QRect search = RectIn(page.ui.btnSearch, &page);
        QVERIFY(Distance(shot.pixel(search.left() - 30, search.center().y()), pageColour) < 20);
        const QList<QWidget*> parts{page.ui.labStartTime, page.ui.dteStartTime, page.ui.labLogType,
                                    page.ui.cmbLogType,   page.ui.labDevice,    page.ui.cmbDevice,
                                    page.ui.btnSearch,    page.ui.labLastTime,  page.ui.dteLastTime,
                                    page.ui.labAlarm,     page.ui.cmbAlarm,     page.ui.btnBackup,
                                    page.ui.tableWidget,  page.ui.TurePageWnd};
        const QString fault = LayoutFault(&page, parts);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Labels and buttons show their texts; the combos are fields of the skin with their texts.
        for (QWidget* w : {static_cast<QWidget*>(page.ui.labStartTime),
                           static_cast<QWidget*>(page.ui.labAlarm), static_cast<QWidget*>(page.ui.labDevice)})
            QVERIFY2(PixelsUnlike(shot, RectIn(w, &page), pageColour, 120) > 20, qPrintable(w->objectName()));
        for (QPushButton* b : {page.ui.btnSearch, page.ui.btnBackup}) {
            const QRect r = RectIn(b, &page).adjusted(3, 3, -3, -3);
            QVERIFY2(PixelsUnlike(shot, r, MeanColour(shot, r).rgb(), 120) > 10, qPrintable(b->objectName()));
        }
        for (QComboBox* combo : {page.ui.cmbLogType, page.ui.cmbAlarm, page.ui.cmbDevice}) {
            const QRect r = RectIn(combo, &page).adjusted(2, 2, -2, -2);
            QVERIFY2(PixelsNear(shot, r, kFieldColours[skinIndex], 12) > r.width() * r.height() / 3,
                     qPrintable(combo->objectName()));
            QVERIFY2(PixelsUnlike(shot, r, kFieldColours[skinIndex], 150) > 15,
                     qPrintable(combo->objectName()));
        }
        // Each column shows its text inside its cell: the top row's, and for the event type the ninth
        // row's (the fixture's eight newest rows carry no alarm type, so their type cells are empty).
        for (int c = 0; c < 5; ++c) {
            const QRect cell = CellRect(page, c == 4 ? 8 : 0, c).adjusted(1, 1, -1, -1);
            QVERIFY2(PixelsUnlike(shot, cell, MeanColour(shot, cell).rgb(), 150) > 8,
                     qPrintable(QString::number(c)));
        }

        // The pager: the next page shows the rows that follow, numbered on.
        CTurePageWidget* pager = page.ui.TurePageWnd;
        const int perPage = pager->rowsPerPage();
        QVERIFY(perPage > 2);
        auto* label = pager->findChild<QLabel*>(QStringLiteral("labPage"));
        const int pages = (200 + perPage - 1) / perPage;
        QCOMPARE(label->text(), QStringLiteral("1/%1").arg(pages));
        QVERIFY(PixelsUnlike(shot, RectIn(label, &page), pageColour, 120) > 10);
        const QRect tableRect = RectIn(page.ui.tableWidget->viewport(), &page);
        const QRect firstCell = CellRect(page, 0, 3);
        QTest::mouseClick(pager->findChild<QPushButton*>(QStringLiteral("btnNext")), Qt::LeftButton);
        const QImage next = Shot(page);
        QCOMPARE(label->text(), QStringLiteral("2/%1").arg(pages));
        QCOMPARE(page.ui.tableWidget->rowAt(0), perPage);
        QCOMPARE(page.ui.tableWidget->item(perPage, 0)->text(), QString::number(perPage + 1));
        QVERIFY(next.copy(firstCell) != shot.copy(firstCell));
        QVERIFY(next.copy(tableRect) != shot.copy(tableRect));

        // The export's save dialog, drawn over the page, answered with a file name.
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("export.xml"));
        QImage chooserShot;
        bool chooserSeen = false;
        WhenWindow(
            [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                        return static_cast<QWidget*>(d);
                return static_cast<QWidget*>(nullptr);
            },
            [&](QWidget* w) {
                auto* dialog = static_cast<QFileDialog*>(w);
                chooserSeen = true;
                QTest::qWaitForWindowExposed(dialog, kScreenWaitMs);
                QTest::qWait(100);
                chooserShot = GrabScreen(dialog);
                // What a person types into the dialog's file name field.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(path);
                static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, through the public base
            },
            kScreenWaitMs);
        QTest::mouseClick(page.ui.btnBackup, Qt::LeftButton);
        QVERIFY(chooserSeen);
        QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, kScreenWaitMs));
        QCOMPARE(boxes.texts, QStringList{"The file has been exported. Open it now?"});
        chooserShot.save(ShotPath(QStringLiteral("logviewer_chooser_%1").arg(QLatin1String(skin.name))));
        QVERIFY(!chooserShot.isNull());
        QVERIFY(DistinctColours(chooserShot, QRect(), 4) > 8);
        QCOMPARE(page.ExportFileName(), path);
        QVERIFY(QFileInfo(path).size() > 1000);
    }
};

QTEST_MAIN(TstLogViewerSkins)
#include "tst_logviewer_skins.moc"
