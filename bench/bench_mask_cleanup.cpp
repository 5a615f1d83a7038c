// Times ThresholdToMask and FilterMask on an A4 page scanned at 300 dpi
// (2480 x 3508 pixels) with scattered round objects, as the sample run calls
// them. Run by hand: build/bench/bench_mask_cleanup
#include <chrono>
#include <cstdio>
#include <random>

#include "measure/KveltImage.h"

namespace {

platform::Bitmap Page() {
  platform::Bitmap page(2480, 3508, platform::kBlack);
  std::mt19937 random(1);
  std::uniform_int_distribution<int> across(0, page.Width() - 1), down(0, page.Height() - 1),
      radius(5, 40), noise(0, 255);
  for (int object = 0; object < 1500; ++object) {
    const int cx = across(random), cy = down(random), r = radius(random);
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if (x >= 0 && y >= 0 && x < page.Width() && y < page.Height() &&
            (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
          page.SetPixel(x, y, platform::Bgr{200, 180, 160});
  }
  // Speckle: isolated bright pixels the clean-up must remove.
  for (int speck = 0; speck < 200000; ++speck)
    page.SetPixel(across(random), down(random), platform::Bgr{255, 255, 255});
  return page;
}

template <class Work>
double Milliseconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main() {
  const platform::Bitmap page = Page();
  platform::Mask mask(page.Width(), page.Height());
  for (int run = 0; run < 3; ++run) {
    mask.Empty();
    const double threshold = Milliseconds([&] { KveltImage::ThresholdToMask(page, mask, 100, 3); });
    const double cleanUp = Milliseconds([&] { KveltImage::FilterMask(mask, 4, true, true, 3); });
    std::printf("ThresholdToMask %.1f ms, FilterMask (6 passes) %.1f ms\n", threshold, cleanUp);
  }
}
