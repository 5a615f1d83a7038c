// Times TraceObjects on an A4 page at 300 dpi: a field of seed-sized
// ellipses, then one large disc whose contour has thousands of points.
// Run by hand: build/bench/bench_trace
#include <chrono>
#include <cstdio>
#include <functional>

#include "measure/KveltTrace2.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sets every pixel inside the ellipse with radii rx and ry around (cx, cy); callers keep the whole
// ellipse inside the mask.
void FillEllipse(platform::Mask& mask, int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
  for (int32_t y = cy - ry; y <= cy + ry; ++y) {
    for (int32_t x = cx - rx; x <= cx + rx; ++x) {
      const double u = double(x - cx) / rx, v = double(y - cy) / ry;
      if (u * u + v * v <= 1) mask.SetPixel(x, y, true);
    }
  }
}

// Traces is cleared first because the counts below are read from it. Only TraceObjects is inside
// the timed span; the contour points are summed after it.
void Time(const char* what, const platform::Bitmap& bitmap, const platform::Mask& mask) {
  KveltTrace2::Traces.clear();
  const auto start = Clock::now();
  KveltTrace2::TraceObjects(bitmap, mask);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  size_t points = 0;
  for (const auto& r : KveltTrace2::Traces) points += r.Points.size();
  std::printf("%-34s %5zu objects %8zu contour points %9.1f ms\n", what, KveltTrace2::Traces.size(),
              points, ms);
}

}  // namespace

int main() {
  KveltTrace2::MinObjectSize = 50;
  KveltTrace2::MaxObjectSize = 100000;
  const int32_t w = 2480, h = 3508;
  const platform::Bitmap bitmap(w, h);

  platform::Mask seeds(w, h);
  // The steps, 90 across and 110 down, exceed the largest diameters (2·36+1 = 73 and 2·53+1 =
  // 107), so no two ellipses touch. Each ellipse is therefore traced as its own object.
  for (int32_t cy = 60; cy + 60 < h; cy += 110)
    for (int32_t cx = 60; cx + 60 < w; cx += 90)
      FillEllipse(seeds, cx, cy, 30 + cx % 7, 45 + cy % 9);
  Time("seed field", bitmap, seeds);

  platform::Mask disc(w, h);
  FillEllipse(disc, w / 2, h / 2, 1200, 1200);
  Time("one disc of radius 1200", bitmap, disc);
  return 0;
}
