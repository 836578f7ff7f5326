#pragma once
// A video pane's message (a refusal, a device offline, "Connecting device now") as every pane writes
// it over its background: centred and wrapped, its letters an eighth of the area's height but no larger
// than kPaneMessageMaxPx (a message is read, not shouted), and smaller where the whole text would not
// fit inside the area otherwise.
// GUI thread, inside a paint event.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>

constexpr int kPaneMessageMaxPx = 24;
constexpr int kPaneMessageMinPx = 6;

// The pixel size of the message's letters in area: the largest, up to an eighth of its height and
// kPaneMessageMaxPx, at which the wrapped text fits the area whole (kPaneMessageMinPx at least).
inline int PaneMessagePixelSize(const QFont& base, const QRect& area, const QString& text)
{
    int px = qBound(kPaneMessageMinPx, area.height() / 8, kPaneMessageMaxPx);
    for (; px > kPaneMessageMinPx; --px) {
        QFont font = base;
        font.setPixelSize(px);
        const QRect need =
            QFontMetrics(font).boundingRect(QRect(0, 0, area.width(), 1 << 20), Qt::TextWordWrap, text);
        if (need.width() <= area.width() && need.height() <= area.height())
            break;
    }
    return px;
}

inline void PaintPaneMessage(QPainter& painter, const QRect& area, const QColor& colour, const QString& text)
{
    painter.setPen(colour);
    QFont font = painter.font();
    font.setPixelSize(PaneMessagePixelSize(font, area, text));
    painter.setFont(font);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
}
