#include "platform/image/Rotate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "platform/image/CubicKernel.h"

namespace platform {
namespace {

// Turns by k quarter turns counter-clockwise, k = 1, 2 or 3, moving pixels.
void QuarterTurn(Bitmap& image, int k) {
  const int32_t w = image.Width();
  const int32_t h = image.Height();
  Bitmap result = k == 2 ? Bitmap(w, h) : Bitmap(h, w);
  for (int32_t y = 0; y < result.Height(); ++y) {
    uint8_t* out = result.ScanLine(y);
    for (int32_t x = 0; x < result.Width(); ++x, out += 3) {
      // Where the new pixel (x, y) comes from in the old image.
      int32_t sx = 0, sy = 0;
      if (k == 1) {
        sx = w - 1 - y;
        sy = x;
      } else if (k == 2) {
        sx = w - 1 - x;
        sy = h - 1 - y;
      } else {
        sx = y;
        sy = h - 1 - x;
      }
      std::memcpy(out, image.ScanLine(sy) + static_cast<size_t>(sx) * 3, 3);
    }
  }
  image = std::move(result);
}

// The side of the turned bitmap for an exact extent, rounded up.
int32_t TurnedSide(double extent) {
  const double side = std::max(1.0, std::ceil(extent - 1e-6));
  if (side > std::numeric_limits<int32_t>::max()) {
    throw std::runtime_error("Rotate: the turned picture is too large");
  }
  return static_cast<int32_t>(side);
}

// The four cubic weights of the taps at -1, 0, 1, 2 for a sample lying a
// fraction t past tap 0, tabulated at 1/kSteps of a pixel.
constexpr int kSteps = 256;
using Weights = std::array<float, 4>;

const std::vector<Weights>& WeightTable() {
  static const std::vector<Weights> table = [] {
    std::vector<Weights> t(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i) {
      const double f = static_cast<double>(i) / kSteps;
      std::array<double, 4> w{};
      double sum = 0;
      for (int tap = 0; tap < 4; ++tap) sum += w[tap] = CubicWeight(f - (tap - 1));
      for (int tap = 0; tap < 4; ++tap) t[i][tap] = static_cast<float>(w[tap] / sum);
    }
    return t;
  }();
  return table;
}

// The old image with a frame of background wide enough that every 4 x 4
// neighbourhood touching the image lies inside it.
constexpr int32_t kFrame = 3;

Bitmap Framed(const Bitmap& image, Bgr background) {
  Bitmap framed(image.Width() + 2 * kFrame, image.Height() + 2 * kFrame, background);
  for (int32_t y = 0; y < image.Height(); ++y) {
    std::memcpy(framed.ScanLine(y + kFrame) + static_cast<size_t>(kFrame) * 3, image.ScanLine(y),
                image.RowBytes());
  }
  return framed;
}

uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

void TurnBicubic(Bitmap& image, double degrees, Bgr background) {
  const int32_t w = image.Width();
  const int32_t h = image.Height();
  if (w == 0 || h == 0) return;
  const double radians = degrees * (std::numbers::pi / 180.0);
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  Bitmap result(TurnedSide(w * std::fabs(c) + h * std::fabs(s)),
                TurnedSide(w * std::fabs(s) + h * std::fabs(c)), background);
  const Bitmap framed = Framed(image, background);
  const std::vector<Weights>& table = WeightTable();
  const double oldCx = (w - 1) / 2.0, oldCy = (h - 1) / 2.0;
  const double newCx = (result.Width() - 1) / 2.0, newCy = (result.Height() - 1) / 2.0;

  for (int32_t y = 0; y < result.Height(); ++y) {
    const double dy = y - newCy;
    uint8_t* out = result.ScanLine(y);
    for (int32_t x = 0; x < result.Width(); ++x, out += 3) {
      // The new pixel's centre turned back by the angle (y grows downward).
      const double dx = x - newCx;
      const double sx = oldCx + dx * c - dy * s;
      const double sy = oldCy + dx * s + dy * c;
      const double fx = std::floor(sx), fy = std::floor(sy);
      // Neighbourhoods that miss the image see only background.
      if (fx < -2 || fx > w || fy < -2 || fy > h) continue;
      const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
      const Weights& wx = table[static_cast<int>((sx - fx) * kSteps + 0.5)];
      const Weights& wy = table[static_cast<int>((sy - fy) * kSteps + 0.5)];
      float sum[3] = {0, 0, 0};
      for (int j = 0; j < 4; ++j) {
        const uint8_t* p =
            framed.ScanLine(iy - 1 + j + kFrame) + static_cast<size_t>(ix - 1 + kFrame) * 3;
        for (int ch = 0; ch < 3; ++ch) {
          const float across =
              wx[0] * p[ch] + wx[1] * p[ch + 3] + wx[2] * p[ch + 6] + wx[3] * p[ch + 9];
          sum[ch] += wy[j] * across;
        }
      }
      for (int ch = 0; ch < 3; ++ch) out[ch] = ToByte(sum[ch]);
    }
  }
  image = std::move(result);
}

}  // namespace

void Rotate(Bitmap& image, double angleDegrees, Bgr background) {
  if (!std::isfinite(angleDegrees)) {
    throw std::runtime_error("Rotate: the angle is not a finite number");
  }
  // fmod is exact, so 450 and -270 reduce to exactly 90.
  double turn = std::fmod(angleDegrees, 360.0);
  if (turn < 0) turn += 360.0;
  if (turn >= 360.0) turn = 0;  // a tiny negative angle rounds up to 360
  if (turn == 0) return;
  if (turn == 90 || turn == 180 || turn == 270) {
    QuarterTurn(image, static_cast<int>(turn / 90));
    return;
  }
  TurnBicubic(image, turn, background);
}

}  // namespace platform
