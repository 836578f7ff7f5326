#pragma once
// The arithmetic of the playback time line (CTimerSlider, CTimerLine, CShapeWidget), without widgets:
// which second a pixel of the line stands for and back, where the thumb goes, how the scale zooms and
// pans, which ticks and labels each zoom shows, and how a day of per-second colours becomes runs of
// pixels.
//
// Coordinates are pixels of the scale (the line starts at x 0 of the scale and is lineLength long).
// The thumb's horizontal centre marks its second, on the line and under the user's hand alike.
//
// Plain functions; no state, any thread.
#include "PaneronExport.h"

#include <QList>
#include <QRgb>
#include <QString>

namespace TimeLineScale {

constexpr int kDaySeconds = 86400;
// The fill of seconds without recording.
constexpr quint32 kNoRecordColour = 0x80808080u;

// The second under x of a line of the given length (0 to total).
PANERON_EXPORT int valueAt(double x, double lineLength, int total);
// The x of second value on that line.
PANERON_EXPORT double xOf(int value, double lineLength, int total);
// The left x of a thumb of the given width whose centre marks value, and the second such a thumb's
// left x marks.
PANERON_EXPORT int thumbLeft(int value, double lineLength, int thumbWidth, int total);
PANERON_EXPORT int thumbValue(int left, double lineLength, int thumbWidth, int total);

// The ticks and labels of one zoom level.
struct Level {
    int number = 1;     // 1 (a label every 2 hours) to 7 (a tick every 30 seconds)
    int ticks = 48;     // ticks drawn from 0 to ticks inclusive
    int majorEvery = 4; // a major (taller) tick every so many ticks
    int majorTop = 14;  // y of the top of a major tick; the bottom is kTickBottom
    int minorTop = 17;
    int labelEvery = 4; // a label every so many ticks
};
constexpr int kLineTop = 20;
constexpr int kTickBottom = 33;

// The level for zoom factor (zoomed width / visible width).
PANERON_EXPORT Level levelFor(double zoom);
// The label of tick i of a level, empty where it has none ("0:00", "13:30", "0:05", ...).
PANERON_EXPORT QString tickLabel(const Level& level, int i);

// One wheel turn: delta in eighths of a degree (120 a notch). The scale, zoomedWidth wide at x
// scaleX inside a visible area baseWidth wide, becomes width wide at x, keeping the second under
// cursorX (scale coordinates) in place, never narrower than the visible area, its left edge never
// right of 0 and its right end never left of the visible right edge.
struct Zoom {
    int width = 0;
    int x = 0;
};
PANERON_EXPORT Zoom zoom(double baseWidth, double zoomedWidth, int scaleX, int cursorX, int delta);
// The widest the scale may get (Qt's widget size limit).
PANERON_EXPORT int maxScaleWidth();

// Dragging the scale sideways: its x when the press found it at pressX and the cursor has moved by dx.
PANERON_EXPORT int panX(int pressX, int dx, double paintedLength, double baseWidth);

// One run of equal colours drawn as pixels [left, right) of a line width pixels wide.
struct Run {
    int left = 0;
    int right = 0;
    QRgb colour = 0; // opaque
    bool operator==(const Run& o) const { return left == o.left && right == o.right && colour == o.colour; }
};
// The runs of count per-second colours on a line width pixels wide: each run from x = width * first /
// count to width * (last + 1) / count, at least one pixel, runs that fall inside a pixel already
// drawn left out. Exact for any width (64-bit arithmetic).
PANERON_EXPORT QList<Run> colourRuns(const quint32* colours, int count, int width);

} // namespace TimeLineScale
