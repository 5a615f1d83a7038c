#include "measure/KveltGeo.h"

#include <cmath>

namespace KveltGeo {

namespace {

// 10^-6 as the double nearest to it; rounding to six decimals divides by it.
constexpr double kMicro = 1e-6;

}  // namespace

double PointDistance(platform::Point A, platform::Point B) {
  return Distance(A.X, A.Y, B.X, B.Y);
}

double Distance(double X1, double Y1, double X2, double Y2) {
  const long double dx = static_cast<long double>(X2) - X1;
  const long double dy = static_cast<long double>(Y2) - Y1;
  return static_cast<double>(sqrtl(dx * dx + dy * dy));
}

int32_t CCW(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  const double dx1 = static_cast<double>(static_cast<long double>(X2) - X1);
  const double dy1 = static_cast<double>(static_cast<long double>(Y2) - Y1);
  const double dx2 = static_cast<double>(static_cast<long double>(X3) - X1);
  const double dy2 = static_cast<double>(static_cast<long double>(Y3) - Y1);
  const long double cross1 = static_cast<long double>(dx1) * dy2;
  const long double cross2 = static_cast<long double>(dy1) * dx2;
  if (cross1 > cross2) return 1;
  if (cross1 < cross2) return -1;
  if (static_cast<long double>(dx1) * dx2 < 0 || static_cast<long double>(dy1) * dy2 < 0) {
    return -1;
  }
  const long double near =
      static_cast<long double>(dx1) * dx1 + static_cast<long double>(dy1) * dy1;
  const long double far = static_cast<long double>(dx2) * dx2 + static_cast<long double>(dy2) * dy2;
  return near < far ? 1 : 0;
}

double AngleAt(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  // A zero distance is taken as 1, so coincident points still give a cosine.
  auto nonZero = [](double d) { return d == 0 ? 1.0 : d; };
  const long double a = nonZero(Distance(X2, Y2, X3, Y3));
  const long double b = nonZero(Distance(X1, Y1, X3, Y3));
  const long double c = nonZero(Distance(X1, Y1, X2, Y2));
  // The cosine of the angle at P2, by the law of cosines. Rounding, or the
  // substituted distances, can push it outside -1 .. 1, where the arc cosine
  // has no value: it is clamped, so just above 1 gives the angle 0 and below
  // -1 counts as the straight angle.
  double r = static_cast<double>((a * a + c * c - b * b) / (2 * a * c));
  if (r > 1) r = 1;
  if (r < -1) r = -1;
  // A straight angle (the cosine -1 to six decimals) counts as 0, not pi.
  const long double micro = rintl(static_cast<long double>(r) / kMicro);
  double angle = 0;
  if (micro != -1000000) {
    const long double lr = r;
    angle = static_cast<double>(atan2l(sqrtl((1 + lr) * (1 - lr)), lr));
  }
  if (CCW(X1, Y1, X2, Y2, X3, Y3) == -1) angle = static_cast<double>(kTwoPi - angle);
  return angle;
}

double CenterDeviation(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  // The outer point with the smaller Y goes first; on equal Y the third one.
  const double angle = Y1 < Y3 ? AngleAt(X1, Y1, X2, Y2, X3, Y3) : AngleAt(X3, Y3, X2, Y2, X1, Y1);
  const double deviation = static_cast<double>(fabsl(angle / kPi * 180 - 180));
  // A middle point beyond an end of the segment (angle 0 or 2 pi) lies on
  // its line too: 180 becomes 0.
  return std::trunc(deviation) == 180 ? 0.0 : deviation;
}

double CenterBalance(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  const double d1 = Distance(X1, Y1, X2, Y2);
  const double d3 = Distance(X3, Y3, X2, Y2);
  // Equal distances, all three points coincident included, balance fully: 1.
  if (d1 == d3) return 1.0;
  return d1 < d3 ? static_cast<double>(static_cast<long double>(d1) / d3)
                 : static_cast<double>(static_cast<long double>(d3) / d1);
}

double CenterOrientation(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  const bool firstIsUpper = Y1 < Y3;
  const double up = firstIsUpper ? Distance(X1, Y1, X2, Y2) : Distance(X3, Y3, X2, Y2);
  double down = firstIsUpper ? Distance(X3, Y3, X2, Y2) : Distance(X1, Y1, X2, Y2);
  // P2 on the lower point: the divisor is taken as 1 (as AngleAt does with a
  // zero distance), giving the distance to the upper point.
  if (down == 0) down = 1;
  return static_cast<double>(static_cast<long double>(up) / down);
}

}  // namespace KveltGeo
