#pragma once
// The rules of the tab bars and the secondary tab windows that need no widget: tab titles and their
// captioned pictures, the drag-out test and the size of its preview, how many tabs a bar shows, when
// "+" may add a home tab, and which window takes a tab dropped outside its bar.
//
// Tab types are the page kinds of the tab windows: 0 the home tab (a new launcher per tab) and the
// page types of CGuiCenter (2 live view, 5 event, 7 playback, 8 e-map, 9 log, 10 device
// configuration, 11 users, 12 devices, 13 tour and task, 14 event configuration, 15 record plan).
//
// Stateless. The functions that translate (TitleKey's users) read the language module, so call
// them after it is set up; AvailableAreaAt reads the screens (GUI thread); everything else may run on
// any thread.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

namespace TabWindowRules {

constexpr int kHomeTab = 0;
constexpr int kLiveViewTab = 2;
constexpr int kDeviceCfgTab = 10;
constexpr int kSecondaryWindows = 17;
// "+" adds a home tab only while fewer tabs than this are counted over all windows.
constexpr int kMaxOpenTabs = 18;
constexpr int kTabWidth = 100;
// The drag-out preview is at most this long on its longer side, so it never hides the drop target.
constexpr int kPreviewMaxSide = 300;
// Text colour the drag-out gives the tab being pulled (the tab keeps it); a dark blue that the dark
// skin's tab background would swallow, so that skin takes its own lighter blue.
constexpr int kDraggedTabRgb = 0x3a4ead;
constexpr int kDraggedTabDarkSkinRgb = 0x3d8bfd;

// The language key of a tab type's title ("Main.Playback"; the live view "Main.Live View" without
// its number); null for a value that names no tab.
const char* TitleKey(int tabType);
// The translated title of a tab: a live-view tab adds one blank and its page number 1..4.
QString TabTitle(int tabType, int liveNumber = 0);
// The translated title of a home tab.
QString HomeTitle();
// The skin picture ("/TabImages/...") of the captioned icon that stands for a translated title in
// the light skin; empty for a title of no known tab.
QString CaptionPicture(const QString& title);

// The drag-out preview's size for a page of this size: the longer side at most kPreviewMaxSide,
// proportions kept with integer arithmetic; a size with a zero side is kept.
QSize DragPreviewSize(const QSize& page);
// True when y (bar coordinates) lies outside the bar's height band: above it or below it.
bool OutsideBand(int y, int barHeight);
// True when the press lies strictly inside the bar.
bool PressInside(const QPoint& pos, const QSize& bar);
// True when a release at y ends a drag-out of a tab with this text and data: outside the band, and
// neither the text nor the data is the home tab's title (a home tab never leaves its window).
bool IsDragOutRelease(int y, int barHeight, const QString& text, const QString& data);

// Tabs that fit a secondary window of this width whose strip pictures (title, tab list, "+") are
// picturesWidth wide together; never negative.
int MaxShownTabs(int windowWidth, int picturesWidth);
// Tabs the bar shows: all of them when they fit, else as many as fit.
int ShownTabCount(int count, int maxShown);
// "+" may add a home tab.
bool CanAddHomeTab(int openTabCount);

// The geometry a hidden secondary window takes before it is moved to the drop point.
QRect DropWindowGeometry();
// Where a new window of wanted's size that is to open at wanted's top-left lies inside `available`
// (the available area of the screen it opens on): no wider or higher than the area, and moved left
// and up, then right and down, as far as needed to lie whole inside it. An empty area (no screen
// known) leaves wanted as it is.
QRect FitInside(const QRect& wanted, const QRect& available);
// Two windows that open together (the alarm video pop-up and the e-map pop-up of one alarm) placed
// side by side inside `available`, first on the left: at their own sizes when both fit in a row, else
// each shrunk to its share of the width, but not below its minimum width (firstMin, secondMin) where
// the area holds both minimums, and no higher than the area; the pair is centred. An empty area leaves
// both where they are.
struct SideBySidePlaces {
    QRect first;
    QRect second;
};
SideBySidePlaces SideBySide(const QRect& first, const QRect& second, const QRect& available,
                            const QSize& firstMin = QSize(), const QSize& secondMin = QSize());
// The available area (without task bars and panels) of the screen under a global point; of the
// primary screen when no screen lies there; empty without any screen. GUI thread.
QRect AvailableAreaAt(const QPoint& global);
// True when point lies strictly inside the tab strip of a window with this geometry: the band of
// barHeight rows along its top edge.
bool InTabStrip(const QRect& window, int barHeight, const QPoint& point);

struct DropWindow {
    bool visible = false;
    QRect geometry;
};
struct DropTarget {
    enum Kind { None, MainWindow, OpenWindow, HiddenWindow };
    Kind kind = None;
    int window = -1; // the secondary window for OpenWindow and HiddenWindow
    bool operator==(const DropTarget& o) const { return kind == o.kind && window == o.window; }
};
// Where a tab dropped at point (global) goes. fromMain: the tab left the main window, which then
// never takes it back; otherwise the main window's strip is tried first. Then the visible secondary
// windows in order whose strip lies under the point (barHeight is the main window's tab-bar
// height), then the first hidden window; None when all are visible and none lies under the point.
DropTarget ChooseDropTarget(bool fromMain, const QRect& mainWindow, int barHeight,
                            const std::vector<DropWindow>& windows, const QPoint& point);

} // namespace TabWindowRules
