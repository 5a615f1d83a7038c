/*
 * Scales a bitmap in two separable passes. MakeTaps works out, once for each side, which old
 * pixels feed each new pixel and with what normalized weights. ResampleBicubic first applies the
 * horizontal taps to every old row, writing into an unrounded float buffer. It then applies the
 * vertical taps to those rows and rounds to bytes only at the end, so each output byte is rounded
 * once.
 */
#include "platform/image/Resample.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/image/CubicKernel.h"

namespace platform {
namespace {

// The old pixels first .. first + count - 1 and their weights, for every new
// pixel along one side.
struct Taps {
  std::vector<int32_t> first;
  std::vector<int32_t> count;
  std::vector<float> weights;  // maxCount per new pixel
  int32_t maxCount = 0;

  const float* WeightsOf(int32_t i) const {
    return weights.data() + static_cast<size_t>(i) * maxCount;
  }
};

Taps MakeTaps(int32_t oldSize, int32_t newSize) {
  const double scale = static_cast<double>(newSize) / oldSize;
  const double stretch = std::min(scale, 1.0);  // kernel distances are multiplied by this
  const double reach = kCubicRadius / stretch;
  Taps taps;
  // Taps lie strictly inside the open interval centre ± reach, so there are at most ceil(2 reach)
  // + 1 of them; every new pixel gets a slot of this width even when clamping leaves fewer taps.
  taps.maxCount = static_cast<int32_t>(std::ceil(2 * reach)) + 1;
  taps.first.resize(newSize);
  taps.count.resize(newSize);
  taps.weights.assign(static_cast<size_t>(newSize) * taps.maxCount, 0.0f);
  std::vector<double> w(taps.maxCount);
  for (int32_t i = 0; i < newSize; ++i) {
    // Maps the new pixel's centre into old coordinates so that the outer edges coincide: with 4
    // old and 2 new pixels, the centres are 0.5 and 2.5.
    const double centre = (i + 0.5) / scale - 0.5;
    // Taps past either end are dropped rather than read, and the weights that remain are divided
    // by their own sum below.
    const int32_t lo = std::max(0, static_cast<int32_t>(std::floor(centre - reach)) + 1);
    const int32_t hi = std::min(oldSize - 1, static_cast<int32_t>(std::ceil(centre + reach)) - 1);
    double sum = 0;
    for (int32_t j = lo; j <= hi; ++j) sum += w[j - lo] = CubicWeight((j - centre) * stretch);
    float* out = taps.weights.data() + static_cast<size_t>(i) * taps.maxCount;
    if (sum <= 0) {  // cannot happen with this kernel, but never divide by it
      taps.first[i] = std::clamp(static_cast<int32_t>(std::lround(centre)), 0, oldSize - 1);
      taps.count[i] = 1;
      out[0] = 1.0f;
      continue;
    }
    taps.first[i] = lo;
    taps.count[i] = hi - lo + 1;
    for (int32_t j = lo; j <= hi; ++j) out[j - lo] = static_cast<float>(w[j - lo] / sum);
  }
  return taps;
}

uint8_t ToByte(float v) {
  // Adding 0.5 and then truncating rounds to nearest; the clamp catches sums that the kernel's
  // negative lobes push below 0 or above 255.
  return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

}  // namespace

Bitmap ResampleBicubic(const Bitmap& source, int32_t newWidth, int32_t newHeight) {
  if (newWidth < 0 || newHeight < 0) {
    throw std::runtime_error("ResampleBicubic: the new size is negative");
  }
  Bitmap result(newWidth, newHeight);
  if (newWidth == 0 || newHeight == 0) return result;
  const int32_t oldWidth = source.Width(), oldHeight = source.Height();
  if (oldWidth == 0 || oldHeight == 0) {
    throw std::runtime_error("ResampleBicubic: the image has no pixels to scale");
  }
  const Taps across = MakeTaps(oldWidth, newWidth);
  const Taps down = MakeTaps(oldHeight, newHeight);

  // Rows first: every old row scaled to the new width, kept unrounded.
  const size_t rowValues = static_cast<size_t>(newWidth) * 3;
  // The vector starts zero-filled, which the += accumulation below relies on; it holds oldHeight
  // rows of newWidth pixels, three floats each.
  std::vector<float> rows(rowValues * oldHeight);
  for (int32_t y = 0; y < oldHeight; ++y) {
    const uint8_t* in = source.ScanLine(y);
    float* out = rows.data() + rowValues * y;
    for (int32_t x = 0; x < newWidth; ++x, out += 3) {
      const float* w = across.WeightsOf(x);
      const uint8_t* p = in + static_cast<size_t>(across.first[x]) * 3;
      for (int32_t k = 0; k < across.count[x]; ++k, p += 3) {
        out[0] += w[k] * p[0];
        out[1] += w[k] * p[1];
        out[2] += w[k] * p[2];
      }
    }
  }
  // Then columns.
  std::vector<float> sum(rowValues);
  for (int32_t y = 0; y < newHeight; ++y) {
    // The one row buffer is reused for every output row, so it must be cleared first.
    std::fill(sum.begin(), sum.end(), 0.0f);
    const float* w = down.WeightsOf(y);
    for (int32_t k = 0; k < down.count[y]; ++k) {
      const float* in = rows.data() + rowValues * (down.first[y] + k);
      for (size_t i = 0; i < rowValues; ++i) sum[i] += w[k] * in[i];
    }
    uint8_t* out = result.ScanLine(y);
    for (size_t i = 0; i < rowValues; ++i) out[i] = ToByte(sum[i]);
  }
  return result;
}

}  // namespace platform
