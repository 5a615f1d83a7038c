/*
 * Turns doubles into text and back with a decimal separator the caller chooses. FloatToText gets a
 * rounded digit string and decimal exponent from ToDecimalDigits, then lays them out in fixed or
 * exponent form. TextToFloat checks the form by hand and builds a normalised copy, and
 * std::from_chars does the rounding. Both rely only on charconv, so neither depends on the locale.
 */
#include "platform/rtl/NumberText.h"

#include <charconv>
#include <cmath>

namespace platform::rtl {

namespace {

constexpr int kSignificantDigits = 15;
// Fixed form is used for decimal exponents in [kMinFixedExponent, kSignificantDigits).
constexpr int kMinFixedExponent = -5;

// A finite, non-zero value rounded to 15 significant digits, trailing zeros
// dropped: value ~ d1.d2d3... * 10^Exponent.
struct DecimalDigits {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
};

DecimalDigits ToDecimalDigits(double value) {
  // "[-]d.dddddddddddddde[+-]xx", correctly rounded and independent of the locale.
  char buffer[40];
  // Scientific precision counts digits after the point, hence 14 for 15 significant digits; 1234.5
  // gives "1.23450000000000e+03".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  DecimalDigits decimal;
  size_t i = 0;
  if (text[i] == '-') {
    decimal.Negative = true;
    ++i;
  }
  const size_t e = text.find('e');
  for (; i < e; ++i)
    if (text[i] != '.') decimal.Digits += text[i];
  // The value is non-zero, so the first digit is 1 to 9 and trimming never empties the string:
  // "123450000000000" becomes "12345".
  decimal.Digits.erase(decimal.Digits.find_last_not_of('0') + 1);
  // from_chars takes no '+': skip it; a '-' is part of the number.
  const char* exponent = text.data() + e + 1;
  if (*exponent == '+') ++exponent;
  std::from_chars(exponent, text.data() + text.size(), decimal.Exponent);
  return decimal;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

[[noreturn]] void ThrowNotAFloat(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace

std::string FloatToText(double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0.0) return "0";

  const DecimalDigits d = ToDecimalDigits(value);
  std::string text = d.Negative ? "-" : "";
  // Digits "1" with exponent 15 give "1E15"; digits "15" with exponent -7 give "1,5E-7".
  if (d.Exponent < kMinFixedExponent || d.Exponent >= kSignificantDigits) {
    text += d.Digits[0];
    if (d.Digits.size() > 1) text += decimalSeparator + d.Digits.substr(1);
    return text + 'E' + std::to_string(d.Exponent);
  }
  // Digits "25" with exponent -3 give "0," then two zeros, then "25": "0,0025".
  if (d.Exponent < 0) {
    text += '0';
    text += decimalSeparator;
    text.append(static_cast<size_t>(-d.Exponent - 1), '0');
    return text + d.Digits;
  }
  // Digits "12345" with exponent 3 put four digits before the separator: "1234,5"; digits "1" with
  // exponent 1 are padded to "10".
  const auto wholeDigits = static_cast<size_t>(d.Exponent) + 1;
  if (d.Digits.size() <= wholeDigits)
    return text + d.Digits + std::string(wholeDigits - d.Digits.size(), '0');
  return text + d.Digits.substr(0, wholeDigits) + decimalSeparator + d.Digits.substr(wholeDigits);
}

double TextToFloat(std::string_view text, char decimalSeparator) {
  // Check the form here and hand a normalised copy (separator '.', no '+',
  // no blanks) to from_chars, which rounds correctly and ignores the locale.
  std::string normal;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  // A '+' is dropped because from_chars would refuse it.
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') normal += '-';
    ++i;
  }
  size_t mantissaDigits = 0;
  bool separatorSeen = false;
  for (; i < n; ++i) {
    if (IsDigit(text[i])) {
      normal += text[i];
      ++mantissaDigits;
    } else if (text[i] == decimalSeparator && !separatorSeen) {
      normal += '.';
      separatorSeen = true;
    } else {
      break;
    }
  }
  // Rejects a sign or separator on its own, such as "-" or ",".
  if (mantissaDigits == 0) ThrowNotAFloat(text);
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    normal += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) normal += text[i++];
    size_t exponentDigits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++exponentDigits) normal += text[i];
    // "1E" or "1E+" with no exponent digits is refused.
    if (exponentDigits == 0) ThrowNotAFloat(text);
  }
  while (i < n && IsBlank(text[i])) ++i;
  if (i != n) ThrowNotAFloat(text);

  double value = 0.0;
  const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  // A value too large or too small for a double comes back as result_out_of_range and is refused.
  if (result.ec != std::errc() || result.ptr != normal.data() + normal.size()) ThrowNotAFloat(text);
  return value;
}

}  // namespace platform::rtl
