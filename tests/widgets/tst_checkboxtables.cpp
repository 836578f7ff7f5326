// The check-box tables: the header's tri-state box and its clicks, the header box from the rows'
// boxes, the sortable columns, the address order of the IP item, check-all, row numbering and the
// column widths that fill a table.
#include <QStyleOptionViewItem>
#include <QtTest>

#include "CCheckBoxHeaderView.h"
#include "CIPTableWidgetItem.h"
#include "CPortTable.h"
#include "SkinFixture.h"
#include "TableColumnFit.h"

namespace {

// A table of three rows wired as the pages wire it: check items in column 0, an address column 1,
// a name column 2; only column 1 sorts.
struct WiredTable {
    CPortTable table;
    CCheckBoxHeaderView* header = nullptr;

    WiredTable()
    {
        table.setColumnCount(3);
        header = new CCheckBoxHeaderView(0, Qt::Horizontal, &table);
        table.setHorizontalHeader(header);
        header->setSectionsClickable(true);
        header->setSortIndicatorShown(true);
        header->sortableColumns << 1;
        QObject::connect(header, &CCheckBoxHeaderView::sig_HeardCheck, &table,
                         &CPortTable::slot_setAllChecked);
        QObject::connect(header, &QHeaderView::sectionClicked, &table,
                         qOverload<int>(&CPortTable::sortByColumn));
        const char* const addresses[] = {"192.168.1.10", "10.0.0.2", "9.255.255.255"};
        const char* const names[] = {"b", "c", "a"};
        table.setRowCount(3);
        for (int row = 0; row < 3; ++row) {
            auto* check = new QTableWidgetItem;
            check->setCheckState(Qt::Unchecked);
            table.setItem(row, 0, check);
            table.setItem(row, 1, new CIPTableWidgetItem(QLatin1String(addresses[row])));
            table.setItem(row, 2, new QTableWidgetItem(QLatin1String(names[row])));
        }
        table.resize(400, 200);
        for (int c = 0; c < 3; ++c)
            header->resizeSection(c, 100);
    }

    QStringList Column(int column) const
    {
        QStringList out;
        for (int row = 0; row < table.rowCount(); ++row)
            out << table.item(row, column)->text();
        return out;
    }
    QPoint SectionCentre(int logical) const
    {
        return QPoint(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                      header->height() / 2);
    }
};

} // namespace

