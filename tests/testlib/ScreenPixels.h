#pragma once
// Pictures of the screen, for tests that check what a person sees: what the screen shows over a
// widget, and how much of a picture changed. The measures on pictures are in PixelChecks.h.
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

#include "PixelChecks.h"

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
