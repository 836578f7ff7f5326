// The event list page on a real X server (Xvfb) in both skins, under the program's own style sheet,
// with handled and unhandled rows: the page in its skin's colour, the tool bar's button, totals and
// "Stop Refresh" whole and apart, the header's check box inside its section, the done buttons drawn
// (enabled and disabled) inside their cells, and the pager. The screenshots are saved beside the test
// binary (eventpage_<skin>.png) for a look by eye.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "CCheckBoxHeaderView.h"
#include "CEventWidget.h"
#include "CPortTable.h"
#include "CTurePageWidget.h"
#include "EventListRules.h"
#include "EventPageFixture.h"
#include "SkinShots.h"
#include "TestWaits.h"

namespace {

// The page colour of each skin's logsheet.qss.
const QRgb kPageColours[] = {qRgb(0x23, 0x24, 0x27), qRgb(0xe9, 0xec, 0xf0)};

QRect CellRect(const CEventWidget& page, int row, int column)
{
    CPortTable* table = page.ui.tableEvent;
    const QRect cell = table->visualRect(table->model()->index(row, column));
    return QRect(table->viewport()->mapTo(&page, cell.topLeft()), cell.size());
}

} // namespace

class TstEventPageSkins : public QObject {
    Q_OBJECT
private slots:
    void pageInBothSkins_data() { AddSkinRows(); }
    void pageInBothSkins()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        EventPageFixture fx(skin.style);
        const auto release = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        fx.Context()->LoadImages();
        QVERIFY(DressApplication());
        const int nvr = EventPageFixture::AddDevice("Hall NVR", "10.0.0.1");
        const int cam = EventPageFixture::AddDevice("", "10.0.0.2");

        CEventWidget page;
        page.resize(1280, 480);
        page.move(20, 20);
        const int types[] = {1, 3, 0, 7, 8};
        for (int i = 0; i < 5; ++i)
            QVERIFY(EventPageFixture::Announce(
                page, fx.Alarm(i % 2 ? cam : nvr, i, types[i], 1'773'100'800 + 60 * i)));
        QVERIFY(page.HandleAlarmRow(1));
        QVERIFY(page.HandleAlarmRow(3));
        page.ui.tableEvent->item(0, kEventColCheck)->setCheckState(Qt::Checked);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, kScreenWaitMs));
        QTest::qWait(200);
        const QImage shot = page.grab().toImage();
        shot.save(ShotPath(QStringLiteral("eventpage_%1").arg(QLatin1String(skin.name))));

        // The page in its skin's colour beside the totals; the tool bar whole and apart.
        const QRgb pageColour = kPageColours[skinIndex];
        const QRect bar = RectIn(page.ui.ckbStopRefresh, &page);
        QVERIFY(Distance(shot.pixel(bar.left() - 40, bar.center().y()), pageColour) < 20);
        const QString fault =
            LayoutFault(&page, QList<QWidget*>{page.ui.btnHandel, page.ui.labHandlenum,
                                               page.ui.ckbStopRefresh, page.ui.tableEvent, page.ui.widget});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(PixelsUnlike(shot, RectIn(page.ui.btnHandel, &page).adjusted(3, 3, -3, -3),
                             shot.pixel(RectIn(page.ui.btnHandel, &page).center().x(),
                                        RectIn(page.ui.btnHandel, &page).top() + 3),
                             60) > 10);
        QVERIFY(PixelsUnlike(shot, RectIn(page.ui.labHandlenum, &page), pageColour, 60) > 30);

        // The header's check box lies inside its section and is drawn.
        auto* header = static_cast<CCheckBoxHeaderView*>(page.ui.tableEvent->horizontalHeader());
        const QRect section(header->sectionViewportPosition(0), 0, header->sectionSize(0), header->height());
        QVERIFY(section.contains(header->checkBoxRect()));
        const QRect box(header->viewport()->mapTo(&page, header->checkBoxRect().topLeft()),
                        header->checkBoxRect().size());
        const QRgb headerBehind = shot.pixel(box.right() + 30, box.center().y());
        QVERIFY(PixelsUnlike(shot, box, headerBehind, 60) > 8);

        // The done buttons: drawn inside their cells, whether handled (disabled) or not.
        for (int row : {0, 1}) {
            QPushButton* done = page.DoneButton(row);
            QCOMPARE(done->isEnabled(), row == 0);
            const QRect r = RectIn(done, &page);
            const QRect cell = CellRect(page, row, kEventColStatus);
            QVERIFY2(cell.contains(r), qPrintable(QString::number(row)));
            const QRgb behind = shot.pixel(cell.left() + 3, cell.center().y());
            QVERIFY2(PixelsUnlike(shot, r, behind, 60) > 10, qPrintable(QString::number(row)));
        }
        // The enabled and the disabled button look different.
        const QImage enabled = shot.copy(RectIn(page.DoneButton(0), &page));
        const QImage disabled = shot.copy(RectIn(page.DoneButton(1), &page));
        QVERIFY(MeanColour(enabled) != MeanColour(disabled));

        // English texts; the pager shows its page.
        QCOMPARE(page.ui.tableEvent->item(1, kEventColDevice)->text(), QStringLiteral("10.0.0.2"));
        QCOMPARE(page.ui.labHandlenum->text(), QStringLiteral("Total 5 records. Handled: 2, Unhandled: 3"));
        auto* pageLabel = page.ui.widget->findChild<QLabel*>(QStringLiteral("labPage"));
        QVERIFY(pageLabel && pageLabel->isVisible());
        QCOMPARE(pageLabel->text(), QStringLiteral("1/1"));
        // Rows added while the page was hidden: the rows per page follow the table shown.
        QVERIFY(page.ui.widget->rowsPerPage() > 0);
        QCOMPARE(page.ui.widget->findChild<QLabel*>(QStringLiteral("labPageRowCount"))->text(),
                 QString::number(page.ui.widget->rowsPerPage()));
    }
};

QTEST_MAIN(TstEventPageSkins)
#include "tst_eventpage_skins.moc"
