// The record query pane and the search results on a real X server (Xvfb) in both skins, under the
// program's style sheet and the playback page's sheet: the pane with two channels checked and a record
// type with its mark, the tick box of the selected row showing its state, the condition header open
// and closed, and the results with their row buttons lie whole and apart in the skin's colours, the
// header's check-all box over the rows' boxes and its "ID" over the rows' numbers. The
// screenshots are saved beside the test binary (playback_query_<what>_<skin>.png) for a look by eye.
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "CCheckBoxHeaderView.h"
#include "CDeviceTreeWidget.h"
#include "CPlaybackMenuwnd.h"
#include "CSeachResultsDialog.h"
#include "CSearchEdit.h"
#include "DefDateTimeEdit.h"
#include "PlaybackQueryFixture.h"
#include "RecordTypeColors.h"
#include "SkinShots.h"
#include "TestWaits.h"

namespace {

// The colours of each skin's playback sheet.
struct PaneSkin {
    QRgb pane;   // the pane's frames
    QRgb accent; // Search, the open condition header's bar
};
const PaneSkin kPaneSkins[] = {
    {qRgb(0x26, 0x28, 0x2c), qRgb(0x3d, 0x8b, 0xfd)},
    {qRgb(0xee, 0xf0, 0xf3), qRgb(0x0b, 0x66, 0xe4)},
};

QTreeWidgetItem* Channel(QTreeWidget* tree, int channel)
{
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        if (item->data(0, ItemRoleKind).toInt() == NodeChannel &&
            item->data(0, ItemRoleId).toInt() == channel)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem* hit = find(item->child(i)))
                return hit;
        return nullptr;
    };
    return tree->topLevelItemCount() ? find(tree->topLevelItem(0)) : nullptr;
}

QImage Shot(QWidget* w, const QString& name)
{
    QTest::qWait(100); // one more turn for the style sheet's repaint
    const QImage shot = w->grab().toImage();
    shot.save(ShotPath(name));
    return shot;
}

// The first and last column of rect holding a pixel unlike background; (-1, -1) when there is none.
std::pair<int, int> InkColumns(const QImage& image, const QRect& rect, QRgb background)
{
    std::pair<int, int> ink{-1, -1};
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            if (Distance(image.pixel(x, y), background) > 90) {
                if (ink.first < 0)
                    ink.first = x;
                ink.second = x;
                break;
            }
    return ink;
}

VG_Record_Result_Info Rows(int devId, int count)
{
    VG_Record_Result_Info r;
    const uint32_t t0 = uint32_t(QDateTime(QDate::currentDate(), QTime(8, 5)).toSecsSinceEpoch());
    for (int i = 0; i < count; ++i) {
        VG_Record_File_Info f{};
        f.nDeviceId = devId;
        f.tStart = t0 + uint32_t(i) * 600;
        f.tEnd = f.tStart + 600;
        f.nFileSize = 1843200 + i;
        r.files.push_back(f);
    }
    r.nTotal = count;
    return r;
}

} // namespace

