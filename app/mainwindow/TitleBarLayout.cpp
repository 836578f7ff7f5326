/*
 * Computes the rectangles of the main title bar from a TitleBarState snapshot and hit-tests points
 * against them. Area is the one source of positions: ButtonRect, Height and the popup positions
 * derive from it. WindowButtonAt and BarButtonAt give the hover zones that HoverAfterMove, PressAt
 * and TipZoneContains combine. The tab-bar pictures run left to right from X0 and Xa; the window
 * buttons run right to left from the width, and the lower row right to left from width minus
 * kLowerRowRightPx. The layout holds its own TitleBarState member, so a change of size or skin
 * needs a new object.
 */
#include "TitleBarLayout.h"

#include <algorithm>

#include "TextKey.h"

namespace {

// Strictly inside the horizontal span of r.
bool InsideX(const QRect& r, int x)
{
    // An empty rectangle, such as a missing picture or the hidden tab list, never matches; both
    // edges are excluded.
    return !r.isEmpty() && r.x() < x && x < r.x() + r.width();
}

} // namespace

int TitleBarLayout::X0() const
{
    // Example: a title cap 60 wide and a bar 400 wide put X0 at 460.
    return Pic(kPicTitle).width() + m_s.barWidth;
}

int TitleBarLayout::Xa() const
{
    // The new-tab button follows the tab-list button only while that is shown; otherwise it sits
    // at X0.
    return m_s.tabListShown ? X0() + Pic(kPicTabList).width() : X0();
}

QRect TitleBarLayout::Area(TitleArea area) const
{
    const int w = m_s.width;
    const int bh = m_s.barHeight;
    const int t = m_s.buttonTop;
    // The lower row stands kLowerRowDropPx below T; r is the x where setting's right edge and
    // load's left edge meet.
    const int low = t + kLowerRowDropPx;
    const int r = w - kLowerRowRightPx;
    const int m = Margin();
    const QSize close = Pic(kPicClose);
    // The max slot takes the restore picture's size while maximized.
    const QSize maxOrRestore = Pic(m_s.maximized ? kPicReinstate : kPicMax);
    const int setting = Pic(kPicSetting).width();
    const int user = Pic(kPicUser).width();
    const int warning = Pic(kPicAlarmWarning).width();
    // Window buttons go right to left from width minus margin: width 1280, close 30, max 30 and
    // margin 10 put close at x 1240 and max at 1210.
    switch (area) {
    case kAreaBackground:
        return QRect(0, 0, w, bh);
    case kAreaLeftCap:
        return QRect(0, 0, Pic(kPicTitle).width(), bh);
    case kAreaTabList:
        return m_s.tabListShown ? QRect(X0(), 0, Pic(kPicTabList).width(), bh) : QRect();
    case kAreaNewTab:
        return QRect(Xa(), 0, Pic(kPicAddTab).width(), bh);
    case kAreaBarRest: {
        const int left = Xa() + Pic(kPicAddTab).width();
        // When the pictures reach past the window width the rest gets width 0, not a negative one.
        return QRect(left, 0, std::max(0, w - left), bh);
    }
    case kAreaClose:
        return QRect(QPoint(w - close.width() - m, t), close);
    case kAreaMax:
        return QRect(QPoint(w - close.width() - maxOrRestore.width() - m, t), maxOrRestore);
    case kAreaMin:
        // The minimise slot is offset by the maximise picture's width whichever picture the max
        // slot shows.
        return QRect(QPoint(w - close.width() - Pic(kPicMax).width() - Pic(kPicMin).width() - m, t),
                     Pic(kPicMin));
    case kAreaLoad:
        // Load starts at r and extends right of it; the other lower-row buttons stack leftwards
        // from r. With width 1280 and setting and user 40 each: r 1150, setting 1110, user 1070.
        return QRect(QPoint(r, low), Pic(kPicCpu));
    case kAreaSetting:
        return QRect(QPoint(r - setting, low), Pic(kPicSetting));
    case kAreaUser:
        return QRect(QPoint(r - setting - user, low), Pic(kPicUser));
    case kAreaAlarmCount:
        return QRect(QPoint(r - setting - user - warning, low), Pic(kPicAlarmWarning));
    case kAreaAlarmSound:
        return QRect(QPoint(r - setting - user - warning - Pic(kPicAlarmVoiceOn).width(), low),
                     Pic(kPicAlarmVoiceOn));
    // kTitleAreas is the count, not an area; it falls through to an empty rectangle.
    case kTitleAreas:
        break;
    }
    return QRect();
}

QRect TitleBarLayout::ButtonRect(TitleButton button) const
{
    switch (button) {
    case kBtnNewTab:
        return Area(kAreaNewTab);
    case kBtnTabList:
        return Area(kAreaTabList);
    case kBtnClose:
        return Area(kAreaClose);
    case kBtnMax:
    // Maximise and restore share the one slot.
    case kBtnRestore:
        return Area(kAreaMax);
    case kBtnMin:
        return Area(kAreaMin);
    case kBtnLoad:
        return Area(kAreaLoad);
    case kBtnSetting:
        return Area(kAreaSetting);
    case kBtnUser:
        return Area(kAreaUser);
    case kBtnAlarmCount:
        return Area(kAreaAlarmCount);
    case kBtnAlarmSound:
        return Area(kAreaAlarmSound);
    case kBtnNone:
        break;
    }
    return QRect();
}

