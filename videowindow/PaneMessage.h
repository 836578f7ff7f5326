#pragma once
// A video pane's message (a refusal, a device offline, "Connecting device now") as every pane writes
// it over its background: centred, wrapped, its letters an eighth of the area's height.
// GUI thread, inside a paint event.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

inline void PaintPaneMessage(QPainter& painter, const QRect& area, const QColor& colour, const QString& text)
{
    painter.setPen(colour);
    QFont font = painter.font();
    font.setPixelSize(qMax(1, area.height() / 8));
    painter.setFont(font);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
}
