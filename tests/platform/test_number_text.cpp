/*
 * Checks conversion of doubles to text with a chosen decimal separator and back. FloatToText
 * writes at most 15 significant digits, in fixed or exponent form. TextToFloat accepts only the
 * given separator and raises EConvertError with a fixed message for anything else. The last test
 * checks that values with at most 15 significant digits survive the round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/rtl/NumberText.h"

using platform::rtl::EConvertError;
using platform::rtl::FloatToText;
using platform::rtl::TextToFloat;

TEST(FloatToText, GeneralFormWithEitherSeparator) {
  struct Case {
    double value;
    const char* comma;
    const char* point;
  };
  // Values are rounded to 15 significant digits and trailing zeros are dropped; e.g. 2/3 ends in
  // ...667, and the exponent form has no "+" and no leading zeros ("1E15"), while negative zero
  // prints without a sign.
  const Case cases[] = {
      {8.5, "8,5", "8.5"},
      {10.0, "10", "10"},
      {-3.0, "-3", "-3"},
      {-0.7, "-0,7", "-0.7"},
      {0.1 + 0.2, "0,3", "0.3"},  // 0.30000000000000004 to 15 digits
      {1.0 / 3.0, "0,333333333333333", "0.333333333333333"},
      {2.0 / 3.0, "0,666666666666667", "0.666666666666667"},
      {123456.789, "123456,789", "123456.789"},
      {100.0, "100", "100"},
      {0.0, "0", "0"},
      {-0.0, "0", "0"},
      // Fixed form from 0.00001 up to 15 whole digits, exponent form beyond.
      {0.00001, "0,00001", "0.00001"},
      {0.0000123, "0,0000123", "0.0000123"},
      {0.000001, "1E-6", "1E-6"},
      {-1.5e-7, "-1,5E-7", "-1.5E-7"},
      {999999999999999.0, "999999999999999", "999999999999999"},
      {1e15, "1E15", "1E15"},
      {9999999999999999.0, "1E16", "1E16"},  // rounds up to 16 whole digits
      {123456789012345678.0, "1,23456789012346E17", "1.23456789012346E17"},
      {1e300, "1E300", "1E300"},
      {4.9e-324, "4,94065645841247E-324", "4.94065645841247E-324"},
  };
  for (const Case& c : cases) {
    // The value as written with a point labels any failure.
    EXPECT_EQ(FloatToText(c.value, ','), c.comma) << c.point;
    EXPECT_EQ(FloatToText(c.value, '.'), c.point) << c.point;
  }
}

TEST(FloatToText, NonNumbers) {
  // Non-numbers are written as upper-case words.
  EXPECT_EQ(FloatToText(std::numeric_limits<double>::quiet_NaN(), ','), "NAN");
  EXPECT_EQ(FloatToText(std::numeric_limits<double>::infinity(), ','), "INF");
  EXPECT_EQ(FloatToText(-std::numeric_limits<double>::infinity(), ','), "-INF");
}

TEST(TextToFloat, AcceptsNumbersWrittenWithTheGivenSeparator) {
  struct Case {
    const char* text;
    char separator;
    double expected;
  };
  // Surrounding blanks, a leading "+", a separator with no digits on one side, leading zeros and
  // either exponent letter case are all accepted.
  const Case cases[] = {
      {"8,5", ',', 8.5},    {"8.5", '.', 8.5},    {"10", ',', 10.0},         {"-0,7", ',', -0.7},
      {"+2,25", ',', 2.25}, {"  5,3 ", ',', 5.3}, {"\t5.3", '.', 5.3},       {",5", ',', 0.5},
      {"5,", ',', 5.0},     {"1E15", ',', 1e15},  {"-1,5e-7", ',', -1.5e-7}, {"2E+3", '.', 2000.0},
      {"0,1", ',', 0.1},    {"007", '.', 7.0},    {"-0", ',', 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToFloat(c.text, c.separator), c.expected) << c.text;
  // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of the parsed zero is checked separately.
  EXPECT_TRUE(std::signbit(TextToFloat("-0", ',')));
}

TEST(TextToFloat, RefusesWhatIsNotANumberWithTheOperatorsMessage) {
  struct Case {
    const char* text;
    char separator;
  };
  // Refused: the other separator, digit grouping, stray characters, a missing mantissa or exponent
  // digits, the words INF and NAN, hex notation, and exponents out of range both upward and
  // downward, with 1E-400 below the smallest subnormal.
  const Case cases[] = {
      {"", ','},        {" ", ','},     {"8.5", ','},    {"8,5", '.'},  {"1 000", ','},
      {"1,000,5", ','}, {"abc", ','},   {"5,3x", ','},   {"--5", ','},  {"+", ','},
      {",", ','},       {"E5", ','},    {"1E", ','},     {"1E+", ','},  {"INF", ','},
      {"NAN", ','},     {"1E400", ','}, {"1E-400", ','}, {"0x10", '.'}, {"5 3", ','},
  };
  for (const Case& c : cases) {
    try {
      TextToFloat(c.text, c.separator);
      ADD_FAILURE() << "accepted '" << c.text << "'";
    } catch (const EConvertError& e) {
      // The text is quoted unchanged, so the empty string gives "'' is not a valid floating point
      // value".
      EXPECT_EQ(std::string(e.what()),
                std::string("'") + c.text + "' is not a valid floating point value");
    }
  }
}

TEST(TextToFloat, ReadsBackWhatFloatToTextWrote) {
  // Values with at most 15 significant digits come back exactly.
  const double values[] = {8.5,    10.0, -0.7,    4.2,        123456.789, 0.00001,
                           1.5e-7, 1e15, 1.2e300, -3.25e-300, 0.3,        999999999999999.0};
  // Exact equality holds because each value has at most 15 significant digits, so the written text
  // is that decimal exactly and parsing returns the same double.
  for (char separator : {',', '.'})
    for (double v : values)
      EXPECT_EQ(TextToFloat(FloatToText(v, separator), separator), v) << v << separator;
}
