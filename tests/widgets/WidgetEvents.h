#pragma once
// Small helpers of the widget tests: the mouse entering and leaving a widget, and whether a widget
// paints anything of its own.
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>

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
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}
