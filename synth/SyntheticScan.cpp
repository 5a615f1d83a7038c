#include "synth/SyntheticScan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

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

// Separate streams for the layout, the noises and the hues, all from the
// scan's seed.
uint64_t LayoutStream(uint32_t seed) {
  return (uint64_t{seed} << 32) | 0x6c61796f;
}
uint64_t NoiseStream(uint32_t seed) {
  return (uint64_t{seed} << 32) | 0x6e6f6973;
}
uint64_t SensorStream(uint32_t seed) {
  return (uint64_t{seed} << 32) | 0x73656e73;
}
uint64_t HueStream(uint32_t seed) {
  return (uint64_t{seed} << 32) | 0x68756573;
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
    const double r = Radial(p, q);
    if (r == 0) return 1;
    const double gp = p / (a_ * a_), gq = q / (b_ * b_);
    const double gradient = std::sqrt(gp * gp + gq * gq) / r;
    return std::clamp(0.5 + (1 - r) / gradient, 0.0, 1.0);
  }

  // The radial function at pixel (x, y): 0 at the centre, 1 on the outline.
  double Radial(int32_t x, int32_t y) const {
    const double dx = x - cx_, dy = y - cy_;
    return Radial(dx * cos_ - dy * sin_, dx * sin_ + dy * cos_);
  }

 private:
  double Radial(double p, double q) const {
    return std::sqrt((p / a_) * (p / a_) + (q / b_) * (q / b_));
  }
  double cx_, cy_, a_, b_, cos_, sin_;
};

// The seed's relief: its colour darkens from the centre (factor 1) towards
// the outline (factor 1 - relief) as the light falls on a rounded surface.
double Shade(double radial, double relief) {
  return relief > 0 ? 1 - relief * (1 - std::sqrt(std::max(0.0, 1 - radial * radial))) : 1;
}

void DrawSeed(platform::Bitmap& image, const SeedSpec& s, double relief) {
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
      const double shade = Shade(relief > 0 ? coverage.Radial(x, y) : 0, relief);
      for (int i = 0; i < 3; ++i) p[i] = ClampByte(p[i] + (colour[size_t(i)] * shade - p[i]) * c);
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

// Gaussian weights from -radius to radius (three standard deviations),
// summing to 1; the single weight 1 without blur.
std::vector<double> BlurKernel(double sigma) {
  const int radius = sigma > 0 ? int(std::ceil(3 * sigma)) : 0;
  std::vector<double> weights(size_t(2 * radius + 1), 1.0);
  double sum = 0;
  for (int k = -radius; k <= radius; ++k) {
    if (sigma > 0) weights[size_t(k + radius)] = std::exp(-k * k / (2 * sigma * sigma));
    sum += weights[size_t(k + radius)];
  }
  for (double& w : weights) w /= sum;
  return weights;
}

// One row blurred across, channel by channel; the edge pixels repeat
// beyond the image.
void BlurAcross(const uint8_t* row, int32_t width, const std::vector<double>& kernel,
                std::vector<double>& out) {
  const int radius = int(kernel.size() / 2);
  for (int32_t x = 0; x < width; ++x)
    for (int32_t c = 0; c < 3; ++c) {
      double sum = 0;
      for (int k = -radius; k <= radius; ++k)
        sum += kernel[size_t(k + radius)] * row[3 * std::clamp(x + k, 0, width - 1) + c];
      out[size_t(3 * x + c)] = sum;
    }
}

// Sensor noise of standard deviation 1: the sum of four uniform 16-bit
// numbers, centred and scaled (near enough Gaussian, within +-3.5, and
// fixed by integer arithmetic).
class SensorNoise {
 public:
  explicit SensorNoise(uint32_t seed) : random_(SensorStream(seed)) {}
  double Next() {
    const uint64_t r = random_.Next();
    const int64_t sum = int64_t(r & 0xffff) + int64_t((r >> 16) & 0xffff) +
                        int64_t((r >> 32) & 0xffff) + int64_t(r >> 48);
    return double(2 * sum - 4 * 65535) * kScale;
  }

 private:
  // 1 / the standard deviation of 2 x the sum, 2 x sqrt(4 (65536^2 - 1) / 12).
  static constexpr double kScale = 1 / 75674.5;
  Random random_;
};

// The scanner's look: the drawn page blurred down and across, then sensor
// noise on every byte, rounded once. Works in place, row by row, through a
// ring of the rows blurred across that the current row's blur reads.
void ScannerLook(platform::Bitmap& image, const ScanSpec& scanSpec) {
  const int32_t w = image.Width(), h = image.Height();
  if (w == 0 || h == 0) return;
  const std::vector<double> kernel = BlurKernel(scanSpec.blur);
  const int radius = int(kernel.size() / 2);
  const size_t ringRows = kernel.size();
  std::vector<std::vector<double>> ring(ringRows, std::vector<double>(image.RowBytes()));
  const auto across = [&](int32_t y) -> std::vector<double>& { return ring[size_t(y) % ringRows]; };
  for (int32_t y = 0; y < std::min(radius, h); ++y) BlurAcross(image.ScanLine(y), w, kernel, across(y));
  SensorNoise noise(scanSpec.seed);
  std::vector<const double*> rows(kernel.size());  // the rows blurred across that row y reads
  for (int32_t y = 0; y < h; ++y) {
    // Row y + radius is read before row y is written; the ring's oldest row,
    // y - radius - 1, is needed no more.
    if (y + radius < h) BlurAcross(image.ScanLine(y + radius), w, kernel, across(y + radius));
    for (int k = -radius; k <= radius; ++k)
      rows[size_t(k + radius)] = across(std::clamp(y + k, 0, h - 1)).data();
    uint8_t* out = image.ScanLine(y);
    for (size_t i = 0; i < image.RowBytes(); ++i) {
      double sum = 0;
      for (size_t k = 0; k < kernel.size(); ++k) sum += kernel[k] * rows[k][i];
      out[i] = ClampByte(sum + scanSpec.sensorNoise * noise.Next());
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
  for (const SeedSpec& s : scanSpec.seeds) DrawSeed(image, s, scanSpec.relief);
  if (scanSpec.blur > 0 || scanSpec.sensorNoise > 0) ScannerLook(image, scanSpec);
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

ScanSpec RealisticA4Scan(uint32_t seed, int seedCount) {
  ScanSpec scanSpec = A4Scan(seed, seedCount);
  scanSpec.noise = 0;
  scanSpec.blur = 0.5;
  scanSpec.sensorNoise = 2.5;
  scanSpec.relief = 0.25;
  // Grains of one sample differ in hue, not only in brightness.
  Random random(HueStream(seed));
  for (SeedSpec& s : scanSpec.seeds) {
    s.colour.Green = ClampByte(s.colour.Green + random.Uniform(-20, 20));
    s.colour.Blue = ClampByte(s.colour.Blue + random.Uniform(-20, 20));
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
