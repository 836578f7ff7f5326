#pragma once
// Measures on pictures of the screen, for tests that check what a person sees: mean colours,
// colour counts, how much of a picture changed, and where a skin picture appears.
// Header-only; GUI thread (the grabs read the primary screen).
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <limits>

// What the screen shows where a widget lies (not what the widget would paint: panes painting into
// native windows of their own show only on the screen).
inline QImage GrabScreenOf(const QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The mean colour of a rectangle of an image (invalid for an empty rectangle).
inline QColor MeanColour(const QImage& image, const QRect& rect)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

inline int ColourDistance(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// The number of distinct colours among every second pixel of every second row of rect (the whole
// image when rect is null).
inline int DistinctColours(const QImage& image, QRect rect = QRect())
{
    QSet<QRgb> colours;
    const QRect inside = rect.isNull() ? image.rect() : rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 2)
        for (int x = inside.left(); x <= inside.right(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// The share of sampled pixels that differ between two pictures of the same size (0 for pictures of
// different sizes).
inline double ChangedShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    int changed = 0, total = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2, ++total)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++changed;
    return total ? double(changed) / total : 0;
}

// Where a skin picture, drawn over its bar's background colour, best matches the image inside a
// search area: the rectangle, and the mean difference per pixel there in *best.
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
                for (int x = 0; x < expected.width(); ++x) {
                    const QRgb a = image.pixel(left + x, top + y);
                    const QRgb b = expected.pixel(x, y);
                    sum += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
                }
            if (const qint64 d = sum / (expected.width() * expected.height()); d < *best) {
                *best = d;
                found = QRect(QPoint(left, top), expected.size());
            }
        }
    return found;
}
