#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "measure/KveltDPI.h"

namespace {

// Singles compared bit for bit: the rounding is the behaviour under test.
void ExpectSameSingle(float actual, float expected) {
  EXPECT_EQ(std::bit_cast<uint32_t>(actual), std::bit_cast<uint32_t>(expected))
      << actual << " vs " << expected;
}

}  // namespace

TEST(KveltDPI, MmPerPixel) {
  const struct {
    int32_t Dpi;
    float Expected;
  } cases[] = {
      {300, 0.0846666694f},   {96, 0.264583319f}, {1, 25.3999996f},
      {-300, -0.0846666694f}, {0, 0.0f},  // no resolution: no pixel size, and no division by zero
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dpi);
    ExpectSameSingle(KveltDPI::MmPerPixel(c.Dpi), c.Expected);
  }
}

TEST(KveltDPI, PixelsToMmRoundsTheFactorFirst) {
  const struct {
    int32_t Dpi;
    float Value;
    float Expected;
  } cases[] = {
      {300, 100, 8.46666718f},  {300, 50, 4.23333359f}, {300, 250, 21.1666679f},
      {300, 1000, 84.6666718f}, {300, 21, 1.77800012f}, {300, 13, 1.10066676f},
      {300, 0, 0.0f},           {0, 21, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Dpi << " dpi, " << c.Value << " px");
    ExpectSameSingle(KveltDPI::PixelsToMm(c.Dpi, c.Value), c.Expected);
  }
  // A one-step computation would give other singles.
  EXPECT_NE(KveltDPI::PixelsToMm(300, 21), 1.778f);
  EXPECT_NE(KveltDPI::PixelsToMm(300, 13), 1.10066664f);
}
