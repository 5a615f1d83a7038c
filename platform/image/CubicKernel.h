#pragma once
// The cubic convolution kernel shared by the turn and the resampler: the
// Catmull-Rom spline (a = -0.5). It is 1 at distance 0 and 0 at every other
// whole distance, so sampling on the pixel grid returns the pixels unchanged,
// and it is zero from distance 2 on.
#include <cmath>

namespace platform {

inline constexpr double kCubicRadius = 2.0;

inline double CubicWeight(double distance) {
  const double d = std::fabs(distance);
  if (d < 1.0) return (1.5 * d - 2.5) * d * d + 1.0;
  if (d < 2.0) return ((-0.5 * d + 2.5) * d - 4.0) * d + 2.0;
  return 0.0;
}

}  // namespace platform
