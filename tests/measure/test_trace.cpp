#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "TraceFixture.h"
#include "measure/KveltTrace2.h"
#include "platform/image/PolygonRegion.h"

using namespace KveltTrace2;
using platform::Bitmap;
using platform::Mask;
using platform::Point;
using platform::Rect;

namespace {

uint8_t CellAt(const std::vector<uint8_t>& grid, int32_t x, int32_t y) {
  return grid[static_cast<size_t>(y) * static_cast<size_t>(ImageWidth) + static_cast<size_t>(x)];
}

// How many cells of `r` (inclusive) hold `code`.
int CountCode(const std::vector<uint8_t>& grid, Rect r, uint8_t code) {
  int n = 0;
  for (int32_t y = r.Top; y <= r.Bottom; ++y)
    for (int32_t x = r.Left; x <= r.Right; ++x) n += CellAt(grid, x, y) == code;
  return n;
}

// The longest chord as the plain incremental loop finds it: every new point
// against every earlier one, highest index first.
struct PlainTrace {
  TPoints Points;
  int32_t ChordStartX = 0, ChordStartY = 0, ChordStartIndex = 0;
  int32_t ChordEndX = 0, ChordEndY = 0, ChordEndIndex = 0;
  int32_t MaxChord2 = 0;
  int32_t Count = 0;
  bool Rejected = false;

  PlainTrace(int32_t x, int32_t y) : Points{{x, y}}, Count(1) {}
  void AddPoint(int32_t x, int32_t y) {
    Points.push_back({x, y});
    if (!Rejected) {
      if (!TTrace::InsideBorder(x, y)) {
        Rejected = true;
      } else {
        int32_t best = -1;
        for (int32_t i = Count - 1; i >= 0; --i) {
          const int64_t d = InclusiveDistance2({x, y}, Points[static_cast<size_t>(i)]);
          if (d > int64_t{MaxObjectSize} * MaxObjectSize) Rejected = true;
          if (d > MaxChord2) {
            MaxChord2 = static_cast<int32_t>(d);
            best = i;
          }
        }
        if (best >= 0) {
          ChordEndX = x;
          ChordEndY = y;
          ChordEndIndex = Count;
          ChordStartX = Points[static_cast<size_t>(best)].X;
          ChordStartY = Points[static_cast<size_t>(best)].Y;
          ChordStartIndex = best;
        }
      }
    }
    ++Count;
  }
};

template <class A, class B>
void ExpectSameChord(const A& a, const B& b, const std::string& where) {
  ASSERT_EQ(a.Count, b.Count) << where;
  ASSERT_EQ(a.Rejected, b.Rejected) << where;
  ASSERT_EQ(a.MaxChord2, b.MaxChord2) << where;
  ASSERT_EQ(a.ChordStartIndex, b.ChordStartIndex) << where;
  ASSERT_EQ(a.ChordEndIndex, b.ChordEndIndex) << where;
  ASSERT_EQ(a.ChordStartX, b.ChordStartX) << where;
  ASSERT_EQ(a.ChordStartY, b.ChordStartY) << where;
  ASSERT_EQ(a.ChordEndX, b.ChordEndX) << where;
  ASSERT_EQ(a.ChordEndY, b.ChordEndY) << where;
}

}  // namespace

// --- TTrace -----------------------------------------------------------------

