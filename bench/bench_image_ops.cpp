// Times the thumbnail operations on the sizes they meet: turning seed
// cut-outs of about 200 x 100 pixels and scaling a page scan down. Run by
// hand: bench_image_ops [turns]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/image/Bitmap.h"
#include "platform/image/Resample.h"
#include "platform/image/Rotate.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// An elliptic grey seed on white, touching its bounding box.
platform::Bitmap Seed(int32_t width, int32_t height) {
  platform::Bitmap b(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const double u = (x - (width - 1) / 2.0) / (width / 2.0);
      const double v = (y - (height - 1) / 2.0) / (height / 2.0);
      const double r = u * u + v * v;
      if (r <= 1) {
        const auto g = static_cast<uint8_t>(60 + 100 * r);
        b.SetPixel(x, y, platform::Bgr{g, g, g});
      }
    }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  const int turns = argc > 1 ? std::atoi(argv[1]) : 500;
  const platform::Bitmap seed = Seed(200, 100);
  auto start = Clock::now();
  for (int i = 0; i < turns; ++i) {
    platform::Bitmap b = seed;
    platform::Rotate(b, 3.0 + 0.7 * i, platform::kWhite);
  }
  std::printf("Rotate 200 x 100, bicubic: %.3f ms per cut-out (%d turns)\n",
              MillisecondsSince(start) / turns, turns);

  const platform::Bitmap page(2480, 3508, platform::Bgr{100, 150, 200});
  start = Clock::now();
  const platform::Bitmap small = platform::ResampleBicubic(page, 248, 351);
  std::printf("ResampleBicubic 2480 x 3508 to %d x %d: %.1f ms\n", small.Width(), small.Height(),
              MillisecondsSince(start));
  return 0;
}
