#pragma once
// Rounding to a power of ten, as the measurements' millimetre values need it.
//
// RoundTo(value, digit) with t the double nearest to 10^digit:
//   q = value / t in extended precision, rounded to an integer n with ties to
//   even, the result n * t in extended precision, rounded once to a double.
// Because the double 0.1 lies slightly above one tenth, a value exactly halfway
// between two tenths gives a quotient just below the half and rounds down
// (0.75 -> 0.7, 10.75 -> 10.7, 1.25 -> 1.2); and 12 * t is the double just
// above 1.2. Results are for the default rounding mode (to nearest).
// digit must lie in -37..37; other digits raise std::out_of_range.

namespace platform::rtl {

inline constexpr int kMinRoundDigit = -37;
inline constexpr int kMaxRoundDigit = 37;

double RoundTo(double value, int digit);

}  // namespace platform::rtl