class TstPlaybackQuerySkins : public QObject {
    Q_OBJECT
private slots:
    void paneAndResultsInBothSkins_data() { AddSkinRows(); }
    void paneAndResultsInBothSkins()
    {
        QFETCH(int, skinIndex);
        const SkinRow& row = kSkins[skinIndex];
        const PaneSkin& skin = kPaneSkins[skinIndex];
        PlaybackQueryFixture fx(row.style);
        const auto release = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        fx.Context()->LoadImages();
        QVERIFY(DressApplication());
        const int dev = fx.AddDevice("Gate NVR", "10.0.0.5", 4);
        const QString name = QLatin1String(row.name);

        // The page hosts the pane under its own sheet.
        QWidget host;
        host.setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/playbacksheet.qss")));
        auto* layout = new QHBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* pane = new CPlaybackMenuwnd(&host, kDevicePane);
        layout->addWidget(pane);
        host.resize(281, 700);
        host.move(20, 20);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host, kScreenWaitMs));
        pane->Backtree->expandAll();
        Channel(pane->Backtree, 0)->setCheckState(0, Qt::Checked);
        Channel(pane->Backtree, 2)->setCheckState(0, Qt::Checked);
        pane->cmbRecordType->setCurrentIndex(1); // time records: the green mark

        QImage shot = Shot(&host, QStringLiteral("playback_query_pane_") + name);
        const QList<QWidget*> form{pane->btnDevicetree,      pane->lineSearch,    pane->Backtree,
                                   pane->btnQueryCondition,  pane->rdoRecord,     pane->rdoPicture,
                                   pane->cmbRecordType,      pane->cmbStreamType, pane->dateTimeEditStart,
                                   pane->dateTimeEditFinish, pane->btnSearch,     pane->btnSearchResults};
        const QString fault = LayoutFault(&host, form);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The frames in the pane's colour, the Search button in the accent with its text.
        QVERIFY(PixelsNear(shot, RectIn(pane->frameQueryCondition, &host), skin.pane, 12) > 2000);
        QVERIFY(PixelsNear(shot, RectIn(pane->btnSearch, &host), skin.accent, 40) > 800);
        QVERIFY(PixelsUnlike(shot, RectIn(pane->btnSearch, &host), skin.accent, 120) > 20);
        // The open condition header shows its accent bar.
        QVERIFY(PixelsNear(shot, RectIn(pane->btnQueryCondition, &host), skin.accent, 40) > 80);
        // The record type's mark in the time line's colour of time records.
        QVERIFY(PixelsNear(shot, RectIn(pane->cmbRecordType, &host), RecordTypeColors[3], 60) > 40);
        // The checked channels' boxes are drawn: their rows differ from an unchecked one.
        const QRect checkedRow = pane->Backtree->visualItemRect(Channel(pane->Backtree, 0))
                                     .translated(RectIn(pane->Backtree->viewport(), &host).topLeft());
        const QRect plainRow = pane->Backtree->visualItemRect(Channel(pane->Backtree, 1))
                                   .translated(RectIn(pane->Backtree->viewport(), &host).topLeft());
        QVERIFY(!checkedRow.isEmpty() && !plainRow.isEmpty());
        QVERIFY(shot.copy(checkedRow.adjusted(0, 2, 0, -2)) != shot.copy(plainRow.adjusted(0, 2, 0, -2)));

        // The selected row's box shows its tick: the ticked channel 1 as the current row, then the
        // unticked channel 2.
        QTreeWidget* tree = pane->Backtree;
        const auto selectedRow = [&](int channel, const QString& what) {
            QTreeWidgetItem* item = Channel(tree, channel);
            tree->setCurrentItem(item);
            return GrabRow(&host, tree, tree->visualItemRect(item), item->checkState(0),
                           QStringLiteral("playback_query_selected_%1_%2").arg(what, name));
        };
        const RowShot ticked = selectedRow(0, QStringLiteral("ticked"));
        const QString tickFault =
            TickOnSelectionFault(ticked, selectedRow(1, QStringLiteral("unticked")), skin.accent);
        QVERIFY2(tickFault.isEmpty(), qPrintable(tickFault));

        // Closed: the frame goes, the header loses its bar.
        pane->btnQueryCondition->click();
        shot = Shot(&host, QStringLiteral("playback_query_closed_") + name);
        QVERIFY(!pane->frameQueryCondition->isVisible());
        QCOMPARE(PixelsNear(shot, RectIn(pane->btnQueryCondition, &host), skin.accent, 40), 0);

        // The results: four rows, each with a Play and a Download button drawn.
        CSeachResultsDialog dlg(&host);
        dlg.resize(600, 400);
        dlg.move(340, 20);
        dlg.slot_onSearched(dev, 0, QStringLiteral("2026.12.13 00:00:00-2026.12.13 23:59:59"), 0);
        dlg.slot_InsertRecords(Rows(dev, 4));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg, kScreenWaitMs));
        shot = Shot(&dlg, QStringLiteral("playback_query_results_") + name);
        QList<QWidget*> parts{dlg.labRecordSource_d, dlg.labQueryTime_d,  dlg.labQueryChannel_d,
                              dlg.tableWidget,       dlg.btnPlayselected, dlg.btnDownSeleted};
        const QString resultsFault = LayoutFault(&dlg, parts);
        QVERIFY2(resultsFault.isEmpty(), qPrintable(resultsFault));
        const QColor ground =
            MeanColour(shot, RectIn(dlg.tableWidget->viewport(), &dlg).adjusted(0, 0, 0, -8));
        for (int r = 0; r < 4; ++r) {
            QWidget* cell = dlg.tableWidget->cellWidget(r, CSeachResultsDialog::kColType);
            for (const char* button : {"btnPlay", "btnDownload"}) {
                auto* b = cell->findChild<QPushButton*>(QLatin1String(button));
                QVERIFY(b && b->isVisible());
                QVERIFY2(PixelsUnlike(shot, RectIn(b, &dlg), ground.rgb(), 90) > 10,
                         qPrintable(QStringLiteral("row %1 %2").arg(r).arg(QLatin1String(button))));
            }
        }
        QCOMPARE(dlg.labQueryChannel_d->text(), QStringLiteral("Gate NVR:1"));

        // The ID column: the header's box stands over the rows' boxes, its "ID" over the rows' numbers.
        QTableWidget* table = dlg.tableWidget;
        auto* idHeader = qobject_cast<CCheckBoxHeaderView*>(table->horizontalHeader());
        QVERIFY(idHeader);
        const QRect cell = table->visualItemRect(table->item(0, CSeachResultsDialog::kColId));
        const QRect rowBox = ItemTickBox(table, cell, Qt::Unchecked, &dlg);
        const QRect headerBox =
            idHeader->checkBoxRect().translated(idHeader->viewport()->mapTo(&dlg, QPoint(0, 0)));
        QVERIFY2(qAbs(headerBox.center().x() - rowBox.center().x()) <= 2,
                 qPrintable(QStringLiteral("header box at x %1, the rows' at x %2")
                                .arg(headerBox.center().x())
                                .arg(rowBox.center().x())));
        const QRect section(idHeader->viewport()->mapTo(&dlg, QPoint(0, 0)),
                            QSize(idHeader->sectionSize(CSeachResultsDialog::kColId), idHeader->height()));
        const QRect label(headerBox.right() + 1, section.top() + 3, section.right() - headerBox.right() - 1,
                          section.height() - 6);
        const QRect number(rowBox.right() + 1, RectIn(table->viewport(), &dlg).top() + cell.top() + 3,
                           section.right() - rowBox.right() - 1, cell.height() - 6);
        const auto labelInk = InkColumns(shot, label, shot.pixel(section.right() - 2, section.top() + 2));
        const auto numberInk = InkColumns(shot, number, shot.pixel(number.right() - 1, number.top() + 1));
        QVERIFY2(labelInk.first >= 0 && numberInk.first >= 0,
                 "the header's label or the row's number is not drawn");
        QVERIFY2(labelInk.first <= numberInk.second && numberInk.first <= labelInk.second,
                 qPrintable(QStringLiteral("\"ID\" at x %1..%2, the number at x %3..%4")
                                .arg(labelInk.first)
                                .arg(labelInk.second)
                                .arg(numberInk.first)
                                .arg(numberInk.second)));
        QVERIFY(PixelsNear(shot, RectIn(dlg.btnPlayselected, &dlg), skin.accent, 40) > 500);
    }
};

QTEST_MAIN(TstPlaybackQuerySkins)
#include "tst_playback_query_skins.moc"
