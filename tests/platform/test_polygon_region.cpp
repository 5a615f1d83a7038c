#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/image/Mask.h"
#include "platform/image/PolygonRegion.h"

using platform::FillPolygon;
using platform::Mask;
using platform::PixelRun;
using platform::Point;
using platform::PolygonRegion;
using platform::Rect;

namespace {

// The pixel rule stated directly: the winding sum over the edges that span
// row Y (upper end included) at a column <= X, compared in exact integers.
bool InsideByRule(const std::vector<Point>& poly, int32_t x, int32_t y) {
  int winding = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    Point a = poly[i], b = poly[(i + 1) % poly.size()];
    int sign = +1;
    if (a.Y == b.Y) continue;
    if (a.Y > b.Y) {
      std::swap(a, b);
      sign = -1;
    }
    if (y < a.Y || y >= b.Y) continue;
    // Edge position on row y is a.X + (y - a.Y) * dx / dy; counted when <= x.
    const int64_t dy = b.Y - a.Y, dx = b.X - a.X;
    if (int64_t{a.X} * dy + int64_t{y - a.Y} * dx <= int64_t{x} * dy) winding += sign;
  }
  return winding != 0;
}

std::vector<Point> Rectangle(int32_t left, int32_t top, int32_t w, int32_t h) {
  // Clockwise on the screen, as a traced contour runs.
  return {{left, top}, {left + w - 1, top}, {left + w - 1, top + h - 1}, {left, top + h - 1}};
}

int64_t CountInside(const PolygonRegion& region) {
  int64_t n = 0;
  for (int32_t y = region.Top(); y <= region.Bottom(); ++y)
    for (const PixelRun& run : region.Row(y)) n += run.Right - run.Left + 1;
  return n;
}

}  // namespace

TEST(PolygonRegion, SolidRectangleHoldsOneLessInEachDirection) {
  struct Case {
    int32_t w, h;
  };
  for (const Case c : {Case{60, 20}, Case{3, 3}, Case{2, 2}, Case{1, 5}, Case{7, 1}}) {
    const std::vector<Point> poly = Rectangle(10, 10, c.w, c.h);
    const PolygonRegion region(poly);
    EXPECT_EQ(CountInside(region), int64_t{c.w - 1} * (c.h - 1)) << c.w << " x " << c.h;
    // Left and top edges inside, right and bottom edges not.
    EXPECT_EQ(region.Contains(10, 10), c.w > 1 && c.h > 1);
    EXPECT_FALSE(region.Contains(10 + c.w - 1, 10));
    EXPECT_FALSE(region.Contains(10, 10 + c.h - 1));
  }
  // Either direction of travel fills the same pixels.
  std::vector<Point> reversed = Rectangle(0, 0, 5, 4);
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(CountInside(PolygonRegion(reversed)), 12);
}

TEST(PolygonRegion, NonZeroWindingFillsOverlapsAndStarCentre) {
  // A pentagram: its centre winds twice and is inside under non-zero winding.
  const std::vector<Point> star = {{50, 0}, {79, 90}, {2, 34}, {98, 34}, {21, 90}};
  const PolygonRegion region(star);
  EXPECT_TRUE(region.Contains(50, 50));
  EXPECT_FALSE(region.Contains(0, 0));
  // A square traversed twice is the same as once.
  std::vector<Point> twice = Rectangle(0, 0, 6, 6);
  twice.insert(twice.end(), twice.begin(), twice.end());
  EXPECT_EQ(CountInside(PolygonRegion(twice)), 25);
  // Two opposite loops over the same square cancel out.
  std::vector<Point> cancel = Rectangle(0, 0, 6, 6);
  std::vector<Point> back(cancel.rbegin(), cancel.rend());
  cancel.insert(cancel.end(), back.begin(), back.end());
  EXPECT_TRUE(PolygonRegion(cancel).IsEmpty());
}

