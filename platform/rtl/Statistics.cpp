#include "platform/rtl/Statistics.h"

#include <cmath>
#include <stdexcept>

namespace platform::rtl {

MeanAndStdDevResult MeanAndStdDev(std::span<const double> values) {
  if (values.empty()) throw std::invalid_argument("MeanAndStdDev: no values");
  if (values.size() == 1) return {values[0], values[0]};

  // Plain left-to-right sums: the values are added in the order given.
  const auto n = static_cast<long double>(values.size());
  long double sum = 0.0L;
  for (double v : values) sum += v;
  const long double mean = sum / n;
  // Deviations from the mean rather than the sum of squares: no cancellation.
  long double squares = 0.0L;
  for (double v : values) {
    const long double d = mean - v;
    squares += d * d;
  }
  return {mean, std::sqrt(squares / (n - 1.0L))};
}

}  // namespace platform::rtl
