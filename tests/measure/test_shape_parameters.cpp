#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "TraceFixture.h"
#include "measure/KveltTrace2.h"

using namespace KveltTrace2;
using platform::Bitmap;
using platform::Point;

namespace {

// A finished trace of the given contour, its chord joining the points with
// indices `from` and `to` (none when they are equal).
TTrace TraceOf(const std::vector<Point>& contour, int32_t from = 0, int32_t to = 0) {
  TTrace t(contour[0].X, contour[0].Y);
  t.Points = contour;
  t.Count = static_cast<int32_t>(contour.size());
  if (from != to) {
    const Point a = contour[static_cast<size_t>(from)], b = contour[static_cast<size_t>(to)];
    t.ChordStartX = a.X;
    t.ChordStartY = a.Y;
    t.ChordStartIndex = from;
    t.ChordEndX = b.X;
    t.ChordEndY = b.Y;
    t.ChordEndIndex = to;
    t.MaxChord2 = static_cast<int32_t>(InclusiveDistance2(a, b));
  }
  return t;
}

const std::vector<Point> kBlock3x3 = {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3},
                                      {2, 3}, {1, 3}, {1, 2}, {1, 1}};

// The value expected for one parameter: exact where the arithmetic gives it
// exactly, otherwise within four units in the last place.
struct Expected {
  int k;
  double value;
  bool exact;
};

void ExpectValues(const TTraceInfo& r, const std::vector<Expected>& table) {
  for (const Expected& e : table) {
    const double actual = r.Factors[static_cast<size_t>(e.k)].Value;
    if (e.exact) {
      EXPECT_EQ(actual, e.value) << "parameter " << e.k;
    } else {
      EXPECT_DOUBLE_EQ(actual, e.value) << "parameter " << e.k;
    }
  }
}

const double pi = std::numbers::pi;

}  // namespace

