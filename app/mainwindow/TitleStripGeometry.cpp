/*
 * Lays out a window's title strip from its pictures, width, tab bar size, button top and right
 * margin, with the bar's pictures centred vertically in the bar. The rectangle methods give
 * painting positions. MoveHit, PressHit and InToolTipZone are three separate hit tests over the
 * same layout, each with its own bounds: hover trims picture edges, press takes whole bar rows,
 * tool tips the full picture. All positions come from TabListX and AddTabX on the left and from
 * offsets off width minus margin on the right.
 */
#include "TitleStripGeometry.h"

#include <algorithm>

namespace {
// Both ends included.
bool Within(int v, int from, int to)
{
    return v >= from && v <= to;
}
// Both ends excluded.
bool Between(int v, int from, int to)
{
    return v > from && v < to;
}
} // namespace

// Only stores the values; everything is computed on demand.
TitleStripGeometry::TitleStripGeometry(const TitleStripPictures& pictures, int width, const QSize& bar,
                                       int buttonTop, int rightMargin, bool tabListShown)
    : m_p(pictures), m_width(width), m_bar(bar), m_top(buttonTop), m_margin(rightMargin), m_list(tabListShown)
{
}

int TitleStripGeometry::TabListX() const
{
    // The tab-list button starts right after the cap and the bar.
    return m_p.title.width() + m_bar.width();
}

int TitleStripGeometry::AddTabX() const
{
    // A hidden tab list takes no width, so the new-tab button moves to TabListX.
    return TabListX() + (m_list ? m_p.tabList.width() : 0);
}

int TitleStripGeometry::PictureTop(int height) const
{
    // Example: bar 40 high and a picture 30 high give top 5; a picture taller than the bar clamps
    // to 0.
    return std::max(0, (m_bar.height() - height) / 2);
}

QRect TitleStripGeometry::CapRect() const
{
    return QRect(QPoint(0, PictureTop(m_p.title.height())), m_p.title);
}

QRect TitleStripGeometry::TabListRect() const
{
    return m_list ? QRect(QPoint(TabListX(), PictureTop(m_p.tabList.height())), m_p.tabList) : QRect();
}

QRect TitleStripGeometry::AddTabRect() const
{
    return QRect(QPoint(AddTabX(), PictureTop(m_p.addTab.height())), m_p.addTab);
}

QRect TitleStripGeometry::RestRect() const
{
    const int left = AddTabX() + m_p.addTab.width();
    // The rest spans the full bar height from the new-tab button's right end to the window width.
    return QRect(left, 0, m_width - left, m_bar.height());
}

QRect TitleStripGeometry::CloseRect() const
{
    return QRect(QPoint(m_width - m_p.close.width() - m_margin, m_top), m_p.close);
}

QRect TitleStripGeometry::MaxRect() const
{
    // The max and min slots are offset by the max picture's width, the restore slot by the
    // reinstate picture's width.
    return QRect(QPoint(m_width - m_p.close.width() - m_p.max.width() - m_margin, m_top), m_p.max);
}

QRect TitleStripGeometry::RestoreRect() const
{
    return QRect(QPoint(m_width - m_p.close.width() - m_p.reinstate.width() - m_margin, m_top),
                 m_p.reinstate);
}

QRect TitleStripGeometry::MinRect() const
{
    return QRect(QPoint(m_width - m_p.close.width() - m_p.max.width() - m_p.min.width() - m_margin, m_top),
                 m_p.min);
}

QRect TitleStripGeometry::HoverRect(int button) const
{
    // Any other value, kNone included, gives an empty rectangle.
    switch (button) {
    case kAddTab:
        return AddTabRect();
    case kTabList:
        return TabListRect();
    case kClose:
        return CloseRect();
    case kMax:
        return MaxRect();
    case kRestore:
        return RestoreRect();
    case kMin:
        return MinRect();
    default:
        return QRect();
    }
}

bool TitleStripGeometry::InTitleRow(int y, int height) const
{
    // Both ends included, so height + 1 rows count.
    return Within(y, m_top, m_top + height);
}

