// The split video window offscreen: pages of every preset and of custom layouts, the active pane, and
// the signals that leave the window with pane numbers for clicks, double clicks, pane drags, drops of
// device-tree items, title-bar buttons, mouse PTZ and selection.
#include <QtTest>

#include "CMonitorToolBar.h"
#include "CPaneron.h"
#include "CTitleDialog.h"
#include "CVideoTitleWidget.h"
#include "CVideoWidget.h"
#include "LibrarySettings.h"
#include "MyMimeData.h"
#include "QMyLabel.h"
#include "QSubWidget.h"

#include <QActionGroup>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace {

// Every Window is built at this size, so the expected numbers in the tests below, such as the 802
// / 3 column arithmetic, assume it.
const QSize kWindow(802, 652); // display area 802 x 602 under the 50-pixel tool bar

// Owns one CPaneron and sizes and shows it at construction, so pane geometry is laid out and
// isVisible answers for real. Pane numbers count from 0.
struct Window {
    CPaneron w;
    // A null parent makes the window top-level. Tests that omit the arguments get a live window
    // with 64 panes.
    explicit Window(_WND_TYPE kind = WND_TYPE_LIVE, int panes = 64) : w(nullptr, kind, panes)
    {
        w.resize(kWindow);
        // Showing matters because a child of a hidden top-level widget never reports isVisible,
        // which would leave visible() empty in every test.
        w.show();
    }
    CVideoWidget* pane(int n) const { return w.GetVideoWidget(n); }
    QMyLabel* label(int n) const { return pane(n)->GetSurfaceLabel(); }
    // Collects the numbers of the panes that are visible, in ascending order, so it can be
    // compared directly against an ordered Range list.
    QList<int> visible() const
    {
        QList<int> out;
        for (int i = 0; i < w.PaneCount(); ++i)
            if (pane(i)->isVisible())
                out << i;
        return out;
    }
};

// Builds the consecutive numbers from, from + 1, and so on, with count entries. For example,
// Range(12, 3) is {12, 13, 14}; a count of zero or less gives an empty list.
QList<int> Range(int from, int count)
{
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out << from + i;
    return out;
}

// A device-tree item as the program's trees make them: role UserRole + 1 holds the address of the
// node record (first field the node kind), UserRole + 2 a type code, UserRole + 3 the tour kind.
// A pane surface alone, its label 400 x 300 (the surface's frame is one pixel).
struct Surface {
    // The host is the shown top-level widget. The surface under test is its child, so the surface
    // can be visible without a CPaneron around it.
    QWidget host;
    QSubWidget surface;
    // The mode number goes to SetFunction unchanged, after the surface has been sized and shown.
    // The tests pass 0, 1 and 2.
    explicit Surface(int number, int mode, QSize size = QSize(402, 302)) : surface(&host, number)
    {
        surface.resize(size);
        host.show();
        surface.SetFunction(mode);
    }
    QMyLabel* label() const { return surface.GetLabel(); }
};

} // namespace

// Each slot builds its own windows, but custom layouts written to the LibrarySettings singleton
// stay in place for the tests that run after it.
class TestPaneron : public QObject {
    Q_OBJECT

private slots:
    // Rows cover both pane totals with every preset count; pages is integer division. For example,
    // 75 panes at 16 per page give 4 pages and leave panes 64 to 74 off every page. The last row
    // expects a request for 32 to give 36 per page, and 64 / 36 is one page.
    void pagesOfEveryPreset_data()
    {
        QTest::addColumn<int>("panes");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages");
        const int counts[] = {1, 4, 6, 8, 9, 16, 25, 36, 49, 64};
        for (int panes : {64, 75})
            for (int c : counts)
                QTest::addRow("%d panes, %d per page", panes, c) << panes << c << c << panes / c;
        QTest::newRow("32 means 36") << 64 << 32 << 36 << 1;
    }
    void pagesOfEveryPreset()
    {
        QFETCH(int, panes);
        QFETCH(int, count);
        QFETCH(int, perPage);
        QFETCH(int, pages);
        Window win(WND_TYPE_LIVE, panes);
        QVERIFY(win.visible().isEmpty()); // nothing before a split is chosen
        win.w.SetShowWndNo(count);
        QCOMPARE(win.w.PanesPerPage(), perPage);
        QCOMPARE(win.w.GetTotalPages(), pages);
        // Table 0 is the normal preset table, and its index must be the one
        // presetIndexForPaneCount gives for the count per page.
        QCOMPARE(win.w.LayoutTable(), 0);
        QCOMPARE(win.w.LayoutIndex(), presetIndexForPaneCount(perPage));
        __WND_SHOW_MODE mode;
        win.w.GetShowMode(mode);
        // A split of one pane per page is expected to report a different show mode from every
        // larger split.
        QCOMPARE(int(mode), perPage == 1 ? 1 : 0);
        const SplitLayout layout = presetLayout(presetIndexForPaneCount(perPage));
        // Walks forward page by page. Each page must show exactly the panes page * perPage up to
        // page * perPage + perPage - 1, and pane k of the page must sit in cell k of the preset.
        for (int page = 0; page < pages; ++page) {
            QCOMPARE(win.w.CurrentPage(), page);
            QCOMPARE(win.visible(), Range(page * perPage, perPage));
            if (perPage > 1)
                for (int k = 0; k < perPage; ++k)
                    QCOMPARE(win.pane(page * perPage + k)->geometry(),
                             CPaneron::CalcPageRect(layout, k, win.w.DisplayArea()->size()));
            else
                QCOMPARE(win.pane(page)->geometry(), win.w.DisplayArea()->geometry());
            win.w.OnNextPage();
        }
        QCOMPARE(win.w.CurrentPage(), pages - 1); // past the last page nothing happens
        for (int i = pages * perPage; i < panes; ++i)
            QVERIFY(!win.pane(i)->isVisible()); // an incomplete last page is never shown
        // Going back from the last page lands one page earlier. With a single page, qMax keeps the
        // expected page at 0.
        win.w.OnPreviePage();
        QCOMPARE(win.w.CurrentPage(), qMax(0, pages - 2));
    }

