#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "measure/KveltGeo.h"

using namespace KveltGeo;

namespace {

struct Three {
  double x1, y1, x2, y2, x3, y3;
};

}  // namespace

TEST(KveltGeo, Distances) {
  EXPECT_EQ(Distance(0, 0, 3, 4), 5.0);
  EXPECT_EQ(Distance(3, 4, 0, 0), 5.0);
  EXPECT_EQ(Distance(1.5, 2, 1.5, 2), 0.0);
  EXPECT_EQ(PointDistance({1, 1}, {2, 2}), std::sqrt(2.0));
  EXPECT_EQ(PointDistance({-3, 7}, {9, 2}), 13.0);
}

TEST(KveltGeo, CCW) {
  struct Case {
    Three p;
    int32_t expected;
  };
  const Case cases[] = {
      {{0, 0, 1, 0, 1, 1}, 1}, {{0, 0, 0, 1, 1, 0}, -1},  {{0, 0, 1, 0, 2, 0}, 1},
      {{0, 0, 2, 0, 1, 0}, 0}, {{0, 0, 1, 0, -1, 0}, -1}, {{0, 0, 0, 0, 1, 1}, 1},
      {{4, 4, 4, 4, 4, 4}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CCW(c.p.x1, c.p.y1, c.p.x2, c.p.y2, c.p.x3, c.p.y3), c.expected)
        << c.p.x1 << "," << c.p.y1 << " " << c.p.x2 << "," << c.p.y2 << " " << c.p.x3 << ","
        << c.p.y3;
  }
}

TEST(KveltGeo, AngleAt) {
  const double pi = std::numbers::pi;
  struct Case {
    Three p;
    double expected;
  };
  // Values through the law of cosines on rounded distances: within a few
  // units in the last place of the exact angle; 0 and 2 pi are exact.
  const Case cases[] = {
      {{0, 0, 1, 0, 1, 1}, pi / 2},
      {{0, 0, 1, 0, 1, -1}, 3 * pi / 2},
      {{0, 0, 1, 0, 2, 1}, 3 * pi / 4},
      {{0, 0, 0, 0, 3, 4}, std::acos(0.1)},  // a zero distance is taken as 1
      {{0, 0, 1, 1, 0, 0}, std::acos(0.75)},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(AngleAt(c.p.x1, c.p.y1, c.p.x2, c.p.y2, c.p.x3, c.p.y3), c.expected)
        << c.p.x1 << "," << c.p.y1 << " " << c.p.x2 << "," << c.p.y2 << " " << c.p.x3 << ","
        << c.p.y3;
  }
  const double twoPi = static_cast<double>(kTwoPi);
  EXPECT_EQ(AngleAt(0, 0, 1, 0, 2, 0), 0.0);  // straight: 0, not pi
  EXPECT_EQ(AngleAt(1, 0, 0, 0, 2, 0), twoPi);
  EXPECT_EQ(AngleAt(2, 0, 0, 0, 1, 0), 0.0);
  // Within the six-decimal tolerance of a straight angle: 0, or 2 pi when
  // the turn is counter-clockwise on the screen.
  EXPECT_EQ(AngleAt(0, 0, 1000, -0.5, 2000, 0), 0.0);
  EXPECT_EQ(AngleAt(0, 0, 1000, 0.5, 2000, 0), twoPi);
  EXPECT_NEAR(AngleAt(0, 0, 1000, -5, 2000, 0), pi - 0.01, 1e-5);
}

TEST(KveltGeo, AngleAtClampsACosineOutsideItsRange) {
  // Collinear, P1 nearer to P2 than P3 on the same side: the rounded cosine
  // comes out as 1 + 2^-52; clamped it gives the angle 0, turned to 2 pi.
  EXPECT_EQ(AngleAt(-3, -3, 0, 0, -9, -9), static_cast<double>(kTwoPi));
  EXPECT_EQ(AngleAt(-3, -2.6, 0, 0, -12, -10.4), static_cast<double>(kTwoPi));
  // P1 = P3 close to P2: the substituted distance 1 drives the cosine far
  // below -1; clamped, it counts as straight and gives 0.
  EXPECT_EQ(AngleAt(0, 0, 0.25, 0, 0, 0), 0.0);
}

TEST(KveltGeo, CenterDeviation) {
  EXPECT_EQ(CenterDeviation(0, 0, 5, 5, 10, 0), 90.0);
  const double expected = 2 * std::atan(0.2) * 180 / std::numbers::pi;
  EXPECT_NEAR(CenterDeviation(0, 0, 5, 1, 10, 0), expected, 1e-12);
  EXPECT_NEAR(CenterDeviation(10, 0, 5, 1, 0, 0), expected, 1e-12);
  EXPECT_NEAR(CenterDeviation(0, 10, 1, 5, 0, 0), expected, 1e-12);
  // On the line through the outer points: between them, beyond either end.
  EXPECT_EQ(CenterDeviation(0, 0, 5, 0, 10, 0), 0.0);
  EXPECT_EQ(CenterDeviation(0, 0, 12, 0, 10, 0), 0.0);
  EXPECT_EQ(CenterDeviation(0, 0, -2, 0, 10, 0), 0.0);
  EXPECT_EQ(CenterDeviation(0, 0, -2, -1, 10, 5), 0.0);
  // A clamped cosine gives a defined value too.
  EXPECT_EQ(CenterDeviation(-3, -3, 0, 0, -9, -9), 0.0);
}

TEST(KveltGeo, CenterBalanceAndOrientation) {
  EXPECT_EQ(CenterBalance(0, 0, 3, 0, 7, 0), 0.75);
  EXPECT_EQ(CenterBalance(7, 0, 3, 0, 0, 0), 0.75);
  EXPECT_EQ(CenterBalance(0, 0, 5, 1, 10, 2), 1.0);
  EXPECT_EQ(CenterBalance(2, 2, 2, 2, 2, 2), 1.0);  // all three coincide: balanced

  EXPECT_EQ(CenterOrientation(0, 0, 0, 3, 0, 10), 3.0 / 7.0);
  EXPECT_EQ(CenterOrientation(0, 10, 0, 3, 0, 0), 3.0 / 7.0);
  EXPECT_EQ(CenterOrientation(0, 0, 3, 0, 10, 0), 7.0 / 3.0);  // equal Y: P3 is upper
  // The middle point on the lower point: the divisor counts as 1.
  EXPECT_EQ(CenterOrientation(0, 0, 0, 10, 0, 10), 10.0);
  EXPECT_EQ(CenterOrientation(4, 4, 4, 4, 4, 4), 0.0);
}
