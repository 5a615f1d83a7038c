#include "platform/image/GrowingBitmap.h"

#include <algorithm>

namespace platform::imagefile {

namespace {

constexpr size_t kBandBytes = size_t{1} << 20;

size_t RowBytes(int32_t width) {
  return static_cast<size_t>(width) * 3;
}

}  // namespace

GrowingBitmap::GrowingBitmap(int32_t width, int32_t height)
    : width_(width),
      height_(height),
      bandRows_(static_cast<int32_t>(
          std::max<size_t>(1, kBandBytes / std::max<size_t>(1, RowBytes(width))))),
      bands_(static_cast<size_t>((height + bandRows_ - 1) / bandRows_)) {}

uint8_t* GrowingBitmap::ScanLine(int32_t y) {
  std::vector<uint8_t>& band = bands_[static_cast<size_t>(y / bandRows_)];
  if (band.empty()) {
    const int32_t rows = std::min(bandRows_, height_ - y / bandRows_ * bandRows_);
    band.resize(RowBytes(width_) * static_cast<size_t>(rows));
  }
  return band.data() + static_cast<size_t>(y % bandRows_) * RowBytes(width_);
}

Bitmap GrowingBitmap::Finish() {
  // reserve takes address space; the pages count only once written.
  std::vector<uint8_t> pixels;
  pixels.reserve(RowBytes(width_) * static_cast<size_t>(height_));
  for (std::vector<uint8_t>& band : bands_) {
    pixels.insert(pixels.end(), band.begin(), band.end());
    std::vector<uint8_t>().swap(band);
  }
  bands_.clear();
  return Bitmap(width_, height_, std::move(pixels));
}

}  // namespace platform::imagefile
