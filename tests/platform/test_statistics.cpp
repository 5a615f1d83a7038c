/*
 * Checks MeanAndStdDev: the deviation divides by count minus one, and one value or equal values
 * are handled as shown. The sum runs in long double, and an empty input throws invalid_argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/rtl/Statistics.h"

using platform::rtl::MeanAndStdDev;

TEST(MeanAndStdDev, SampleDeviationDividesByCountLessOne) {
  // Deviations -2, -1, 0, 1, 2: squares sum to 10, 10 / 4 = 2.5.
  const std::vector<double> values{1, 2, 3, 4, 5};
  const auto r = MeanAndStdDev(values);
  EXPECT_EQ(r.Mean, 3.0L);
  EXPECT_EQ(r.StdDev, std::sqrt(2.5L));
}

TEST(MeanAndStdDev, OneValueIsBothMeanAndDeviation) {
  for (double v : {7.0, 0.0, -3.0}) {
    const auto r = MeanAndStdDev(std::vector<double>{v});
    EXPECT_EQ(r.Mean, v);
    EXPECT_EQ(r.StdDev, v);
  }
}

TEST(MeanAndStdDev, EqualValuesHaveNoDeviation) {
  const auto r = MeanAndStdDev(std::vector<double>{0.1, 0.1, 0.1});
  EXPECT_EQ(r.StdDev, 0.0L);
}

TEST(MeanAndStdDev, WorksInExtendedPrecision) {
  // 1e16 + 1 needs 54 bits: a double sum loses the 1, an extended one keeps it.
  const auto r = MeanAndStdDev(std::vector<double>{1e16, 1, -1e16});
  EXPECT_EQ(r.Mean, 1.0L / 3.0L);
}

TEST(MeanAndStdDev, RefusesAnEmptyArray) {
  EXPECT_THROW(MeanAndStdDev(std::vector<double>{}), std::invalid_argument);
}
