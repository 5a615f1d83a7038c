#include "synth/SyntheticScan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace synth {

namespace {

// splitmix64: a tiny generator whose output is fixed by its definition, so
// scans do not change with the standard library's distributions.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high).
  double Uniform(double low, double high) {
    return low + (high - low) * static_cast<double>(Next() >> 11) * 0x1.0p-53;
  }

 private:
  uint64_t state_;
};

// Separate streams for the layout and the noise, both from the scan's seed.
uint64_t LayoutStream(uint32_t seed) {
  return (uint64_t{seed} << 32) | 0x6c61796f;
}
uint64_t NoiseStream(uint32_t seed) {
  return (uint64_t{seed} << 32) | 0x6e6f6973;
}

uint8_t ClampByte(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// The background, levels offset by unevenness x g(x, y) with
// g = 0.5 u + 0.5 (1 - 2 v^2), u and v running from -1 to 1 across and down
// the page: lighter to the right and along the middle rows.
void DrawBackground(platform::Bitmap& image, const ScanSpec& scanSpec) {
  const int32_t w = image.Width(), h = image.Height();
  std::vector<double> across(static_cast<size_t>(w));
  for (int32_t x = 0; x < w; ++x)
    across[static_cast<size_t>(x)] =
        scanSpec.unevenness * 0.5 * (w > 1 ? 2.0 * x / (w - 1) - 1 : 0.0);
  const platform::Bgr c = scanSpec.background;
  for (int32_t y = 0; y < h; ++y) {
    const double v = h > 1 ? 2.0 * y / (h - 1) - 1 : 0.0;
    const double down = scanSpec.unevenness * 0.5 * (1 - 2 * v * v);
    uint8_t* p = image.ScanLine(y);
    for (int32_t x = 0; x < w; ++x, p += 3) {
      // The channels are whole numbers: rounding the offset once rounds all three.
      const auto offset = static_cast<int>(std::lround(across[static_cast<size_t>(x)] + down));
      p[0] = static_cast<uint8_t>(std::clamp(c.Blue + offset, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(c.Green + offset, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(c.Red + offset, 0, 255));
    }
  }
}

// How much of pixel (x, y) the ellipse covers, from 0 to 1: 0.5 plus the
// pixel centre's distance inside the outline, estimated from the gradient of
// the ellipse's radial function, clamped.
class EllipseCoverage {
 public:
  explicit EllipseCoverage(const SeedSpec& s)
      : cx_(s.cx),
        cy_(s.cy),
        a_(s.lengthPx / 2),
        b_(s.widthPx / 2),
        cos_(std::cos(s.angleDeg * std::numbers::pi / 180)),
        sin_(std::sin(s.angleDeg * std::numbers::pi / 180)) {}

  double operator()(int32_t x, int32_t y) const {
    const double dx = x - cx_, dy = y - cy_;
    // Along the long axis and across it; the screen's y grows downward.
    const double p = dx * cos_ - dy * sin_, q = dx * sin_ + dy * cos_;
    const double r = std::sqrt((p / a_) * (p / a_) + (q / b_) * (q / b_));
    if (r == 0) return 1;
    const double gp = p / (a_ * a_), gq = q / (b_ * b_);
    const double gradient = std::sqrt(gp * gp + gq * gq) / r;
    return std::clamp(0.5 + (1 - r) / gradient, 0.0, 1.0);
  }

 private:
  double cx_, cy_, a_, b_, cos_, sin_;
};

void DrawSeed(platform::Bitmap& image, const SeedSpec& s) {
  if (!(s.lengthPx > 0 && s.widthPx > 0)) return;
  const double reach = std::max(s.lengthPx, s.widthPx) / 2 + 1;
  const auto x0 = static_cast<int32_t>(std::max(0.0, std::floor(s.cx - reach)));
  const auto y0 = static_cast<int32_t>(std::max(0.0, std::floor(s.cy - reach)));
  const auto x1 = static_cast<int32_t>(std::min(image.Width() - 1.0, std::ceil(s.cx + reach)));
  const auto y1 = static_cast<int32_t>(std::min(image.Height() - 1.0, std::ceil(s.cy + reach)));
  const EllipseCoverage coverage(s);
  const std::array<double, 3> colour{double(s.colour.Blue), double(s.colour.Green),
                                     double(s.colour.Red)};
  for (int32_t y = y0; y <= y1; ++y) {
    uint8_t* p = image.ScanLine(y) + size_t(x0) * 3;
    for (int32_t x = x0; x <= x1; ++x, p += 3) {
      const double c = coverage(x, y);
      if (c == 0) continue;
      for (int i = 0; i < 3; ++i) p[i] = ClampByte(p[i] + (colour[size_t(i)] - p[i]) * c);
    }
  }
}

// Adds to every byte the sum of two random bytes less 255, scaled to
// +-noise: a triangular distribution centred on 0.
void AddNoise(platform::Bitmap& image, double noise, uint32_t seed) {
  std::array<int, 511> offset{};
  for (int s = 0; s < 511; ++s) offset[size_t(s)] = int(std::lround((s - 255) * noise / 255));
  Random random(NoiseStream(seed));
  uint8_t* p = image.Data();
  for (size_t i = 0, n = image.ByteCount() / 3; i < n; ++i, p += 3) {
    const uint64_t r = random.Next();
    for (int k = 0; k < 3; ++k) {
      const int sum = int((r >> (16 * k)) & 255) + int((r >> (16 * k + 8)) & 255);
      p[k] = static_cast<uint8_t>(std::clamp(p[k] + offset[size_t(sum)], 0, 255));
    }
  }
}

}  // namespace

platform::Bitmap RenderScan(const ScanSpec& scanSpec) {
  if (scanSpec.width < 0 || scanSpec.height < 0)
    throw std::runtime_error("A synthetic scan cannot be " + std::to_string(scanSpec.width) +
                             " x " + std::to_string(scanSpec.height) + " pixels.");
  platform::Bitmap image(scanSpec.width, scanSpec.height);
  DrawBackground(image, scanSpec);
  for (const SeedSpec& s : scanSpec.seeds) DrawSeed(image, s);
  if (scanSpec.noise > 0) AddNoise(image, scanSpec.noise, scanSpec.seed);
  return image;
}

ScanSpec A4Scan(uint32_t seed, int seedCount) {
  constexpr double kPixelsPerMm = 300 / 25.4;
  constexpr int kAttemptsPerSeed = 10000;
  ScanSpec scanSpec{2480, 3508, platform::Bgr{34, 30, 27}, 8, 6, seed, {}};
  Random random(LayoutStream(seed));
  for (int placed = 0; placed < seedCount; ++placed) {
    SeedSpec s;
    s.lengthPx = random.Uniform(3, 12) * kPixelsPerMm;
    s.widthPx = s.lengthPx * random.Uniform(0.35, 0.75);
    s.angleDeg = random.Uniform(0, 180);
    const double red = random.Uniform(185, 230);
    s.colour = platform::Bgr{ClampByte(red - 40), ClampByte(red - 15), ClampByte(red)};
    // The enclosing circle of the ellipse has the radius of its long half axis.
    const double radius = s.lengthPx / 2, margin = kBorderGap + radius;
    bool free = false;
    for (int attempt = 0; attempt < kAttemptsPerSeed && !free; ++attempt) {
      s.cx = random.Uniform(margin, scanSpec.width - 1 - margin);
      s.cy = random.Uniform(margin, scanSpec.height - 1 - margin);
      free = std::none_of(scanSpec.seeds.begin(), scanSpec.seeds.end(), [&](const SeedSpec& o) {
        return std::hypot(s.cx - o.cx, s.cy - o.cy) < radius + o.lengthPx / 2 + kSeedGap;
      });
    }
    if (!free)
      throw std::runtime_error("Cannot place " + std::to_string(seedCount) +
                               " seeds on an A4 page without overlap: room ran out after " +
                               std::to_string(placed) + ".");
    scanSpec.seeds.push_back(s);
  }
  return scanSpec;
}

ScanSpec DozenSeeds(double noise) {
  ScanSpec scanSpec{600, 400, platform::Bgr{30, 30, 30}, 0, noise, 12, {}};
  for (int k = 0; k < 12; ++k) {
    const double red = 190 + 3 * k;
    scanSpec.seeds.push_back(
        SeedSpec{75.0 + 150 * (k % 4), 70.0 + 130 * (k / 4), 60.0 + 4 * k, 26.0 + 2 * k, 15.0 * k,
                 platform::Bgr{ClampByte(red - 40), ClampByte(red - 15), ClampByte(red)}});
  }
  return scanSpec;
}

}  // namespace synth
