#pragma once
// Where the parts of a secondary tab window's title strip lie and which button a point hits: the
// strip along the top edge holds the left cap picture, the tab bar, the tab-list button (only when
// some tabs do not fit), "+", and at the right the close, maximise (or restore) and minimise
// buttons. A value class of window coordinates, so the widget only asks and tests check the zones.
//
// The tab bar is taken to start at x = W(title.png), y = 0 (the skin's style sheet puts it there).
// The strip is as high as the tab bar; the cap, tab-list and "+" pictures keep their proportions
// and stand vertically centred in it (the light skin's captioned tabs make the strip taller than
// the pictures), and the hover zones of "+" and the tab list move with them. Missing pictures have
// a zero size: their buttons then have empty zones.
#include <QPoint>
#include <QRect>
#include <QSize>

// The sizes of the strip's skin pictures.
struct TitleStripPictures {
    QSize title, tabList, addTab, close, max, reinstate, min;
};

class TitleStripGeometry {
public:
    // The buttons, numbered as the window's hoverButton.
    enum Button { kNone = 0, kAddTab = 1, kTabList = 2, kClose = 3, kMax = 4, kRestore = 5, kMin = 6 };

    // width: the window's width; bar: the tab bar's size; buttonTop: y of the title buttons (the
    // skin's "top"); rightMargin: space right of the title buttons; tabListShown: some tabs do not fit.
    TitleStripGeometry(const TitleStripPictures& pictures, int width, const QSize& bar, int buttonTop,
                       int rightMargin, bool tabListShown);

    bool TabListShown() const { return m_list; }
    int TabListX() const; // x0: right end of the tab bar
    int AddTabX() const;  // xa: left of "+"

    // Drawing rectangles: the pictures at their own size.
    QRect CapRect() const;
    QRect TabListRect() const; // empty when the list is not shown
    QRect AddTabRect() const;
    QRect RestRect() const;
    QRect CloseRect() const;
    QRect MaxRect() const;
    QRect RestoreRect() const;
    QRect MinRect() const;
    // Where the hover picture of a button is drawn; empty for kNone and for kTabList when the list is
    // not shown.
    QRect HoverRect(int button) const;

    // The button a cursor move at pos marks (title buttons first: close, maximise or restore by
    // maximized, minimise; then "+" and the tab list); kNone when it marks none.
    int MoveHit(const QPoint& pos, bool maximized) const;
    // The button a left press at pos works (kAddTab, kTabList, kClose, kMax, kMin; kMax stands for
    // restore as well); kNone elsewhere.
    int PressHit(const QPoint& pos) const;
    // True when pos lies in the tool-tip zone of the button (kMax and kRestore share theirs).
    bool InToolTipZone(int button, const QPoint& pos) const;
    // A press above this row holds the strip for moving the window.
    int HoldRows() const { return m_p.title.height(); }

private:
    bool InTitleRow(int y, int height) const;
    // y of a strip picture of this height, centred in the strip.
    int PictureTop(int height) const;
    bool InTitleButton(const QPoint& pos, int left, int right) const;

    TitleStripPictures m_p;
    int m_width;
    QSize m_bar;
    int m_top;
    int m_margin;
    bool m_list;
};
