#pragma once
// Pixel checks of screenshots for the tests that look at what a person sees: colour distance, pixels
// of a rectangle that match a rule (near a colour, unlike it, red), mean and distinct colours, and
// where a picture stands in a screenshot. Rectangles are clipped to the image: what lies outside a
// screenshot is not a pixel of it. Pure functions of the image; any thread.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSet>
#include <limits>

// Sum of the differences of the three colour channels (0 to 765).
inline int Distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}
inline int Distance(const QColor& a, const QColor& b)
{
    return Distance(a.rgb(), b.rgb());
}

// The pixels of the rectangle (the whole image by default) for which rule(QRgb) holds.
template <class Rule> int CountPixels(const QImage& image, const QRect& rect, Rule rule)
{
    const QRect inside = (rect.isNull() ? image.rect() : rect).intersected(image.rect());
    int n = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += rule(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// True when rule(QRgb) holds for some pixel of the rectangle.
template <class Rule> bool AnyPixel(const QImage& image, const QRect& rect, Rule rule)
{
    const QRect inside = (rect.isNull() ? image.rect() : rect).intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (rule(image.pixel(x, y)))
                return true;
    return false;
}

// Pixels of the rectangle farther than threshold from the colour: text, glyphs, drawn pictures.
inline int PixelsUnlike(const QImage& image, const QRect& rect, QRgb colour, int threshold)
{
    return CountPixels(image, rect, [&](QRgb p) { return Distance(p, colour) > threshold; });
}

// Pixels of the rectangle nearer than tolerance to the colour.
inline int PixelsNear(const QImage& image, const QRect& rect, QRgb colour, int tolerance)
{
    return CountPixels(image, rect, [&](QRgb p) { return Distance(p, colour) < tolerance; });
}

// Pixels of the rectangle that are clearly red (error texts): a strong red channel, green and blue
// both below greenBlueBelow.
inline int RedPixels(const QImage& image, const QRect& rect, int greenBlueBelow = 90)
{
    return CountPixels(image, rect, [&](QRgb p) {
        return qRed(p) > 150 && qGreen(p) < greenBlueBelow && qBlue(p) < greenBlueBelow;
    });
}

// The mean colour of the rectangle (the whole image by default); invalid when it holds no pixel.
inline QColor MeanColour(const QImage& image, const QRect& rect = QRect())
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    CountPixels(image, rect, [&](QRgb p) {
        r += qRed(p);
        g += qGreen(p);
        b += qBlue(p);
        ++n;
        return false;
    });
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

// How many different colours the rectangle (the whole image when null) shows, looking at every
// step-th pixel of every step-th row (a blank area shows one or two).
inline int DistinctColours(const QImage& image, const QRect& rect = QRect(), int step = 1)
{
    QSet<QRgb> colours;
    const QRect inside = (rect.isNull() ? image.rect() : rect).intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += step)
        for (int x = inside.left(); x <= inside.right(); x += step)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// The share of a pane that shows one flat colour, leaving out the red of a message and the blends of
// its smoothed edges with the background: near 1 for an empty pane, small for a picture.
inline double FlatShare(const QImage& shown)
{
    QHash<QRgb, int> counts;
    int total = 0;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2) {
            const QRgb p = shown.pixel(x, y);
            if (qRed(p) >= qGreen(p) + 8 && qAbs(qGreen(p) - qBlue(p)) <= 12)
                continue;
            ++counts[p];
            ++total;
        }
    int most = 0;
    for (int n : std::as_const(counts))
        most = qMax(most, n);
    return total ? double(most) / total : 0;
}

// Where a picture, drawn over the given background colour, best matches the image inside a search
// area: the rectangle, and the mean distance per pixel there in *best.
inline QRect FindPicture(const QImage& image, const QImage& picture, const QColor& background,
                         const QRect& area, qint64* best)
{
    QImage expected(picture.size(), QImage::Format_RGB32);
    expected.fill(background);
    QPainter(&expected).drawImage(0, 0, picture);
    *best = std::numeric_limits<qint64>::max();
    QRect found;
    for (int top = area.top(); top + expected.height() <= area.bottom() + 1; ++top)
        for (int left = area.left(); left + expected.width() <= area.right() + 1; ++left) {
            qint64 sum = 0;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x)
                    sum += Distance(image.pixel(left + x, top + y), expected.pixel(x, y));
            if (const qint64 d = sum / (expected.width() * expected.height()); d < *best) {
                *best = d;
                found = QRect(QPoint(left, top), expected.size());
            }
        }
    return found;
}
