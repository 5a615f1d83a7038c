#include "platform/image/Rotate.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "platform/image/CubicKernel.h"
#include "platform/image/Geometry.h"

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

// The old image as the interpolation reads it: four floats per pixel (blue,
// green, red, unused), in a frame of background wide enough that every 4 x 4
// neighbourhood touching the image lies inside it; and, for every pixel,
// whether the neighbourhood whose top-left pixel it is holds a pixel other
// than the background. Where it does not, every tap sees the background byte
// b of its channel, and the weights, which add up to 1 within float
// rounding, give b within 1e-4 (for every pair of rows of the weight table
// and every b): the background itself, which the result already holds.
class Neighbourhoods {
 public:
  static constexpr int32_t kFrame = 3;

  Neighbourhoods(const Bitmap& image, Bgr background)
      : width_(image.Width() + 2 * kFrame),
        height_(image.Height() + 2 * kFrame),
        pixels_(Index(width_, height_) * 4),
        content_(Index(width_, height_), 0) {
    const float fill[4] = {static_cast<float>(background.Blue),
                           static_cast<float>(background.Green), static_cast<float>(background.Red),
                           0};
    const auto fillRun = [&](int32_t x, int32_t y, int32_t count) {
      for (float* p = &pixels_[4 * Index(x, y)]; count-- > 0; p += 4) std::copy_n(fill, 4, p);
    };
    std::vector<uint8_t> differs(content_.size(), 0);
    for (int32_t y = 0; y < height_; ++y) {
      const int32_t row = y - kFrame;
      if (row < 0 || row >= image.Height()) {
        fillRun(0, y, width_);
        continue;
      }
      fillRun(0, y, kFrame);
      fillRun(width_ - kFrame, y, kFrame);
      const uint8_t* p = image.ScanLine(row);
      const size_t start = Index(kFrame, y);
      float* to = &pixels_[4 * start];
      uint8_t* differ = &differs[start];
      int32_t first = -1, last = -1;
      for (int32_t x = 0; x < image.Width(); ++x, p += 3, to += 4) {
        to[0] = p[0];
        to[1] = p[1];
        to[2] = p[2];
        differ[x] = p[0] != background.Blue || p[1] != background.Green || p[2] != background.Red;
        if (!differ[x]) continue;
        if (first < 0) first = x;
        last = x;
      }
      if (first < 0) continue;
      bounds_ = any_ ? Rect{std::min(bounds_.Left, first), bounds_.Top,
                            std::max(bounds_.Right, last), row}
                     : Rect{first, row, last, row};
      any_ = true;
    }
    // Four pixels across, then four such runs down.
    std::vector<uint8_t> across(content_.size(), 0);
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x + 3 < width_; ++x) {
        const size_t i = Index(x, y);
        across[i] = differs[i] | differs[i + 1] | differs[i + 2] | differs[i + 3];
      }
    const size_t row = static_cast<size_t>(width_);
    for (int32_t y = 0; y + 3 < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) {
        const size_t i = Index(x, y);
        content_[i] = across[i] | across[i + row] | across[i + 2 * row] | across[i + 3 * row];
      }
  }

  // Whether the image has a pixel other than the background, and the
  // rectangle of such pixels (inclusive).
  bool HasAnyContent() const { return any_; }
  const Rect& ContentBounds() const { return bounds_; }
  // The neighbourhood whose top-left pixel is (x, y) of the old image, x and
  // y from -kFrame on.
  bool HasContent(int32_t x, int32_t y) const { return content_[Index(x + kFrame, y + kFrame)]; }
  const float* At(int32_t x, int32_t y) const {
    return &pixels_[4 * Index(x + kFrame, y + kFrame)];
  }
  // Floats from a pixel to the one below it.
  size_t Stride() const { return 4 * static_cast<size_t>(width_); }

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }

  int32_t width_, height_;
  std::vector<float> pixels_;
  std::vector<uint8_t> content_;
  bool any_ = false;
  Rect bounds_{};
};

// Narrows [from, to] to the values of t for which a + t k lies within
// [lo, hi].
void Narrow(double a, double k, double lo, double hi, double& from, double& to) {
  if (k == 0) {
    if (a < lo || a > hi) to = from - 1;
    return;
  }
  const double t0 = (lo - a) / k, t1 = (hi - a) / k;
  from = std::max(from, std::min(t0, t1));
  to = std::min(to, std::max(t0, t1));
}

// The largest whole number not above v, for |v| < 2^62: truncation, one down
// for negative fractions. Exactly std::floor, without a library call.
double Floor(double v) {
  const double t = static_cast<double>(static_cast<int64_t>(v));
  return t > v ? t - 1 : t;
}

// One pixel to interpolate: its neighbourhood's top-left pixel, its weights
// across and down, and where its three bytes go.
struct Sample {
  const float* taps;
  const Weights* across;
  const Weights* down;
  uint8_t* out;
};

// The bicubic samples of a row's pixels, two at a time. Each is worked out
// with the very float operations, in the same order, as one channel at a
// time would be: across each row of the neighbourhood the taps from left to
// right, then the rows from top to bottom; the three channels side by side
// in one vector. Two samples at a time keep two independent chains of
// additions going.
class Interpolator {
 public:
  explicit Interpolator(size_t stride) : stride_(stride) {}

  void Run(const std::vector<Sample>& samples) const {
    size_t i = 0;
    for (; i + 2 <= samples.size(); i += 2) {
      const __m128 a = Sum(samples[i]), b = Sum(samples[i + 1]);
      Store(a, samples[i].out);
      Store(b, samples[i + 1].out);
    }
    if (i < samples.size()) Store(Sum(samples[i]), samples[i].out);
  }

