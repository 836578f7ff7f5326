/*
 * Computes the pad's sixteen circle points for a radius and builds each part's polygon from them.
 * Hit-testing rebuilds every polygon on each call and tries the parts in enum order, so the first
 * part that contains the point wins.
 */
#include "PtzPadGeometry.h"

#include <cmath>

namespace PtzPad {

QVector<QPoint> CirclePoints(int r)
{
    // Pi as the pad's drawings were measured with; angles accumulate by repeated addition.
    constexpr double kPi = 3.1415927;
    // The step is 22.5 degrees. i = 1..3 give the three points between two axes, mirrored into
    // four quadrants; i = 0 is skipped because the axis points are set exactly below.
    const double step = kPi / 8;
    QVector<QPoint> p(16);
    double angle = 0;
    for (int i = 0; i < 4; ++i, angle += step) {
        if (i == 0)
            continue;
        const int ax = static_cast<int>(std::lround(std::sin(angle) * r));
        const int ay = static_cast<int>(std::lround(std::cos(angle) * r));
        // Indices 1..3 lie up-right, 5..7 down-right, 9..11 down-left and 13..15 up-left. E.g. r =
        // 62, i = 2 (45 degrees) gives ax = ay = 44, so p[2] = (106, 18).
        p[i] = QPoint(kCentre + ax, kCentre - ay);
        p[4 + i] = QPoint(kCentre + ax, kCentre + ay);
        p[8 + i] = QPoint(kCentre - ax, kCentre + ay);
        p[12 + i] = QPoint(kCentre - ax, kCentre - ay);
    }
    p[0] = QPoint(kCentre, kCentre - r);
    p[4] = QPoint(kCentre + r, kCentre);
    p[8] = QPoint(kCentre, kCentre + r);
    p[12] = QPoint(kCentre - r, kCentre);
    return p;
}

QPolygon PartPolygon(Part part)
{
    static const int kSectors[8][3] = {
        {13, 0, 1}, {1, 2, 3}, {3, 4, 7}, {7, 6, 5}, {5, 8, 9}, {9, 10, 11}, {11, 12, 15}, {13, 14, 15},
    };
    const QVector<QPoint> outer = CirclePoints(kOuterRadius);
    const QVector<QPoint> inner = CirclePoints(kInnerRadius);
    QPolygon polygon;
    if (part == Centre) {
        for (int index : {0, 1, 2, 3, 4, 7, 6, 5, 8, 9, 10, 11, 12, 15, 14, 13})
            polygon << inner[index];
    } else if (part >= Up && part < Centre) {
        // The part value indexes kSectors directly, so the order Up..UpLeft must match the row
        // order.
        const int* s = kSectors[part];
        polygon << outer[s[0]] << outer[s[1]] << outer[s[2]] << inner[s[2]] << inner[s[1]] << inner[s[0]];
    }
    return polygon;
}

int PartCode(Part part)
{
    static const int kCodes[PartCount] = {0, 33, 3, 35, 1, 34, 2, 32, 67};
    // Any part out of range, PartCount included, gives -1.
    return part >= Up && part < PartCount ? kCodes[part] : -1;
}

Part PartAt(const QPoint& point)
{
    for (int part = Up; part < PartCount; ++part)
        if (PartPolygon(static_cast<Part>(part)).containsPoint(point, Qt::OddEvenFill))
            return static_cast<Part>(part);
    return PartCount;
}

} // namespace PtzPad
