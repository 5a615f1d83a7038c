#pragma once
// Number-to-text and text-to-number with a given decimal separator (the
// application passes the one of the user's regional settings).
//
// FloatToText: general format with at most 15 significant digits, rounded to
// nearest (an exact tie at the 16th digit goes to even). Trailing zeros are
// dropped and a whole number has no separator: 8.5 -> "8,5", 10.0 -> "10"
// under ','. Values from 0.00001 up to 15 digits before the separator are
// written in fixed form ("0,00001", "123456789012345"); smaller and larger
// ones in exponent form: the digits, 'E', the exponent without plus sign or
// leading zeros ("1E15", "-1,5E-7"). Zero of either sign is "0"; the
// non-numbers are "NAN", "INF" and "-INF".
//
// TextToFloat: optional blanks (space, tab), an optional sign, digits with at
// most one decimal separator (at least one digit in all), an optional
// exponent ('E' or 'e', optional sign, digits), optional blanks. Nothing else
// is accepted: no other separator, no thousands grouping, no "INF" or "NAN",
// no empty text, no value too large for a double or so small that it would
// be read as zero ("1E-400"). Such a text raises
// EConvertError "'<text>' is not a valid floating point value".
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::rtl {

class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string FloatToText(double value, char decimalSeparator);
double TextToFloat(std::string_view text, char decimalSeparator);

}  // namespace platform::rtl
