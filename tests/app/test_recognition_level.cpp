// The recognition level: the rectangle guard, the histogram's peaks and
// valley, the channels, fixed levels, smoothing, the two 8-bit edges and the
// progress per row.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <climits>
#include <random>
#include <vector>

#include "app/RecognitionLevel.h"
#include "app/Unit1.h"
#include "measure/KveltHistograms.h"

namespace {

using platform::Bgr;
using platform::Bitmap;
using platform::Rect;

Rect Whole(const Bitmap& image) {
  return {0, 0, image.Width() - 1, image.Height() - 1};
}

uint8_t Level(const Bitmap& image, uint8_t channel = 3, uint8_t fixedLevel = 0,
              uint8_t smoothing = 0) {
  return FindRecognitionLevel(image, Whole(image), channel, fixedLevel, smoothing, {});
}

Bgr Grey(uint8_t v) {
  return {v, v, v};
}

// An image whose grey levels are counted `count` times each, in runs of
// columns 10 rows high: counts must be multiples of 10.
Bitmap Histogram(const std::vector<std::pair<uint8_t, int>>& levels) {
  int32_t width = 0;
  for (const auto& [level, count] : levels) width += count / 10;
  Bitmap image(width, 10);
  int32_t x = 0;
  for (const auto& [level, count] : levels) {
    for (int32_t column = 0; column < count / 10; ++column, ++x) {
      for (int32_t y = 0; y < 10; ++y) image.SetPixel(x, y, Grey(level));
    }
  }
  return image;
}

TEST(RectInImage, HoldsOnlyForTwoOrMoreColumnsAndRowsInsideTheImage) {
  const struct {
    Rect R;
    bool Inside;
  } cases[] = {
      {{0, 0, 9, 7}, true},
      {{3, 2, 4, 3}, true},
      {{5, 0, 5, 7}, false},  // one column
      {{0, 4, 9, 4}, false},  // one row
      {{0, 0, 10, 7}, false},
      {{0, 0, 9, 8}, false},
      {{-1, 0, 9, 7}, false},
      {{0, -1, 9, 7}, false},
      {{6, 0, 5, 7}, false},
      {{0, 0, INT_MAX, 7}, false},
      {{INT_MIN, INT_MIN, 9, 7}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RectInImage(c.R, 10, 8), c.Inside)
        << c.R.Left << ", " << c.R.Top << ", " << c.R.Right << ", " << c.R.Bottom;
  }
  EXPECT_TRUE(RectInImage({0, 0, INT_MAX - 1, INT_MAX - 1}, INT_MAX, INT_MAX));
  EXPECT_FALSE(RectInImage({0, 0, 1, 1}, 1, 1));
}

TEST(FindRecognitionLevel, ARectangleOutsideTheImageGivesZeroWithoutReportingProgress) {
  const Bitmap image(10, 8, Grey(40));
  for (const Rect& rect : {Rect{2, 0, 2, 7}, Rect{0, 3, 9, 3}, Rect{0, 0, 10, 7}, Rect{0, 0, 9, 8},
                           Rect{-1, 0, 9, 7}, Rect{0, -3, 9, 7}}) {
    int reports = 0;
    EXPECT_EQ(FindRecognitionLevel(image, rect, 3, 0, 0, [&reports](int32_t) { ++reports; }), 0);
    EXPECT_EQ(reports, 0);
  }
}

TEST(FindRecognitionLevel, AFlatImageGivesTheLevelAboveItsOwn) {
  for (int v : {0, 1, 7, 128, 253}) {
    EXPECT_EQ(Level(Bitmap(100, 100, Grey(static_cast<uint8_t>(v)))), v + 1) << v;
  }
  EXPECT_EQ(Level(Bitmap(2, 2, Grey(60))), 61);
}

TEST(FindRecognitionLevel, TheValleyIsTheFirstEmptyLevelAfterTheBackgroundPeak) {
  // 1000 pixels at 10, 100 at 200: split (1000 x 11 + 100 x 201) div 1100 = 28.
  EXPECT_EQ(Level(Histogram({{10, 1000}, {200, 100}})), 11);
  // Between the peaks the lowest count wins, the lowest level of equal ones.
  EXPECT_EQ(Level(Histogram({{10, 1000}, {11, 50}, {12, 20}, {13, 20}, {14, 30}, {200, 100}})), 15);
  EXPECT_EQ(Level(Histogram({{10, 1000}, {11, 50}, {12, 20}, {13, 20}, {14, 30}, {15, 500}})), 12);
}

TEST(FindRecognitionLevel, EqualPeaksResolveTowardTheLowerLevel) {
  // Two equal counts below the split: the lower one is the peak, so the
  // valley is the empty level just above it.
  EXPECT_EQ(Level(Histogram({{20, 500}, {40, 500}, {220, 400}})), 21);
}

TEST(FindRecognitionLevel, AFixedLevelIsTheSplit) {
  // Computed split (100 x 11 + 1000 x 61 + 50 x 201) div 1150 = 62: peaks 60
  // and 200, valley 61. A fixed split of 30 makes 10 the lower peak and 60
  // the upper one.
  const Bitmap image = Histogram({{10, 100}, {60, 1000}, {200, 50}});
  EXPECT_EQ(Level(image), 61);
  EXPECT_EQ(Level(image, 3, 30), 11);
  EXPECT_EQ(Level(image, 3, 62), 61);
  // At or above the highest level the upper range is empty; its start,
  // split + 1, stands as the upper peak.
  const Bitmap dense = Histogram({{60, 1000}, {61, 500}, {62, 400}});
  EXPECT_EQ(Level(dense, 3, 61), 62);
  EXPECT_EQ(Level(dense, 3, 62), 63);
  EXPECT_EQ(Level(dense, 3, 100), 63);
  EXPECT_EQ(Level(image, 3, 254), 61);
}

TEST(FindRecognitionLevel, NoLevelAboveTheSplitSearchesUpToTheTopOfTheScale) {
  // A split of 255 puts the upper peak at 255, as a split of 254 does,
  // instead of wrapping to level 0 and searching the whole scale.
  const Bitmap image = Histogram({{10, 100}, {60, 1000}, {200, 50}});
  EXPECT_EQ(Level(image, 3, 255), 61);
  // Every pixel at 255 weighs 256 in the mean: the split is the top, not 0.
  EXPECT_EQ(Level(Bitmap(20, 20, Grey(255))), 255);
  // A weighted mean of 255 from levels 254 and 255.
  EXPECT_EQ(Level(Histogram({{254, 300}, {255, 100}})), 255);
  EXPECT_EQ(Level(Bitmap(20, 20, Grey(254))), 255);
}

TEST(FindRecognitionLevel, ChannelsZeroToTwoAreBlueGreenRedAndTheRestTheMean) {
  const Bitmap image(30, 20, Bgr{20, 40, 90});
  const struct {
    uint8_t Channel;
    uint8_t Level;
  } cases[] = {{0, 21}, {1, 41}, {2, 91}, {3, 51}, {4, 51}, {255, 51}};
  for (const auto& c : cases) EXPECT_EQ(Level(image, c.Channel), c.Level) << int(c.Channel);
  // The mean is truncated: blue 1, green 1, red 0 counts at level 0.
  EXPECT_EQ(Level(Bitmap(5, 5, Bgr{1, 1, 0})), 1);
  EXPECT_EQ(Level(Bitmap(5, 5, Bgr{2, 2, 1})), 2);
}

TEST(FindRecognitionLevel, SmoothingWidensTheBackgroundPeak) {
  const Bitmap image = Histogram({{10, 1000}, {200, 100}});
  const struct {
    uint8_t Smoothing;
    uint8_t Level;
  } cases[] = {{0, 11}, {3, 12}, {5, 13}, {255, 13}};
  for (const auto& c : cases)
    EXPECT_EQ(Level(image, 3, 0, c.Smoothing), c.Level) << int(c.Smoothing);
}

TEST(FindRecognitionLevel, OnlyTheRectangleIsCounted) {
  Bitmap image(40, 40, Grey(100));
  for (int32_t y = 10; y <= 19; ++y) {
    for (int32_t x = 5; x <= 14; ++x) image.SetPixel(x, y, Grey(30));
  }
  EXPECT_EQ(FindRecognitionLevel(image, {5, 10, 14, 19}, 3, 0, 0, {}), 31);
  EXPECT_EQ(FindRecognitionLevel(image, {4, 10, 14, 19}, 3, 0, 0, {}), 31);
  EXPECT_EQ(FindRecognitionLevel(image, {20, 20, 39, 39}, 3, 0, 0, {}), 101);
}

// The level found the plain way: one Add per pixel of the rectangle, the
// channel's byte or the truncated mean, for a split below 255.
uint8_t PlainLevel(const Bitmap& image, const Rect& rect, uint8_t channel) {
  KveltHistograms::TKvThresholdHistogram histogram;
  for (int32_t y = rect.Top; y <= rect.Bottom; ++y) {
    for (int32_t x = rect.Left; x <= rect.Right; ++x) {
      const Bgr p = image.Pixel(x, y);
      const uint8_t bytes[3] = {p.Blue, p.Green, p.Red};
      histogram.Add(channel < 3 ? bytes[channel] : uint8_t((p.Blue + p.Green + p.Red) / 3));
    }
  }
  const uint8_t low = histogram.FirstLevel();
  const uint8_t high = histogram.LastLevel();
  const uint32_t split = histogram.MeanLevel(low, high);
  EXPECT_LT(split, 255u);
  return histogram.MinLevel(histogram.MaxLevel(low, uint8_t(split)),
                            histogram.MaxLevel(uint8_t(split + 1), high));
}

TEST(FindRecognitionLevel, CountsAsThePlainPixelByPixelHistogramDoes) {
  std::mt19937 random(7);
  const auto draw = [&random](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  for (int round = 0; round < 200; ++round) {
    // A dark background of a few levels, or of one level in every other
    // round (runs of equal levels are counted at once), with brighter blobs
    // of pixels.
    Bitmap image(draw(2, 40), draw(2, 30));
    const bool flat = round % 2 == 0;
    for (int32_t y = 0; y < image.Height(); ++y) {
      for (int32_t x = 0; x < image.Width(); ++x) {
        const bool seed = draw(0, 9) == 0;
        const auto byte = [&] { return uint8_t(seed ? draw(60, 250) : flat ? 6 : draw(0, 12)); };
        image.SetPixel(x, y, Bgr{byte(), byte(), byte()});
      }
    }
    const int32_t left = draw(0, image.Width() - 2);
    const int32_t top = draw(0, image.Height() - 2);
    const Rect rect{left, top, draw(left + 1, image.Width() - 1),
                    draw(top + 1, image.Height() - 1)};
    const auto channel = uint8_t(draw(0, 3));
    EXPECT_EQ(FindRecognitionLevel(image, rect, channel, 0, 0, {}),
              PlainLevel(image, rect, channel))
        << "round " << round;
  }
}

TEST(FindRecognitionLevel, ReportsEachCountedRowAsAShareOfTheWholeHeight) {
  std::vector<int32_t> reports;
  const auto record = [&reports](int32_t per) { reports.push_back(per); };
  FindRecognitionLevel(Bitmap(7, 4), {0, 0, 6, 3}, 3, 0, 0, record);
  EXPECT_EQ(reports, (std::vector<int32_t>{0, 25, 50, 75}));

  reports.clear();
  FindRecognitionLevel(Bitmap(3, 400), {0, 100, 2, 199}, 3, 0, 0, record);
  ASSERT_EQ(reports.size(), 100u);
  EXPECT_EQ(reports.front(), 25);
  EXPECT_EQ(reports.back(), 49);

  reports.clear();
  FindRecognitionLevel(Bitmap(3, 3), {0, 0, 2, 2}, 3, 0, 0, record);
  EXPECT_EQ(reports, (std::vector<int32_t>{0, 33, 66}));
}

TEST(FindRecognitionLevel, TheWindowsMethodMovesItsProgressBar) {
  TForm1 form;
  std::vector<int> shown;
  QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged,
                   [&shown](int value) { shown.push_back(value); });
  const Bitmap image(7, 4, Grey(40));
  EXPECT_EQ(form.FindRecognitionLevel(image, Whole(image), 3, 0, 0), 41);
  // 0 is the bar's position already.
  EXPECT_EQ(shown, (std::vector<int>{25, 50, 75}));
  shown.clear();
  EXPECT_EQ(form.FindRecognitionLevel(image, Rect{0, 0, 7, 3}, 3, 0, 0), 0);
  EXPECT_TRUE(shown.empty());
}

}  // namespace

