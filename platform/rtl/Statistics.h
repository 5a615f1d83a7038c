#pragma once
// Mean and sample standard deviation of an array of doubles, in extended
// precision (long double, the x87 80-bit type on x86-64).
//   count 1:  both results are the value itself (the deviation may be negative);
//   count n > 1: mean = sum / n, deviation = sqrt(sum of (mean - value)^2 / (n - 1)).
// An empty array has neither and is refused with std::invalid_argument.
#include <span>

namespace platform::rtl {

struct MeanAndStdDevResult {
  long double Mean = 0.0L;
  long double StdDev = 0.0L;
};

MeanAndStdDevResult MeanAndStdDev(std::span<const double> values);

}  // namespace platform::rtl
