/*
 * Pure rules for tabs and tab windows. A static table maps each tab type to its language key and
 * skin picture, and the titles and caption pictures are built from it. The other functions are
 * integer and rectangle arithmetic for drag-out previews, hit bands, tab counts and window
 * placement. CaptionPicture works back from a translated title by translating every row again, so
 * it only matches titles made with the current language. ChooseDropTarget combines InTabStrip
 * tests in a fixed order of priority, and only AvailableAreaAt reads the screens.
 */
#include "TabWindowRules.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "CInitLanguage.h"
#include "TextKey.h"

namespace TabWindowRules {

namespace {
// One row per tab type: the type value, the language key of its title and the skin picture of its
// captioned icon.
struct TabRow {
    int type;
    const char* key;
    const char* picture;
};
// Lookups scan this table front to back, so if a type appeared twice its first row would win.
const TabRow kTabs[] = {
    {kHomeTab, TEXT_KEY("Main.new Tab"), "/TabImages/Home.png"},
    {kLiveViewTab, TEXT_KEY("Main.Live View"), "/TabImages/Monitor_normal.png"},
    {5, TEXT_KEY("Main.Event"), "/TabImages/AlarmInfo_normal.png"},
    {7, TEXT_KEY("Main.Playback"), "/TabImages/playback_normal.png"},
    {8, TEXT_KEY("Main.E-Map"), "/TabImages/Map_normal.png"},
    {9, TEXT_KEY("Main.Log"), "/TabImages/VersionInfo_normal.png"},
    {kDeviceCfgTab, TEXT_KEY("Main.Device CFG"), "/TabImages/DeviceConfig_normal.png"},
    {11, TEXT_KEY("Main.User"), "/TabImages/UserManager_normal.png"},
    {12, TEXT_KEY("Main.Devices"), "/TabImages/DeviceManager_normal.png"},
    {13, TEXT_KEY("Main.Tour & Task"), "/TabImages/TourConfig_normal.png"},
    {14, TEXT_KEY("Main.Event CFG"), "/TabImages/AlarmConfig_normal.png"},
    {15, TEXT_KEY("Main.Record Plan"), "/TabImages/RecordPlan_normal.png"},
};
// The live-view page numbers CaptionPicture tries, 1 through 4.
constexpr int kLiveNumbers = 4;
} // namespace

const char* TitleKey(int tabType)
{
    for (const TabRow& row : kTabs)
        if (row.type == tabType)
            return row.key;
    return nullptr;
}

QString TabTitle(int tabType, int liveNumber)
{
    const char* key = TitleKey(tabType);
    // An unknown type yields an empty title rather than translating a null key.
    if (!key)
        return QString();
    QString title = Translate(key);
    // Only the live view carries its page number, e.g. the translated key plus " 3" for page 3;
    // with the default liveNumber the suffix is " 0".
    if (tabType == kLiveViewTab)
        title += QLatin1Char(' ') + QString::number(liveNumber);
    return title;
}

QString HomeTitle()
{
    return Translate("Main.new Tab");
}

QString CaptionPicture(const QString& title)
{
    // An empty title matches nothing and returns at once.
    if (title.isEmpty())
        return QString();
    for (const TabRow& row : kTabs) {
        if (row.type == kLiveViewTab) {
            // A live-view title ends in its number, so each title for 1..kLiveNumbers is rebuilt
            // and compared; a page number outside that range finds no picture.
            for (int n = 1; n <= kLiveNumbers; ++n)
                if (title == TabTitle(kLiveViewTab, n))
                    return QLatin1String(row.picture);
        } else if (title == Translate(row.key)) {
            return QLatin1String(row.picture);
        }
    }
    return QString();
}

QSize DragPreviewSize(const QSize& page)
{
    const int w = page.width(), h = page.height();
    // A size with a zero or negative side is returned unchanged, which also keeps the divisions
    // below from dividing by zero.
    if (w <= 0 || h <= 0)
        return page;
    // Landscape or square: 1200 x 800 gives width min(1200, 300) = 300 and height 800 * 300 / 1200
    // = 200; a page already within 300 keeps its size.
    if (w >= h) {
        const int nw = std::min(w, kPreviewMaxSide);
        return QSize(nw, h * nw / w);
    }
    // Portrait: 600 x 900 gives height 300 and width 600 * 300 / 900 = 200.
    const int nh = std::min(h, kPreviewMaxSide);
    return QSize(w * nh / h, nh);
}

bool OutsideBand(int y, int barHeight)
{
    // Both edges belong to the band: y = 0 and y = barHeight are inside it.
    return y > barHeight || y < 0;
}

bool PressInside(const QPoint& pos, const QSize& bar)
{
    // Strict bounds: presses on row 0 or column 0 do not count.
    return pos.x() > 0 && pos.x() < bar.width() && pos.y() > 0 && pos.y() < bar.height();
}

bool IsDragOutRelease(int y, int barHeight, const QString& text, const QString& data)
{
    const QString home = HomeTitle();
    // The home title is checked against both the visible text and the data; either one matching
    // blocks the drag-out.
    return OutsideBand(y, barHeight) && text != home && data != home;
}

int MaxShownTabs(int windowWidth, int picturesWidth)
{
    // One tab width is reserved beside the pictures: width 1000 with 250 of pictures gives (1000 -
    // 250 - 100) / 100 = 6; a negative quotient is clamped to 0.
    return std::max(0, (windowWidth - picturesWidth - kTabWidth) / kTabWidth);
}

int ShownTabCount(int count, int maxShown)
{
    return count <= maxShown ? count : maxShown;
}

bool CanAddHomeTab(int openTabCount)
{
    // With kMaxOpenTabs at 18, a count of 17 still allows one more home tab.
    return openTabCount < kMaxOpenTabs;
}

QRect DropWindowGeometry()
{
    return QRect(150, 120, 1024, 768);
}

SideBySidePlaces SideBySide(const QRect& first, const QRect& second, const QRect& available,
                            const QSize& firstMin, const QSize& secondMin)
{
    // Without a screen area both rectangles come back unchanged.
    if (available.isEmpty())
        return {first, second};
    // Each size is first clipped to the area, so neither is wider or taller than it.
    QSize a = first.size().boundedTo(available.size());
    QSize b = second.size().boundedTo(available.size());
    // Width is only split when the two widths together overflow the area. Example: area 1000,
    // widths 800 and 600 give 1000 * 800 / 1400 = 571 and 429; with secondMin 500 the first drops
    // to 500 and the second gets 500.
    if (a.width() + b.width() > available.width()) {
        // Each its share of the width, in proportion to what it asked for.
        int aWidth = int(qint64(available.width()) * a.width() / (a.width() + b.width()));
        // Neither below its minimum while the area holds both; the first's minimum wins otherwise.
        aWidth = std::min(aWidth, available.width() - std::max(secondMin.width(), 0));
        aWidth = std::max(aWidth, std::max(firstMin.width(), 0));
        // This last clamp keeps the second width from going negative when the first's minimum
        // exceeds the area.
        aWidth = std::min(aWidth, available.width());
        a.setWidth(aWidth);
        b.setWidth(available.width() - aWidth);
    }
    // The pair is centred horizontally; after a split the widths sum to the area, so left equals
    // the area's left. Each window is centred vertically on its own height.
    const int left = available.left() + (available.width() - a.width() - b.width()) / 2;
    const QRect placedA(QPoint(left, available.top() + (available.height() - a.height()) / 2), a);
    // QRect::right() is left + width - 1, so the second starts on the next pixel and the two touch
    // without overlap.
    const QRect placedB(QPoint(placedA.right() + 1, available.top() + (available.height() - b.height()) / 2),
                        b);
    return {placedA, placedB};
}

QRect FitInside(const QRect& wanted, const QRect& available)
{
    if (available.isEmpty())
        return wanted;
    // The size is clipped first, so the moves below can always bring the whole rectangle inside.
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(available.size()));
    // Example: area 0..1919 and wanted left 1500, width 1024: moveRight to 1919 puts its left at
    // 896. Because the size already fits, the later left and top moves cannot push it back out
    // past the right or bottom.
    if (fitted.right() > available.right())
        fitted.moveRight(available.right());
    if (fitted.bottom() > available.bottom())
        fitted.moveBottom(available.bottom());
    if (fitted.left() < available.left())
        fitted.moveLeft(available.left());
    if (fitted.top() < available.top())
        fitted.moveTop(available.top());
    return fitted;
}

