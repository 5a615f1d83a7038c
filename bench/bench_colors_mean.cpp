// Times the colour count, the dominant colour and the box mean filter on
// images of an A4 page scanned at 300 dpi: the realistic synthetic scan
// (about 200,000 distinct colours; --clean: the clean one), and pure noise
// (millions of distinct colours). Prints medians of five runs in
// milliseconds, the peak resident memory, and whether the dominant colour of
// the noise takes at most twice the scan's time.
// Run by hand, in a Release build: build/bench/bench_colors_mean [--clean]
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "measure/KveltColors.h"
#include "measure/KveltMean.h"
#include "synth/SyntheticScan.h"

namespace {

constexpr int32_t kWidth = 2480, kHeight = 3508;

constexpr uint32_t kLayoutSeed = 2024;

platform::Bitmap Noise() {
  std::mt19937 rng(2);
  platform::Bitmap b(kWidth, kHeight);
  for (size_t i = 0; i < b.ByteCount(); ++i) b.Data()[i] = static_cast<uint8_t>(rng());
  return b;
}

// The median of five runs, each on a fresh copy of the image.
template <class F>
double Time(const char* what, const platform::Bitmap& image, F&& f) {
  std::array<double, 5> times{};
  for (double& t : times) {
    platform::Bitmap copy = image;
    const auto start = std::chrono::steady_clock::now();
    f(copy);
    t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::sort(times.begin(), times.end());
  std::printf("  %-22s %8.1f ms\n", what, times[2]);
  return times[2];
}

// The time of the dominant colour.
double Run(const char* name, const platform::Bitmap& image) {
  std::printf("%s (%d x %d)\n", name, image.Width(), image.Height());
  Time("GetBackgroundColor", image, [](auto& b) { KveltColors::GetBackgroundColor(b); });
  const double dominant = Time("GetDominantColor 256", image, [](auto& b) {
    std::array<uint8_t, 3> bytes{};
    KveltColors::GetDominantColor(b, bytes, 256);
  });
  Time("MeanFilter 7", image, [](auto& b) { KveltMean::MeanFilter(b, 7); });
  Time("MeanFilter 31", image, [](auto& b) { KveltMean::MeanFilter(b, 31); });
  return dominant;
}

}  // namespace

int main(int argc, char** argv) {
  const bool clean = argc > 1 && std::strcmp(argv[1], "--clean") == 0;
  const double scan = Run(
      clean ? "clean seed scan" : "realistic seed scan",
      synth::RenderScan(clean ? synth::A4Scan(kLayoutSeed) : synth::RealisticA4Scan(kLayoutSeed)));
  const double noise = Run("noise", Noise());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory %.0f MB\n", usage.ru_maxrss / 1024.0);
  std::printf("target: dominant colour of the noise <= 2 x the scan's: %s, %.1f x\n",
              noise <= 2 * scan ? "holds" : "FAILS", noise / scan);
}
