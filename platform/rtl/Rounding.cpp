#include "platform/rtl/Rounding.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace platform::rtl {

namespace {

// The doubles nearest to 10^kMinRoundDigit .. 10^kMaxRoundDigit. Parsing the
// decimal text gives the correctly rounded double; a computed power would
// round twice (to extended, then to double) and could miss by one unit.
const std::array<double, kMaxRoundDigit - kMinRoundDigit + 1>& PowersOfTen() {
  static const auto powers = [] {
    std::array<double, kMaxRoundDigit - kMinRoundDigit + 1> table{};
    for (int digit = kMinRoundDigit; digit <= kMaxRoundDigit; ++digit) {
      const std::string text = "1e" + std::to_string(digit);
      std::from_chars(text.data(), text.data() + text.size(),
                      table[static_cast<size_t>(digit - kMinRoundDigit)]);
    }
    return table;
  }();
  return powers;
}

}  // namespace

double RoundTo(double value, int digit) {
  if (digit < kMinRoundDigit || digit > kMaxRoundDigit)
    throw std::out_of_range("RoundTo: digit " + std::to_string(digit) + " outside -37..37");
  const long double factor = PowersOfTen()[static_cast<size_t>(digit - kMinRoundDigit)];
  // nearbyintl rounds in the current mode, which is to nearest, ties to even.
  const long double whole = std::nearbyint(static_cast<long double>(value) / factor);
  return static_cast<double>(whole * factor);
}

}  // namespace platform::rtl
