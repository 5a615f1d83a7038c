// The direction of a segment on the screen and the turn that lays a chord
// flat.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "app/SegmentDirection.h"

namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

TEST(SegmentDirection, CountsCounterClockwiseOnTheScreenFromTheRight) {
  const struct {
    int32_t X1, Y1, X2, Y2;
    double Expected;
  } cases[] = {
      {0, 0, 1, -1, kPi / 4},    {0, 0, -1, -1, 3 * kPi / 4}, {0, 0, -1, 1, 5 * kPi / 4},
      {0, 0, 1, 1, 7 * kPi / 4}, {0, 0, 5, 0, 0.0},           {0, 0, -5, 0, kPi},
      {0, 0, 0, -5, kPi / 2},    {0, 0, 0, 5, 3 * kPi / 2},   {3, 3, 3, 3, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(SegmentDirection(c.X1, c.Y1, c.X2, c.Y2), c.Expected, 1e-15)
        << c.X1 << "," << c.Y1 << " -> " << c.X2 << "," << c.Y2;
  }
  // The axis directions are the doubles nearest to them.
  EXPECT_EQ(SegmentDirection(0, 0, -5, 0), kPi);
  EXPECT_EQ(SegmentDirection(0, 0, 0, -5), kPi / 2);
  EXPECT_EQ(SegmentDirection(0, 0, 0, 5), 3 * kPi / 2);
  EXPECT_EQ(SegmentDirection(0, 0, 5, 0), 0.0);
}

TEST(SegmentDirection, AgreesWithTheArcTangentOverTheWholeImageRange) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> coordinate(0, 32766);
  for (int i = 0; i < 20000; ++i) {
    const int32_t x1 = coordinate(random), y1 = coordinate(random);
    // Short segments too, where the quadrant formula matters most.
    const int32_t x2 = i % 2 == 0 ? coordinate(random) : x1 + i % 7 - 3;
    const int32_t y2 = i % 2 == 0 ? coordinate(random) : y1 + i % 5 - 2;
    double expected = std::atan2(double(y1) - y2, double(x2) - x1);
    if (expected < 0) expected += 2 * kPi;
    const double direction = SegmentDirection(x1, y1, x2, y2);
    EXPECT_NEAR(direction, expected, 1e-11) << x1 << "," << y1 << " -> " << x2 << "," << y2;
    EXPECT_GE(direction, 0.0);
    EXPECT_LT(direction, 2 * kPi);
  }
}

TEST(ChordTurnAngle, LaysTheChordFlatSeenFromItsUpperEnd) {
  const struct {
    int32_t StartX, StartY, EndX, EndY;
    double Angle;
  } cases[] = {
      {10, 5, 40, 5, 0.0},    // one row, the start left of the end: no turn
      {40, 5, 10, 5, 180.0},  // one row, the start right of the end: half turn
      {7, 3, 7, 30, -90.0},   // vertical, start above
      {7, 30, 7, 3, -90.0},   // vertical, start below
      {0, 0, 20, 20, 45.0},   // falling to the right at 45 degrees
      {20, 20, 0, 0, 45.0},   // the same chord from its other end
      {20, 0, 0, 20, -45.0},  // falling to the left at 45 degrees
      {0, 20, 20, 0, -45.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ChordTurnAngle(c.StartX, c.StartY, c.EndX, c.EndY), c.Angle, 1e-12)
        << c.StartX << "," << c.StartY << " -> " << c.EndX << "," << c.EndY;
  }
  // A chord falling at 30 degrees to the right turns counter-clockwise by 30.
  const double slope30 = std::atan(10.0 / 17.320508075688775) * 180 / kPi;
  EXPECT_NEAR(ChordTurnAngle(0, 0, 17320508, 10000000), slope30, 1e-6);
  EXPECT_NEAR(ChordTurnAngle(0, 0, -17320508, 10000000), -slope30, 1e-6);
}