QRect AvailableAreaAt(const QPoint& global)
{
    // screenAt gives null for a point on no screen; without any screen the result is an empty
    // rectangle, which FitInside and SideBySide treat as "leave as is".
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool InTabStrip(const QRect& window, int barHeight, const QPoint& point)
{
    // Strict on all four sides: a point on the window's top row or left column is outside the
    // strip.
    return window.y() < point.y() && point.y() < window.y() + barHeight && window.x() < point.x() &&
           point.x() < window.x() + window.width();
}

DropTarget ChooseDropTarget(bool fromMain, const QRect& mainWindow, int barHeight,
                            const std::vector<DropWindow>& windows, const QPoint& point)
{
    // The main window's strip wins over every secondary window unless the tab came from it; the
    // one barHeight is used for every window.
    if (!fromMain && InTabStrip(mainWindow, barHeight, point))
        return {DropTarget::MainWindow, -1};
    // Where strips overlap, the first visible window in vector order wins.
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i].visible && InTabStrip(windows[i].geometry, barHeight, point))
            return {DropTarget::OpenWindow, static_cast<int>(i)};
    // A hidden window is chosen only when no strip lies under the point, and then the first hidden
    // one whatever the point.
    for (size_t i = 0; i < windows.size(); ++i)
        if (!windows[i].visible)
            return {DropTarget::HiddenWindow, static_cast<int>(i)};
    // Default DropTarget: kind None, window -1.
    return {};
}

} // namespace TabWindowRules