    // The expected corners sit one pixel inside cell boundaries of size * i / n, truncated. In the
    // six-pane case, cell 0 spans 0 to 400, giving 1 to 399, and cell 5 spans 400 to 600, giving
    // 401 to 599.
    void cellRectangles()
    {
        // The 6-pane layout on a 600 x 600 area: cells of 100 units, 1 pixel of gap around each.
        const SplitLayout six = presetLayout(2);
        QCOMPARE(CPaneron::CalcPageRect(six, 0, QSize(600, 600)), QRect(QPoint(1, 1), QPoint(399, 399)));
        QCOMPARE(CPaneron::CalcPageRect(six, 5, QSize(600, 600)), QRect(QPoint(401, 401), QPoint(599, 599)));
        // Truncated: 3 columns of 802 / 3 pixels.
        const SplitLayout nine = presetLayout(4);
        // Column boundaries are 802 / 3 = 267 and 1604 / 3 = 534, giving 268 to 533. Row
        // boundaries are 602 / 3 = 200 and 1204 / 3 = 401, giving 201 to 400.
        QCOMPARE(CPaneron::CalcPageRect(nine, 4, QSize(802, 602)), QRect(QPoint(268, 201), QPoint(533, 400)));
        // Asking for cell 9 of a nine-cell layout returns an invalid rectangle rather than
        // wrapping around.
        QVERIFY(!CPaneron::CalcPageRect(nine, 9, QSize(802, 602)).isValid());
    }

    void countsWithoutALayoutAreIgnored()
    {
        Window win(WND_TYPE_LIVE, 16);
        // Before any split exists, paging is expected to stay on page 0.
        win.w.OnNextPage(); // no split yet
        QCOMPARE(win.w.CurrentPage(), 0);
        win.w.SetShowWndNo(4);
        // None of these counts has a preset, zero and negative counts included, so the four-pane
        // split must survive each call.
        for (int count : {2, 12, 25, 32, 0, -4}) {
            win.w.slot_changePageNo(count);
            QCOMPARE(win.w.PanesPerPage(), 4);
        }
        win.w.slot_changePageNo(1, 10); // no such table entry
        win.w.slot_changePageNo(0, -1);
        QCOMPARE(win.w.PanesPerPage(), 4);
        QCOMPARE(win.visible(), Range(0, 4));
    }

    // Custom layouts are written into LibrarySettings table 1 before they are selected. The
    // geometry check below expects the first cell, {0, 0, 2, 1}, to fill the left half of the area
    // at full height.
    void customLayouts()
    {
        Window win(WND_TYPE_LIVE, 16);
        LibrarySettings* s = LibrarySettings::instance();
        SplitLayout three;
        three.rows = 2;
        three.cols = 2;
        three.cells = {{0, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}};
        three.paneCount = 3;
        s->layout(LibrarySettings::Custom, 2) = three;
        // A layout with no cells and a pane count of zero, which the window must refuse.
        s->layout(LibrarySettings::Custom, 3) = SplitLayout{2, 2, 0, {}};
        s->layout(LibrarySettings::Custom, 4) = presetLayout(6); // 25 panes on a 16-pane window

        // sig_wndNumberChanged carries the pane count per page, and it must fire once for each
        // layout that is actually applied.
        QSignalSpy number(&win.w, &CPaneron::sig_wndNumberChanged);
        win.w.slot_changePageNo(1, 2);
        QCOMPARE(number.count(), 1);
        QCOMPARE(number.at(0).at(0).toInt(), 3);
        QCOMPARE(win.w.LayoutTable(), 1);
        QCOMPARE(win.w.PanesPerPage(), 3);
        QCOMPARE(win.w.GetTotalPages(), 5); // 16 / 3
        QCOMPARE(win.visible(), Range(0, 3));
        const QSize area = win.w.DisplayArea()->size();
        // The width is area.width() / 2, inset one pixel on each side, so the bottom-right corner
        // lands at width / 2 - 1 and height - 1.
        QCOMPARE(win.pane(0)->geometry(),
                 QRect(QPoint(1, 1), QPoint(area.width() / 2 - 1, area.height() - 1)));
        // Four steps reach page 4, the last complete page of three, which shows panes 12 to 14.
        for (int i = 0; i < 4; ++i)
            win.w.OnNextPage();
        QCOMPARE(win.visible(), Range(12, 3));
        win.w.OnNextPage();
        QCOMPARE(win.visible(), Range(12, 3)); // pane 15 is never shown

        // Both refused layouts must leave the previous custom layout (index 2) in place and emit
        // no number change.
        win.w.slot_changePageNo(1, 3); // no panes
        win.w.slot_changePageNo(1, 4); // more panes than the window has
        QCOMPARE(win.w.LayoutIndex(), 2);
        QCOMPARE(win.w.PanesPerPage(), 3);
        QCOMPARE(number.count(), 1);

        // Switching back to table 0 with index 1 is expected to give four panes and a second
        // signal.
        win.w.slot_changePageNo(0, 1); // the normal table by index
        QCOMPARE(number.count(), 2);
        QCOMPARE(number.at(1).at(0).toInt(), 4);
        QCOMPARE(win.w.LayoutTable(), 0);
        QCOMPARE(win.visible(), Range(0, 4));
    }