TEST_F(TraceTest, MeasuresOfThe3By3Block) {
  const TTrace t = TraceOf(kBlock3x3, 0, 4);
  EXPECT_EQ(t.MaxChord2, 18);
  EXPECT_EQ(t.Length(), std::sqrt(18.0));
  // Squared distances from the chord line, point by point.
  const double end = 35.0 / 18, side = 65.0 / 18;
  const double expected[] = {end, side, 5.5, side, end, side, 5.5, side, end};
  for (int32_t i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(t.LineDistance2(i), expected[i]) << i;
  EXPECT_DOUBLE_EQ(t.Width(), 2 * std::sqrt(5.5));
  EXPECT_EQ(t.StepPerimeter(), 12u);
  EXPECT_EQ(t.ContourLength(), 8.0);
  double area = 0, cx = 0, cy = 0;
  t.AreaAndCentroid(area, cx, cy);
  EXPECT_EQ(area, 4.0);
  EXPECT_EQ(cx, 2.0);
  EXPECT_EQ(cy, 2.0);
}

TEST_F(TraceTest, MeasuresOfSmallContours) {
  // The chord (0,0)-(10,0): a point on the chord line still lies 6.5 off it.
  const TTrace line = TraceOf({{0, 0}, {5, 0}, {10, 0}}, 0, 2);
  EXPECT_EQ(line.MaxChord2, 122);
  EXPECT_DOUBLE_EQ(line.LineDistance2(1), 6.5);

  // Diagonal steps only: no switches between runs.
  const TTrace diamond = TraceOf({{1, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 0}});
  EXPECT_EQ(diamond.StepPerimeter(), 4u);
  EXPECT_EQ(diamond.ContourLength(), 4 * std::sqrt(2.0));
  double area = 0, cx = 0, cy = 0;
  diamond.AreaAndCentroid(area, cx, cy);
  EXPECT_EQ(area, 2.0);
  EXPECT_EQ(cx, 1.0);
  EXPECT_EQ(cy, 1.0);

  // Only a first horizontal step counts once more, for the switch from the
  // vertical start state.
  struct Case {
    std::vector<Point> contour;
    uint32_t steps;
  };
  const Case cases[] = {{{{5, 5}, {6, 5}}, 2},
                        {{{5, 5}, {5, 6}}, 1},
                        {{{5, 5}, {6, 6}}, 1},
                        {{{5, 5}, {5, 6}, {6, 6}}, 3},
                        {{{5, 5}}, 0}};
  for (const Case& c : cases) EXPECT_EQ(TraceOf(c.contour).StepPerimeter(), c.steps);

  // Counter-clockwise: the area changes sign, the centroid stays.
  const TTrace back = TraceOf(std::vector<Point>(kBlock3x3.rbegin(), kBlock3x3.rend()));
  back.AreaAndCentroid(area, cx, cy);
  EXPECT_EQ(area, -4.0);
  EXPECT_EQ(cx, 2.0);
  EXPECT_EQ(cy, 2.0);
}

TEST_F(TraceTest, MeasuresOfDegenerateContours) {
  // A line followed out and back encloses nothing: area 0, and as centroid
  // the mean of its points (the closing repeat left out).
  const TTrace line = TraceOf({{1, 1}, {2, 1}, {3, 1}, {2, 1}, {1, 1}});
  double area = -1, cx = -1, cy = -1;
  line.AreaAndCentroid(area, cx, cy);
  EXPECT_EQ(area, 0.0);
  EXPECT_EQ(cx, 2.0);
  EXPECT_EQ(cy, 1.0);
  // A single point: no chord, so no width and no distance from a chord line.
  const TTrace point = TraceOf({{7, 9}});
  EXPECT_EQ(point.Length(), 0.0);
  EXPECT_EQ(point.Width(), 0.0);
  EXPECT_EQ(point.LineDistance2(0), 0.0);
  EXPECT_EQ(point.ContourLength(), 0.0);
  point.AreaAndCentroid(area, cx, cy);
  EXPECT_EQ(area, 0.0);
  EXPECT_EQ(cx, 7.0);
  EXPECT_EQ(cy, 9.0);
  // Indices outside the contour read as on the chord line.
  EXPECT_EQ(line.LineDistance2(-1), 0.0);
  EXPECT_EQ(line.LineDistance2(5), 0.0);
}

TEST_F(TraceTest, NamesAndUnitsOfTheNineteenParameters) {
  const std::pair<const char*, const char*> table[kFactorCount] = {
      {"Высота расчётная", "пкс."},
      {"Толщина расчётная", "пкс."},
      {"Количество пикселей", "шт."},
      {"Периметр", "пкс."},
      {"Длина контура расчётная", "пкс."},
      {"Площадь расчётная", "пкс."},
      {"Отношение длины и ширины", ""},
      {"Вертикальное отклонение центра масс", "град."},
      {"Горизонтальное положение центра масс", ""},
      {"Общий фактор формы", ""},
      {"Фактор формы круга", ""},
      {"Фактор формы эллипса", ""},
      {"Длина линии", ""},
      {"Ширина линии", ""},
      {"Средний габарит", "пкс."},
      {"Диаметр эквивалентного круга", "пкс."},
      {"Длина ленты", ""},
      {"Ширина ленты", ""},
      {"Ориентация", ""},
  };
  TraceObjects(Bitmap(100, 100), BlockMask(100, 100, {Block(10, 10, 60, 20)}));
  ASSERT_EQ(Traces.size(), 1u);
  for (size_t k = 0; k < kFactorCount; ++k) {
    EXPECT_EQ(Traces[0].Factors[k].Name, table[k].first) << k;
    EXPECT_EQ(Traces[0].Factors[k].Units, table[k].second) << k;
  }
}

TEST_F(TraceTest, ParametersOfThe60By20Block) {
  TraceObjects(Bitmap(100, 100), BlockMask(100, 100, {Block(10, 10, 60, 20)}));
  ASSERT_EQ(Traces.size(), 1u);
  const TTraceInfo& r = Traces[0];
  EXPECT_EQ(r.CenterX, 39.5);
  EXPECT_EQ(r.CenterY, 19.5);
  const double L = std::sqrt(4000.0), W = 38, P = 156, A = 1121;
  ExpectValues(r, {
                      {0, L, true},
                      {1, W, false},
                      {2, 1121, true},
                      {3, 160, true},
                      {4, P, true},
                      {5, A, true},
                      {6, W / L, false},
                      {7, 0, true},
                      {8, 1, true},
                      {9, std::sqrt(pi * A) * 2 / P, false},
                      {10, 4 * pi * A / (P * P), false},
                      {11, A / (pi * L * W), false},
                      {12, 2 * A / P, false},
                      {13, 78, false},
                      {14, (L + W) / 2, false},
                      {15, std::sqrt(4 * A / pi), false},
                      {16, 59, true},  // D = 156^2 - 16 * 1121 = 6400
                      {17, 19, true},
                      {18, 1, true},
                  });
  // The rounded figures of the worked example.
  const double rounded[][2] = {{6, 0.60083},   {9, 0.76082},   {10, 0.57885}, {11, 0.14847},
                               {12, 14.37179}, {14, 50.62278}, {15, 37.77964}};
  for (const auto& [k, v] : rounded) EXPECT_NEAR(r.Factors[static_cast<size_t>(k)].Value, v, 5e-6);
}

TEST_F(TraceTest, ParametersOfThe3By3Block) {
  MinObjectSize = 4;  // its length is sqrt(18), rounded 4
  TraceObjects(Bitmap(20, 20), BlockMask(20, 20, {Block(10, 10, 3, 3)}));
  ASSERT_EQ(Traces.size(), 1u);
  const TTraceInfo& r = Traces[0];
  EXPECT_EQ(r.ChordStartIndex, 0);
  EXPECT_EQ(r.ChordEndIndex, 4);
  for (size_t i = 0; i < kBlock3x3.size(); ++i) {
    EXPECT_EQ(r.Points[i], (Point{kBlock3x3[i].X + 9, kBlock3x3[i].Y + 9})) << i;
  }
  EXPECT_EQ(r.CenterX, 11.0);
  EXPECT_EQ(r.CenterY, 11.0);
  const double L = std::sqrt(18.0), W = 2 * std::sqrt(5.5);
  ExpectValues(r, {
                      {0, L, true},
                      {1, W, false},
                      {2, 4, true},
                      {3, 12, true},
                      {4, 8, true},
                      {5, 4, true},
                      {6, W / L, false},
                      {7, 0, true},
                      {8, 1, true},
                      {9, std::sqrt(pi) / 2, false},
                      {10, pi / 4, false},
                      {11, 4 / (pi * L * W), false},
                      {12, 1, true},
                      {13, 4, true},
                      {14, (L + W) / 2, false},
                      {15, 4 / std::sqrt(pi), false},
                      {16, 2, true},  // D = 64 - 64 = 0
                      {17, 2, true},
                      {18, 1, true},
                  });
  const double rounded[][2] = {{0, 4.24264},  {1, 4.69042},  {6, 1.10554},  {9, 0.88623},
                               {10, 0.78540}, {11, 0.06398}, {14, 4.46653}, {15, 2.25676}};
  for (const auto& [k, v] : rounded) EXPECT_NEAR(r.Factors[static_cast<size_t>(k)].Value, v, 5e-6);
}

TEST_F(TraceTest, CompactObjectGetsAQuarterOfItsContourForBothRibbonMeasures) {
  // A disc: P^2 < 16 A, so the ribbon's discriminant is taken as 0.
  platform::Mask disc(120, 120);
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 120; ++x)
      disc.SetPixel(x, y, (x - 60) * (x - 60) + (y - 60) * (y - 60) <= 900);
  TraceObjects(Bitmap(120, 120), disc);
  ASSERT_EQ(Traces.size(), 1u);
  const auto& f = Traces[0].Factors;
  ASSERT_LT(f[4].Value * f[4].Value, 16 * f[5].Value);
  EXPECT_EQ(f[16].Value, f[4].Value / 4);
  EXPECT_EQ(f[17].Value, f[4].Value / 4);
}

