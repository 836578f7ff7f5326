// The table pager: its page arithmetic on plain figures, and the widget on a real table (labels
// following the scroll bar, buttons, the jump field and its out-of-range message).
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "BoxAnswerer.h"
#include "CTurePageWidget.h"
#include "SkinFixture.h"

namespace {

// 25 rows, 10 per page (view 220 / row 20 - 1), scroll maximum 15: one page is 10 scroll units.
TablePaging Example(int value)
{
    // Fields not set here keep their defaults; the brace order used elsewhere is hasView, rows,
    // rowHeight, viewHeight, maximum, value.
    TablePaging f;
    f.hasView = true;
    f.rows = 25;
    f.rowHeight = 20;
    f.viewHeight = 220;
    f.maximum = 15;
    f.value = value;
    return f;
}

} // namespace

// Checks TablePaging's page arithmetic on plain numbers first, then CTurePageWidget attached to a
// real QTableView, and last the pager form's texts and sizes.
class TstTablePager : public QObject {
    Q_OBJECT
private slots:
    void counts_data()
    {
        QTest::addColumn<bool>("hasView");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<int>("viewHeight");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("current");
        // Without a view, every figure is -1.
        QTest::newRow("no view") << false << 25 << 20 << 220 << 15 << -1 << -1 << -1;
        // Rows per page never exceed the rows: an empty table gets 0 rows per page yet still
        // counts as one page, and that page is current.
        QTest::newRow("empty table") << true << 0 << 20 << 220 << 0 << 0 << 1 << 1;
        // 10 rows at 10 per page make exactly one page, with no partial second page.
        QTest::newRow("exact page") << true << 10 << 20 << 220 << 0 << 10 << 1 << 1;
        // 25 rows at 10 per page round up to 3 pages.
        QTest::newRow("example") << true << 25 << 20 << 220 << 15 << 10 << 3 << 1;
        QTest::newRow("two full pages") << true << 20 << 20 << 220 << 10 << 10 << 2 << 1;
        // A row height of 0 and a view too short for two rows (30 / 20 − 1 = 0) both give 0 rows
        // per page and still report a single page.
        QTest::newRow("row height 0") << true << 25 << 0 << 220 << 15 << 0 << 1 << 1;
        QTest::newRow("view under two rows") << true << 25 << 20 << 30 << 24 << 0 << 1 << 1;
    }
    void counts()
    {
        QFETCH(bool, hasView);
        QFETCH(int, rows);
        QFETCH(int, rowHeight);
        QFETCH(int, viewHeight);
        QFETCH(int, maximum);
        QFETCH(int, perPage);
        QFETCH(int, pages);
        QFETCH(int, current);
        // The value is 0 in every row, so the current page is 1 whenever there is a view.
        TablePaging f{hasView, rows, rowHeight, viewHeight, maximum, 0};
        QCOMPARE(f.rowsPerPage(), perPage);
        QCOMPARE(f.pageCount(), pages);
        QCOMPARE(f.currentPage(), current);
    }

    void currentPageOfScrollValues()
    {
        // With 10 scroll units per page, any value past a page's start already counts as the next
        // page: 0 is page 1, 1 through 10 are page 2 and 11 through 15 are page 3.
        const int expected[16] = {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3};
        for (int value = 0; value <= 15; ++value)
            QCOMPARE(Example(value).currentPage(), expected[value]);
    }

    // 200 rows of 24 pixels, 10 a page, in a view whose header and horizontal scroll bar leave room for
    // 9 whole rows: the scroll bar's end lies past the start of page 20, and still reads as page 20.
    void currentPageNeverBeyondTheCount()
    {
        // 264 / 24 − 1 = 10 rows per page and 200 / 10 = 20 pages. Page 20 starts at value 190 (19
        // pages of 10 units), so 191 lies just past it; by the rule above it would read as page
        // 21, but it is held at the count.
        const TablePaging end{true, 200, 24, 264, 191, 191};
        QCOMPARE(end.pageCount(), 20);
        QCOMPARE(end.currentPage(), 20);
        // 181 lies just past page 19's start at 180, so by the same rule it reads as page 20, and
        // the end and the value one page before it agree.
        const TablePaging before{true, 200, 24, 264, 191, 181};
        QCOMPARE(before.currentPage(), 20);
    }