    // The tool bar marks the split shown whichever road chose it, in both kinds that have the bar:
    // its own button, a caller's count, the normal table by index, a count of the tour's menu; a
    // custom layout marks no count, and a count the window cannot show changes neither the split
    // nor the mark.
    void toolBarMarksTheSplitShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("live") << int(WND_TYPE_LIVE);
        QTest::newRow("tour") << int(WND_TYPE_TOUR);
    }
    // Runs once per row, so the bar is checked in both the live and the tour window.
    void toolBarMarksTheSplitShown()
    {
        QFETCH(int, kind);
        Window win(_WND_TYPE(kind), 64);
        auto* bar = qobject_cast<CMonitorToolBar*>(win.w.ToolBar());
        QVERIFY(bar);
        const MonitorToolBarUi& ui = bar->ui();
        // Returns the count of the checked action, or 0 when no action is checked. It returns -1
        // when more than one button is checked, or when exactly one button is checked but the
        // checked action's count is not 16 or less, or the other way round. The six buttons only
        // cover counts up to 16, so 25, 36 and higher live in the action group alone.
        const auto marked = [&ui]() -> int {
            QAction* on = ui.group->checkedAction();
            int buttons = 0;
            for (QToolButton* b : {ui.btnSignalFrame, ui.btnFourFrame, ui.btnSixFrame, ui.btnEightFrame,
                                   ui.btnNineFrame, ui.btnSixteenFrame})
                buttons += b->isChecked();
            if (buttons > 1 || (buttons == 1) != (on && on->data().toInt() <= 16))
                return -1; // the buttons and the actions disagree
            return on ? on->data().toInt() : 0;
        };
        // Clicking the bar's own button must both apply the split and leave that count marked.
        ui.btnSixteenFrame->click();
        QCOMPARE(win.w.PanesPerPage(), 16);
        QCOMPARE(marked(), 16);
        win.w.SetShowWndNo(9);
        QCOMPARE(marked(), 9);
        win.w.slot_changePageNo(0, presetIndexForPaneCount(4));
        QCOMPARE(marked(), 4);
        // Sent by count, the way a count from the tour's menu arrives, 36 has no button, so only
        // the action group may be checked.
        win.w.slot_changePageNo(36);
        QCOMPARE(marked(), 36);
        win.w.SetShowWndNo(100); // no layout: nothing changes
        QCOMPARE(win.w.PanesPerPage(), 36);
        QCOMPARE(marked(), 36);
        SplitLayout three;
        three.rows = 2;
        three.cols = 2;
        three.cells = {{0, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}};
        three.paneCount = 3;
        // This writes the same three-pane layout as customLayouts into slot 2 of the custom table.
        // Selecting it must clear every mark.
        LibrarySettings::instance()->layout(LibrarySettings::Custom, 2) = three;
        win.w.slot_changePageNo(1, 2);
        QCOMPARE(win.w.PanesPerPage(), 3);
        QCOMPARE(marked(), 0);
    }

    void activePane()
    {
        Window win(WND_TYPE_LIVE, 75);
        // No pane is active until a split is chosen; the first split then makes pane 0 active.
        QCOMPARE(win.w.activeWndNo(), -1);
        win.w.SetShowWndNo(16);
        QCOMPARE(win.w.activeWndNo(), 0);
        win.w.SetActiveWnd(20);
        QVERIFY(win.pane(20)->IsActive());
        QVERIFY(!win.pane(0)->IsActive());
        QSignalSpy before(&win.w, &CPaneron::sig_Activechangebefor);
        QSignalSpy active(&win.w, &CPaneron::sig_activeWnd);
        // Applying the same split again while pane 20 is active puts the activity back on pane 0.
        // sig_Activechangebefor reports the old pane, 20, and sig_activeWnd reports the new one,
        // 0.
        win.w.SetShowWndNo(16);
        QCOMPARE(before.count(), 1);
        QCOMPARE(before.at(0).at(0).toInt(), 20);
        QCOMPARE(active.count(), 1);
        QCOMPARE(active.at(0).at(0).toInt(), 0);
        // Activating the pane that is already active still emits sig_Activechangebefor, but
        // sig_activeWnd does not fire again.
        win.w.SetActiveWnd(0);
        QCOMPARE(before.count(), 2);
        QCOMPARE(active.count(), 1);
    }

    void clicksCarryThePaneNumber()
    {
        Window win;
        win.w.SetShowWndNo(16);
        QSignalSpy active(&win.w, &CPaneron::sig_activeWnd);
        QSignalSpy right(&win.w, &CPaneron::sig_OnRightMouseClick);
        // The click point (20, 20) lies inside the label, and the signal must carry the pane's own
        // number, 6.
        QTest::mouseClick(win.label(6), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(active.count(), 1);
        QCOMPARE(active.at(0).at(0).toInt(), 6);
        QCOMPARE(win.w.activeWndNo(), 6);
        // A right click reports the pane through sig_OnRightMouseClick and also makes that pane
        // active.
        QTest::mouseClick(win.label(9), Qt::RightButton, {}, QPoint(20, 20));
        QCOMPARE(right.count(), 1);
        QCOMPARE(right.at(0).at(0).toInt(), 9);
        QCOMPARE(win.w.activeWndNo(), 9);
    }

    void doubleClickEnlargesAndRestores()
    {
        Window win;
        win.w.SetShowWndNo(16);
        QSignalSpy db(&win.w, &CPaneron::sig_DbClickWnd);
        // A plain click comes before the double click, as a real double click would deliver it.
        QTest::mouseClick(win.label(5), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseDClick(win.label(5), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(db.count(), 1);
        QCOMPARE(db.at(0).at(0).toInt(), 5);
        // After the double click, pane 5 is the only visible pane and fills the whole display
        // area.
        QCOMPARE(win.visible(), QList<int>{5});
        QCOMPARE(win.pane(5)->geometry(), win.w.DisplayArea()->geometry());
        __WND_SHOW_MODE mode;
        win.w.GetShowMode(mode);
        QCOMPARE(int(mode), 2);
        // A second double click on the enlarged pane restores the full 16-pane grid.
        QTest::mouseDClick(win.label(5), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(db.count(), 2);
        QCOMPARE(win.visible(), Range(0, 16));

        // In selection mode the double click is reported but changes nothing.
        win.w.SetFunctionParam(3, 2);
        QTest::mouseDClick(win.label(3), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(db.count(), 3);
        QCOMPARE(win.visible(), Range(0, 16));

        // In a tour window a double click must neither be reported nor change the split.
        Window tour(WND_TYPE_TOUR, 16);
        tour.w.SetShowWndNo(4);
        QSignalSpy tourDb(&tour.w, &CPaneron::sig_DbClickWnd);
        QTest::mouseDClick(tour.label(2), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(tourDb.count(), 0);
        QCOMPARE(tour.visible(), Range(0, 4));
    }

    void dragOnePaneOntoAnother()
    {
        Window win;
        win.w.SetShowWndNo(16);
        QSignalSpy change(&win.w, &CPaneron::sig_ChangeWnd);
        // The target point is mapped into the source label's coordinates, so press, move and
        // release all go to the source label. For that reason the test does not depend on a mouse
        // grab.
        auto drag = [&](int from, int to) {
            QMyLabel* source = win.label(from);
            const QPoint start(15, 15);
            const QPoint end = source->mapFromGlobal(win.label(to)->mapToGlobal(QPoint(15, 15)));
            QTest::mousePress(source, Qt::LeftButton, {}, start);
            QTest::mouseMove(source, end);
            QTest::mouseRelease(source, Qt::LeftButton, {}, end);
        };
        drag(2, 7);
        QCOMPARE(change.count(), 1);
        QCOMPARE(change.at(0), (QList<QVariant>{2, 7}));
        // After a drop onto pane 7, its surface must show cursor type 12.
        QCOMPARE(win.pane(7)->Surface()->CursorType(), 12);
        drag(4, 4); // released where it began
        QCOMPARE(change.count(), 1);
        win.w.SetFunctionParam(2, 1); // a pane in PTZ mode cannot be dragged
        drag(2, 7);
        QCOMPARE(change.count(), 1);
        win.w.SetFunctionParam(2, 0);
        // Page 1 shows panes 16 to 31. The signal must carry the absolute numbers 17 and 30, not
        // positions within the page.
        win.w.OnNextPage();
        drag(17, 30);
        QCOMPARE(change.count(), 2);
        QCOMPARE(change.at(1), (QList<QVariant>{17, 30}));
    }

    // kind is the window type for each row. With kind 0, only text "0" with a channel node and a
    // drag source is accepted. The rows named for tour panes (kind 3) also accept text "2", but
    // still refuse alarm inputs and groups.
    void dropsOfDeviceTreeItems_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("nodeKind");
        QTest::addColumn<bool>("hasSource");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("channel") << 0 << "0" << int(DraggedNode::Channel) << true << true;
        QTest::newRow("device") << 0 << "0" << int(DraggedNode::Device) << true << false;
        QTest::newRow("alarm output") << 0 << "0" << int(DraggedNode::AlarmOutput) << true << false;
        QTest::newRow("no live drag") << 0 << "0" << int(DraggedNode::Channel) << false << false;
        QTest::newRow("login tree on live pane") << 0 << "2" << int(DraggedNode::Channel) << true << false;
        QTest::newRow("other code") << 0 << "1" << int(DraggedNode::Channel) << true << false;
        QTest::newRow("login tree on tour pane") << 3 << "2" << int(DraggedNode::Channel) << true << true;
        QTest::newRow("alarm input on tour pane")
            << 3 << "2" << int(DraggedNode::AlarmInput) << true << false;
        QTest::newRow("live tree on tour pane") << 3 << "0" << int(DraggedNode::Channel) << true << true;
        QTest::newRow("group on tour pane") << 3 << "0" << int(DraggedNode::Group) << true << false;
    }
    // HandleDrop is called directly with the mime data, so no real drag-and-drop session is
    // needed. hasSource stands in for whether the drop came from a live drag.
    void dropsOfDeviceTreeItems()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(int, nodeKind);
        QFETCH(bool, hasSource);
        QFETCH(bool, accepted);
        Window win(_WND_TYPE(kind), 16);
        win.w.SetShowWndNo(4);
        QSignalSpy dropped(&win.w, &CPaneron::sig_DragEvent);
        QTreeWidgetItem item;
        MyMimeData mime;
        mime.setText(code);
        mime.SetItem(&item);
        DraggedNode node;
        node.kind = nodeKind;
        node.devId = 7;
        mime.SetNode(node);
        QCOMPARE(win.label(3)->HandleDrop(&mime, hasSource), accepted);
        QCOMPARE(dropped.count(), accepted ? 1 : 0);
        if (accepted) {
            // The signal must carry the very QTreeWidgetItem that was put into the mime data,
            // together with the number of the pane dropped on.
            QCOMPARE(dropped.at(0).at(0).value<QTreeWidgetItem*>(), &item);
            QCOMPARE(dropped.at(0).at(1).toInt(), 3);
        }
        // Drops are refused both when MyMimeData carries no item and when plain QMimeData carries
        // text alone.
        MyMimeData empty; // no item
        QVERIFY(!win.label(3)->HandleDrop(&empty, true));
        QMimeData plain;
        plain.setText(QStringLiteral("0"));
        QVERIFY(!win.label(3)->HandleDrop(&plain, true));
    }

    void titleBarButtons()
    {
        Window win;
        win.w.SetShowWndNo(16);
        win.w.SetTitle(3, QStringLiteral("Gate"));
        win.w.showTitle(3);
        QCOMPARE(win.w.TitleOwner(), 3);
        QCOMPARE(win.w.TitleBar()->TitleText(), QStringLiteral("Gate"));
        const QRect pane = win.pane(3)->geometry();
        // The bar sits one pixel inside the pane on the top, left and right, and is 20 pixels
        // high.
        QCOMPARE(win.w.TitleBar()->geometry(), QRect(pane.x() + 1, pane.y() + 1, pane.width() - 2, 20));
        // The base title is set again before the subtitle message, which appends " 2" to give
        // "Gate 2".
        win.w.SetTitle(3, QStringLiteral("Gate"));
        win.pane(3)->EmitWndMesInfo(WND_MSG_SUBTITLE, 0, QStringLiteral(" 2"));
        QCOMPARE(win.w.TitleBar()->TitleText(), QStringLiteral("Gate 2"));

        QSignalSpy clicks(&win.w, &CPaneron::sig_OnWndBtnClick);
        // The click is reported for the pane that owns the bar, and the recording button then
        // reads as checked both on the pane and on the bar. A second click clears it.
        win.w.TitleBar()->Button(BTN_LOCAL_RECORD)->click();
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).toInt(), 3);
        QCOMPARE(clicks.at(0).at(1).value<Btn_type_EX>(), BTN_LOCAL_RECORD);
        QVERIFY(win.w.btncheck(3, BTN_LOCAL_RECORD));
        QVERIFY(win.w.TitleBar()->IsBtnChecked(BTN_LOCAL_RECORD));
        win.w.TitleBar()->Button(BTN_LOCAL_RECORD)->click();
        QVERIFY(!win.w.btncheck(3, BTN_LOCAL_RECORD));
        QCOMPARE(clicks.count(), 2);
        win.w.TitleBar()->Button(BTN_SNAPSHOT)->click();
        QCOMPARE(clicks.at(2).at(1).value<Btn_type_EX>(), BTN_SNAPSHOT);

        // The remote control button only ends the remote-mouse mode.
        win.w.setMousMsg(3, true);
        QVERIFY(win.w.mousMsg(3));
        QCOMPARE(win.w.RemoteMousePane(), 3);
        QVERIFY(win.w.TitleBar()->Button(BTN_REMOTE_CONTROL)->isVisibleTo(win.w.TitleBar()));
        win.w.TitleBar()->Button(BTN_REMOTE_CONTROL)->click();
        QVERIFY(!win.w.mousMsg(3));
        QCOMPARE(win.w.RemoteMousePane(), -1);
        QVERIFY(!win.w.IsFull());
        // The remote-control click adds no sig_OnWndBtnClick; the count stays at the three earlier
        // clicks. It also leaves full screen off.
        QCOMPARE(clicks.count(), 3);

        // Another layout releases the bar of a pane it hides.
        win.w.showTitle(3);
        // A change of split must take the bar away: TitleOwner goes back to -1 and the bar is
        // hidden.
        win.w.SetShowWndNo(4);
        QCOMPARE(win.w.TitleOwner(), -1);
        QVERIFY(!win.w.TitleBar()->isVisible());
        win.w.showTitle(3);

        // A reset releases the bar and clears the pane.
        win.w.SetBtnCheck(3, BTN_AUDIO, true);
        // A reset must release the bar, clear the button checks and empty the combined title.
        win.w.ResetWnd(3);
        QCOMPARE(win.w.TitleOwner(), -1);
        QVERIFY(!win.w.btncheck(3, BTN_AUDIO));
        QCOMPARE(win.pane(3)->CombinedTitle(), QString());
    }

    // The bar shows under a pointer that rests on a pane when the pane's first picture comes (no enter
    // comes then), and again for the next stream after a reset took it away.
    void titleBarShowsWhenAPictureComesUnderTheRestingPointer()
    {
        Window win;
        win.w.SetShowWndNo(4);
        // The window must be exposed before QCursor::setPos can place a real pointer over the
        // pane, and QTRY waits for the pane to report underMouse.
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        CVideoWidget* pane = win.pane(0);
        QCursor::setPos(pane->mapToGlobal(pane->rect().center()));
        QTRY_VERIFY(pane->underMouse());
        QCOMPARE(win.w.TitleOwner(), -1); // entered with no picture: nothing to title yet
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        // The loop runs twice so the bar is seen to come back for a second stream after ResetWnd
        // removed it. update() makes the picture reach the screen, and QTRY waits for that.
        for (int stream = 0; stream < 2; ++stream) {
            win.label(0)->Present(picture);
            win.label(0)->update();
            QTRY_COMPARE(win.w.TitleOwner(), 0);
            QVERIFY(win.w.TitleBar()->isVisible());
            win.w.ResetWnd(0);
            QCOMPARE(win.w.TitleOwner(), -1);
        }
    }

    void alarmTitleBarStopsThePane()
    {
        Window win(WND_TYPE_ALARM, 16);
        win.w.SetShowWndNo(4);
        win.w.showTitle(2);
        // An alarm window's bar must hide these five buttons.
        for (Btn_type_EX b : {BTN_REMOTE_CONTROL, BTN_LOCAL_RECORD, BTN_SNAPSHOT, BTN_AUDIO, BTN_ZOOM})
            QVERIFY(!win.w.TitleBar()->Button(b)->isVisibleTo(win.w.TitleBar()));
        QSignalSpy clicks(&win.w, &CPaneron::sig_OnWndBtnClick);
        // A single close click must emit two signals for pane 2, first BTN_CLOSE and then
        // BTN_STOP.
        win.w.TitleBar()->Button(BTN_CLOSE)->click();
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(clicks.at(0), (QList<QVariant>{2, QVariant::fromValue(BTN_CLOSE)}));
        QCOMPARE(clicks.at(1), (QList<QVariant>{2, QVariant::fromValue(BTN_STOP)}));
    }

    void paneNumbersAreChecked()
    {
        // A playback window with 9 panes accepts only pane numbers 0 to 8.
        Window win(WND_TYPE_PLAYBACK, 9);
        int w = -7, h = -8;
        // With an out-of-range pane, the width and height arguments must stay untouched, so they
        // start at values no real size has.
        win.w.GetWindowRect(99, w, h);
        QCOMPARE(w, -7);
        QCOMPARE(h, -8);
        QVERIFY(!win.w.GetHWND(9));
        QVERIFY(!win.w.GetHWND(-1));
        // A valid pane's handle must be a widget that is also a VideoSink.
        QVERIFY(dynamic_cast<VideoSink*>(static_cast<QWidget*>(win.w.GetHWND(8))));
        QCOMPARE(win.w.getScaseType(9), SCASE_FILL);
        QVERIFY(!win.w.UpdateEnable(9));
        // Setting the title of an out-of-range pane must simply do nothing.
        win.w.SetTitle(9, QStringLiteral("x"));
        // Speed text is empty before any split. After a split it reads "1X"; 3000 gives empty text
        // again and 256 gives "1/4X".
        QCOMPARE(win.w.GetSpeedInfo(), QString());
        win.w.SetShowWndNo(4);
        QCOMPARE(win.w.GetSpeedInfo(), QStringLiteral("1X"));
        win.w.SetSpeedInfo(0, 3000);
        QCOMPARE(win.w.GetSpeedInfo(), QString());
        win.w.SetSpeedInfo(0, 256);
        QCOMPARE(win.w.GetSpeedInfo(), QStringLiteral("1/4X"));
    }

    void toolBarButtonsActOnTheActivePane()
    {
        Window win(WND_TYPE_LIVE, 64);
        win.w.SetShowWndNo(16);
        QSignalSpy clicks(&win.w, &CPaneron::sig_OnWndBtnClick);
        // On a 16-pane split, page 1 shows panes 16 to 31.
        win.w.slot_OnWndBtnClicked(BTN_NEXT_PAGE);
        QCOMPARE(win.w.CurrentPage(), 1);
        // A snapshot with pane 0 active is still reported for pane 0. With pane 40 active, beyond
        // the page, nothing is reported.
        win.w.slot_OnWndBtnClicked(BTN_SNAPSHOT); // pane 0 lies below the end of page 1
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).toInt(), 0);
        win.w.SetActiveWnd(40);
        win.w.slot_OnWndBtnClicked(BTN_SNAPSHOT);
        QCOMPARE(clicks.count(), 1);
        // Saving the view is reported even while the active pane lies beyond the page.
        win.w.slot_OnWndBtnClicked(BTN_SAVE_VIEW);
        QCOMPARE(clicks.count(), 2);
        win.w.slot_OnWndBtnClicked(BTN_PREVIOUS_PAGE);
        QCOMPARE(win.w.CurrentPage(), 0);
    }

    void mousePtzSectors()
    {
        // Surface number 4 in mode 1, which the test treats as mouse PTZ.
        Surface s(4, 1);
        QCOMPARE(s.label()->size(), QSize(400, 300));
        QSignalSpy ptz(&s.surface, &QSubWidget::sig_sendPtzCommand);
        QMyLabel* label = s.label();
        // Each emitted pair is recorded in order. The drag from near the right edge upward is
        // expected to give command 4 and then command 7, each first with 0 and then with 1.
        QTest::mouseMove(label, QPoint(380, 150));
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(380, 150));
        QTest::mouseMove(label, QPoint(390, 20));
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(390, 20));
        const QList<QList<QVariant>> expected{{4, 0}, {4, 1}, {7, 0}, {7, 1}};
        QCOMPARE(QList<QList<QVariant>>(ptz.begin(), ptz.end()), expected);
        ptz.clear();
        QTest::mouseMove(label, QPoint(200, 150));
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(200, 150));
        // From the centre, (200, 150), the point (239, 179) is 39 right and 29 down, so it still
        // counts as the dead zone and only command 0 is sent.
        QTest::mouseMove(label, QPoint(239, 179)); // still in the dead zone
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(239, 179));
        QCOMPARE(QList<QList<QVariant>>(ptz.begin(), ptz.end()), (QList<QList<QVariant>>{{0, 0}, {0, 1}}));

        // SectorOf is tested directly on horizontal and vertical offsets from the centre. The
        // expected sectors are listed without touching any widget.
        QCOMPARE(QSubWidget::SectorOf(0, 10), 2);
        QCOMPARE(QSubWidget::SectorOf(0, -10), 1);
        QCOMPARE(QSubWidget::SectorOf(-10, 0), 3);
        QCOMPARE(QSubWidget::SectorOf(-50, -50), 5);
        QCOMPARE(QSubWidget::SectorOf(-50, 50), 6);
        QCOMPARE(QSubWidget::SectorOf(50, 10), 4);
        QCOMPARE(QSubWidget::SectorOf(10, 50), 2);
    }

    void wheelZoom()
    {
        Surface s(0, 1);
        QSignalSpy ptz(&s.surface, &QSubWidget::sig_sendPtzCommand);
        // Builds a wheel event with zero pixel delta and a vertical angle delta. 120 is one notch
        // of a standard wheel.
        auto wheel = [&](int delta) {
            QWheelEvent e(QPointF(100, 100), s.label()->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(s.label(), &e);
        };
        wheel(120);
        wheel(120);
        wheel(-120);
        // Three notches give these three pairs at once. The fourth pair, 10 with 1, only arrives
        // later, which is why QTRY waits up to five seconds.
        QCOMPARE(QList<QList<QVariant>>(ptz.begin(), ptz.end()),
                 (QList<QList<QVariant>>{{9, 0}, {9, 1}, {10, 0}}));
        QTRY_COMPARE_WITH_TIMEOUT(ptz.count(), 4, 5000);
        QCOMPARE(ptz.at(3), (QList<QVariant>{10, 1}));
    }

    void selection()
    {
        // Surface number 6 in mode 2, which this test treats as selection.
        Surface s(6, 2);
        QSignalSpy region(&s.surface, &QSubWidget::sig_selectRegion);
        QSignalSpy rect(&s.surface, &QSubWidget::sig_RectanglePoint);
        QMyLabel* label = s.label();
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(10, 10));
        // The drag ends past the label's right and top edges. The reported end point is expected
        // to be held at the label's bounds, (400, 0).
        QTest::mouseMove(label, QPoint(500, -20));
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(500, -20));
        QCOMPARE(region.count(), 1);
        QCOMPARE(region.at(0), (QList<QVariant>{6, QPoint(10, 10), QPoint(400, 0)}));
        // After the release, the last rectangle report carries two zero points.
        QCOMPARE(rect.last(), (QList<QVariant>{6, QPoint(0, 0), QPoint(0, 0)}));
    }

    void scaleModesFitTheLabel()
    {
        // A 402 x 402 surface gives a 400 x 400 label area inside the one-pixel frame.
        Surface s(0, 0, QSize(402, 402));
        QSubWidget& surface = s.surface;
        surface.SetScaseType(SCASE_4_3);
        // In 4:3 mode the label is centred vertically: its top at 51 is the frame pixel plus 50.
        QCOMPARE(surface.GetLabel()->geometry(), QRect(1, 51, 400, 299));
        surface.SetScaseType(SCASE_FILL);
        QCOMPARE(surface.GetLabel()->size(), QSize(400, 400));
        surface.SetScaseType(SCASE_VIDEO);
        emit surface.GetLabel()->sig_VideoResize(704, 576);
        // Video mode follows the reported stream size: 402 * 576 / 704 truncates to 328, minus 2
        // gives 326 pixels of height.
        QCOMPARE(surface.GetLabel()->size(), QSize(400, 402 * 576 / 704 - 2));
        // A zero stream size must fall back to filling the whole 400 x 400 area.
        emit surface.GetLabel()->sig_VideoResize(0, 0);
        QCOMPARE(surface.GetLabel()->size(), QSize(400, 400));
    }

    void escapeLeavesFullScreen()
    {
        Window win;
        win.w.SetShowWndNo(16);
        win.w.ChangeFull(true);
        QVERIFY(win.w.IsFull());
        QTest::keyClick(&win.w, Qt::Key_Escape);
        QVERIFY(!win.w.IsFull());

        // In remote-mouse mode Escape also ends the mode and brings the grid back.
        win.w.setMousMsg(5, true);
        QVERIFY(win.w.IsFull());
        QCOMPARE(win.visible(), QList<int>{5});
        QTest::keyClick(&win.w, Qt::Key_Escape);
        QVERIFY(!win.w.IsFull());
        QVERIFY(!win.w.mousMsg(5));
        QCOMPARE(win.w.RemoteMousePane(), -1);
        QCOMPARE(win.visible(), Range(0, 16));

        // A double click does nothing to a pane in remote-mouse mode.
        win.w.setMousMsg(5, true);
        QSignalSpy db(&win.w, &CPaneron::sig_DbClickWnd);
        // The slot is called directly. While pane 5 is in remote-mouse mode it must emit nothing,
        // and the mode is switched off afterwards.
        win.w.slot_dbWndClick(5, 0);
        QCOMPARE(db.count(), 0);
        win.w.setMousMsg(5, false);
    }

    void exchangeDisplay()
    {
        Window win;
        win.w.SetShowWndNo(4);
        // Pane 1 gets a 16:9 scale, and pane 2 gets a stream size through its label's signal, so
        // the exchange has something different to swap in each direction.
        win.w.setScaseType(SCASE_16_9, 1);
        emit win.label(2)->sig_VideoResize(704, 576);
        // Exchanging must swap both the scale types and the stored video sizes between the two
        // panes.
        win.w.ExchangeDisplay(1, 2);
        QCOMPARE(win.w.getScaseType(1), SCASE_FILL);
        QCOMPARE(win.w.getScaseType(2), SCASE_16_9);
        int w = 0, h = 0;
        win.pane(1)->GetVideoSize(w, h);
        QCOMPARE(QSize(w, h), QSize(704, 576));
        win.pane(2)->GetVideoSize(w, h);
        QCOMPARE(QSize(w, h), QSize(0, 0));
        // A 64-pane window numbers its panes 0 to 63, so pane 64 is out of range and nothing
        // changes.
        win.w.ExchangeDisplay(1, 64); // no such pane: nothing
        QCOMPARE(win.w.getScaseType(1), SCASE_FILL);
    }

    void dialogBase()
    {
        CTitleDialog dialog;
        dialog.setTitle(QStringLiteral("Layout"));
        // The dialog's parts are found by object name: the title label, a 27-pixel title bar, and
        // a background frame that carries a layout.
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labtitle"))->text(), QStringLiteral("Layout"));
        QCOMPARE(dialog.findChild<QFrame*>(QStringLiteral("titlebar"))->height(), 27);
        QVERIFY(dialog.findChild<QFrame*>(QStringLiteral("background"))->layout());
        QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        auto* close = dialog.findChild<QAbstractButton*>(QStringLiteral("close"));
        QCOMPARE(close->size(), QSize(18, 18));
        // The click is queued with a zero timeout so that it runs inside the event loop that exec
        // starts. Without it, exec would block the test.
        QTimer::singleShot(0, close, &QAbstractButton::click);
        dialog.exec(); // the close button ends it
        QVERIFY(!dialog.isVisible());
    }

    void tourText()
    {
        Window win(WND_TYPE_TOUR, 16);
        // The overlay text uses the plural for 12 channels and the singular for 1.
        win.w.setTour(1, 12);
        QCOMPARE(win.label(1)->OverlayText(), QStringLiteral("12 channels"));
        win.w.setTour(1, 1);
        QCOMPARE(win.label(1)->OverlayText(), QStringLiteral("1 channel"));
        // clearText must leave pane 1's overlay empty.
        win.w.clearText();
        QCOMPARE(win.label(1)->OverlayText(), QString());
    }
};

// QTEST_MAIN supplies main and the application object. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestPaneron)
#include "tst_paneron.moc"