bool TitleBarLayout::OnLowerRow(TitlePicture p, int y) const
{
    // Both ends strict, over the height of the given button's own picture.
    const int low = m_s.buttonTop + kLowerRowDropPx;
    return low < y && y < low + Pic(p).height();
}

int TitleBarLayout::WindowButtonAt(QPoint p) const
{
    const int t = m_s.buttonTop;
    // The window-button row uses the minimise picture's height with both ends included; x is
    // strict through InsideX. These buttons are tried before the lower row.
    if (t <= p.y() && p.y() <= t + Pic(kPicMin).height()) {
        if (InsideX(Area(kAreaClose), p.x()))
            return kBtnClose;
        if (InsideX(Area(kAreaMax), p.x()))
            return m_s.maximized ? kBtnRestore : kBtnMax;
        if (InsideX(Area(kAreaMin), p.x()))
            return kBtnMin;
    }
    const struct {
        TitleArea area;
        TitlePicture picture;
        TitleButton button;
    } lower[] = {
        {kAreaLoad, kPicCpu, kBtnLoad},
        {kAreaSetting, kPicSetting, kBtnSetting},
        {kAreaUser, kPicUser, kBtnUser},
        {kAreaAlarmCount, kPicAlarmWarning, kBtnAlarmCount},
        {kAreaAlarmSound, kPicAlarmVoiceOn, kBtnAlarmSound},
    };
    // The first lower-row entry matching both y and x wins; each entry checks the height of its
    // own picture.
    for (const auto& b : lower)
        if (OnLowerRow(b.picture, p.y()) && InsideX(Area(b.area), p.x()))
            return b.button;
    return kBtnNone;
}

int TitleBarLayout::BarButtonAt(QPoint p) const
{
    const QSize add = Pic(kPicAddTab);
    // A missing new-tab picture disables both bar zones, including the tab list.
    if (add.isEmpty())
        return kBtnNone;
    const int xa = Xa();
    // The new-tab zone leaves out its left 10 pixels and the new-tab picture's bottom 8 rows; the
    // tab-list zone below uses that same picture height, less 10 rows.
    if (0 <= p.y() && p.y() <= add.height() - 8 && xa + 10 <= p.x() && p.x() <= xa + add.width())
        return kBtnNewTab;
    const int x0 = X0();
    if (m_s.tabListShown && !Pic(kPicTabList).isEmpty() && 0 <= p.y() && p.y() <= add.height() - 10 &&
        x0 <= p.x() && p.x() <= x0 + Pic(kPicTabList).width())
        return kBtnTabList;
    return kBtnNone;
}

int TitleBarLayout::HoverAfterMove(int current, QPoint p, int* tip) const
{
    int hover = current;
    int scheduled = kBtnNone;
    // A window or lower-row button becomes both the hover and the tip; anywhere else the hover
    // clears.
    if (const int w = WindowButtonAt(p)) {
        hover = scheduled = w;
    } else {
        hover = kBtnNone;
    }
    // A bar button found here replaces a window button found above.
    if (const int b = BarButtonAt(p))
        hover = scheduled = b;
    // Anything below the new-tab picture's height or left of X0 clears the hover, while the tip
    // chosen above is still reported; a lower-row button below that height thus gets a tip but no
    // hover mark.
    if (p.y() > Pic(kPicAddTab).height() || p.x() < X0())
        hover = kBtnNone;
    // tip may be null.
    if (tip)
        *tip = scheduled;
    return hover;
}

TitleButton TitleBarLayout::PressAt(QPoint p) const
{
    // Press zones on the bar are whole columns of bar height, taller than the hover zones; the tab
    // list is tested first and both x ends are included.
    if (0 <= p.y() && p.y() < m_s.barHeight) {
        const QRect list = Area(kAreaTabList);
        if (m_s.tabListShown && list.left() <= p.x() && p.x() <= list.right())
            return kBtnTabList;
        const QRect add = Area(kAreaNewTab);
        if (!add.isEmpty() && add.left() <= p.x() && p.x() <= add.right())
            return kBtnNewTab;
    }
    const int w = WindowButtonAt(p);
    // Otherwise the window and lower-row hit applies; the alarm count becomes kBtnNone. The cast
    // holds because WindowButtonAt only returns TitleButton values.
    return w == kBtnAlarmCount ? kBtnNone : static_cast<TitleButton>(w);
}

bool TitleBarLayout::TipZoneContains(TitleButton button, QPoint p) const
{
    // Bar buttons reuse their hover zones rather than their picture rectangles.
    if (button == kBtnNewTab || button == kBtnTabList)
        return BarButtonAt(p) == button;
    // A tip for max or restore lapses once the maximized state no longer matches that button.
    if (button == kBtnRestore && !m_s.maximized)
        return false;
    if (button == kBtnMax && m_s.maximized)
        return false;
    const QRect r = ButtonRect(button);
    // Strict on all four sides.
    return !r.isEmpty() && r.x() < p.x() && p.x() < r.x() + r.width() && r.y() < p.y() &&
           p.y() < r.y() + r.height();
}

