// The flow layout: wrapping, heightForWidth, item access, tile size and swapping.
#include <QPointer>
#include <QtTest>

#include "FlowLayout.h"

namespace {

QWidget* Tile(QWidget* parent, QSize size)
{
    auto* w = new QWidget(parent);
    w->setFixedSize(size);
    return w;
}

} // namespace

class TstFlowLayout : public QObject {
    Q_OBJECT
private slots:
    // Each row lists the tile widths, the area width, the expected top-left corner of each tile
    // and the expected total height; the tiles are 122 high and the spacing is 10 both ways.
    void wrapping_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("areaWidth");
        QTest::addColumn<QList<QPoint>>("positions");
        QTest::addColumn<int>("height");
        // Gap 10 both ways, tiles 122 high, no margins.
        QTest::newRow("third wraps") << QList<int>{190, 190, 190} << 400
                                     << QList<QPoint>{{0, 0}, {200, 0}, {0, 132}} << 254;
        // A 500-wide tile is wider than the 400 area, but it still takes row 0 alone without being
        // shrunk. The 100-wide tile then starts row 2 at y = 122 + 10 = 132, giving a height of
        // 132 + 122 = 254.
        QTest::newRow("too wide stays alone")
            << QList<int>{500, 100} << 400 << QList<QPoint>{{0, 0}, {0, 132}} << 254;
        QTest::newRow("all in one row")
            << QList<int>{100, 100, 100} << 400 << QList<QPoint>{{0, 0}, {110, 0}, {220, 0}} << 122;
        // A tile is wrapped once its left edge plus its width passes the last column (399).
        QTest::newRow("one pixel to spare")
            << QList<int>{200, 189} << 400 << QList<QPoint>{{0, 0}, {210, 0}} << 122;
        // The second tile would start at x = 200 + 10 = 210, and 210 + 190 = 400 passes 399, so it
        // wraps. The row above it fits because 210 + 189 = 399 does not pass.
        QTest::newRow("reaching the last column wraps")
            << QList<int>{200, 190} << 400 << QList<QPoint>{{0, 0}, {0, 132}} << 254;
    }
    void wrapping()
    {
        QFETCH(QList<int>, widths);
        QFETCH(int, areaWidth);
        QFETCH(QList<QPoint>, positions);
        QFETCH(int, height);
        QWidget host;
        // The arguments are the margin 0 and the horizontal and vertical spacing of 10 each.
        auto* layout = new FlowLayout(&host, 0, 10, 10);
        QList<QWidget*> tiles;
        for (int w : widths) {
            tiles << Tile(&host, QSize(w, 122));
            layout->addWidget(tiles.last());
        }
        // The height is measured before any geometry is set, so heightForWidth must work out the
        // rows itself.
        QCOMPARE(layout->heightForWidth(areaWidth), height);
        // The 600 height is more than the rows need, so the extra height cannot change where tiles
        // land.
        layout->setGeometry(QRect(0, 0, areaWidth, 600));
        for (int i = 0; i < tiles.size(); ++i)
            QCOMPARE(tiles[i]->pos(), positions[i]);
        // The tiles are fixed-size, so a tile wider than the area keeps its width.
        QCOMPARE(tiles[0]->width(), widths[0]); // never shrunk
    }

    void heightForWidthMovesNothing()
    {
        QWidget host;
        auto* layout = new FlowLayout(&host, 0, 10, 10);
        QWidget* a = Tile(&host, QSize(190, 122));
        QWidget* b = Tile(&host, QSize(190, 122));
        layout->addWidget(a);
        layout->addWidget(b);
        a->move(7, 7);
        b->move(9, 9);
        // The width 100 is narrower than either tile. If heightForWidth placed items, the
        // positions set by hand above would move.
        layout->heightForWidth(100);
        QCOMPARE(a->pos(), QPoint(7, 7));
        QCOMPARE(b->pos(), QPoint(9, 9));
        QVERIFY(layout->hasHeightForWidth());
        QCOMPARE(layout->expandingDirections(), Qt::Orientations());
    }

    void marginsAndEmptyLayout()
    {
        // An empty layout measures only its top and bottom margins: 30 + 20 = 50.
        FlowLayout empty(-1, 10, 10);
        empty.setContentsMargins(50, 30, 50, 20);
        QCOMPARE(empty.heightForWidth(800), 50);
        QWidget host;
        auto* layout = new FlowLayout(&host, -1, 10, 10);
        layout->setContentsMargins(50, 30, 50, 30);
        QWidget* tile = Tile(&host, QSize(190, 122));
        layout->addWidget(tile);
        layout->setGeometry(QRect(0, 0, 800, 400));
        // The contents margins set after construction replace the -1 margin: the tile sits at left
        // 50, top 30.
        QCOMPARE(tile->pos(), QPoint(50, 30));
        QCOMPARE(layout->heightForWidth(800), 30 + 122 + 30);
    }

    void itemAccess()
    {
        QWidget host;
        auto* layout = new FlowLayout(&host, 0, 0, 0);
        layout->addWidget(Tile(&host, QSize(10, 10)));
        layout->addWidget(Tile(&host, QSize(10, 10)));
        QCOMPARE(layout->count(), 2);
        // Out-of-range indexes give null from both itemAt and takeAt instead of failing.
        QVERIFY(!layout->itemAt(-1));
        QVERIFY(!layout->itemAt(2));
        QVERIFY(!layout->takeAt(-1));
        QVERIFY(!layout->takeAt(2));
        QLayoutItem* taken = layout->takeAt(0);
        QVERIFY(taken);
        QCOMPARE(layout->count(), 1);
        // takeAt hands the item to the caller, so the test deletes it.
        delete taken;
    }

    void minimumSizeAddsTheMargin()
    {
        QWidget host;
        auto* layout = new FlowLayout(&host, 5, 0, 0);
        layout->addWidget(Tile(&host, QSize(30, 10)));
        layout->addWidget(Tile(&host, QSize(10, 40)));
        // The widest tile (30) and the tallest (40) each gain 5 on both sides, giving 40 by 50.
        QCOMPARE(layout->minimumSize(), QSize(40, 50));
        QCOMPARE(layout->sizeHint(), layout->minimumSize());
    }

    void tileSizeAndSwap()
    {
        QWidget host;
        auto* layout = new FlowLayout(&host, 0, 10, 10);
        // The tile size is set before the widgets are added, so each added widget is pinned to 150
        // by 122.
        layout->setItemSize(QSize(150, 122));
        QList<QWidget*> tiles;
        for (int i = 0; i < 3; ++i) {
            tiles << new QWidget;
            // The widget has no parent, so addItemWidget must reparent it to the layout's widget
            // (checked on the next line).
            layout->addItemWidget(tiles.last());
            QCOMPARE(tiles.last()->parentWidget(), &host);
            QCOMPARE(tiles.last()->minimumSize(), QSize(150, 122));
            QCOMPARE(tiles.last()->maximumSize(), QSize(150, 122));
        }
        layout->swapItems(0, 2);
        layout->swapItems(0, 7); // ignored
        layout->setGeometry(QRect(0, 0, 1000, 300));
        QCOMPARE(tiles[2]->pos(), QPoint(0, 0));
        QCOMPARE(tiles[1]->pos(), QPoint(160, 0));
        // After the swap the order is 2, 1, 0, placed at 0, 150 + 10 = 160 and 320.
        QCOMPARE(tiles[0]->pos(), QPoint(320, 0));
    }

    void destructorLeavesTheWidgets()
    {
        QWidget host;
        QPointer<QWidget> tile = Tile(&host, QSize(10, 10));
        {
            auto* layout = new FlowLayout(&host, 0, 0, 0);
            layout->addWidget(tile);
            // The widget belongs to host, not to the layout, so the QPointer stays set after the
            // layout goes.
            delete layout;
        }
        QVERIFY(!tile.isNull());
    }

    void spacingFromTheParent()
    {
        QWidget host;
        // Spacing -1 means the value comes from where the layout sits. Under a widget it comes
        // from the style's metric. With no parent it stays -1. Inside another layout it comes from
        // that layout's spacing.
        auto* layout = new FlowLayout(&host, 0, -1, -1);
        QCOMPARE(layout->horizontalSpacing(),
                 host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &host));
        FlowLayout orphan(0, -1, -1);
        QCOMPARE(orphan.verticalSpacing(), -1);
        QVBoxLayout outer;
        outer.setSpacing(7);
        // The inner layout is allocated with new because addLayout hands it to outer, which owns
        // it.
        auto* inner = new FlowLayout(0, -1, -1);
        outer.addLayout(inner);
        QCOMPARE(inner->horizontalSpacing(), 7);
    }
};

QTEST_MAIN(TstFlowLayout)
#include "tst_flowlayout.moc"
