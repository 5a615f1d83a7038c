/*
 * Tests the two mask-building steps: ThresholdToMask, which sets mask pixels whose chosen channel
 * of a bitmap pixel lies above a threshold, and FilterMask, which runs erosion and then dilation
 * passes over a mask. Expected masks are written as sets of (x, y) pixels and compared with the
 * pixels the mask holds, its IsEmpty flag and its Bounds rectangle. The fixture routes the static
 * KveltImage::OnProgress callback into Reports, so the percentages each call reports are checked
 * as well. The band tests run each step with one band and with eight and require the same mask,
 * rectangle and reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "measure/KveltImage.h"

using platform::Bgr;
using platform::Bitmap;
using platform::Mask;
using platform::Rect;

namespace {

using Pixels = std::set<std::pair<int32_t, int32_t>>;  // (x, y)

// Scans every pixel of the mask, so the result does not depend on the mask's own rectangle.
Pixels SetPixelsOf(const Mask& mask) {
  Pixels pixels;
  for (int32_t y = 0; y < mask.Height(); ++y)
    for (int32_t x = 0; x < mask.Width(); ++x)
      if (mask.GetPixel(x, y)) pixels.insert({x, y});
  return pixels;
}

// A newly built mask has no pixel set; the listed pixels must lie inside it.
Mask MaskWith(int32_t width, int32_t height, const Pixels& pixels) {
  Mask mask(width, height);
  for (auto [x, y] : pixels) mask.SetPixel(x, y, true);
  return mask;
}

// All pixels of the rectangle with top left (left, top); a width or height of 0 gives the empty
// set.
Pixels Block(int32_t left, int32_t top, int32_t width, int32_t height) {
  Pixels pixels;
  for (int32_t y = top; y < top + height; ++y)
    for (int32_t x = left; x < left + width; ++x) pixels.insert({x, y});
  return pixels;
}

Pixels Square(int32_t left, int32_t top, int32_t size) {
  return Block(left, top, size, size);
}

Pixels WithoutCorners(Pixels pixels, int32_t left, int32_t top, int32_t size) {
  const int32_t last = size - 1;
  for (auto [dx, dy] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
    pixels.erase({left + dx, top + dy});
  return pixels;
}

Pixels Without(Pixels pixels, const Pixels& removed) {
  for (const auto& p : removed) pixels.erase(p);
  return pixels;
}

// The mask's rectangle is that of its set pixels, or reset when none is set.
void ExpectBoundsFit(const Mask& mask) {
  // Rect is inclusive: Right and Bottom are the largest x and y of a set pixel, as the fit built
  // below shows.
  const Pixels pixels = SetPixelsOf(mask);
  ASSERT_EQ(mask.IsEmpty(), pixels.empty());
  if (pixels.empty()) return;
  Rect fit{pixels.begin()->first, pixels.begin()->second, pixels.begin()->first,
           pixels.begin()->second};
  for (auto [x, y] : pixels) {
    fit.Left = std::min(fit.Left, x);
    fit.Top = std::min(fit.Top, y);
    fit.Right = std::max(fit.Right, x);
    fit.Bottom = std::max(fit.Bottom, y);
  }
  EXPECT_EQ(mask.Bounds(), fit);
}

// Binds OnProgress to a recorder for the length of a test.
class KveltImageTest : public testing::Test {
 protected:
  // OnProgress is static, so the reports of every call in the test land in this fixture's Reports.
  void SetUp() override {
    KveltImage::OnProgress = [this](int32_t percent) { Reports.push_back(percent); };
  }
  // Reset so that no later call reaches a lambda bound to this fixture once it is destroyed.
  void TearDown() override { KveltImage::OnProgress = nullptr; }

  std::vector<int32_t> Reports;
};

using ThresholdToMaskTest = KveltImageTest;
using FilterMaskTest = KveltImageTest;

}  // namespace

// Channels 0, 1 and 2 are red, green and blue of the Bgr pixel, whose fields run blue, green, red.
// A pixel is set only when the value is strictly above the threshold, so a threshold of 255 can
// set none.
TEST_F(ThresholdToMaskTest, ChannelValueMustExceedTheThreshold) {
  const struct {
    Bgr Pixel;
    uint8_t Threshold, Channel;
    bool Set;
  } cases[] = {
      {{10, 20, 200}, 100, 0, true},   // red 200
      {{10, 20, 200}, 100, 1, false},  // green 20
      {{10, 20, 200}, 100, 2, false},  // blue 10
      {{10, 20, 200}, 100, 3, false},  // (10 + 20 + 200) div 3 = 76
      {{10, 20, 200}, 100, 7, false},  // 3 and above: the mean
      {{10, 20, 200}, 19, 1, true},     {{10, 20, 200}, 20, 1, false},  // equal is not above
      {{10, 20, 200}, 9, 2, true},      {{10, 20, 200}, 75, 3, true},
      {{10, 20, 200}, 76, 3, false},    {{10, 20, 200}, 75, 255, true},
      {{255, 255, 254}, 254, 3, false},                                    // 764 div 3 = 254
      {{255, 255, 254}, 253, 3, true},  {{255, 255, 255}, 255, 0, false},  // nothing exceeds 255
      {{255, 255, 255}, 255, 1, false}, {{255, 255, 255}, 255, 2, false},
      {{255, 255, 255}, 255, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "threshold " << int{c.Threshold} << " channel " << int{c.Channel} << " pixel "
                 << int{c.Pixel.Blue} << "," << int{c.Pixel.Green} << "," << int{c.Pixel.Red});
    Mask mask(3, 2);
    KveltImage::ThresholdToMask(Bitmap(3, 2, c.Pixel), mask, c.Threshold, c.Channel);
    EXPECT_EQ(SetPixelsOf(mask), c.Set ? Block(0, 0, 3, 2) : Pixels{});
    EXPECT_EQ(mask.IsEmpty(), !c.Set);
  }
}

// Pixels already set stay set, and the rectangle grows from (1, 1) to take in (4, 3) and (2, 4):
// Left 1, Top 1, Right 4, Bottom 4.
TEST_F(ThresholdToMaskTest, NeverClearsAndWidensTheRectangleToNewPixels) {
  Bitmap bitmap(6, 5, platform::kBlack);
  bitmap.SetPixel(4, 3, Bgr{0, 0, 90});
  bitmap.SetPixel(2, 4, Bgr{0, 0, 90});
  Mask mask = MaskWith(6, 5, {{1, 1}});
  KveltImage::ThresholdToMask(bitmap, mask, 50, 0);
  EXPECT_EQ(SetPixelsOf(mask), (Pixels{{1, 1}, {4, 3}, {2, 4}}));
  EXPECT_EQ(mask.Bounds(), (Rect{1, 1, 4, 4}));
}

// Only the overlap is written: a 3 x 2 mask gets all its pixels from the 5 x 4 bitmap, an 8 x 7
// mask only the 5 x 4 block.
TEST_F(ThresholdToMaskTest, OnlyPixelsInsideBothBitmapAndMask) {
  const Bitmap white(5, 4);
  Mask small(3, 2);
  KveltImage::ThresholdToMask(white, small, 0, 3);
  EXPECT_EQ(SetPixelsOf(small), Block(0, 0, 3, 2));

  Mask large(8, 7);
  KveltImage::ThresholdToMask(white, large, 0, 3);
  EXPECT_EQ(SetPixelsOf(large), Block(0, 0, 5, 4));
  EXPECT_EQ(large.Bounds(), (Rect{0, 0, 4, 3}));
  // Every bitmap row is reported, also those beyond the small mask.
  EXPECT_EQ(Reports.size(), 8u);
}

// The recorder copies the mask at each report, showing which rows are done: after the first report
// only the bottom row y = 2 is set, after the second rows 1 and 2.
TEST_F(ThresholdToMaskTest, RowsRunBottomUpWithProgressFromZeroTo100) {
  const Bitmap white(2, 3);
  Mask mask(2, 3);
  std::vector<Pixels> seen;
  KveltImage::OnProgress = [&](int32_t percent) {
    Reports.push_back(percent);
    seen.push_back(SetPixelsOf(mask));
  };
  KveltImage::ThresholdToMask(white, mask, 0, 3);
  EXPECT_EQ(Reports, (std::vector<int32_t>{0, 50, 100}));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], Block(0, 2, 2, 1));
  EXPECT_EQ(seen[1], Block(0, 1, 2, 2));
}

TEST_F(ThresholdToMaskTest, BandsOnTheCoresEqualOnePass) {
  // Bands of rows write their rows apart and widen rectangles of their own:
  // the mask, its rectangle (which only rows that gain a pixel widen) and
  // the reports must be those of one pass, for heights that are no multiple
  // of the bands, tiny images and masks smaller or larger than the bitmap.
  std::mt19937 rng(16);
  const struct {
    int32_t BitmapWidth, BitmapHeight, MaskWidth, MaskHeight;
  } cases[] = {{9, 101, 9, 101}, {17, 64, 17, 64}, {5, 37, 7, 30}, {12, 29, 8, 40},
               {1, 1, 1, 1},     {3, 2, 3, 2},     {4, 9, 4, 9},   {20, 3, 20, 3}};
  for (const auto& c : cases)
    for (const uint8_t channel : {uint8_t{1}, uint8_t{3}}) {
      SCOPED_TRACE(testing::Message() << c.BitmapWidth << " x " << c.BitmapHeight << " on "
                                      << c.MaskWidth << " x " << c.MaskHeight);
      // Blue takes 0, 80, 160 or 240 and red 0, 120 or 240, so against threshold 200 only the top
      // values pass; green is any byte.
      Bitmap bitmap(c.BitmapWidth, c.BitmapHeight);
      for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
          bitmap.SetPixel(x, y,
                          Bgr{uint8_t(rng() % 4 * 80), uint8_t(rng()), uint8_t(rng() % 3 * 120)});
      // Some pixels set beforehand, a few far outside what the threshold sets.
      Pixels before;
      // Where the mask is larger than the bitmap, these pixels are the only ones that can widen
      // the rectangle there.
      for (int k = 0; k < 4; ++k)
        before.insert(
            {int32_t(rng() % uint32_t(c.MaskWidth)), int32_t(rng() % uint32_t(c.MaskHeight))});
      Mask one = MaskWith(c.MaskWidth, c.MaskHeight, before);
      Mask banded = one;
      // The last argument, 1 here and 8 below, sets the bands; the single band is the pass the
      // banded run must match.
      KveltImage::ThresholdToMask(bitmap, one, 200, channel, 1);
      // std::exchange keeps the single-band reports and leaves Reports empty for the banded run.
      const std::vector<int32_t> oneReports = std::exchange(Reports, {});
      KveltImage::ThresholdToMask(bitmap, banded, 200, channel, 8);
      EXPECT_EQ(Reports, oneReports);
      Reports.clear();
      EXPECT_EQ(SetPixelsOf(banded), SetPixelsOf(one));
      EXPECT_EQ(banded.IsEmpty(), one.IsEmpty());
      EXPECT_EQ(banded.Bounds(), one.Bounds());
    }
}

// Each row reports once, rising to 100; ten rows give a step of 100 / 9, so the reports climb by
// 11. Every pixel ends set, and with no rows nothing is reported.
TEST_F(ThresholdToMaskTest, ProgressForOtherHeights) {
  const struct {
    int32_t Height;
    std::vector<int32_t> Reports;
  } cases[] = {
      // 9 * (100 / 9) lies just below 100: the first report is 1.
      {10, {1, 12, 23, 34, 45, 56, 67, 78, 89, 100}},
      {1, {100}},  // a single row is the last row: no step to divide
      {0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Height);
    Reports.clear();
    Mask mask(4, c.Height);
    KveltImage::ThresholdToMask(Bitmap(4, c.Height), mask, 0, 3);
    EXPECT_EQ(Reports, c.Reports);
    EXPECT_EQ(SetPixelsOf(mask), Block(0, 0, 4, c.Height));
  }
}

TEST_F(FilterMaskTest, BandsOnTheCoresEqualOnePass) {
  // Each band runs the rows around it through stages of its own: the mask,
  // its rectangle and the reports must be those of one pipeline, for bands
  // lower than the passes reach, heights that are no multiple of the bands
  // and tiny masks.
  std::mt19937 rng(16);
  const struct {
    int32_t Width, Height;
    uint8_t Level, Count;
    bool Dilate, Erode;
  } cases[] = {{30, 101, 4, 3, true, true}, {17, 64, 3, 2, true, false}, {9, 37, 5, 4, false, true},
               {40, 29, 4, 1, true, true},  {1, 1, 4, 3, true, true},    {3, 2, 2, 3, true, true},
               {12, 9, 9, 2, true, true},   {20, 50, 0, 3, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << ", level " << int(c.Level)
                                    << ", count " << int(c.Count));
    // About two pixels in three start set, so both erosion and dilation meet edges to work on.
    Mask one(c.Width, c.Height);
    for (int32_t y = 0; y < c.Height; ++y)
      for (int32_t x = 0; x < c.Width; ++x) one.SetPixel(x, y, rng() % 3 != 0);
    Mask banded = one;
    KveltImage::FilterMask(one, c.Level, c.Dilate, c.Erode, c.Count, 1);
    const std::vector<int32_t> oneReports = std::exchange(Reports, {});
    KveltImage::FilterMask(banded, c.Level, c.Dilate, c.Erode, c.Count, 8);
    EXPECT_EQ(Reports, oneReports);
    Reports.clear();
    EXPECT_EQ(SetPixelsOf(banded), SetPixelsOf(one));
    EXPECT_EQ(banded.IsEmpty(), one.IsEmpty());
    EXPECT_EQ(banded.Bounds(), one.Bounds());
  }
}

TEST_F(FilterMaskTest, ApplicationCallOnShapes) {
  // Level 4, three erosion then three dilation passes.
  const struct {
    const char* Name;
    Pixels Before, After;
  } cases[] = {
      {"lone pixel", {{8, 8}}, {}},
      {"2 x 2", Square(6, 6, 2), {}},
      {"3 x 3", Square(6, 6, 3), {}},
      {"4 x 4", Square(6, 6, 4), WithoutCorners(Square(6, 6, 4), 6, 6, 4)},
      {"5 x 5", Square(6, 6, 5), WithoutCorners(Square(6, 6, 5), 6, 6, 5)},
      {"7 x 7", Square(6, 6, 7), WithoutCorners(Square(6, 6, 7), 6, 6, 7)},
      {"horizontal line", Block(2, 9, 15, 1), {}},
      {"vertical line", Block(9, 2, 1, 15), {}},
      {"7 x 7 with a one-pixel hole", Without(Square(6, 6, 7), {{9, 9}}),
       WithoutCorners(Square(6, 6, 7), 6, 6, 7)},
      {"7 x 7 with a two-pixel hole", Without(Square(6, 6, 7), {{9, 9}, {10, 9}}),
       WithoutCorners(Square(6, 6, 7), 6, 6, 7)},
      // Beyond the mask's edge counts as clear: the corner pixel goes too.
      {"6 x 6 in the top left corner", Square(0, 0, 6), WithoutCorners(Square(0, 0, 6), 0, 0, 6)},
      {"6 x 6 in the bottom right corner", Square(14, 14, 6),
       WithoutCorners(Square(14, 14, 6), 14, 14, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Mask mask = MaskWith(20, 20, c.Before);
    // Erosion runs first, so shapes up to 3 x 3 and one-pixel lines vanish before dilation can
    // restore them, holes inside the 7 x 7 square are filled, and larger squares only lose their
    // corners.
    KveltImage::FilterMask(mask, 4, true, true, 3);
    EXPECT_EQ(SetPixelsOf(mask), c.After);
    // Every result must also have its rectangle shrunk to the remaining pixels, or reset when none
    // is left.
    ExpectBoundsFit(mask);
  }
}

TEST_F(FilterMaskTest, OneErosionPassLeavesAPlusSign) {
  Mask mask = MaskWith(7, 7, Square(2, 2, 3));
  KveltImage::FilterMask(mask, 4, false, true, 1);
  EXPECT_EQ(SetPixelsOf(mask), (Pixels{{3, 2}, {2, 3}, {3, 3}, {4, 3}, {3, 4}}));
  ExpectBoundsFit(mask);
}

// Levels 9, 10 and 255 act alike: erosion clears every pixel and dilation sets every pixel of the
// 6 x 5 mask, whatever the count.
TEST_F(FilterMaskTest, LevelNineClearsOrSetsEverything) {
  const Pixels some = {{1, 1}, {2, 1}, {5, 3}, {0, 4}};
  const struct {
    bool Dilate, Erode;
    uint8_t Count;
    Pixels After;
  } cases[] = {
      {false, true, 1, {}},
      {false, true, 3, {}},
      {true, false, 1, Block(0, 0, 6, 5)},
      {true, false, 2, Block(0, 0, 6, 5)},
      // Erosion runs first whatever the argument order: empty, then all set.
      {true, true, 1, Block(0, 0, 6, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "dilate " << c.Dilate << " erode " << c.Erode << " count " << int{c.Count});
    for (uint8_t level : {9, 10, 255}) {
      Mask mask = MaskWith(6, 5, some);
      KveltImage::FilterMask(mask, level, c.Dilate, c.Erode, c.Count);
      EXPECT_EQ(SetPixelsOf(mask), c.After) << "level " << int{level};
      ExpectBoundsFit(mask);
    }
  }
}

// No pixel changes, yet the rectangle, which setting and clearing (6, 5) left reaching there, must
// afterwards fit the set pixels: Left 1, Top 1, Right 5, Bottom 3.
TEST_F(FilterMaskTest, LevelZeroOrCountZeroKeepsThePixelsAndFitsTheRectangle) {
  const Pixels some = {{1, 1}, {2, 1}, {5, 3}};
  const struct { uint8_t Level, Count; } cases[] = {{0, 1}, {0, 3}, {4, 0}, {9, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << int{c.Level} << " count " << int{c.Count});
    Mask mask = MaskWith(7, 6, some);
    mask.SetPixel(6, 5, true);  // widens the rectangle, then is cleared again
    mask.SetPixel(6, 5, false);
    KveltImage::FilterMask(mask, c.Level, true, true, c.Count);
    EXPECT_EQ(SetPixelsOf(mask), some);
    EXPECT_EQ(mask.Bounds(), (Rect{1, 1, 5, 3}));
  }
}

// Each enabled pass reports its share of twice Count passes, erosion first: with count 3 the
// passes give 16, 33, 50, 66, 83, 100; erosion alone with count 2 gives only the first two of
// four, 25 and 50; dilation alone with count 3 gives the last three of six. Row reports from 0
// follow, even when no pass runs.
TEST_F(FilterMaskTest, PassProgressThenRowProgress) {
  const std::vector<int32_t> sevenRows = {0, 16, 33, 50, 66, 83, 100};
  // 9 * (100 / 9) lies just below 100: the last row reports 99.
  const std::vector<int32_t> tenRows = {0, 11, 22, 33, 44, 55, 66, 77, 88, 99};
  const struct {
    const char* Name;
    uint8_t Level;
    bool Dilate, Erode;
    uint8_t Count;
    std::vector<int32_t> Passes, Rows;
  } cases[] = {
      {"application call", 4, true, true, 3, {16, 33, 50, 66, 83, 100}, sevenRows},
      {"level 0 still reports", 0, true, true, 3, {16, 33, 50, 66, 83, 100}, sevenRows},
      {"erosion only", 4, false, true, 2, {25, 50}, sevenRows},
      {"dilation only", 4, true, false, 3, {66, 83, 100}, sevenRows},
      {"no passes", 4, true, true, 0, {}, sevenRows},
      {"last row below 100", 4, true, true, 1, {50, 100}, tenRows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reports.clear();
    // The mask's height sets how many row reports follow the passes.
    Mask mask = MaskWith(8, static_cast<int32_t>(c.Rows.size()), Square(2, 2, 4));
    KveltImage::FilterMask(mask, c.Level, c.Dilate, c.Erode, c.Count);
    std::vector<int32_t> expected = c.Passes;
    expected.insert(expected.end(), c.Rows.begin(), c.Rows.end());
    EXPECT_EQ(Reports, expected);
  }
}

TEST_F(FilterMaskTest, OneRowAndNoRows) {
  // A single row is the last row: it reports 100, with no step to divide by.
  Mask line = MaskWith(9, 1, Block(0, 0, 9, 1));
  KveltImage::FilterMask(line, 4, true, true, 3);
  EXPECT_EQ(Reports, (std::vector<int32_t>{16, 33, 50, 66, 83, 100, 100}));
  EXPECT_TRUE(line.IsEmpty());

  Reports.clear();
  // With no rows only the four pass reports appear.
  Mask none(9, 0);
  KveltImage::FilterMask(none, 4, true, true, 2);
  EXPECT_EQ(Reports, (std::vector<int32_t>{25, 50, 75, 100}));

  Reports.clear();
  // With no columns the passes are still followed by one report for each of the three rows.
  Mask narrow(0, 3);
  KveltImage::FilterMask(narrow, 4, true, true, 2);
  EXPECT_EQ(Reports, (std::vector<int32_t>{25, 50, 75, 100, 0, 50, 100}));
}
