#pragma once
// Geometry of the PTZ direction pad (127 x 127, centre (62, 62)): the sixteen points of a circle and
// the polygon of each of the nine parts. Plain functions, no widgets.
#include <QPolygon>
#include <QVector>

namespace PtzPad {

constexpr int kCentre = 62;
constexpr int kOuterRadius = 62;
constexpr int kInnerRadius = 25;
constexpr int kSide = 127;

// The parts in the order the pad creates them.
enum Part { Up, UpRight, Right, DownRight, Down, DownLeft, Left, UpLeft, Centre, PartCount };

// P0..P15 of a circle of radius r. The index order is not the order around the circle: clockwise
// from the top it runs 0, 1, 2, 3, 4, 7, 6, 5, 8, 9, 10, 11, 12, 15, 14, 13.
QVector<QPoint> CirclePoints(int r);
// The polygon that masks a part: three outer points then the matching inner ones reversed; the
// centre is the sixteen inner points clockwise.
QPolygon PartPolygon(Part part);
// The PTZ command code a part carries: up 0, down 1, left 2, right 3, up-left 32, up-right 33,
// down-left 34, down-right 35, centre 67.
int PartCode(Part part);
// The part whose polygon (odd-even fill) contains the point, or PartCount for none.
Part PartAt(const QPoint& point);

} // namespace PtzPad