 private:
  __m128 Sum(const Sample& s) const {
    const __m128 wx = _mm_loadu_ps(s.across->data());
    const __m128 wy = _mm_loadu_ps(s.down->data());
    const __m128 w0 = _mm_shuffle_ps(wx, wx, 0x00), w1 = _mm_shuffle_ps(wx, wx, 0x55);
    const __m128 w2 = _mm_shuffle_ps(wx, wx, 0xAA), w3 = _mm_shuffle_ps(wx, wx, 0xFF);
    const float* p = s.taps;
    __m128 rows[4];
    for (int j = 0; j < 4; ++j, p += stride_) {
      __m128 across = _mm_mul_ps(w0, _mm_loadu_ps(p));
      across = _mm_add_ps(across, _mm_mul_ps(w1, _mm_loadu_ps(p + 4)));
      across = _mm_add_ps(across, _mm_mul_ps(w2, _mm_loadu_ps(p + 8)));
      rows[j] = _mm_add_ps(across, _mm_mul_ps(w3, _mm_loadu_ps(p + 12)));
    }
    __m128 sum = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(_mm_shuffle_ps(wy, wy, 0x00), rows[0]));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(wy, wy, 0x55), rows[1]));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(wy, wy, 0xAA), rows[2]));
    return _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(wy, wy, 0xFF), rows[3]));
  }

  // + 0.5, clamped to 0..255 and truncated: rounded to the nearest byte.
  static void Store(__m128 sum, uint8_t* out) {
    const __m128 clamped = _mm_min_ps(
        _mm_max_ps(_mm_add_ps(sum, _mm_set1_ps(0.5f)), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(clamped), _mm_setzero_si128());
    const auto bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    out[0] = static_cast<uint8_t>(bytes);
    out[1] = static_cast<uint8_t>(bytes >> 8);
    out[2] = static_cast<uint8_t>(bytes >> 16);
  }

  size_t stride_;
};

void TurnBicubic(Bitmap& image, double degrees, Bgr background) {
  const int32_t w = image.Width();
  const int32_t h = image.Height();
  if (w == 0 || h == 0) return;
  const double radians = degrees * (std::numbers::pi / 180.0);
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  Bitmap result(TurnedSide(w * std::fabs(c) + h * std::fabs(s)),
                TurnedSide(w * std::fabs(s) + h * std::fabs(c)), background);
  const Neighbourhoods source(image, background);
  if (!source.HasAnyContent()) {
    image = std::move(result);
    return;
  }
  const Rect& content = source.ContentBounds();
  const std::vector<Weights>& table = WeightTable();
  const double oldCx = (w - 1) / 2.0, oldCy = (h - 1) / 2.0;
  const double newCx = (result.Width() - 1) / 2.0, newCy = (result.Height() - 1) / 2.0;
  const Interpolator interpolator(source.Stride());
  std::vector<Sample> samples;
  // The products of each column's offset from the centre, worked out once.
  std::vector<double> columnCos(static_cast<size_t>(result.Width()));
  std::vector<double> columnSin(columnCos.size());
  for (int32_t x = 0; x < result.Width(); ++x) {
    const double dx = x - newCx;
    columnCos[static_cast<size_t>(x)] = dx * c;
    columnSin[static_cast<size_t>(x)] = dx * s;
  }

  for (int32_t y = 0; y < result.Height(); ++y) {
    const double dy = y - newCy;
    const double rowSin = dy * s, rowCos = dy * c;
    // Only where the turned-back centre comes within a neighbourhood's reach
    // (two pixels) of the content can a pixel differ from the background;
    // the columns outside that stretch, found with a pixel to spare on
    // either side, are left as they are.
    double from = -newCx, to = result.Width() - 1 - newCx;
    Narrow(oldCx - dy * s, c, content.Left - 3, content.Right + 3, from, to);
    Narrow(oldCy + dy * c, s, content.Top - 3, content.Bottom + 3, from, to);
    if (from > to) continue;
    const auto first = static_cast<int32_t>(std::max(0.0, std::ceil(from + newCx) - 1));
    const auto last = static_cast<int32_t>(
        std::min(static_cast<double>(result.Width() - 1), std::floor(to + newCx) + 1));
    uint8_t* out = result.ScanLine(y) + static_cast<size_t>(first) * 3;
    samples.clear();
    for (int32_t x = first; x <= last; ++x, out += 3) {
      // The new pixel's centre turned back by the angle (y grows downward):
      // oldCx + dx c - dy s and oldCy + dx s + dy c.
      const double sx = oldCx + columnCos[static_cast<size_t>(x)] - rowSin;
      const double sy = oldCy + columnSin[static_cast<size_t>(x)] + rowCos;
      const double fx = Floor(sx), fy = Floor(sy);
      // Neighbourhoods that miss the image see only background.
      if (fx < -2 || fx > w || fy < -2 || fy > h) continue;
      const int32_t left = static_cast<int32_t>(fx) - 1, top = static_cast<int32_t>(fy) - 1;
      if (!source.HasContent(left, top)) continue;
      const Weights& wx = table[static_cast<int>((sx - fx) * kSteps + 0.5)];
      const Weights& wy = table[static_cast<int>((sy - fy) * kSteps + 0.5)];
      samples.push_back({source.At(left, top), &wx, &wy, out});
    }
    interpolator.Run(samples);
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
