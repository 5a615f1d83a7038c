#pragma once
// Plane geometry on image coordinates (X to the right, Y downwards, so a
// smaller Y is higher on the screen): distances, the orientation of three
// points, the angle at the middle one, and where a middle point (an object's
// centroid) lies relative to the segment between the outer two (its longest
// chord). Arithmetic runs in extended precision; every distance is rounded to
// a double before it is used further, and every result is a double.
// Degenerate inputs give defined finite values (see each function).
#include <cstdint>

#include "platform/image/Geometry.h"

namespace KveltGeo {

// pi and 2 pi in extended precision.
inline constexpr long double kPi = 3.14159265358979323851L;
inline constexpr long double kTwoPi = 6.283185307179586477L;

// Distance from A to B.
double PointDistance(platform::Point A, platform::Point B);
// Distance from (X1, Y1) to (X2, Y2).
double Distance(double X1, double Y1, double X2, double Y2);
// 1 when P1 -> P2 -> P3 turns clockwise on the screen, -1 when it turns the
// other way; on one line: -1 when P2 and P3 lie on opposite sides of P1, 1 when
// P2 is nearer to P1 than P3 is, otherwise 0.
int32_t CCW(double X1, double Y1, double X2, double Y2, double X3, double Y3);
// The angle at P2 from the ray P2 -> P1 counter-clockwise on the screen to the
// ray P2 -> P3, in radians 0 .. 2 pi; within about 0.001 of a straight angle it
// is 0 (2 pi when CCW is -1).
double AngleAt(double X1, double Y1, double X2, double Y2, double X3, double Y3);
// 180 degrees minus the angle at P2 between the outer points (the upper one
// first), 0 .. below 180; 0 when P2 lies on the line through P1 and P3.
double CenterDeviation(double X1, double Y1, double X2, double Y2, double X3, double Y3);
// The shorter of the distances P1-P2 and P3-P2 divided by the longer, 0 .. 1.
double CenterBalance(double X1, double Y1, double X2, double Y2, double X3, double Y3);
// The distance from the upper outer point to P2 divided by that from the lower
// one (P3 counts as upper on equal Y): below 1 when P2 is nearer the top.
double CenterOrientation(double X1, double Y1, double X2, double Y2, double X3, double Y3);

}  // namespace KveltGeo
