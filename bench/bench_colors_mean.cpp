// Times the colour count, the dominant colour and the box mean filter on
// images of an A4 page scanned at 300 dpi: the realistic synthetic scan
// (about 200,000 distinct colours; --clean: the clean one), and pure noise
// (millions of distinct colours). Prints milliseconds and the peak resident
// memory. Run by hand, in a Release build: build/bench/bench_colors_mean [--clean]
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

int main(int argc, char** argv) {
  const bool clean = argc > 1 && std::strcmp(argv[1], "--clean") == 0;
  Run(clean ? "clean seed scan" : "realistic seed scan",
      synth::RenderScan(clean ? synth::A4Scan(kLayoutSeed) : synth::RealisticA4Scan(kLayoutSeed)));
  Run("noise", Noise());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory %.0f MB\n", usage.ru_maxrss / 1024.0);
}
