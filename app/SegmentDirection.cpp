#include "app/SegmentDirection.h"

#include <cmath>

namespace {

// Pi as the extended-precision constant.
constexpr long double kPi = 3.14159265358979323851L;

}  // namespace

double SegmentDirection(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  // The differences and squares in 64 bits: the same values as 32-bit
  // arithmetic within images of up to 32767 pixels a side, and no overflow
  // beyond.
  const int64_t dx = int64_t{X2} - X1;
  const int64_t up = int64_t{Y1} - Y2;  // positive when point 2 lies higher
  if (dx != 0 && up != 0) {
    const long double length = std::sqrt(static_cast<long double>(dx * dx + up * up));
    const long double theta = std::acos(static_cast<long double>(dx > 0 ? dx : -dx) / length);
    if (dx > 0 && up > 0) return static_cast<double>(theta);
    if (dx > 0) return static_cast<double>(2 * kPi - theta);
    if (up < 0) return static_cast<double>(kPi + theta);
    return static_cast<double>(kPi - theta);
  }
  if (dx == 0 && up > 0) return static_cast<double>(kPi / 2);
  if (dx == 0 && up < 0) return static_cast<double>(3 * kPi / 2);
  if (dx < 0) return static_cast<double>(kPi);
  return 0.0;  // to the right, or the two points equal
}

double ChordTurnAngle(int32_t StartX, int32_t StartY, int32_t EndX, int32_t EndY) {
  // U is the chord's upper end, D the other; on one row U is the chord's end.
  const bool endBelow = EndY > StartY;
  const int32_t ux = endBelow ? StartX : EndX;
  const int32_t uy = endBelow ? StartY : EndY;
  const int32_t dxEnd = endBelow ? EndX : StartX;
  const int32_t dyEnd = endBelow ? EndY : StartY;
  // D lies below U or on its row, so the direction is 0, pi or in (pi, 2 pi).
  const double direction = SegmentDirection(ux, uy, dxEnd, dyEnd);
  const double d = static_cast<double>(270.0L - direction / kPi * 180.0L);
  return d >= 0 ? d - 90 : d + 90;
}