    void moves_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("move");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("target");
        // Next adds one page of 10 units and previous takes one away. At either end the result
        // stays at 15 or 0, and the move still counts as allowed.
        QTest::newRow("next from 0") << 0 << "next" << true << 10;
        QTest::newRow("next at the end") << 15 << "next" << true << 15;
        QTest::newRow("previous from 12") << 12 << "previous" << true << 2;
        QTest::newRow("previous at 0") << 0 << "previous" << true << 0;
        // Page n targets (n − 1) × 10 without clamping, so page 3 gives 20 and page 0 gives −10;
        // of these rows, only page 4, past the count of 3, is refused.
        QTest::newRow("page 3") << 0 << "page3" << true << 20; // the scroll bar clamps it to 15
        QTest::newRow("page 0") << 7 << "page0" << true << -10;
        QTest::newRow("page 4") << 0 << "page4" << false << 0;
        // From any starting value given here, first targets 0 and last targets the maximum, 15.
        QTest::newRow("first") << 9 << "first" << true << 0;
        QTest::newRow("last") << 0 << "last" << true << 15;
    }
    void moves()
    {
        QFETCH(int, value);
        QFETCH(QString, move);
        QFETCH(bool, allowed);
        QFETCH(int, target);
        const TablePaging f = Example(value);
        int out = 0;
        bool ok = false;
        if (move == QLatin1String("next"))
            ok = f.targetOfNextPage(&out);
        else if (move == QLatin1String("previous"))
            ok = f.targetOfPreviousPage(&out);
        else if (move == QLatin1String("first"))
            ok = f.targetOfFirstPage(&out);
        else if (move == QLatin1String("last"))
            ok = f.targetOfLastPage(&out);
        else
            ok = f.targetOfPage(move.mid(4).toInt(), &out);
        QCOMPARE(ok, allowed);
        // out is left unchecked when a move is refused.
        if (allowed)
            QCOMPARE(out, target);
    }

    void nothingScrollsRefusals()
    {
        // Exactly one page of rows (nothing beyond it) with a scroll maximum left over: previous,
        // next and jump refuse, first and last still move.
        TablePaging f{true, 10, 20, 220, 3, 1};
        // out starts at -1 so the first and last checks show that those moves really wrote a
        // target.
        int out = -1;
        QVERIFY(!f.targetOfNextPage(&out));
        QVERIFY(!f.targetOfPreviousPage(&out));
        QVERIFY(!f.targetOfPage(1, &out));
        // First goes to 0 and last goes to the leftover maximum 3, even though all rows fit on one
        // page.
        QVERIFY(f.targetOfFirstPage(&out) && out == 0);
        QVERIFY(f.targetOfLastPage(&out) && out == 3);
        // A default TablePaging refuses even first and last.
        TablePaging none;
        QVERIFY(!none.targetOfFirstPage(&out) && !none.targetOfLastPage(&out));
    }

    void widgetFollowsTheTable()
    {
        SkinFixture skin(1);
        QWidget host;
        auto* view = new QTableView(&host);
        QStandardItemModel model(25, 2);
        view->setModel(&model);
        // Default and minimum section sizes are both 20, so every row is 20 pixels tall, as in
        // Example.
        view->verticalHeader()->setDefaultSectionSize(20);
        view->verticalHeader()->setMinimumSectionSize(20);
        // With a 220-pixel view, the pager finds 10 rows per page and 3 pages for the 25 rows,
        // matching Example.
        view->setFixedSize(300, 220);
        // The pager starts with no table attached.
        auto* pager = new CTurePageWidget(&host);
        pager->move(0, 230);
        host.resize(700, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* page = pager->findChild<QLabel*>(QStringLiteral("labPage"));
        auto* perPage = pager->findChild<QLabel*>(QStringLiteral("labPageRowCount"));
        QCOMPARE(page->text(), QStringLiteral("1/1"));
        QCOMPARE(perPage->text(), QStringLiteral("1"));
        // Without a table the labels show -1.
        pager->updatePageLabel();
        QCOMPARE(page->text(), QStringLiteral("-1/-1"));
        // Moving to the next page is refused while no table is attached.
        QVERIFY(!pager->gotoNextPage());

        pager->setTableView(view);
        pager->updatePageLabel();
        QCOMPARE(perPage->text(), QStringLiteral("10"));
        QScrollBar* bar = view->verticalScrollBar();
        // A scroll maximum above 0 is needed for the page buttons to move the table at all.
        QVERIFY(bar->maximum() > 0);
        const int pages = pager->pageCount();
        QCOMPARE(pages, 3);
        QCOMPARE(page->text(), QStringLiteral("1/3"));
        // Last moves the scroll bar to its maximum, which reads as page 3.
        pager->findChild<QPushButton*>(QStringLiteral("btnLast"))->click();
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(page->text(), QStringLiteral("3/3"));
        pager->findChild<QPushButton*>(QStringLiteral("btnFirst"))->click();
        QCOMPARE(bar->value(), 0);
        QCOMPARE(page->text(), QStringLiteral("1/3")); // through the scroll bar's signal
        pager->findChild<QPushButton*>(QStringLiteral("btnNext"))->click();
        // Next from value 0 lands on page 2.
        QCOMPARE(pager->currentPage(), 2);
        QCOMPARE(page->text(), QStringLiteral("2/3"));
        bar->setValue(bar->maximum()); // the wheel or the bar itself
        QCOMPARE(page->text(), QStringLiteral("3/3"));

        auto* field = pager->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
        auto* jump = pager->findChild<QPushButton*>(QStringLiteral("btnJump"));
        field->setText(QString());
        jump->click(); // an empty field jumps to the first page
        QCOMPARE(bar->value(), 0);
        QTest::keyClicks(field, QStringLiteral("02"));
        QCOMPARE(field->text(), QStringLiteral("2")); // a leading 0 is refused
        // The jump to page 2 reads back as current page 2.
        jump->click();
        QCOMPARE(pager->currentPage(), 2);

        // 4 is past the 3 pages, so the jump is refused with a message box.
        field->setText(QStringLiteral("4"));
        // BoxAnswerer exists before the click so the modal box is answered and its text recorded
        // instead of blocking the test.
        BoxAnswerer boxes;
        const int before = bar->value();
        jump->click();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("MyCtrl.Page out of range!")});
        // A refused jump leaves both the scroll value and the typed text as they were.
        QCOMPARE(bar->value(), before);
        QCOMPARE(field->text(), QStringLiteral("4"));
    }

    void formTexts()
    {
        SkinFixture skin(2);
        CTurePageWidget pager;
        QCOMPARE(pager.findChild<QLabel*>(QStringLiteral("labPageshow"))->text(),
                 QStringLiteral("MyCtrl.Every page shows:"));
        QCOMPARE(pager.findChild<QPushButton*>(QStringLiteral("btnJump"))->text(),
                 QStringLiteral("MyCtrl.Jump"));
        // The four navigation buttons are each capped at 12 by 12 pixels, and the jump field at 50
        // by 23.
        for (const char* name : {"btnFirst", "btnPre", "btnNext", "btnLast"})
            QCOMPARE(pager.findChild<QPushButton*>(QLatin1String(name))->maximumSize(), QSize(12, 12));
        QCOMPARE(pager.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->maximumSize(), QSize(50, 23));
    }
};

QTEST_MAIN(TstTablePager)
#include "tst_tablepager.moc"
