#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/Rounding.h"

using platform::rtl::FloatToText;
using platform::rtl::RoundTo;

// The double 0.1 lies above one tenth, so exact halves of a tenth round down
// whichever way ties to even would go, and the product n * 0.1 often lands one
// unit above the double nearest the decimal value; the 15-digit text hides it.
// Expected doubles worked out with exact rational arithmetic.
TEST(RoundTo, OneDecimal) {
  struct Case {
    double value;
    double expected;
    const char* text;
  };
  const Case cases[] = {
      {0.75, 0x1.6666666666667p-1, "0,7"},    // ties to even would give 0.8
      {10.75, 0x1.5666666666667p+3, "10,7"},  // ties to even would give 10.8
      {1.25, 0x1.3333333333334p+0, "1,2"},    // 12 * 0.1: the double just above 1.2
      {1.2, 0x1.3333333333334p+0, "1,2"},
      {12.25, 0x1.8666666666667p+3, "12,2"},
      {-0.75, -0x1.6666666666667p-1, "-0,7"},
      {0.76, 0.8, "0,8"},
      {0.15, 0.1, "0,1"},
      {8.4666665, 8.5, "8,5"},
      {4.2333335, 4.2, "4,2"},
      {10.0, 10.0, "10"},
      {0.04, 0.0, "0"},
  };
  for (const Case& c : cases) {
    const double r = RoundTo(c.value, -1);
    EXPECT_EQ(r, c.expected) << c.value;
    EXPECT_EQ(FloatToText(r, ','), c.text) << c.value;
  }
}

TEST(RoundTo, OtherPowersOfTen) {
  EXPECT_EQ(RoundTo(2.5, 0), 2.0);  // ties to even where the factor is exact
  EXPECT_EQ(RoundTo(3.5, 0), 4.0);
  EXPECT_EQ(RoundTo(250.0, 2), 200.0);
  EXPECT_EQ(RoundTo(351.0, 2), 400.0);
  EXPECT_EQ(RoundTo(1.005, -2), 1.0);  // 1.005 is below the half as a double
}

TEST(RoundTo, RefusesDigitsOutsideItsRange) {
  EXPECT_THROW(RoundTo(1.0, -38), std::out_of_range);
  EXPECT_THROW(RoundTo(1.0, 38), std::out_of_range);
  EXPECT_NO_THROW(RoundTo(1.0, 37));
  EXPECT_NO_THROW(RoundTo(1.0, -37));
}
