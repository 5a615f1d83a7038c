// Negative, grey, the means of a row's pixels and the vertical flip: the
// per-pixel and per-row operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/image/Bitmap.h"
#include "platform/image/Flip.h"
#include "platform/image/Grey.h"
#include "platform/image/Negative.h"
#include "platform/image/RowMeans.h"
#include "tests/platform/TestImages.h"

using platform::Bgr;
using platform::Bitmap;
using test_images::Numbered;

TEST(Negative, EveryByteBecomes255MinusItself) {
  Bitmap b(3, 1);
  // Bgr is blue, green, red.
  b.SetPixel(0, 0, Bgr{0, 255, 1});
  b.SetPixel(1, 0, Bgr{128, 127, 254});
  b.SetPixel(2, 0, Bgr{10, 20, 30});
  platform::Negative(b);
  EXPECT_EQ(b.Pixel(0, 0), (Bgr{255, 0, 254}));
  EXPECT_EQ(b.Pixel(1, 0), (Bgr{127, 128, 1}));
  // 255-10, 255-20, 255-30.
  EXPECT_EQ(b.Pixel(2, 0), (Bgr{245, 235, 225}));
}

TEST(Negative, TwiceRestoresTheImageAndReportsEveryRow) {
  const Bitmap original = Numbered(5, 4);
  Bitmap b = original;
  std::vector<int32_t> reports;
  // Four rows, so one report after each: 25, 50, 75, 100.
  platform::Negative(b, [&](int32_t percent) { reports.push_back(percent); });
  EXPECT_EQ(reports, (std::vector<int32_t>{25, 50, 75, 100}));
  platform::Negative(b);
  EXPECT_EQ(b, original);
}

TEST(PixelOps, AMillionPixelsInRowBandsAsRowByRow) {
  // Large enough for the cores: the same pixels, and every row's report in
  // order on the calling thread.
  Bitmap image(1100, 1001);
  // Varied bytes, so a band processed at the wrong rows or offset would not match the reference.
  for (size_t i = 0; i < image.ByteCount(); ++i) image.Data()[i] = static_cast<uint8_t>(i * 7 % 251);
  for (const bool grey : {false, true}) {
    Bitmap banded = image;
    std::vector<int32_t> reports;
    bool elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    const auto onProgress = [&](int32_t percent) {
      reports.push_back(percent);
      // Records whether any report came from a thread other than the caller.
      elsewhere = elsewhere || std::this_thread::get_id() != caller;
    };
    if (grey)
      platform::ConvertToGrey(banded, onProgress);
    else
      platform::Negative(banded, onProgress);
    std::vector<int32_t> expected;
    Bitmap rowByRow = image;
    for (int32_t y = 0; y < image.Height(); ++y) {
      // Computed in int64_t; with 1001 rows, y=9 gives 1000/1001=0 and y=10 gives 1100/1001=1, so
      // values repeat and each row must still report once.
      expected.push_back(static_cast<int32_t>((int64_t{y} + 1) * 100 / image.Height()));
      Bitmap row(image.Width(), 1);
      // Each row is processed alone in a one-row bitmap to build the reference.
      std::copy_n(image.ScanLine(y), image.RowBytes(), row.Data());
      if (grey)
        platform::ConvertToGrey(row);
      else
        platform::Negative(row);
      std::copy_n(row.Data(), image.RowBytes(), rowByRow.ScanLine(y));
    }
    EXPECT_EQ(banded, rowByRow) << grey;
    EXPECT_EQ(reports, expected) << grey;
    EXPECT_FALSE(elsewhere);
  }
}

TEST(Grey, WeightedSumDividedBy100Truncated) {
  struct Case {
    Bgr in;
    uint8_t grey;
  };
  // Bgr is blue, green, red; grey = (21 red + 71 green + 8 blue) div 100.
  const Case cases[] = {
      {{0, 0, 255}, 53},                       // 5355 / 100
      {{0, 255, 0}, 181},                      // 18105 / 100
      {{255, 0, 0}, 20},                       // 2040 / 100
      {{255, 255, 255}, 255},                  // 25500 / 100, no overflow
      {{0, 0, 0}, 0},         {{0, 0, 4}, 0},  // 84 / 100 truncates to 0
      {{30, 20, 10}, 18},                      // 210 + 1420 + 240 = 1870
      {{1, 1, 99}, 21},                        // 2079 + 71 + 8 = 2158
      {{12, 0, 0}, 0},                         // 96 / 100
      {{0, 2, 0}, 1},                          // 142 / 100
  };
  Bitmap b(static_cast<int32_t>(std::size(cases)), 1);
  for (int32_t i = 0; i < b.Width(); ++i) b.SetPixel(i, 0, cases[i].in);
  std::vector<int32_t> reports;
  platform::ConvertToGrey(b, [&](int32_t percent) { reports.push_back(percent); });
  for (int32_t i = 0; i < b.Width(); ++i) {
    const uint8_t g = cases[i].grey;
    EXPECT_EQ(b.Pixel(i, 0), (Bgr{g, g, g})) << "case " << i;
  }
  // A single row, so the only report is 100.
  EXPECT_EQ(reports, (std::vector<int32_t>{100}));
}

TEST(RowMeans, EveryColourGivesItsTruncatedMeanAtEveryPlaceOfARow) {
  // Every colour once: rows of 65536 pixels, one row per red byte, so that
  // each colour is met in the blocks of sixteen as well as in the rest.
  Bitmap row(65536 + 5, 1);
  // 65541 pixels: x covers every blue and green pair once, and the last 5 wrap around to the
  // start.
  std::vector<uint8_t> means(static_cast<size_t>(row.Width()));
  for (int red = 0; red < 256; ++red) {
    for (int32_t x = 0; x < row.Width(); ++x)
      row.SetPixel(
          x, 0,
          Bgr{static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(red)});
    platform::RowMeans(row.ScanLine(0), row.Width(), means.data());
    for (int32_t x = 0; x < row.Width(); ++x)
      ASSERT_EQ(means[static_cast<size_t>(x)], ((x & 255) + ((x >> 8) & 255) + red) / 3)
          << "red " << red << ", pixel " << x;
  }
  // Widths below, at and above one block; nothing is written past the width.
  for (const int32_t width : {0, 1, 15, 16, 17, 33}) {
    // 99 is a sentinel; the byte at index width must stay unchanged, so width 0 checks out[0].
    std::vector<uint8_t> out(40, 99);
    platform::RowMeans(row.ScanLine(0), width, out.data());
    EXPECT_EQ(out[static_cast<size_t>(width)], 99) << width;
  }
}

TEST(FlipVertical, ReversesTheRowsAndLeavesColumns) {
  // Odd heights keep the middle row in place; even heights swap every row.
  for (const int32_t height : {1, 2, 5, 6}) {
    const Bitmap original = Numbered(4, height);
    Bitmap b = original;
    platform::FlipVertical(b);
    ASSERT_EQ(b.Width(), 4);
    ASSERT_EQ(b.Height(), height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(b.Pixel(x, y), original.Pixel(x, height - 1 - y)) << x << "," << y;
  }
}

TEST(PixelOps, ImagesWithoutPixelsAreLeftAlone) {
  // Zero width, zero height, or both.
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{0, 3}, std::pair{3, 0}}) {
    Bitmap b(w, h);
    platform::Negative(b);
    platform::ConvertToGrey(b);
    platform::FlipVertical(b);
    EXPECT_EQ(b.Width(), w);
    EXPECT_EQ(b.Height(), h);
  }
}