class TstCheckBoxTables : public QObject {
    Q_OBJECT
private slots:
    void addressValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "192.168.1.10" << qint64(0xC0A8010A);
        QTest::newRow("largest") << "255.255.255.255" << qint64(4294967295LL);
        QTest::newRow("short") << "10.1" << qint64(0x0A010000);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("group above 255") << "256.1.1.1" << qint64(-1);
        QTest::newRow("letter") << "1.2.3.x" << qint64(-1);
        QTest::newRow("five groups") << "1.2.3.4.5" << qint64(-1);
        QTest::newRow("long digits") << "1.2.3.000000000000000000004" << qint64(0x01020304);
        QTest::newRow("huge group") << "99999999999999999999.1.1.1" << qint64(-1);
        QTest::newRow("ends at NUL") << QString(QStringLiteral("1.2.3.4") + QChar(0) + QStringLiteral("x"))
                                     << qint64(0x01020304);
    }
    void addressValues()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(IPv4AddressValue(text), value);
    }

    void addressOrder()
    {
        QTableWidget table(5, 1);
        const char* const texts[] = {"10.0.0.2", "9.255.255.255", "192.168.1.10", "host", "10.0.0.10"};
        for (int row = 0; row < 5; ++row)
            table.setItem(row, 0, new CIPTableWidgetItem(QLatin1String(texts[row])));
        table.sortItems(0, Qt::AscendingOrder);
        QStringList sorted;
        for (int row = 0; row < 5; ++row)
            sorted << table.item(row, 0)->text();
        QCOMPARE(sorted, (QStringList{"host", "9.255.255.255", "10.0.0.2", "10.0.0.10", "192.168.1.10"}));
        // Two invalid texts compare as text.
        QVERIFY(CIPTableWidgetItem(QStringLiteral("alpha")) < CIPTableWidgetItem(QStringLiteral("beta")));
    }

    void headerBoxClicks()
    {
        SkinFixture skin(1);
        WiredTable t;
        t.table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.table));
        QSignalSpy spy(t.header, &CCheckBoxHeaderView::sig_HeardCheck);
        t.header->setCheckState(1); // partly checked
        QVERIFY(t.header->isChecked());
        QTest::mouseClick(t.header->viewport(), Qt::LeftButton, Qt::NoModifier, t.SectionCentre(0));
        QCOMPARE(t.header->checkState(), 2);
        QCOMPARE(spy.takeFirst(), QVariantList{true});
        for (int row = 0; row < 3; ++row)
            QCOMPARE(t.table.item(row, 0)->checkState(), Qt::Checked);
        QVERIFY(t.table.isAllChecked());
        QTest::mouseClick(t.header->viewport(), Qt::LeftButton, Qt::NoModifier, t.SectionCentre(0));
        QCOMPARE(t.header->checkState(), 0);
        QCOMPARE(spy.takeFirst(), QVariantList{false});
        QCOMPARE(t.table.item(1, 0)->checkState(), Qt::Unchecked);
        QVERIFY(!t.table.isAllChecked());
    }

    // The header box shows the rows' boxes: none, some or all checked; a row without a column-0 item
    // does not count.
    void headerBoxFromTheRows_data()
    {
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<int>("state");
        QTest::newRow("none") << QList<int>{} << 0;
        QTest::newRow("some") << QList<int>{2} << 1;
        QTest::newRow("every row with a box") << QList<int>{0, 2} << 2;
    }
    void headerBoxFromTheRows()
    {
        QFETCH(QList<int>, checked);
        WiredTable t;
        delete t.table.takeItem(1, 0);
        for (int row : checked)
            t.table.item(row, 0)->setCheckState(Qt::Checked);
        t.table.syncHeaderCheck();
        QTEST(t.header->checkState(), "state");
        QTEST(t.table.rowsCheckState(), "state");
    }

    // Shares fill the width; a column short of its least width takes from those with room to spare,
    // in proportion to it; a width too small for all gives every column its least.
    void columnWidthsFit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("least");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("room for all") << 1000 << QList<int>{10, 10, 10} << QList<int>{500, 300, 200};
        QTest::newRow("one short") << 400 << QList<int>{10, 10, 120} << QList<int>{174, 105, 120};
        QTest::newRow("too narrow") << 100 << QList<int>{60, 60, 60} << QList<int>{60, 60, 60};
    }
    void columnWidthsFit()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, least);
        const std::vector<int> fitted = FitColumnWidths(width, {0.5, 0.3, 0.2}, {least.begin(), least.end()});
        QTEST(QList<int>(fitted.begin(), fitted.end()), "widths");
    }

    void onlySortableColumnsSort()
    {
        SkinFixture skin(2);
        WiredTable t;
        t.table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.table));
        QSignalSpy clicked(t.header, &QHeaderView::sectionClicked);
        QSignalSpy checks(t.header, &CCheckBoxHeaderView::sig_HeardCheck);
        QTest::mouseClick(t.header->viewport(), Qt::LeftButton, Qt::NoModifier, t.SectionCentre(2));
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!t.header->isSortIndicatorShown());
        QCOMPARE(t.Column(2), (QStringList{"b", "c", "a"}));
        QTest::mouseClick(t.header->viewport(), Qt::LeftButton, Qt::NoModifier, t.SectionCentre(1));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(t.header->isSortIndicatorShown());
        QCOMPARE(t.header->sortIndicatorSection(), 1);
        const QStringList ascending{"9.255.255.255", "10.0.0.2", "192.168.1.10"};
        QStringList sorted = t.Column(1);
        if (t.header->sortIndicatorOrder() == Qt::DescendingOrder)
            std::reverse(sorted.begin(), sorted.end());
        QCOMPARE(sorted, ascending);
        QCOMPARE(checks.count(), 0);
        QCOMPARE(t.header->checkState(), 0);
        // The two-argument slot sorts only listed columns.
        const QStringList before = t.Column(2);
        t.table.sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(t.Column(2), before);
    }

    void boxPlacement()
    {
        SkinFixture skin(1);
        WiredTable t;
        // In a table's header: over the rows' own boxes of its column.
        QStyleOptionViewItem cell;
        cell.initFrom(&t.table);
        cell.rect = t.table.visualItemRect(t.table.item(0, 0));
        cell.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
        const QRect rowBox =
            t.table.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, &t.table);
        const QRect box = t.header->checkBoxRect();
        QCOMPARE(box.size(), QSize(15, 15));
        QVERIFY(qAbs(box.center().y() - t.header->height() / 2) <= 1);
        QVERIFY2(qAbs(box.center().x() - rowBox.center().x()) <= 1,
                 qPrintable(QStringLiteral("%1 against %2").arg(box.center().x()).arg(rowBox.center().x())));
        // Without a table: at x 16 of its section.
        CCheckBoxHeaderView second(1, Qt::Horizontal);
        second.setModel(t.table.model());
        second.resizeSection(0, 120);
        QCOMPARE(second.checkBoxRect(), QRect(136, 7, 15, 15));
    }

    void rowNumbersFollowTheOrder()
    {
        SkinFixture skin(1);
        WiredTable t;
        t.table.showRowNumbers();
        // Numbering is no edit of a row: the pages' cellChanged slots do not hear it.
        QSignalSpy edits(&t.table, &QTableWidget::cellChanged);
        t.table.numberRows();
        QCOMPARE(t.Column(0), (QStringList{"1", "2", "3"}));
        t.table.sortItems(2, Qt::AscendingOrder);
        t.table.numberRows();
        QCOMPARE(edits.count(), 0);
        QCOMPARE(t.Column(0), (QStringList{"1", "2", "3"}));
        QCOMPARE(t.Column(2), (QStringList{"a", "b", "c"}));
        // A row without a column-0 item is skipped.
        t.table.insertRow(1);
        t.table.numberRows();
        QCOMPARE(t.table.item(2, 0)->text(), QStringLiteral("3"));
        // Painting numbers them too, and a settled table does not repaint itself again.
        t.table.removeRow(1);
        t.table.item(0, 0)->setText(QStringLiteral("x"));
        QSignalSpy changed(t.table.model(), &QAbstractItemModel::dataChanged);
        t.table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.table));
        QTRY_COMPARE(t.Column(0), (QStringList{"1", "2", "3"}));
        const int settled = changed.count();
        t.table.repaint();
        QCOMPARE(changed.count(), settled);
    }

    // A paint numbers the rows it shows, not the whole list: a row put in at the top of a long list
    // (an alarm storm on the event page) rewrites the numbers in view, and a row scrolled to gets its
    // own when it is painted.
    void paintNumbersTheRowsInView()
    {
        constexpr int kRows = 2000;
        SkinFixture skin(1);
        CPortTable table;
        table.setColumnCount(2);
        table.showRowNumbers();
        table.setRowCount(kRows);
        for (int row = 0; row < kRows; ++row)
            table.setItem(row, 0, new QTableWidgetItem);
        table.numberRows();
        table.resize(300, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.insertRow(0);
        table.setItem(0, 0, new QTableWidgetItem);
        QSignalSpy changed(table.model(), &QAbstractItemModel::dataChanged);
        QTRY_COMPARE(table.item(0, 0)->text(), QStringLiteral("1"));
        QTRY_COMPARE(table.item(1, 0)->text(), QStringLiteral("2"));
        QVERIFY2(changed.count() < 100, qPrintable(QString::number(changed.count())));
        table.scrollToBottom();
        QTRY_COMPARE(table.item(kRows, 0)->text(), QString::number(kRows + 1));
    }
};

QTEST_MAIN(TstCheckBoxTables)
#include "tst_checkboxtables.moc"