TEST(FindRecognitionLevel, TheHistogramInBandsEqualsOnePass) {
  // Bands of rows count into histograms of their own, summed at the end; the
  // counts and the row reports must be those of one pass, for rectangles of
  // heights that are no multiple of the bands and of two rows.
  std::mt19937 rng(16);
  const struct {
    int32_t Width, Height;
    Rect Counted;
  } cases[] = {{23, 101, {0, 0, 22, 100}}, {40, 37, {3, 5, 30, 33}}, {9, 64, {0, 1, 8, 62}},
               {5, 2, {0, 0, 4, 1}},       {17, 9, {2, 3, 16, 4}},   {2, 30, {0, 0, 1, 29}}};
  for (const auto& c : cases)
    for (const uint8_t channel : {uint8_t{0}, uint8_t{3}}) {
      SCOPED_TRACE(testing::Message()
                   << c.Width << " x " << c.Height << ", channel " << int(channel));
      Bitmap image(c.Width, c.Height);
      for (int32_t y = 0; y < c.Height; ++y)
        for (int32_t x = 0; x < c.Width; ++x)
          image.SetPixel(
              x, y,
              rng() % 3 == 0 ? Grey(200) : Bgr{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())});
      std::vector<int32_t> oneReports, bandReports;
      const auto one = RecognitionHistogram(
          image, c.Counted, channel, [&](int32_t p) { oneReports.push_back(p); }, 1);
      const auto banded = RecognitionHistogram(
          image, c.Counted, channel, [&](int32_t p) { bandReports.push_back(p); }, 8);
      EXPECT_EQ(banded.Counts, one.Counts);
      EXPECT_EQ(bandReports, oneReports);
      EXPECT_EQ(oneReports.size(), size_t(c.Counted.Bottom - c.Counted.Top + 1));
    }
}
