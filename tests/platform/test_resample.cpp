/*
 * Checks ResampleBicubic against results that need no arithmetic to predict. A flat colour stays
 * flat at any size, and checkerboards finer than the target pixels average to mid grey. A
 * same-size call copies, and a step edge stays centred. Tiny, zero and negative sizes behave as
 * shown.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/image/Bitmap.h"
#include "platform/image/Resample.h"

using platform::Bgr;
using platform::Bitmap;
using platform::ResampleBicubic;

namespace {

// Squares alternate by the parity of their column index plus row index. With square 2, pixel (2,
// 0) has indices 1 and 0, whose sum is odd, so it is white.
Bitmap Checkerboard(int32_t width, int32_t height, int32_t square) {
  Bitmap b(width, height, platform::kBlack);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if ((x / square + y / square) % 2) b.SetPixel(x, y, platform::kWhite);
  return b;
}

}  // namespace

TEST(ResampleBicubic, FlatColourStaysFlat) {
  const Bgr colour{12, 130, 250};
  // Covers enlarging, shrinking to one pixel, single rows and single columns, the source size
  // itself and one pixel less each way.
  const struct { int32_t w, h; } sizes[] = {{5, 4}, {100, 50}, {1, 1}, {37, 1}, {1, 23}, {36, 22}};
  for (const auto& s : sizes) {
    EXPECT_EQ(ResampleBicubic(Bitmap(37, 23, colour), s.w, s.h), Bitmap(s.w, s.h, colour))
        << s.w << "x" << s.h;
  }
}

TEST(ResampleBicubic, FinePatternsAverageToGreyWithoutAliasing) {
  const struct {
    int32_t square, w, h;
  } cases[] = {{1, 16, 16}, {1, 13, 9}, {1, 5, 7}, {2, 8, 8}, {2, 11, 6}};
  for (const auto& c : cases) {
    // Shrinking 64 pixels of a one-pixel board to 16 puts four black-white pairs under each target
    // pixel, so each should settle near 127.5 rather than show a pattern.
    const Bitmap b = ResampleBicubic(Checkerboard(64, 64, c.square), c.w, c.h);
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x) {
        const Bgr p = b.Pixel(x, y);
        EXPECT_NEAR(p.Green, 127.5, 4)
            << c.square << " to " << c.w << "x" << c.h << " at " << x << "," << y;
        // Black and white have equal channels, so every result pixel must stay grey with all three
        // channels equal.
        EXPECT_TRUE(p.Blue == p.Green && p.Red == p.Green);
      }
  }
}

TEST(ResampleBicubic, SameSizeIsACopyAndAnEdgeStaysInPlace) {
  Bitmap numbered(6, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x)
      numbered.SetPixel(x, y, Bgr{static_cast<uint8_t>(40 * x), static_cast<uint8_t>(60 * y), 7});
  EXPECT_EQ(ResampleBicubic(numbered, 6, 4), numbered);

  // Black left half, white right half, reduced tenfold: the edge stays in the
  // middle, the two pixels beside it mirror each other.
  Bitmap edge(100, 10, platform::kBlack);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 50; x < 100; ++x) edge.SetPixel(x, y, platform::kWhite);
  // Each result pixel covers ten source columns, so the edge at column 50 falls between result
  // pixels 4 and 5.
  const Bitmap small = ResampleBicubic(edge, 10, 1);
  for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(small.Pixel(x, 0).Green, 0) << x;
  for (int32_t x = 7; x < 10; ++x) EXPECT_EQ(small.Pixel(x, 0).Green, 255) << x;
  EXPECT_NEAR(small.Pixel(4, 0).Green + small.Pixel(5, 0).Green, 255, 1);
  EXPECT_LT(small.Pixel(4, 0).Green, 64);
}

TEST(ResampleBicubic, TinyInputsAndSizes) {
  const Bgr c{1, 2, 3};
  EXPECT_EQ(ResampleBicubic(Bitmap(1, 1, c), 3, 2), Bitmap(3, 2, c));
  EXPECT_EQ(ResampleBicubic(Bitmap(50, 1, c), 7, 1), Bitmap(7, 1, c));
  EXPECT_EQ(ResampleBicubic(Bitmap(1, 50, c), 1, 3), Bitmap(1, 3, c));
  EXPECT_EQ(ResampleBicubic(Bitmap(1000, 2, c), 1, 1), Bitmap(1, 1, c));
  // A zero target width is accepted, and the requested height is kept.
  const Bitmap none = ResampleBicubic(Bitmap(5, 5, c), 0, 4);
  EXPECT_EQ(none.Width(), 0);
  EXPECT_EQ(none.Height(), 4);
  EXPECT_EQ(ResampleBicubic(Bitmap(0, 0), 0, 0).ByteCount(), 0u);
}

TEST(ResampleBicubic, BadSizesAreErrors) {
  EXPECT_THROW(ResampleBicubic(Bitmap(5, 5), -1, 3), std::runtime_error);
  EXPECT_THROW(ResampleBicubic(Bitmap(5, 5), 3, -1), std::runtime_error);
  EXPECT_THROW(ResampleBicubic(Bitmap(0, 5), 3, 3), std::runtime_error);
}