bool TitleStripGeometry::InTitleButton(const QPoint& pos, int left, int right) const
{
    // The title row's height is the minimise picture's; x bounds are strict.
    return InTitleRow(pos.y(), m_p.min.height()) && Between(pos.x(), left, right);
}

int TitleStripGeometry::MoveHit(const QPoint& pos, bool maximized) const
{
    const int wc = m_p.close.width(), wx = m_p.max.width(), wn = m_p.min.width();
    const int right = m_width - m_margin;
    // Right to left: close, then max or restore, then min, each slot as wide as its picture.
    if (InTitleButton(pos, right - wc, right))
        return kClose;
    if (InTitleButton(pos, right - wc - wx, right - wc))
        return maximized ? kRestore : kMax;
    if (InTitleButton(pos, right - wc - wx - wn, right - wc - wx))
        return kMin;
    const int x0 = TabListX(), xa = AddTabX();
    // The upper part of the picture marks it (the rows below belong to the tab bar's band).
    const int ha = m_p.addTab.height(), top = PictureTop(ha);
    // Bounds start at the centred picture top; the new-tab zone also skips its left 10 pixels, and
    // the tab-list zone uses the new-tab picture's height less 10 rows.
    if (Within(pos.y(), top, top + ha - 8) && Within(pos.x(), xa + 10, xa + m_p.addTab.width()))
        return kAddTab;
    if (m_list && Within(pos.y(), top, top + ha - 10) && Within(pos.x(), x0, x0 + m_p.tabList.width()))
        return kTabList;
    return kNone;
}

int TitleStripGeometry::PressHit(const QPoint& pos) const
{
    // Whole rows of the bar count; the tab list is tested first, so the x where the two zones meet
    // goes to it.
    if (Within(pos.y(), 0, m_bar.height() - 1)) {
        const int x0 = TabListX(), xa = AddTabX();
        // A missing picture (zero width) has no zone at all.
        if (m_list && !m_p.tabList.isEmpty() && Within(pos.x(), x0, x0 + m_p.tabList.width()))
            return kTabList;
        if (!m_p.addTab.isEmpty() && Within(pos.x(), xa, xa + m_p.addTab.width()))
            return kAddTab;
    }
    const int wc = m_p.close.width(), wx = m_p.max.width(), wn = m_p.min.width();
    const int right = m_width - m_margin;
    if (InTitleButton(pos, right - wc, right))
        return kClose;
    // A press reports kMax even while maximised, unlike MoveHit.
    if (InTitleButton(pos, right - wc - wx, right - wc))
        return kMax;
    if (InTitleButton(pos, right - wc - wx - wn, right - wc - wx))
        return kMin;
    return kNone;
}

bool TitleStripGeometry::InToolTipZone(int button, const QPoint& pos) const
{
    const int wc = m_p.close.width(), wx = m_p.max.width(), wn = m_p.min.width();
    // The title row here uses the close picture's height, while the move and press tests use the
    // minimise picture's.
    const bool titleRow = InTitleRow(pos.y(), m_p.close.height());
    // The tips follow the buttons (the title buttons' margin included, the strip buttons' centring),
    // so a tip shows wherever its button is drawn.
    const int right = m_width - m_margin;
    const int ha = m_p.addTab.height(), top = PictureTop(ha);
    // Tool tips cover the full height of the centred new-tab picture.
    const bool stripRow = Within(pos.y(), top, top + ha);
    switch (button) {
    case kAddTab:
        return stripRow && Within(pos.x(), AddTabX(), AddTabX() + m_p.addTab.width());
    case kTabList:
        return m_list && stripRow && Within(pos.x(), TabListX(), TabListX() + m_p.tabList.width());
    case kClose:
        return titleRow && Between(pos.x(), right - wc, right);
    case kMax:
    case kRestore:
        // Max and restore share one zone, sized by the max picture's width.
        return titleRow && Between(pos.x(), right - wc - wx, right - wc);
    case kMin:
        return titleRow && Between(pos.x(), right - wc - wx - wn, right - wc - wx);
    default:
        return false;
    }
}
