/*
 * Checks platform::Rotate, which turns a bitmap in place by any angle and grows it to hold the
 * whole turned picture. Multiples of 90 must be exact pixel moves. Other angles must match
 * PlainTurn byte for byte; PlainTurn maps every new pixel back into the old image. Forward,
 * DarkMass and ExpectedSide let the content tests check positions, lost darkness and the new
 * sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/image/Bitmap.h"
#include "platform/image/CubicKernel.h"
#include "platform/image/Geometry.h"
#include "platform/image/Rotate.h"
#include "tests/platform/TestImages.h"

using platform::Bgr;
using platform::Bitmap;
using platform::kBlack;
using platform::kWhite;
using test_images::Numbered;

namespace {

// Takes the bitmap by value, so callers keep their original and can compare against it.
Bitmap Turned(Bitmap b, double degrees, Bgr background = kWhite) {
  platform::Rotate(b, degrees, background);
  return b;
}

// Where the old pixel (x, y) lands, as a position in the new image, for a
// turn counter-clockwise on the screen (y grows downward) about the centres.
struct Position {
  double X, Y;
};
// Offsets from the old centre are turned and added to the new centre. With y downward, a positive
// angle moves the point (1, 0) right of centre to (cos a, -sin a), that is, upward.
Position Forward(const Bitmap& from, const Bitmap& to, double degrees, int32_t x, int32_t y) {
  const double a = degrees * std::numbers::pi / 180;
  const double dx = x - (from.Width() - 1) / 2.0, dy = y - (from.Height() - 1) / 2.0;
  return {(to.Width() - 1) / 2.0 + dx * std::cos(a) + dy * std::sin(a),
          (to.Height() - 1) / 2.0 - dx * std::sin(a) + dy * std::cos(a)};
}

// Darkness against white, summed over all bytes, in pixel units.
double DarkMass(const Bitmap& b) {
  double sum = 0;
  for (size_t i = 0; i < b.ByteCount(); ++i) sum += 255 - b.Data()[i];
  // Each byte contributes its distance from white, so a black pixel adds 3 * 255 and counts as 1,
  // and a white one counts as 0.
  return sum / (3 * 255);
}

int32_t ExpectedSide(double extent) {
  // The 1e-6 slack keeps rounding noise from adding a row. A 1 x 1 image turned by 90 degrees has
  // an extent of 1 plus about 6e-17, which still gives side 1, while 45 degrees gives 1.414 and
  // side 2.
  return static_cast<int32_t>(std::ceil(extent - 1e-6));
}

// The bicubic turn as plainly as it can be put: every pixel of the new image
// interpolated, channel by channel, from the old image extended by the
// background, with the same weight table and float arithmetic.
Bitmap PlainTurn(const Bitmap& image, double degrees, Bgr background) {
  constexpr int kSteps = 256;
  // One row per 1/256 of a pixel offset, with 257 rows so that an offset rounding up to a whole
  // step still has an entry. Each row holds the taps at distances t + 1, t, t - 1 and t - 2,
  // normalised to sum to 1.
  std::vector<std::array<float, 4>> table(kSteps + 1);
  for (int i = 0; i <= kSteps; ++i) {
    double w[4], sum = 0;
    for (int tap = 0; tap < 4; ++tap)
      sum += w[tap] = platform::CubicWeight(static_cast<double>(i) / kSteps - (tap - 1));
    for (int tap = 0; tap < 4; ++tap) table[i][tap] = static_cast<float>(w[tap] / sum);
  }
  const int32_t w = image.Width(), h = image.Height();
  const double radians = degrees * (std::numbers::pi / 180.0);
  const double c = std::cos(radians), s = std::sin(radians);
  // The bounding box of the turned rectangle: 40 x 20 at 30 degrees gives 34.64 + 10 = 44.64, so
  // width 45, and 20 + 17.32 = 37.32, so height 38.
  Bitmap result(ExpectedSide(w * std::fabs(c) + h * std::fabs(s)),
                ExpectedSide(w * std::fabs(s) + h * std::fabs(c)), background);
  // Outside the old image every read gives the background's channel (0 blue, 1 green, 2 red), so
  // pixels near the picture's border blend into the background.
  const auto byteAt = [&](int32_t x, int32_t y, int ch) -> uint8_t {
    if (x < 0 || y < 0 || x >= w || y >= h)
      return ch == 0 ? background.Blue : ch == 1 ? background.Green : background.Red;
    return image.ScanLine(y)[3 * x + ch];
  };
  const double oldCx = (w - 1) / 2.0, oldCy = (h - 1) / 2.0;
  const double newCx = (result.Width() - 1) / 2.0, newCy = (result.Height() - 1) / 2.0;
  for (int32_t y = 0; y < result.Height(); ++y)
    for (int32_t x = 0; x < result.Width(); ++x) {
      const double dx = x - newCx, dy = y - newCy;
      // Turns each new pixel's offset back by the angle, the inverse of Forward, to find where it
      // samples the old image.
      const double sx = oldCx + dx * c - dy * s;
      const double sy = oldCy + dx * s + dy * c;
      const double fx = std::floor(sx), fy = std::floor(sy);
      // The fraction is rounded to the nearest 1/256 step, so a fraction above 255.5/256 picks row
      // 256.
      const auto& wx = table[static_cast<int>((sx - fx) * kSteps + 0.5)];
      const auto& wy = table[static_cast<int>((sy - fy) * kSteps + 0.5)];
      const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
      for (int ch = 0; ch < 3; ++ch) {
        float sum = 0;
        for (int j = 0; j < 4; ++j) {
          const int32_t row = iy - 1 + j;
          sum += wy[j] * (wx[0] * byteAt(ix - 1, row, ch) + wx[1] * byteAt(ix, row, ch) +
                          wx[2] * byteAt(ix + 1, row, ch) + wx[3] * byteAt(ix + 2, row, ch));
        }
        // Adding 0.5 before the clamp and truncation rounds to nearest. The clamp catches sums
        // outside 0 to 255.
        result.ScanLine(y)[3 * x + ch] = static_cast<uint8_t>(std::clamp(sum + 0.5f, 0.0f, 255.0f));
      }
    }
  return result;
}

}  // namespace

// Each case names the pixel move its angle must make. 450 and -270 reduce to a left quarter turn,
// -90 and -450 to a right one, and 360 and -720 to none. Sides swap only on quarter turns.
TEST(Rotate, MultiplesOf90AreExactQuarterTurns) {
  // Where the old pixel (x, y) of a w x h image goes.
  using Move = std::function<platform::Point(int32_t x, int32_t y, int32_t w, int32_t h)>;
  const Move none = [](int32_t x, int32_t y, int32_t, int32_t) { return platform::Point{x, y}; };
  // Counter-clockwise: the top-right corner becomes the top-left one.
  const Move left = [](int32_t x, int32_t y, int32_t w, int32_t) {
    // With w = 5, the top-right pixel (4, 0) goes to (0, 0), and the top-left (0, 0) goes to (0,
    // 4), the bottom-left of the 3 x 5 result.
    return platform::Point{y, w - 1 - x};
  };
  const Move half = [](int32_t x, int32_t y, int32_t w, int32_t h) {
    return platform::Point{w - 1 - x, h - 1 - y};
  };
  // Clockwise: the top-left corner becomes the top-right one.
  const Move right = [](int32_t x, int32_t y, int32_t, int32_t h) {
    return platform::Point{h - 1 - y, x};
  };
  const struct {
    double degrees;
    const Move& move;
    bool swapsSides;
  } cases[] = {
      {0, none, false},   {360, none, false}, {-720, none, false}, {90, left, true},
      {450, left, true},  {-270, left, true}, {180, half, false},  {-180, half, false},
      {540, half, false}, {270, right, true}, {-90, right, true},  {-450, right, true},
  };
  const Bitmap original = Numbered(5, 3);
  for (const auto& c : cases) {
    const Bitmap b = Turned(original, c.degrees, Bgr{1, 2, 3});
    ASSERT_EQ(b.Width(), c.swapsSides ? 3 : 5) << c.degrees;
    ASSERT_EQ(b.Height(), c.swapsSides ? 5 : 3) << c.degrees;
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        const platform::Point p = c.move(x, y, 5, 3);
        EXPECT_EQ(b.Pixel(p.X, p.Y), original.Pixel(x, y)) << c.degrees << " at " << x << "," << y;
      }
  }
}

TEST(Rotate, QuarterTurnsComposeToIdentity) {
  const Bitmap original = Numbered(7, 4);
  Bitmap b = original;
  for (int i = 0; i < 4; ++i) platform::Rotate(b, 90, kWhite);
  EXPECT_EQ(b, original);
  platform::Rotate(b, -90, kWhite);
  platform::Rotate(b, 90, kWhite);
  EXPECT_EQ(b, original);
  platform::Rotate(b, 180, kWhite);
  platform::Rotate(b, 180, kWhite);
  EXPECT_EQ(b, original);
}

TEST(Rotate, AnglesAreTakenModulo360) {
  const Bitmap original = Numbered(9, 5);
  // 390 and -330 reduce to 30, and -45 reduces to 315. The results must agree to the byte, not
  // merely look alike.
  EXPECT_EQ(Turned(original, 390), Turned(original, 30));
  EXPECT_EQ(Turned(original, -330), Turned(original, 30));
  EXPECT_EQ(Turned(original, -45), Turned(original, 315));
}

TEST(Rotate, TurnedPictureKeepsItsWholeContent) {
  // Dark objects that touch every edge of their bitmap: the worst case for
  // losing pixels at the border of the turned picture.
  const int32_t w = 41, h = 17;
  Bitmap solid(w, h, kBlack);
  Bitmap ell(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (x < w / 3 || y > 2 * h / 3) ell.SetPixel(x, y, kBlack);
  Bitmap disc(31, 31);
  // The + 2 admits points such as (0, 14), at squared distance 226, so the disc touches each edge
  // along three pixels rather than one.
  for (int32_t y = 0; y < 31; ++y)
    for (int32_t x = 0; x < 31; ++x)
      if ((x - 15) * (x - 15) + (y - 15) * (y - 15) <= 15 * 15 + 2) disc.SetPixel(x, y, kBlack);

  for (const Bitmap* object : {&solid, &ell, &disc}) {
    for (const double degrees : {30.0, 45.0, -60.0, 10.0, 135.5}) {
      SCOPED_TRACE(::testing::Message()
                   << object->Width() << "x" << object->Height() << " by " << degrees);
      const Bitmap b = Turned(*object, degrees);
      const double a = degrees * std::numbers::pi / 180;
      const double ow = object->Width(), oh = object->Height();
      EXPECT_EQ(b.Width(), ExpectedSide(ow * std::fabs(std::cos(a)) + oh * std::fabs(std::sin(a))));
      EXPECT_EQ(b.Height(),
                ExpectedSide(ow * std::fabs(std::sin(a)) + oh * std::fabs(std::cos(a))));
      // Darkness may spread over more pixels, but its total must stay within 1 %, so no content is
      // cut off or faded.
      EXPECT_NEAR(DarkMass(b), DarkMass(*object), 0.01 * DarkMass(*object));
      // Every dark pixel lands inside the new image, on or next to a dark pixel.
      for (int32_t y = 0; y < object->Height(); ++y)
        for (int32_t x = 0; x < object->Width(); ++x) {
          if (object->Pixel(x, y) != kBlack) continue;
          const Position p = Forward(*object, b, degrees, x, y);
          // The old pixel's forward position is rounded to the nearest new pixel. The 3 x 3
          // neighbourhood around it, clipped to the image, must hold a pixel darker than mid grey.
          const int32_t px = static_cast<int32_t>(std::lround(p.X));
          const int32_t py = static_cast<int32_t>(std::lround(p.Y));
          ASSERT_TRUE(px >= 0 && py >= 0 && px < b.Width() && py < b.Height()) << x << "," << y;
          int darkest = 255;
          for (int32_t ny = std::max(0, py - 1); ny <= std::min(b.Height() - 1, py + 1); ++ny)
            for (int32_t nx = std::max(0, px - 1); nx <= std::min(b.Width() - 1, px + 1); ++nx)
              darkest = std::min(darkest, int{b.Pixel(nx, ny).Green});
          EXPECT_LT(darkest, 128) << x << "," << y;
        }
    }
  }
}

TEST(Rotate, EdgesAreAntialiasedAndTheUncoveredAreaIsBackground) {
  const Bgr background{10, 200, 30};
  const Bitmap b = Turned(Bitmap(40, 20, kBlack), 30, background);
  EXPECT_EQ(b.Pixel(0, 0), background);
  EXPECT_EQ(b.Pixel(b.Width() - 1, 0), background);
  EXPECT_EQ(b.Pixel(0, b.Height() - 1), background);
  EXPECT_EQ(b.Pixel(b.Width() - 1, b.Height() - 1), background);
  EXPECT_EQ(b.Pixel(b.Width() / 2, b.Height() / 2), kBlack);
  // Along the slanted border the pixels take intermediate values: green
  // between the black of the picture and the 200 of the background.
  int blended = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      blended += b.Pixel(x, y).Green > 20 && b.Pixel(x, y).Green < 180;
  // More than 60 blended pixels, half the 120-pixel perimeter of the picture, shows that the
  // border is smoothed rather than stepped.
  EXPECT_GT(blended, 2 * (40 + 20) / 2);
}

TEST(Rotate, TinyImagesAndImagesWithoutPixels) {
  struct Case {
    int32_t w, h;
    double degrees;
    int32_t newW, newH;
  };
  // 7 x 1 at 30 degrees gives 6.06 + 0.5 and 3.5 + 0.87, so 7 x 5. A turn of 1e-9 degrees leaves 2
  // x 1 because the slack absorbs the tiny extent. Empty images stay empty, with the sides swapped
  // at 90.
  const Case cases[] = {
      {1, 1, 30, 2, 2},  {1, 1, 90, 1, 1}, {1, 1, 45, 2, 2}, {7, 1, 90, 1, 7}, {7, 1, 30, 7, 5},
      {1, 7, -30, 5, 7}, {0, 0, 30, 0, 0}, {0, 3, 90, 3, 0}, {3, 0, 30, 3, 0}, {2, 1, 1e-9, 2, 1},
  };
  for (const Case& c : cases) {
    const Bitmap b = Turned(Bitmap(c.w, c.h, kBlack), c.degrees);
    EXPECT_EQ(b.Width(), c.newW) << c.w << "x" << c.h << " by " << c.degrees;
    EXPECT_EQ(b.Height(), c.newH) << c.w << "x" << c.h << " by " << c.degrees;
  }
}

TEST(Rotate, BicubicTurnEqualsInterpolatingEveryPixel) {
  // Noise (content everywhere), an object on the background (whose
  // surroundings are left as background, not interpolated), background
  // only, and content at the very edges.
  std::mt19937 rng(3);
  Bitmap noise(23, 17);
  for (size_t i = 0; i < noise.ByteCount(); ++i) noise.Data()[i] = static_cast<uint8_t>(rng());
  const auto object = [&rng](Bgr background) {
    Bitmap b(37, 21, background);
    for (int32_t y = 0; y < 21; ++y)
      for (int32_t x = 0; x < 37; ++x)
        if ((x - 18) * (x - 18) * 4 + (y - 10) * (y - 10) * 13 < 1300) {
          const auto v = static_cast<uint8_t>(40 + rng() % 150);
          b.SetPixel(x, y, Bgr{v, static_cast<uint8_t>(v + 9), static_cast<uint8_t>(v / 2)});
        }
    return b;
  };
  Bitmap corners(9, 6, kWhite);
  corners.SetPixel(0, 0, kBlack);
  corners.SetPixel(8, 5, Bgr{1, 254, 3});
  const Bgr odd{10, 200, 30};
  const struct {
    const char* what;
    Bitmap image;
    Bgr background;
  } cases[] = {
      {"noise", noise, kWhite},
      {"object on white", object(kWhite), kWhite},
      {"object on black", object(kBlack), kBlack},
      {"object, odd background", object(odd), odd},
      {"background only", Bitmap(12, 7, odd), odd},
      {"corners", corners, kWhite},
      {"one pixel", Bitmap(1, 1, kBlack), kWhite},
  };
  // The angles avoid exact multiples of 90, and 89.999 falls just short of one. The comparison is
  // exact, so the turn must use the same weights and float order as PlainTurn.
  for (const auto& c : cases)
    for (const double degrees : {0.5, 13.7, 45.0, 89.999, 91.5, 135.0, 200.25, -33.3, 359.5}) {
      SCOPED_TRACE(::testing::Message() << c.what << " by " << degrees);
      ASSERT_EQ(Turned(c.image, degrees, c.background), PlainTurn(c.image, degrees, c.background));
    }
}

TEST(Rotate, NonFiniteAngleIsAnError) {
  Bitmap b(3, 3);
  EXPECT_THROW(platform::Rotate(b, std::numeric_limits<double>::quiet_NaN(), kWhite),
               std::runtime_error);
  EXPECT_THROW(platform::Rotate(b, std::numeric_limits<double>::infinity(), kWhite),
               std::runtime_error);
}