TEST(PolygonRegion, OutlinesWithoutAreaHoldNothing) {
  const std::vector<std::vector<Point>> cases = {
      {},
      {{3, 3}},
      {{3, 3}, {9, 7}},
      {{1, 1}, {2, 1}, {3, 1}, {2, 1}, {1, 1}},  // a line followed out and back
      {{0, 0}, {4, 4}, {8, 8}},
  };
  for (const auto& poly : cases) {
    const PolygonRegion region(poly);
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_FALSE(region.Contains(3, 3));
    EXPECT_TRUE(region.Row(3).empty());
  }
}

TEST(PolygonRegion, MatchesThePixelRuleOnRandomPolygons) {
  // Long edges across many rows, self-crossings, repeated and collinear
  // vertices, negative coordinates.
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> coordinate(-20, 40);
  std::uniform_int_distribution<int> size(3, 12);
  for (int round = 0; round < 400; ++round) {
    std::vector<Point> poly(static_cast<size_t>(size(random)));
    for (Point& p : poly) p = {coordinate(random), coordinate(random)};
    if (round % 5 == 0) poly.push_back(poly[1]);
    const PolygonRegion region(poly);
    for (int32_t y = -22; y <= 42; ++y) {
      for (int32_t x = -22; x <= 42; ++x) {
        ASSERT_EQ(region.Contains(x, y), InsideByRule(poly, x, y))
            << "round " << round << " pixel " << x << "," << y;
      }
    }
    // Runs are sorted, apart and non-empty.
    for (int32_t y = region.Top(); y <= region.Bottom(); ++y) {
      const auto row = region.Row(y);
      for (size_t i = 0; i < row.size(); ++i) {
        ASSERT_LE(row[i].Left, row[i].Right);
        if (i > 0) {
          ASSERT_LT(row[i - 1].Right + 1, row[i].Left);
        }
      }
    }
  }
}

TEST(PolygonRegion, ClipKeepsOnlyThePartInside) {
  const std::vector<Point> poly = {{-5, -5}, {30, 2}, {12, 40}};
  const Rect clip{0, 0, 19, 14};
  const PolygonRegion whole(poly), clipped(poly, clip);
  EXPECT_GE(clipped.Top(), 0);
  EXPECT_LE(clipped.Bottom(), 14);
  for (int32_t y = -6; y <= 41; ++y) {
    for (int32_t x = -6; x <= 31; ++x) {
      const bool inClip = x >= 0 && x <= 19 && y >= 0 && y <= 14;
      ASSERT_EQ(clipped.Contains(x, y), inClip && whole.Contains(x, y)) << x << "," << y;
    }
  }
}

TEST(PolygonRegion, FarVerticesAreRefused) {
  const std::vector<Point> poly = {{0, 0}, {int32_t{1} << 30, 0}, {0, 5}};
  EXPECT_NO_THROW(PolygonRegion{poly});
  const std::vector<Point> far = {{0, 0}, {(int32_t{1} << 30) + 1, 0}, {0, 5}};
  EXPECT_THROW(PolygonRegion{far}, std::runtime_error);
  // A huge polygon clipped to a small window stays cheap.
  const std::vector<Point> big = {{-(1 << 30), -(1 << 30)}, {1 << 30, -(1 << 30)}, {0, 1 << 30}};
  const PolygonRegion clipped(big, Rect{0, 0, 9, 9});
  EXPECT_TRUE(clipped.Contains(5, 5));
  EXPECT_EQ(CountInside(clipped), 100);
}

TEST(FillPolygon, SetsTheInsidePixelsAndKeepsTheRest) {
  Mask mask(20, 10);
  mask.SetPixel(19, 9, true);
  // The triangle reaches beyond the mask on the left and the bottom.
  const std::vector<Point> poly = {{-4, 0}, {12, 0}, {-4, 16}};
  FillPolygon(mask, poly);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      const bool expected = InsideByRule(poly, x, y) || (x == 19 && y == 9);
      ASSERT_EQ(mask.GetPixel(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(mask.Bounds(), (Rect{0, 0, 19, 9}));
  Mask empty;
  FillPolygon(empty, poly);  // nothing to fill, no failure
  EXPECT_TRUE(empty.IsEmpty());
}