TEST_F(TraceTest, InsideBorderLeavesABandOfTwoPixels) {
  ImageWidth = 100;
  ImageHeight = 50;
  struct Case {
    int32_t x, y;
    bool inside;
  };
  const Case cases[] = {{2, 2, true},   {97, 47, true},  {1, 10, false}, {98, 10, false},
                        {10, 1, false}, {10, 48, false}, {0, 0, false},  {-5, 10, false}};
  for (const Case& c : cases)
    EXPECT_EQ(TTrace::InsideBorder(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(TraceTest, ChordTieBreaks) {
  ImageWidth = ImageHeight = 100;
  // The contour of a 60 x 20 block: the first diagonal (completed at the
  // bottom-right corner) stays when the other, equally long, is completed.
  TTrace t(10, 10);
  for (int32_t x = 11; x <= 69; ++x) t.AddPoint(x, 10);
  for (int32_t y = 11; y <= 29; ++y) t.AddPoint(69, y);
  for (int32_t x = 68; x >= 10; --x) t.AddPoint(x, 29);
  EXPECT_EQ(t.MaxChord2, 4000);
  EXPECT_EQ(t.ChordStartIndex, 0);
  EXPECT_EQ(t.ChordEndIndex, 78);
  EXPECT_EQ(t.ChordEndX, 69);
  EXPECT_EQ(t.ChordEndY, 29);
  // Equally far earlier points: the one with the highest index wins, at two
  // places as at one place visited twice.
  struct Case {
    std::vector<Point> points;
    int32_t max2, start, end;
  };
  const Case cases[] = {
      {{{5, 5}, {7, 5}, {6, 12}}, 68, 1, 2},
      {{{5, 5}, {5, 6}, {5, 5}, {5, 15}}, 122, 2, 3},
  };
  for (const Case& c : cases) {
    TTrace u(c.points[0].X, c.points[0].Y);
    for (size_t i = 1; i < c.points.size(); ++i) u.AddPoint(c.points[i].X, c.points[i].Y);
    EXPECT_EQ(u.MaxChord2, c.max2);
    EXPECT_EQ(u.ChordStartIndex, c.start);
    EXPECT_EQ(u.ChordEndIndex, c.end);
  }
}

TEST_F(TraceTest, RejectionByBorderOrOverlongChord) {
  ImageWidth = ImageHeight = 100;
  MaxObjectSize = 10;  // limit 100 on the inclusive squared distance
  TTrace t(5, 5);
  t.AddPoint(12, 5);  // 64 + 1
  EXPECT_FALSE(t.Rejected);
  t.AddPoint(14, 5);  // 100 + 1 > 100: rejected, but the chord still follows this point
  EXPECT_TRUE(t.Rejected);
  EXPECT_EQ(t.MaxChord2, 101);
  EXPECT_EQ(t.ChordEndIndex, 2);
  t.AddPoint(20, 20);  // appended without tests
  EXPECT_EQ(t.Count, 4);
  EXPECT_EQ(t.Points.size(), 4u);
  EXPECT_EQ(t.MaxChord2, 101);
  EXPECT_FALSE(t.IsValid());

  MaxObjectSize = 100000;
  TTrace b(5, 5);  // the start point itself is not tested
  b.AddPoint(5, 1);
  EXPECT_TRUE(b.Rejected);
  EXPECT_EQ(b.MaxChord2, 0);
  // A chord too long for 32 bits (possible only beyond 32,767 pixels) rejects.
  ImageWidth = ImageHeight = 200000;
  TTrace huge(5, 5);
  huge.AddPoint(60000, 60000);
  EXPECT_TRUE(huge.Rejected);
  EXPECT_EQ(huge.MaxChord2, 0);
}

TEST_F(TraceTest, IsValidRoundsTheLength) {
  ImageWidth = ImageHeight = 100;
  struct Case {
    int32_t dx, dy;  // chord from (5, 5) to (5 + dx, 5 + dy)
    bool valid;
  };
  // 48 x 13 pixels: sqrt(2473) = 49.73 -> 50; 48 x 12: sqrt(2448) = 49.48 -> 49.
  const Case cases[] = {{47, 12, true}, {47, 11, false}, {0, 0, false}};
  for (const Case& c : cases) {
    TTrace t(5, 5);
    if (c.dx != 0) t.AddPoint(5 + c.dx, 5 + c.dy);
    EXPECT_EQ(t.IsValid(), c.valid) << c.dx << " " << c.dy;
  }
  MaxObjectSize = 49;
  TTrace t(5, 5);
  t.AddPoint(52, 17);  // length 50 > 49, chord 2473 > 49^2 rejects already
  EXPECT_TRUE(t.Rejected);
  EXPECT_FALSE(t.IsValid());
}

namespace {

// Feeds the same random point sequence to a TTrace and to the plain loop and
// compares their chords after every point. Sequences walk like a contour,
// jump anywhere, spiral outwards (extending the hull at nearly every point,
// along lattice lines at the clamped edges), or jump within a growing box
// (often far outside the hull, replacing many corners at once); all in a
// small box so that repeats, ties and collinear corners are common.
void CompareWithPlainLoop(std::mt19937& random, int rounds, int minPoints, int maxPoints,
                          bool rejections) {
  for (int round = 0; round < rounds; ++round) {
    const int32_t span = 4 + static_cast<int32_t>(random() % (rejections ? 30 : 200));
    int32_t lo = 0, hi = span;
    if (rejections) {
      ImageWidth = ImageHeight = span + static_cast<int32_t>(random() % 6);
      MaxObjectSize = round % 3 == 0 ? 100000 : 2 + static_cast<int32_t>(random() % (span + 4));
    } else {
      ImageWidth = ImageHeight = span + 5;  // every point off the border band
      MaxObjectSize = 100000;
      lo = 2;
      hi = span + 2;
    }
    std::uniform_int_distribution<int32_t> coordinate(lo, hi);
    std::uniform_real_distribution<double> turn(0.02, 0.7), wobble(-1.5, 1.5);
    const int mode = round % 4;
    const int points = minPoints + static_cast<int>(random() % (maxPoints - minPoints + 1));
    const double centre = (lo + hi) / 2.0;
    double angle = 0;
    int32_t x = coordinate(random), y = coordinate(random);
    TTrace fast(x, y);
    PlainTrace plain(x, y);
    for (int k = 0; k < points; ++k) {
      if (mode == 0) {
        x = std::clamp(x + static_cast<int32_t>(random() % 3) - 1, lo, hi);
        y = std::clamp(y + static_cast<int32_t>(random() % 3) - 1, lo, hi);
      } else if (mode == 1) {
        x = coordinate(random);
        y = coordinate(random);
      } else if (mode == 2) {
        angle += turn(random);
        const double radius = 1 + (span / 1.6) * k / points + wobble(random);
        x = std::clamp(static_cast<int32_t>(std::lround(centre + radius * std::cos(angle))), lo,
                       hi);
        y = std::clamp(static_cast<int32_t>(std::lround(centre + radius * std::sin(angle))), lo,
                       hi);
      }
      fast.AddPoint(x, y);
      plain.AddPoint(x, y);
      ExpectSameChord(fast, plain,
                      "round " + std::to_string(round) + " point " + std::to_string(k));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace

TEST_F(TraceTest, LongestChordMatchesThePlainLoop) {
  std::mt19937 random(12345);
  // Short sequences, with rejections by the border band or the length limit.
  CompareWithPlainLoop(random, 3000, 1, 200, true);
  // Long ones without rejections: large hulls, replaced corners by the dozen.
  CompareWithPlainLoop(random, 150, 513, 2000, false);
}

// --- TraceObjects -------------------------------------------------------------

TEST_F(TraceTest, SolidBlockOf60By20) {
  std::vector<int32_t> progress;
  OnProgress = [&](int32_t p) { progress.push_back(p); };
  const Rect block = Block(10, 10, 60, 20);
  const auto grid = detail::TraceObjectsGrid(Bitmap(100, 100), BlockMask(100, 100, {block}));
  ASSERT_EQ(Traces.size(), 1u);
  const TTraceInfo& r = Traces[0];
  EXPECT_EQ(r.PointCount, 157);
  ASSERT_EQ(r.Points.size(), 157u);
  struct At {
    size_t index;
    Point p;
  };
  for (const At& a :
       {At{0, {10, 10}}, At{1, {11, 10}}, At{59, {69, 10}}, At{78, {69, 29}}, At{156, {10, 10}}}) {
    EXPECT_EQ(r.Points[a.index], a.p) << "point " << a.index;
  }
  EXPECT_EQ(r.Factors[0].Value * r.Factors[0].Value, 4000.0);
  EXPECT_EQ((Point{r.ChordStartX, r.ChordStartY}), (Point{10, 10}));
  EXPECT_EQ(r.ChordStartIndex, 0);
  EXPECT_EQ((Point{r.ChordEndX, r.ChordEndY}), (Point{69, 29}));
  EXPECT_EQ(r.ChordEndIndex, 78);
  EXPECT_EQ(r.Bounds, (Rect{10, 10, 69, 29}));
  EXPECT_EQ(r.Factors[2].Value, 1121.0);
  // (39, 10) and (40, 10) are equally near the centre (112.5 each): the lower index.
  EXPECT_EQ((Point{r.NearestX, r.NearestY}), (Point{39, 10}));
  EXPECT_EQ(r.NearestIndex, 29);
  EXPECT_TRUE(r.FileName.empty());
  for (const TFactor& f : r.Factors) EXPECT_FALSE(f.Excluded);

  EXPECT_EQ(CountCode(grid, block, 3), 156);
  EXPECT_EQ(CountCode(grid, Block(11, 11, 58, 18), 5), 1044);
  EXPECT_EQ(CountCode(grid, {0, 0, 99, 99}, 0), 100 * 100 - 1200);
  EXPECT_EQ(progress, std::vector<int32_t>{10});
}

TEST_F(TraceTest, MasksWithoutObjectsYieldNothing) {
  struct Case {
    const char* what;
    int32_t w, h;
    Mask mask;
  };
  Mask frame(40, 30);
  for (int32_t x = 0; x < 40; ++x) frame.SetPixel(x, 0, true), frame.SetPixel(x, 29, true);
  for (int32_t y = 0; y < 30; ++y) frame.SetPixel(0, y, true), frame.SetPixel(39, y, true);
  Mask full2(2, 60), full1(60, 2), none;
  for (int32_t y = 0; y < 60; ++y) full2.SetPixel(0, y, true), full2.SetPixel(1, y, true);
  for (int32_t x = 0; x < 60; ++x) full1.SetPixel(x, 0, true), full1.SetPixel(x, 1, true);
  const Case cases[] = {
      {"no pixel set", 40, 30, Mask(40, 30)},
      {"only the outermost rows and columns", 40, 30, frame},
      {"two pixels wide", 2, 60, full2},
      {"two pixels high", 60, 2, full1},
      {"no pixels at all", 0, 0, none},
  };
  int calls = 0;
  OnProgress = [&](int32_t) { ++calls; };
  Traces.resize(1);  // records from an earlier image stay
  for (const Case& c : cases) {
    TraceObjects(Bitmap(c.w, c.h), c.mask);
    EXPECT_EQ(Traces.size(), 1u) << c.what;
  }
  EXPECT_EQ(calls, 0);
}

TEST_F(TraceTest, MaskOfAnotherSizeReadsOutsideAsNotSet) {
  // The mask is narrower and lower than the bitmap; the block reaches its edge.
  const Mask mask = BlockMask(60, 40, {Block(5, 5, 55, 35)});
  TraceObjects(Bitmap(100, 100), mask);
  ASSERT_EQ(Traces.size(), 1u);
  EXPECT_EQ(Traces[0].Bounds, (Rect{5, 5, 59, 39}));
  // A larger mask: only the bitmap's area is traced.
  Traces.clear();
  TraceObjects(Bitmap(50, 50), BlockMask(300, 300, {Block(5, 5, 60, 20), Block(100, 100, 60, 20)}));
  EXPECT_TRUE(Traces.empty());  // the first block runs into the border band
}

TEST_F(TraceTest, BorderBandRejectsAndErases) {
  struct Case {
    int32_t left, top;
    bool accepted;
  };
  const Case cases[] = {
      {1, 10, false},  {10, 1, false}, {39, 10, false},  // right column at 98
      {10, 79, false},                                   // bottom row at 98
      {2, 10, true},   {10, 2, true},  {38, 10, true},  {10, 78, true},
  };
  for (const Case& c : cases) {
    Traces.clear();
    const Rect block = Block(c.left, c.top, 60, 20);
    const auto grid = detail::TraceObjectsGrid(Bitmap(100, 100), BlockMask(100, 100, {block}));
    EXPECT_EQ(Traces.size(), c.accepted ? 1u : 0u) << c.left << "," << c.top;
    EXPECT_EQ(CountCode(grid, block, 0), c.accepted ? 0 : 1200) << c.left << "," << c.top;
  }
}

TEST_F(TraceTest, SizeLimits) {
  struct Case {
    int32_t w, h;
    size_t records;
  };
  const Case cases[] = {{48, 13, 1}, {13, 48, 1}, {48, 12, 0}, {12, 48, 0}, {1, 1, 0}};
  for (const Case& c : cases) {
    Traces.clear();
    const Rect block = Block(20, 20, c.w, c.h);
    const auto grid = detail::TraceObjectsGrid(Bitmap(100, 100), BlockMask(100, 100, {block}));
    EXPECT_EQ(Traces.size(), c.records) << c.w << " x " << c.h;
    if (c.records == 0) {
      EXPECT_EQ(CountCode(grid, block, 0), c.w * c.h) << c.w << " x " << c.h;
    }
  }
  // The upper limit: with MaxObjectSize 60 the 60 x 20 block (length 63) is
  // rejected, as soon as a chord is too long; with 64 it is accepted.
  for (const auto& [limit, records] : {std::pair{60, 0u}, std::pair{64, 1u}}) {
    Traces.clear();
    MaxObjectSize = limit;
    TraceObjects(Bitmap(100, 100), BlockMask(100, 100, {Block(10, 10, 60, 20)}));
    EXPECT_EQ(Traces.size(), records) << limit;
  }
}

TEST_F(TraceTest, RecordsFollowTheStartPixels) {
  // Upper start row first; on one start row, the start further left first.
  const Mask mask = BlockMask(300, 200,
                              {Block(150, 40, 60, 20), Block(10, 30, 60, 20), Block(80, 40, 60, 20),
                               Block(10, 100, 60, 20)});
  TraceObjects(Bitmap(300, 200), mask);
  ASSERT_EQ(Traces.size(), 4u);
  const Point starts[] = {{10, 30}, {80, 40}, {150, 40}, {10, 100}};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Traces[i].Points[0], starts[i]) << i;
}

TEST_F(TraceTest, RingFillsItsHoleAndWhatLiesInIt) {
  const Rect outer = Block(20, 20, 60, 60);
  Mask mask = BlockMask(100, 100, {outer, Block(44, 44, 12, 12)});
  for (int32_t y = 30; y < 70; ++y)
    for (int32_t x = 30; x < 70; ++x)
      if (x < 44 || x > 55 || y < 44 || y > 55) mask.SetPixel(x, y, false);
  const auto grid = detail::TraceObjectsGrid(Bitmap(100, 100), mask);
  ASSERT_EQ(Traces.size(), 1u);  // the block in the hole is never traced
  EXPECT_EQ(Traces[0].Factors[2].Value, 59.0 * 59.0);
  EXPECT_EQ(CountCode(grid, Block(21, 21, 58, 58), 5), 58 * 58);
  EXPECT_EQ(CountCode(grid, outer, 3), 4 * 59);
}

TEST_F(TraceTest, RejectedObjectWithTwoHolesLeavesThePartBetween) {
  // The object touches the border band (left column 1), so it is rejected.
  // On the rows of the holes, the pixels between them are cut off from every
  // contour pixel and survive the erasure as an object of their own.
  Mask mask = BlockMask(200, 100, {Block(1, 10, 100, 40)});
  for (int32_t y = 20; y <= 39; ++y) {
    for (int32_t x = 10; x <= 19; ++x) mask.SetPixel(x, y, false);
    for (int32_t x = 70; x <= 79; ++x) mask.SetPixel(x, y, false);
  }
  const auto grid = detail::TraceObjectsGrid(Bitmap(200, 100), mask);
  ASSERT_EQ(Traces.size(), 1u);
  EXPECT_EQ(Traces[0].Bounds, (Rect{20, 20, 69, 39}));
  EXPECT_EQ(Traces[0].PointCount, 2 * (50 + 20) - 4 + 1);
  EXPECT_EQ(CountCode(grid, {0, 0, 199, 99}, 0), 200 * 100 - 50 * 20);
}

TEST_F(TraceTest, LobeBehindTheStartPixelIsTracedLater) {
  // The start pixel (50, 20) joins a lobe to its east and, through its SW
  // neighbour only, a lobe to the south-west. The trace leaves east and ends
  // at its first return, so the SW lobe becomes an object of its own.
  Mask mask = BlockMask(200, 100, {Block(51, 20, 60, 20), Block(2, 21, 48, 40)});
  mask.SetPixel(50, 20, true);
  const auto grid = detail::TraceObjectsGrid(Bitmap(200, 100), mask);
  ASSERT_EQ(Traces.size(), 2u);
  EXPECT_EQ(Traces[0].Points[0], (Point{50, 20}));
  EXPECT_EQ(Traces[0].Points[1], (Point{51, 20}));
  EXPECT_EQ(Traces[0].Bounds, (Rect{50, 20, 110, 39}));
  EXPECT_EQ(Traces[1].Points[0], (Point{2, 21}));
  EXPECT_EQ(Traces[1].Bounds, (Rect{2, 21, 49, 60}));
  EXPECT_EQ(CellAt(grid, 50, 20), 3);
}

TEST_F(TraceTest, ProgressIsTheShareOfRowsAboveTheStart) {
  std::vector<int32_t> progress;
  OnProgress = [&](int32_t p) { progress.push_back(p); };
  // A rejected object reports nothing; accepted ones report their start row.
  const Mask mask =
      BlockMask(200, 200, {Block(1, 5, 60, 20), Block(10, 50, 60, 20), Block(10, 133, 60, 20)});
  TraceObjects(Bitmap(200, 200), mask);
  EXPECT_EQ(progress, (std::vector<int32_t>{25, 66}));
}

TEST_F(TraceTest, RandomMasksKeepTheInvariants) {
  // Noisy masks full of holes, spurs, one-pixel necks and touching objects:
  // every record is consistent with its contour, every value finite, and the
  // chord is the plain loop's.
  std::mt19937 random(99);
  for (int round = 0; round < 60; ++round) {
    const int32_t w = 20 + static_cast<int32_t>(random() % 60);
    const int32_t h = 20 + static_cast<int32_t>(random() % 60);
    std::bernoulli_distribution set(0.35 + 0.05 * (round % 8));
    Mask mask(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) mask.SetPixel(x, y, set(random));
    Reset();
    MinObjectSize = round % 4;
    MaxObjectSize = round % 5 == 0 ? 12 : 100000;
    const auto grid = detail::TraceObjectsGrid(Bitmap(w, h), mask);
    const std::string where = "round " + std::to_string(round);
    EXPECT_EQ(std::count(grid.begin(), grid.end(), 1), 0) << where;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        if (!mask.GetPixel(x, y)) {
          ASSERT_NE(CellAt(grid, x, y), 3) << where;
        }
      }
    }
    Point previousStart{-1, -1};
    for (const TTraceInfo& r : Traces) {
      ASSERT_EQ(r.PointCount, static_cast<int32_t>(r.Points.size())) << where;
      const Point start = r.Points[0];
      EXPECT_TRUE(start.Y > previousStart.Y ||
                  (start.Y == previousStart.Y && start.X > previousStart.X))
          << where;
      previousStart = start;
      if (r.PointCount > 1) {
        EXPECT_EQ(r.Points.back(), start) << where;
      }
      for (size_t i = 1; i < r.Points.size(); ++i) {
        ASSERT_LE(std::abs(r.Points[i].X - r.Points[i - 1].X), 1) << where;
        ASSERT_LE(std::abs(r.Points[i].Y - r.Points[i - 1].Y), 1) << where;
        ASSERT_NE(r.Points[i], r.Points[i - 1]) << where;
      }
      for (const TFactor& f : r.Factors) EXPECT_TRUE(std::isfinite(f.Value)) << where << f.Name;
      EXPECT_GE(r.Factors[5].Value, 0.0) << where;
      EXPECT_TRUE(std::isfinite(r.CenterX) && std::isfinite(r.CenterY)) << where;
      // The fill count is the number of pixels inside the outline.
      const platform::PolygonRegion region(r.Points);
      int64_t inside = 0;
      for (int32_t y = region.Top(); y <= region.Bottom(); ++y)
        for (const auto& run : region.Row(y)) inside += run.Right - run.Left + 1;
      EXPECT_EQ(r.Factors[2].Value, static_cast<double>(inside)) << where;
      PlainTrace plain(start.X, start.Y);
      for (size_t i = 1; i < r.Points.size(); ++i) plain.AddPoint(r.Points[i].X, r.Points[i].Y);
      EXPECT_EQ(r.ChordStartIndex, plain.ChordStartIndex) << where;
      EXPECT_EQ(r.ChordEndIndex, plain.ChordEndIndex) << where;
      if (r.PointCount > 1) {
        EXPECT_EQ(r.Points[static_cast<size_t>(r.NearestIndex)], (Point{r.NearestX, r.NearestY}))
            << where << " " << r.PointCount;
      }
    }
  }
}

TEST_F(TraceTest, RefilledOutlineReproducesHoleFreeObjects) {
  // Objects made of one run per row, each run overlapping the one above, have
  // no holes and no part hanging on the start pixel alone: the pixels inside
  // the outline plus the contour are exactly the object, and the grid says so.
  std::mt19937 random(2024);
  for (int round = 0; round < 300; ++round) {
    const int32_t w = 80, h = 80;
    Mask mask(w, h);
    int32_t left = 20 + static_cast<int32_t>(random() % 20);
    int32_t right = left + static_cast<int32_t>(random() % 20);
    const int32_t top = 5 + static_cast<int32_t>(random() % 10);
    const int32_t rows = 1 + static_cast<int32_t>(random() % 50);
    for (int32_t y = top; y < top + rows; ++y) {
      for (int32_t x = left; x <= right; ++x) mask.SetPixel(x, y, true);
      // The next run keeps at least one column in common with this one.
      const int32_t newLeft = std::clamp(left + static_cast<int32_t>(random() % 7) - 3, 3, right);
      right =
          std::clamp(right + static_cast<int32_t>(random() % 7) - 3, std::max(newLeft, left), 76);
      left = newLeft;
    }
    Reset();
    MinObjectSize = 0;
    const auto grid = detail::TraceObjectsGrid(Bitmap(w, h), mask);
    const std::string where = "round " + std::to_string(round);
    ASSERT_EQ(Traces.size(), 1u) << where;
    Mask refill(w, h);
    platform::FillPolygon(refill, Traces[0].Points);
    EXPECT_EQ(Traces[0].Factors[2].Value, [&] {
      double n = 0;
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) n += refill.GetPixel(x, y);
      return n;
    }()) << where;
    for (const Point& p : Traces[0].Points) refill.SetPixel(p.X, p.Y, true);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        ASSERT_EQ(refill.GetPixel(x, y), mask.GetPixel(x, y)) << where << " at " << x << "," << y;
        const uint8_t code = CellAt(grid, x, y);
        ASSERT_EQ(code, mask.GetPixel(x, y) ? (code == 3 ? 3 : 5) : 0) << where;
      }
    }
    std::map<std::pair<int32_t, int32_t>, bool> contour;
    for (const Point& p : Traces[0].Points) contour[{p.X, p.Y}] = true;
    EXPECT_EQ(static_cast<size_t>(CountCode(grid, {0, 0, w - 1, h - 1}, 3)), contour.size())
        << where;
  }
}
