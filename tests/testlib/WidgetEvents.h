#pragma once
// Small helpers of the widget tests: the mouse entering and leaving a widget, and whether a widget
// paints anything of its own.
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>

#include "PixelChecks.h"

inline void SendEnter(QWidget* w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &e);
}

inline void SendLeave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

// Renders the widget (without its window background) onto a transparent image: true when some
// pixel was painted.
inline bool PaintsSomething(QWidget* w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return AnyPixel(image, image.rect(), [](QRgb p) { return qAlpha(p) > 0; });
}
