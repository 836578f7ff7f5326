/*
 * Pure arithmetic behind the time line: valueAt and xOf map seconds and pixels linearly, and the
 * thumb functions shift that by half the thumb width. levelFor and tickLabel pick ticks by zoom,
 * zoom and panX keep the scale covering the visible area, and colourRuns turns per-second colours
 * into pixel runs.
 */
#include "TimeLineScale.h"

#include <QWidget>
#include <cmath>

namespace TimeLineScale {

int valueAt(double x, double lineLength, int total)
{
    if (lineLength <= 0 || total <= 0)
        return 0;
    // Rounds half up, then clamps: on a 1000-pixel line with total 86400, x 500 gives 43200 and
    // any x past the end gives 86400.
    const double v = std::floor(x * total / lineLength + 0.5);
    return int(qBound(0.0, v, double(total)));
}

double xOf(int value, double lineLength, int total)
{
    return total > 0 ? double(value) * lineLength / total : 0.0;
}

int thumbLeft(int value, double lineLength, int thumbWidth, int total)
{
    // Value 43200 on a 1000-pixel line is x 500; a 10-pixel thumb gets left 495, and
    // thumbValue(495) adds 5 back to reach x 500.
    return int(std::floor(xOf(value, lineLength, total) + 0.5)) - thumbWidth / 2;
}

int thumbValue(int left, double lineLength, int thumbWidth, int total)
{
    return valueAt(left + thumbWidth / 2, lineLength, total);
}

// tickLabel puts tick i of level 1 at i/2 hours, so 48 ticks span 0:00 to 24:00; the later levels
// step 12, 10, 5, 1, 1 minutes and 30 s.
Level levelFor(double z)
{
    // number, ticks, major every, major top, minor top, label every
    if (z < 1.7)
        return {1, 48, 4, 14, 17, 4};
    if (z < 3.4)
        return {2, 120, 5, 14, 17, 5};
    if (z < 5.3)
        return {3, 144, 3, 14, 17, 3};
    if (z < 8)
        return {4, 288, 3, 14, 17, 3};
    if (z < 16)
        return {5, 1440, 5, 14, 17, 10};
    if (z < 192)
        return {6, 1440, 5, 16, 19, 5};
    return {7, 2880, 2, 14, 17, 2};
}

QString tickLabel(const Level& level, int i)
{
    if (i < 0 || i > level.ticks || i % level.labelEvery != 0)
        return QString();
    const auto hm = [](int h, int m) {
        return QStringLiteral("%1:%2").arg(h).arg(m, m < 10 ? 2 : 1, 10, QLatin1Char('0'));
    };
    switch (level.number) {
    case 1:
        return hm(i / 2, 0);
    case 2:
        return hm(i / 5, 0);
    case 3:
        return hm(i / 6, i % 6 == 0 ? 0 : 30);
    case 4:
        return hm(i / 12, (i % 12) / 3 * 15);
    case 5:
    case 6:
        return hm(i / 60, i % 60);
    default:
        return hm(i / 120, (i / 2) % 60);
    }
}

int maxScaleWidth()
{
    return QWIDGETSIZE_MAX;
}

Zoom zoom(double baseWidth, double zoomedWidth, int scaleX, int cursorX, int delta)
{
    const int notches = delta / 120;
    double width = std::trunc(baseWidth * (zoomedWidth / baseWidth + notches));
    if (width < baseWidth)
        width = baseWidth;
    // Every notch adds one visible width; past Qt's limit a widget would silently stay smaller than
    // the scale believes it is, and the thumb would no longer mark its second.
    const double most = std::floor(maxScaleWidth() / baseWidth) * baseWidth;
    if (width > most)
        width = std::max(most, baseWidth);
    // After resizing, the second under cursorX sits at cursorX * width / zoomedWidth; base 1000,
    // zoomed 1000, scaleX 0, cursorX 500 and one notch give width 2000 and x -500.
    double x = std::trunc(cursorX * (1 - width / zoomedWidth) + scaleX);
    if (x >= 0)
        x = 0;
    if (x + width <= baseWidth && width >= baseWidth)
        x = std::trunc(baseWidth - width);
    return {int(width), int(x)};
}

int panX(int pressX, int dx, double paintedLength, double baseWidth)
{
    int x = pressX + dx;
    if (x > 0)
        x = 0;
    if (x + paintedLength <= baseWidth && baseWidth <= paintedLength)
        x = int(std::trunc(baseWidth - paintedLength));
    return x;
}

QList<Run> colourRuns(const quint32* colours, int count, int width)
{
    QList<Run> runs;
    if (!colours || count <= 0 || width <= 0)
        return runs;
    int previousRight = 0;
    for (int first = 0; first < count;) {
        int last = first;
        while (last + 1 < count && colours[last + 1] == colours[first])
            ++last;
        const int x0 = int(qint64(width) * first / count);
        const int x1 = int(qint64(width) * (last + 1) / count);
        // On a 1000-pixel day, seconds 0..86 give [0, 1) since 87000 / 86400 is 1; a next run of
        // seconds 87..88 also ends at 1 and is dropped.
        if (runs.isEmpty() || x1 > previousRight) {
            Run run;
            run.left = std::max(x0, previousRight);
            run.right = std::max(x1, run.left + 1);
            run.colour = qRgb(qRed(colours[first]), qGreen(colours[first]), qBlue(colours[first]));
            runs.append(run);
            previousRight = run.right;
        }
        first = last + 1;
    }
    return runs;
}

} // namespace TimeLineScale
