// The download list as a person sees it, in both skins on a real X server: a running row with its
// progress, a row failed for a folder that cannot be written (error mark and reason), a row waiting while
// its channel plays, a complete row whose file is being written ("Converting"), a waiting row, and a
// finished row on the Exported tab. Checked by pixels; the
// screenshots are left beside the test binary (download-*-dark.png, download-*-light.png).
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "CPortTable.h"
#include "DownloadFixture.h"
#include "DownloadRules.h"
#include "ScreenPixels.h"
#include "SkinShots.h"

namespace {

// The cell's rectangle in the dialog's coordinates.
QRect CellRect(CPortTable* table, int row, int column, const QWidget* top)
{
    const QRect r = table->visualRect(table->model()->index(row, column));
    return QRect(table->viewport()->mapTo(top, r.topLeft()), r.size());
}

// The cells and header sections of the table whose text does not show whole: wrapped at its blanks
// within the cell (less the margins, the check box and the icon) it needs more lines than the row holds
// or a word wider than the cell; a header label wider than its section.
QStringList UnfitTexts(CPortTable* table)
{
    QStringList faults;
    const QFontMetrics metrics(table->font());
    const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            if (!item || item->text().isEmpty())
                continue;
            const QRect cell = table->visualRect(table->model()->index(row, column));
            int room = cell.width() - margin;
            // A check box is drawn where the item has a check state (every item's flags allow one).
            if (item->data(Qt::CheckStateRole).isValid())
                room -= table->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, table) + margin;
            if (!item->icon().isNull())
                room -= table->iconSize().width() + margin;
            const QRect need =
                metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, item->text());
            if (need.width() > room || need.height() > cell.height())
                faults << QStringLiteral("row %1, column %2: \"%3\" needs %4x%5 in %6x%7")
                              .arg(row)
                              .arg(column)
                              .arg(item->text())
                              .arg(need.width())
                              .arg(need.height())
                              .arg(room)
                              .arg(cell.height());
        }
    }
    QHeaderView* header = table->horizontalHeader();
    const QFontMetrics headerMetrics(header->font());
    for (int column = 1; column < table->columnCount(); ++column) {
        const QString label = table->horizontalHeaderItem(column)->text();
        if (headerMetrics.horizontalAdvance(label) + 12 > header->sectionSize(column))
            faults << QStringLiteral("header \"%1\" in %2").arg(label).arg(header->sectionSize(column));
    }
    return faults;
}

} // namespace

class TestDownloadSkins : public QObject {
    Q_OBJECT
private slots:
    void rowsInBothSkins_data() { AddSkinRows(); }
    void rowsInBothSkins()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        DownloadFixture fixture(skin.style);
        QVERIFY(DressApplication());
        const int gate = DownloadFixture::AddDevice("Gate");
        const int door = DownloadFixture::AddDevice("Door");
        HeldFinish held;
        CDownloadDialog dialog;
        fixture.Attach(&dialog);
        // The rows are set up by hand: a tick of the list's own timer while the test waits would start a
        // row that is meant to wait.
        dialog.PumpTimer()->stop();
        dialog.resize(750, 500);