TEST_F(TraceTest, ObjectsWithoutAreaGetFiniteParameters) {
  // A line one pixel wide is long enough to be accepted but encloses nothing;
  // with the lower limit 0 even a single pixel is accepted (no chord at all).
  struct Case {
    const char* what;
    platform::Rect block;
    int32_t minimum;
    double centerX, centerY;
  };
  const Case cases[] = {
      {"line", Block(10, 10, 60, 1), 50, 39.5, 10},
      {"single pixel", Block(10, 10, 1, 1), 0, 10, 10},
  };
  for (const Case& c : cases) {
    Reset();
    MinObjectSize = c.minimum;
    TraceObjects(Bitmap(100, 100), BlockMask(100, 100, {c.block}));
    ASSERT_EQ(Traces.size(), 1u) << c.what;
    const TTraceInfo& r = Traces[0];
    EXPECT_EQ(r.Factors[5].Value, 0.0) << c.what;
    EXPECT_EQ(r.CenterX, c.centerX) << c.what;
    EXPECT_EQ(r.CenterY, c.centerY) << c.what;
    for (const TFactor& f : r.Factors) EXPECT_TRUE(std::isfinite(f.Value)) << c.what << f.Name;
    EXPECT_EQ(r.Factors[10].Value, 0.0) << c.what;
    EXPECT_EQ(r.Factors[13].Value, 0.0) << c.what;
  }
}
