// Times the colour count, the dominant colour and the box mean filter on
// images of an A4 page scanned at 300 dpi: a noisy plain background with dark
// seeds, and pure noise (millions of distinct colours). Prints milliseconds
// and the peak resident memory.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>

#include "measure/KveltColors.h"
#include "measure/KveltMean.h"

namespace {

constexpr int32_t kWidth = 2480, kHeight = 3508;

platform::Bitmap SeedScan() {
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> noise(-6, 6);
  platform::Bitmap b(kWidth, kHeight);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const bool seed = (x % 120 - 60) * (x % 120 - 60) + 4 * (y % 80 - 40) * (y % 80 - 40) < 1600;
      const int base = seed ? 90 : 215;
      b.SetPixel(x, y,
                 platform::Bgr{uint8_t(base - 30 + noise(rng)), uint8_t(base - 10 + noise(rng)),
                               uint8_t(base + noise(rng))});
    }
  return b;
}

platform::Bitmap Noise() {
  std::mt19937 rng(2);
  platform::Bitmap b(kWidth, kHeight);
  for (size_t i = 0; i < b.ByteCount(); ++i) b.Data()[i] = static_cast<uint8_t>(rng());
  return b;
}

// The best of five runs, each on a fresh copy of the image.
template <class F>
void Time(const char* what, const platform::Bitmap& image, F&& f) {
  double best = 1e300;
  for (int run = 0; run < 5; ++run) {
    platform::Bitmap copy = image;
    const auto start = std::chrono::steady_clock::now();
    f(copy);
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
    best = std::min(best, ms.count());
  }
  std::printf("  %-22s %8.1f ms\n", what, best);
}

void Run(const char* name, const platform::Bitmap& image) {
  std::printf("%s (%d x %d)\n", name, image.Width(), image.Height());
  Time("GetBackgroundColor", image, [](auto& b) { KveltColors::GetBackgroundColor(b); });
  Time("GetDominantColor 256", image, [](auto& b) {
    std::array<uint8_t, 3> bytes{};
    KveltColors::GetDominantColor(b, bytes, 256);
  });
  Time("MeanFilter 7", image, [](auto& b) { KveltMean::MeanFilter(b, 7); });
  Time("MeanFilter 31", image, [](auto& b) { KveltMean::MeanFilter(b, 31); });
}

}  // namespace

int main() {
  Run("seed scan", SeedScan());
  Run("noise", Noise());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory %.0f MB\n", usage.ru_maxrss / 1024.0);
}