        // Row 0 fails: its folder lies below a regular file.
        fixture.Tree().Write(QStringLiteral("plain"), "a file");
        fixture.SetFolder(fixture.Tree().Path(QStringLiteral("plain/downloads")));
        dialog.AddDownload(DownloadFixture::Item(gate, 0, 7));
        dialog.PumpQueue();
        fixture.SetFolder(fixture.Tree().Path(QStringLiteral("downloads")));
        // Row 1 finishes; row 2 (now 1) waits while its channel plays; row 3 (now 2) is complete and its
        // file is being written; row 4 (now 3) runs at 53.7%; row 5 (now 4) waits.
        dialog.AddDownload(DownloadFixture::Item(gate, 1, 8));
        dialog.AddDownload(DownloadFixture::Item(door, 0, 9));
        dialog.AddDownload(DownloadFixture::Item(gate, 2, 10));
        dialog.AddDownload(DownloadFixture::Item(gate, 3, 11));
        dialog.AddDownload(DownloadFixture::Item(gate, 4, 12));
        dialog.PumpQueue();
        fixture.WriteLast("frames");
        dialog.SetDownLoadPose(static_cast<unsigned long>(fixture.starts.back().number),
                               DownloadRules::kComplete);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.ExportedTable()->rowCount(), 1, kFinishWaitMs);
        fixture.Attach(&dialog, held.Work());
        fixture.PlayRemotely(door, 0, true);
        dialog.PumpQueue();
        fixture.WriteLast("frames");
        dialog.SetDownLoadPose(static_cast<unsigned long>(fixture.starts.back().number),
                               DownloadRules::kComplete);
        QTRY_COMPARE_WITH_TIMEOUT(held.entered.load(), 1, kFinishWaitMs);
        dialog.PumpQueue();
        dialog.SetDownLoadPose(static_cast<unsigned long>(fixture.starts.back().number), 537);
        QTRY_COMPARE(dialog.ProgressBarOfRow(3)->value(), 537);
        CPortTable* table = dialog.ExportingTable();
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(dialog.ItemOfRow(2)->state, DOWNLOAD_CONVERTING);

        const QRgb accent = skin.style == 1 ? qRgb(0x3d, 0x8b, 0xfd) : qRgb(0x0b, 0x66, 0xe4);
        const QImage shot = ShowAndGrab(&dialog, skin, [&](const QImage& s) {
            return PixelsNear(s, RectIn(dialog.ProgressBarOfRow(3), &dialog), accent, 40) > 50;
        });
        QVERIFY2(!shot.isNull(), "the running row's progress is not shown in the skin's accent colour");
        shot.save(ShotPath(QStringLiteral("download-exporting-%1").arg(QLatin1String(skin.name))));
        // Every text shows whole: the failure's reason, the played and converting rows' notes, names, times
        // and sizes.
        const QStringList unfit = UnfitTexts(table);
        QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1String("; "))));
        // Sizes in KB as the header says (the files are 4096 bytes), times zero-padded, drawn in their cells.
        for (int row = 0; row < table->rowCount(); ++row) {
            QCOMPARE(table->item(row, CDownloadDialog::kColSize)->text(), QStringLiteral("4"));
            QVERIFY(table->item(row, CDownloadDialog::kColStart)->text().endsWith(QLatin1String(":00:00")));
            for (int column : {int(CDownloadDialog::kColStart), int(CDownloadDialog::kColSize)}) {
                const QRect cell = CellRect(table, row, column, &dialog);
                QVERIFY2(PixelsUnlike(shot, cell, shot.pixel(cell.right() - 2, cell.top() + 2), 120) > 10,
                         qPrintable(QStringLiteral("row %1, column %2 shows no text").arg(row).arg(column)));
            }
        }

        // The tool row lies on the skin's background.
        const QRect toolRow(0,
                            RectIn(dialog.findChild<QWidget*>(QStringLiteral("btnPause_1")), &dialog).top(),
                            shot.width(), 23);
        QVERIFY(PixelsNear(shot, toolRow, skin.background, 16) > toolRow.width() * toolRow.height() / 2);
        const QRect failed = CellRect(table, 0, CDownloadDialog::kColStatus, &dialog);
        QVERIFY2(RedPixels(shot, failed) > 20, "the failed row shows no error mark");
        const QRgb cellBack = shot.pixel(failed.right() - 2, failed.top() + 2);
        QVERIFY2(PixelsUnlike(shot, failed, cellBack, 120) > 60, "the failed row shows no reason");
        const QRect playing = CellRect(table, 1, CDownloadDialog::kColStatus, &dialog);
        QVERIFY2(PixelsUnlike(shot, playing, shot.pixel(playing.right() - 2, playing.top() + 2), 120) > 40,
                 "the played row does not say why it waits");
        const QRect converting = CellRect(table, 2, CDownloadDialog::kColStatus, &dialog);
        QVERIFY2(PixelsUnlike(shot, converting, shot.pixel(converting.right() - 2, converting.top() + 2),
                              120) > 40,
                 "the converting row does not say so");
        // Its buttons do nothing meanwhile and look it: the skin's disabled look, unlike a running row's.
        for (const char* name : {"btnPause", "btnDelete"}) {
            const QImage converting = shot.copy(RectIn(dialog.RowButton(table, 2, name), &dialog));
            const QImage running = shot.copy(RectIn(dialog.RowButton(table, 3, name), &dialog));
            QVERIFY2(ChangedShare(converting, running) > 0.1,
                     qPrintable(QStringLiteral("the converting row's %1 looks as if it worked")
                                    .arg(QLatin1String(name))));
        }
        for (int row = 0; row < table->rowCount(); ++row) {
            for (const char* name : {"btnPause", "btnDelete"}) {
                QPushButton* button = dialog.RowButton(table, row, name);
                const QRect r = RectIn(button, &dialog);
                QVERIFY2(
                    PixelsUnlike(shot, r, shot.pixel(r.left(), r.top()), 60) > 8,
                    qPrintable(QStringLiteral("row %1: %2 is not drawn").arg(row).arg(QLatin1String(name))));
            }
        }
        QList<QWidget*> tools;
        for (const char* name : {"btnPause_1", "btnStart_1", "btndelete_1"})
            tools << dialog.findChild<QWidget*>(QLatin1String(name));
        QCOMPARE(LayoutFault(&dialog, tools), QString());
        for (QWidget* tool : tools) {
            const QRect r = RectIn(tool, &dialog);
            QVERIFY2(PixelsUnlike(shot, r, shot.pixel(r.left() + 1, r.top() + 1), 120) > 20,
                     qPrintable(tool->objectName() + QStringLiteral(" shows no text")));
        }

        dialog.Tabs()->setCurrentIndex(1);
        QPushButton* open = dialog.RowButton(dialog.ExportedTable(), 0, "btnOpen");
        QImage exported;
        // Once the screen shows what the dialog paints now (the Exported tab).
        QVERIFY(QTest::qWaitFor(
            [&] {
                exported = GrabScreenOf(&dialog);
                const QImage painted = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
                return open->isVisible() && ChangedShare(exported, painted) < 0.02;
            },
            5000));
        const QRect openRect = RectIn(open, &dialog);
        QVERIFY2(PixelsUnlike(exported, openRect, exported.pixel(openRect.left(), openRect.top()), 60) > 8,
                 "the finished row's Open button is not drawn");
        exported.save(ShotPath(QStringLiteral("download-exported-%1").arg(QLatin1String(skin.name))));
        const QStringList unfitExported = UnfitTexts(dialog.ExportedTable());
        QVERIFY2(unfitExported.isEmpty(), qPrintable(unfitExported.join(QLatin1String("; "))));
        const QRect done = CellRect(dialog.ExportedTable(), 0, CDownloadDialog::kColStatus, &dialog);
        QVERIFY2(PixelsUnlike(exported, done, exported.pixel(done.right() - 2, done.top() + 2), 120) > 20,
                 "the finished row does not say Completed");
        dialog.hide();
    }
};

QTEST_MAIN(TestDownloadSkins)
#include "tst_download_skins.moc"
