#pragma once
// devsim's test picture seen through the video pipeline: how many of its eight colour bars a row of a
// rendered picture shows (BT.601 studio range, converted to RGB; a tolerance for the scaling).
#include <QImage>
#include <QRect>
#include <QVector>

inline QVector<QRgb> DevsimBarColours()
{
    static const int bars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                   {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
    QVector<QRgb> out;
    for (const auto& b : bars) {
        const double y = 1.164 * (b[0] - 16), u = b[1] - 128, v = b[2] - 128;
        auto clamp = [](double x) { return qBound(0, qRound(x), 255); };
        out << qRgb(clamp(y + 1.596 * v), clamp(y - 0.392 * u - 0.813 * v), clamp(y + 2.017 * u));
    }
    return out;
}

// The bars seen in row of image between the columns of area (the whole width by default).
inline int DevsimBarsSeen(const QImage& image, int row, QRect area = QRect())
{
    if (area.isNull())
        area = image.rect();
    int seen = 0;
    for (QRgb bar : DevsimBarColours()) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, row);
            if (qAbs(qRed(p) - qRed(bar)) < 30 && qAbs(qGreen(p) - qGreen(bar)) < 30 &&
                qAbs(qBlue(p) - qBlue(bar)) < 30) {
                ++seen;
                break;
            }
        }
    }
    return seen;
}
