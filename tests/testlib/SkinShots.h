#pragma once
// Screenshots of widgets on a real X server for the skin tests: the colours each skin's
// dialogsheet.qss gives the title bar and the content frame, a data table of both skins, the
// application dressed in the selected skin's sheet, grabs of the screen under a window or a widget,
// a wait for a window painted in its skin, widget rectangles in a window's coordinates, the check
// that controls lie whole and apart, and where an item view draws a row's tick box with the check
// that a ticked box shows on a selected row. GUI thread only; the pixel checks are PixelChecks.h.
#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <iterator>

#include "PixelChecks.h"
#include "SkinStyleSheet.h"

struct SkinRow {
    int style;
    const char* name;
    QRgb titleBar;
    QRgb background;
};
inline const SkinRow kSkins[] = {
    {1, "dark", qRgb(0x1b, 0x1c, 0x1f), qRgb(0x2b, 0x2d, 0x31)},
    {2, "light", qRgb(0xdf, 0xe3, 0xe8), qRgb(0xf4, 0xf5, 0xf7)},
};

// A test's data table of one row a skin (named "dark", "light"), in an int column "skinIndex" that
// indexes kSkins.
inline void AddSkinRows()
{
    QTest::addColumn<int>("skinIndex");
    for (int s = 0; s < int(std::size(kSkins)); ++s)
        QTest::addRow("%s", kSkins[s].name) << s;
}

// Sets the selected skin's sheet (mystylesheet.qss by default) on the application, as start-up
// does: the widgets must hold their look under it. False when the skin has no such sheet.
inline bool DressApplication(const QString& sheet = QStringLiteral("/mystylesheet.qss"))
{
    const QString text = ReadSkinStyleSheet(sheet);
    qApp->setStyleSheet(text);
    return !text.isEmpty();
}

// Where a screenshot is saved for a look by eye: beside the test binary.
inline QString ShotPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name + QStringLiteral(".png");
}

// What the screen shows under the window, frame included.
inline QImage GrabScreen(const QWidget* window)
{
    const QRect g = window->frameGeometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
}

// What the screen shows under the widget's own area (not what the widget would paint).
inline QImage GrabArea(const QWidget* w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
}

// The widget's rectangle in the coordinates of top (one of its ancestors).
inline QRect RectIn(const QWidget* w, const QWidget* top)
{
    return QRect(w->mapTo(top, QPoint(0, 0)), w->size());
}

// Shows the window and grabs the screen under it once the window system shows it painted: the
// skin's title bar colour at (6, 6) and, when given, painted(shot) true. Polls for at most 5 s; a
// null image when the window is never exposed or never painted so.
inline QImage ShowAndGrab(QWidget* window, const SkinRow& skin,
                          const std::function<bool(const QImage&)>& painted = {})
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return QImage();
    QImage shot;
    const bool seen = QTest::qWaitFor(
        [&] {
            shot = GrabScreen(window);
            return !shot.isNull() && Distance(shot.pixel(6, 6), skin.titleBar) < 12 &&
                   (!painted || painted(shot));
        },
        5000);
    return seen ? shot : QImage();
}

// The first fault in how the visible ones of the widgets lie in top: one cut off by top's edge, or
// one lying on another; empty when there is none.
template <class Widgets> QString LayoutFault(const QWidget* top, const Widgets& widgets)
{
    QList<QRect> rects;
    QStringList names;
    for (const QWidget* w : widgets) {
        if (!w->isVisible())
            continue;
        const QRect r = RectIn(w, top);
        if (!top->rect().contains(r))
            return w->objectName() + QStringLiteral(" is cut off");
        for (int i = 0; i < rects.size(); ++i)
            if (rects[i].intersects(r))
                return w->objectName() + QStringLiteral(" lies on ") + names[i];
        rects << r;
        names << w->objectName();
    }
    return QString();
}

// The tick box of an item view's row as the view's style places it, in the coordinates of top:
// itemRect is the view's visual rectangle of the item (viewport coordinates), state its check state.
inline QRect ItemTickBox(const QAbstractItemView* view, const QRect& itemRect, Qt::CheckState state,
                         const QWidget* top)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = itemRect;
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = state;
    return view->style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view)
        .translated(view->viewport()->mapTo(top, QPoint(0, 0)));
}

// A row of an item view as top draws it: the picture, and the row's rectangle and tick box in it.
struct RowShot {
    QImage shot;
    QRect row;
    QRect box;
};

// Draws top as it stands now (a grab paints the widgets at once) and takes the row of view at itemRect
// (the view's visual rectangle of the item, viewport coordinates) whose check state is state; the
// picture is saved as the screenshot name (ShotPath).
inline RowShot GrabRow(QWidget* top, const QAbstractItemView* view, const QRect& itemRect,
                       Qt::CheckState state, const QString& name)
{
    RowShot r;
    r.shot = top->grab().toImage();
    r.shot.save(ShotPath(name));
    r.row = itemRect.translated(view->viewport()->mapTo(top, QPoint(0, 0)));
    r.box = ItemTickBox(view, itemRect, state, top);
    return r;
}

// The first fault in how a ticked (or partly ticked) box shows on a row drawn selected in the colour
// selection, against an unticked box on a selected row of the same view; empty when there is none.
// Both rows must show the selection at their right end. A box that shows nothing but the selection
// inside its border reads as unticked, so inside the ticked box (less two pixels a side) some pixels
// must be unlike the selection; and the two boxes must differ.
inline QString TickOnSelectionFault(const RowShot& ticked, const RowShot& unticked, QRgb selection)
{
    for (const RowShot* r : {&ticked, &unticked}) {
        const QRect end(r->row.right() - 15, r->row.top() + 2, 16, r->row.height() - 4);
        if (r->box.isEmpty() || PixelsNear(r->shot, end, selection, 30) != end.width() * end.height())
            return QStringLiteral("a row is not drawn in the selection's colour");
    }
    const int mark = PixelsUnlike(ticked.shot, ticked.box.adjusted(2, 2, -2, -2), selection, 150);
    if (mark < 6)
        return QStringLiteral("inside the ticked box of the selected row %1 pixels differ from the selection")
            .arg(mark);
    int unlike = 0;
    for (int y = 0; y < qMin(ticked.box.height(), unticked.box.height()); ++y)
        for (int x = 0; x < qMin(ticked.box.width(), unticked.box.width()); ++x)
            unlike += Distance(ticked.shot.pixel(ticked.box.topLeft() + QPoint(x, y)),
                               unticked.shot.pixel(unticked.box.topLeft() + QPoint(x, y))) > 150;
    if (unlike < 6)
        return QStringLiteral("the ticked and the unticked box of a selected row look alike");
    return QString();
}
