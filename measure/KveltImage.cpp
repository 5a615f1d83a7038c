#include "measure/KveltImage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/image/RowMeans.h"

namespace KveltImage {

platform::ProgressEvent OnProgress;

namespace {

void Report(int32_t percent) {
  if (OnProgress) OnProgress(percent);
}

// A percentage: the step, held as a double, times a row or pass number in
// extended precision, truncated toward zero.
int32_t Percent(double step, int32_t number) {
  return static_cast<int32_t>(static_cast<long double>(number) * step);
}

// The step between row reports, 100 / (rows - 1), divided in extended
// precision and held as a double. A single row has no step: it is the last
// row as well as the first, and its callers report 100 for it.
double RowStep(int32_t rows) {
  return rows > 1 ? static_cast<double>(100.0L / (rows - 1)) : 0.0;
}

// ---- Thresholding ----

// The value of each of the first `width` pixels in `channel`: 0 the red
// byte, 1 green, 2 blue, 3 and above the integer mean of the three.
void ChannelValues(const uint8_t* pixels, int32_t width, uint8_t channel, uint8_t* values) {
  if (channel >= 3) {
    platform::RowMeans(pixels, width, values);
    return;
  }
  const int byte = 2 - channel;
  for (int32_t x = 0; x < width; ++x) values[x] = pixels[3 * static_cast<ptrdiff_t>(x) + byte];
}

// ORs into `row` (mask bytes 0 or 1) a 1 for each of the first `width`
// values above `threshold`; true when a clear byte was set.
bool MarkRow(const uint8_t* values, uint8_t* row, int32_t width, uint8_t threshold) {
  uint8_t added = 0;
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t above = values[x] > threshold;
    added |= static_cast<uint8_t>(above > row[x]);
    row[x] |= above;
  }
  return added != 0;
}

// ---- Clean-up ----

// A byte-per-pixel raster of 0 and 1, rows from the top.
struct Raster {
  Raster(int32_t width, int32_t height)
      : Width(width), Height(height), Pixels(static_cast<size_t>(width) * height, 0) {}
  uint8_t* Row(int32_t y) { return Pixels.data() + static_cast<size_t>(y) * Width; }

  int32_t Width;
  int32_t Height;
  std::vector<uint8_t> Pixels;
};

// Eight bytes at a time: the counts are at most 9, so no byte ever carries
// into its neighbour.
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

uint64_t Load(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void Store(uint8_t* p, uint64_t v) {
  std::memcpy(p, &v, sizeof v);
}

// One erosion pass: every set pixel with at most `level` (1 to 9) set pixels
// among those of its 3 x 3 neighbourhood inside the raster, itself included,
// is cleared. The counts come from the raster as it stood before the pass:
// rows are rewritten in place while the row above is kept as it was. Each
// count is the sum of three column sums of three rows each, with zero
// columns and rows standing for what lies beyond the edge.
void ErosionPass(Raster& raster, uint8_t level) {
  const size_t width = static_cast<size_t>(raster.Width);
  if (width == 0) return;
  std::vector<uint8_t> above(width, 0), here(width), none(width, 0), sums(width + 2, 0);
  // Adding 127 - level sets a byte's high bit exactly when its count exceeds level.
  const uint64_t bias = kOnes * static_cast<uint64_t>(127 - level);
  for (int32_t y = 0; y < raster.Height; ++y) {
    uint8_t* row = raster.Row(y);
    const uint8_t* below = y + 1 < raster.Height ? raster.Row(y + 1) : none.data();
    std::memcpy(here.data(), row, width);
    size_t x = 0;
    for (; x + 8 <= width; x += 8)
      Store(&sums[x + 1], Load(&above[x]) + Load(&here[x]) + Load(&below[x]));
    for (; x < width; ++x) sums[x + 1] = static_cast<uint8_t>(above[x] + here[x] + below[x]);
    x = 0;
    for (; x + 8 <= width; x += 8) {
      const uint64_t count = Load(&sums[x]) + Load(&sums[x + 1]) + Load(&sums[x + 2]);
      const uint64_t keep = ((count + bias) & kHighBits) >> 7;
      Store(&row[x], Load(&here[x]) & keep);
    }
    for (; x < width; ++x)
      row[x] = here[x] & static_cast<uint8_t>(sums[x] + sums[x + 1] + sums[x + 2] > level);
    std::swap(above, here);
  }
}

void Invert(Raster& raster) {
  for (uint8_t& pixel : raster.Pixels) pixel ^= 1;
}

// Runs `count` passes, reporting first + trunc(i * (50 / count)) after pass i.
// Level 0 changes nothing, and from 9 on every count is within the level.
void RunPasses(Raster& raster, uint8_t level, uint8_t count, int32_t first) {
  const double step = static_cast<double>(50.0L / count);
  for (int32_t pass = 1; pass <= count; ++pass) {
    if (level > 0) ErosionPass(raster, std::min<uint8_t>(level, 9));
    Report(first + Percent(step, pass));
  }
}

}  // namespace

void ThresholdToMask(const platform::Bitmap& Bitmap, platform::Mask& Mask, uint8_t Threshold,
                     uint8_t Channel) {
  const int32_t height = Bitmap.Height();
  const int32_t width = std::min(Bitmap.Width(), Mask.Width());
  const double step = RowStep(height);
  std::vector<uint8_t> row(static_cast<size_t>(Mask.Width()));
  std::vector<uint8_t> values(static_cast<size_t>(std::max(width, 0)));
  for (int32_t y = height - 1; y >= 0; --y) {
    if (y < Mask.Height() && width > 0) {
      std::memcpy(row.data(), Mask.ScanLine(y), row.size());
      ChannelValues(Bitmap.ScanLine(y), width, Channel, values.data());
      // Only a row that gains a pixel is written, and writing it widens the
      // mask's rectangle to the new pixels.
      if (MarkRow(values.data(), row.data(), width, Threshold)) Mask.WriteRow(y, row.data());
    }
    Report(100 - Percent(step, y));
  }
}

void FilterMask(platform::Mask& Mask, uint8_t Level, bool Dilate, bool Erode, uint8_t Count) {
  const int32_t width = Mask.Width();
  const int32_t height = Mask.Height();
  // A clear margin of Count pixels on every side: a pass carries a change one
  // pixel further, so what happens at the raster's edge, where fewer than nine
  // pixels are counted, never reaches the mask's area within Count passes.
  Raster raster(width + 2 * Count, height + 2 * Count);
  for (int32_t y = 0; y < height; ++y)
    std::copy_n(Mask.ScanLine(y), width, raster.Row(y + Count) + Count);

  if (Erode && Count >= 1) RunPasses(raster, Level, Count, 0);
  // Dilation sets the clear pixels with few clear neighbours: it is the
  // erosion of the complement, which the raster holds from here on.
  const uint8_t complement = Dilate && Count >= 1 ? 1 : 0;
  if (complement) {
    Invert(raster);
    RunPasses(raster, Level, Count, 50);
  }

  Mask.Empty();
  const double step = RowStep(height);
  std::vector<uint8_t> line(static_cast<size_t>(width));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* source = raster.Row(y + Count) + Count;
    for (int32_t x = 0; x < width; ++x) line[x] = source[x] ^ complement;
    Mask.WriteRow(y, line.data());
    Report(height == 1 ? 100 : Percent(step, y));
  }
}

}  // namespace KveltImage