int TitleBarLayout::Height() const
{
    int height = std::max(m_s.barHeight, Pic(kPicTitle).height());
    // The loop relies on enum order: every button area follows kAreaClose. bottom() + 1 turns the
    // last row into a height, and an empty rectangle gives 0.
    for (int area = kAreaClose; area < kTitleAreas; ++area)
        height = std::max(height, Area(static_cast<TitleArea>(area)).bottom() + 1);
    return height;
}

QRect TitleBarLayout::ClockGeometry() const
{
    const int buttonsWidth = Pic(kPicMin).width() + Pic(kPicMax).width() + Pic(kPicClose).width();
    const int t = m_s.buttonTop;
    // Skin style 1 puts the clock 85 from the right edge, 5 rows above the minimise picture's
    // bottom and with close's height; other skins 80 from the edge, 5 below, 25 high.
    if (m_s.skinStyle == 1)
        return QRect(m_s.width - 85, t + Pic(kPicMin).height() - 5, buttonsWidth, Pic(kPicClose).height());
    return QRect(m_s.width - 80, t + Pic(kPicMin).height() + 5, buttonsWidth, 25);
}

QPoint TitleBarLayout::LoadPopupPos(QPoint windowPos, int popupWidth, int freeTo) const
{
    constexpr int kGap = 2;
    const QRect load = Area(kAreaLoad);
    int rowBottom = load.bottom();
    // The popup goes below the lowest lower-row button and below freeTo, plus kGap.
    for (TitleArea a : {kAreaSetting, kAreaUser, kAreaAlarmCount, kAreaAlarmSound})
        rowBottom = std::max(rowBottom, Area(a).bottom());
    const int centred = load.center().x() - popupWidth / 2;
    const int leftOfClock = ClockGeometry().left() - kGap - popupWidth;
    // Example: a load centre of 1180 and a popup 200 wide give centred 1080; a clock left of 1200
    // gives 1200 - 2 - 200 = 998, so x is 998, then shifted by windowPos.
    return windowPos + QPoint(std::min(centred, leftOfClock), std::max(rowBottom + 1, freeTo) + kGap);
}

QPoint TitleBarLayout::UserMenuPos(QPoint windowPos) const
{
    // x is the user button's left edge in the lower row; y counts from the window top plus the
    // user picture's height, not from T.
    return QPoint(windowPos.x() + m_s.width - Pic(kPicSetting).width() - Pic(kPicUser).width() -
                      kLowerRowRightPx,
                  windowPos.y() + Pic(kPicUser).height() + kLowerRowDropPx);
}

QPoint TitleBarLayout::TabListMenuPos(QPoint windowPos, int barBottom) const
{
    // x is X0 in window coordinates; the menu opens 15 pixels above the bar's bottom edge.
    return QPoint(windowPos.x() + m_s.barWidth + Pic(kPicTitle).width(), windowPos.y() + barBottom - 15);
}

const char* TitleBarLayout::TipKey(TitleButton button)
{
    switch (button) {
    case kBtnNewTab:
        return TEXT_KEY("Main.new tab");
    case kBtnTabList:
        return TEXT_KEY("Main.tab list");
    case kBtnClose:
        return TEXT_KEY("Main.close");
    case kBtnMax:
        return TEXT_KEY("Main.max");
    case kBtnRestore:
        return TEXT_KEY("Main.reinstate");
    case kBtnMin:
        return TEXT_KEY("Main.min");
    case kBtnLoad:
        return TEXT_KEY("Main.cpu");
    case kBtnSetting:
        return TEXT_KEY("Main.setting");
    case kBtnUser:
        return TEXT_KEY("Main.user");
    case kBtnAlarmCount:
        return TEXT_KEY("Main.Alarm Num");
    case kBtnAlarmSound:
        return TEXT_KEY("Main.Alarm Sound");
    case kBtnNone:
        break;
    }
    // An empty key for no button.
    return "";
}

int TitleBarLayout::MaxShownTabs(int width, const std::array<QSize, kTitlePictures>& pictures)
{
    // Reserves every strip and lower-row picture width plus kLowerRowRightPx. Example: pictures
    // totalling 240 give taken 370, and width 1280 gives (1280 - 370) / 100 = 9.
    const int taken = pictures[kPicAddTab].width() + pictures[kPicTabList].width() +
                      pictures[kPicTitle].width() + pictures[kPicSetting].width() +
                      pictures[kPicUser].width() + pictures[kPicAlarmWarning].width() +
                      pictures[kPicAlarmVoiceOn].width() + kLowerRowRightPx;
    // A window narrower than its title pictures shows no tab rather than a negative count.
    return std::max(0, (width - taken) / kTabWidthPx);
}

int TitleBarLayout::ShownTabCount(int count, int maxShown)
{
    // Never more than maxShown; the same as std::min.
    return count <= maxShown ? count : maxShown;
}
