#pragma once
// Where the main window's title bar draws its pictures and which button lies under a point: plain
// rules over the picture sizes, the window width, the tab bar's size and the skin, tested without
// widgets. CTitleBar paints and hit-tests through them.
//
// The bar: a left cap (W(title) wide) where the tab bar begins, the tab-list button (only while some
// tabs are not shown), the new-tab button, then blank up to the right edge; the close, maximise (or
// restore) and minimise buttons at the right, T from the top; left of them a lower row (T + 5) with
// the system-load indicator, the system configuration, the user menu, the unhandled-alarm count and
// the alarm-sound switch, ending 130 pixels before the right edge.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

// The title pictures, in the order CAppContext::GetTabImage numbers them.
enum TitlePicture {
    kPicAddTab = 0,
    kPicAddTabPass,
    kPicTabList,
    kPicTabListPass,
    kPicTitle,
    kPicBlank,
    kPicClose,
    kPicClosePass,
    kPicMin,
    kPicMinPass,
    kPicMax,
    kPicMaxPass,
    kPicReinstate,
    kPicReinstatePass,
    kPicUser,
    kPicUserPass,
    kPicSetting,
    kPicSettingPass,
    kPicCpu,
    kPicCpuRed,
    kPicAlarmVoiceOn,
    kPicAlarmVoiceOff,
    kPicAlarmWarning,
    kTitlePictures
};

// The buttons of the bar; the value is the hover mark.
enum TitleButton {
    kBtnNone = 0,
    kBtnNewTab = 1,
    kBtnTabList = 2,
    kBtnClose = 3,
    kBtnMax = 4,
    kBtnRestore = 5,
    kBtnMin = 6,
    kBtnLoad = 7,
    kBtnSetting = 8,
    kBtnUser = 9,
    kBtnAlarmCount = 10,
    kBtnAlarmSound = 11,
};

// The rectangles the bar paints, in painting order.
enum TitleArea {
    kAreaBackground = 0,
    kAreaLeftCap,
    kAreaTabList,
    kAreaNewTab,
    kAreaBarRest,
    kAreaClose,
    kAreaMax, // maximise, or restore while maximised (the picture's own width)
    kAreaMin,
    kAreaLoad,
    kAreaSetting,
    kAreaUser,
    kAreaAlarmCount,
    kAreaAlarmSound,
    kTitleAreas
};

struct TitleBarState {
    std::array<QSize, kTitlePictures> pictures{}; // a missing picture has size 0 x 0
    int width = 0;                                // window width
    int barWidth = 0;                             // tab bar width (bw)
    int barHeight = 0;                            // tab bar height (bh)
    int buttonTop = 0;         // T: y of the window buttons (skin's QPainterColor.ini "top")
    int skinStyle = 0;         // 2 (light) moves the window buttons 10 pixels left
    bool tabListShown = false; // fewer tabs shown than there are
    bool maximized = false;    // maximised by the bar's own button
};

class TitleBarLayout {
public:
    static constexpr int kLowerRowRightPx = 130; // the lower row ends this far before the right edge
    static constexpr int kLowerRowDropPx = 5;    // the lower row stands this far below T
    static constexpr int kTabWidthPx = 100;      // every tab of the tab bars is this wide

    explicit TitleBarLayout(const TitleBarState& state) : m_s(state) {}

    QSize Pic(TitlePicture p) const { return m_s.pictures[p]; }
    // Right margin of the window buttons: 10 in the light skin.
    int Margin() const { return m_s.skinStyle == 2 ? 10 : 0; }
    // x of the tab bar's right end (x0) and of the new-tab button (xa).
    int X0() const;
    int Xa() const;
    QRect Area(TitleArea area) const;
    // The button whose picture lies at a rectangle, and that rectangle.
    QRect ButtonRect(TitleButton button) const;

    // The hover mark after a mouse move to p (the bar is not being dragged): window buttons and
    // the lower row (strict x bounds), then the bar's new-tab and tab-list zones, then leaving the
    // bar's rows clears it. *tip receives the button whose tool tip is to be scheduled (kBtnNone for
    // none).
    int HoverAfterMove(int current, QPoint p, int* tip) const;
    // The button a left press at p acts on (kBtnNone: none). Tab-bar buttons count only on the bar's
    // rows; the alarm count takes no press.
    TitleButton PressAt(QPoint p) const;
    // Whether p (the cursor, a second after the hover) still lies inside the button's tool-tip zone.
    bool TipZoneContains(TitleButton button, QPoint p) const;

    // The height the bar covers: the tab bar, the left cap, and every button whole.
    int Height() const;
    // The clock label under the window buttons.
    QRect ClockGeometry() const;
    // Top-left of the system-load popup of the given width below its button, for a window at
    // windowPos (global): under the whole lower row (no button of it covered) and below window row
    // freeTo (what lies above it stays in view), centred under the load button, but moved left as far
    // as needed to leave the clock free.
    QPoint LoadPopupPos(QPoint windowPos, int popupWidth, int freeTo = 0) const;
    QPoint UserMenuPos(QPoint windowPos) const;
    // The tab-list menu, for a tab bar whose bottom edge is at barBottom (window coordinates).
    QPoint TabListMenuPos(QPoint windowPos, int barBottom) const;

    // The language key of a button's tool tip; empty for none.
    static const char* TipKey(TitleButton button);
    // How many tabs of 100 pixels fit in a window of this width beside the title pictures (never
    // below 0), and how many of count are shown.
    static int MaxShownTabs(int width, const std::array<QSize, kTitlePictures>& pictures);
    static int ShownTabCount(int count, int maxShown);

private:
    int WindowButtonAt(QPoint p) const;
    int BarButtonAt(QPoint p) const;
    bool OnLowerRow(TitlePicture p, int y) const;

    TitleBarState m_s;
};
