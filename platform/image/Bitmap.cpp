/*
 * Implements the packed 24-bit image, whose pixels live in one byte vector of width * height * 3
 * bytes. Allocate sizes that vector and then hands it to Fill, so every constructor leaves each
 * byte set. Resize builds a whole new bitmap in the fill colour, copies the rectangle where old
 * and new canvases overlap into it row by row, and then moves it over the old one.
 */
#include "platform/image/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace platform {

Bitmap::Bitmap() { Allocate(1, 1, kWhite); }

Bitmap::Bitmap(int32_t width, int32_t height, Bgr fill) { Allocate(width, height, fill); }

Bitmap::Bitmap(int32_t width, int32_t height, std::vector<uint8_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
  // The size check runs after the members have taken over `pixels`; on a mismatch the exception is
  // thrown before any pixel is read. The product is formed in size_t, so large sizes do not wrap
  // in 32 bits.
  if (width < 0 || height < 0 ||
      pixels_.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    throw std::invalid_argument("Bitmap: pixels do not match the size");
  }
}

Bgr Bitmap::Pixel(int32_t x, int32_t y) const {
  const uint8_t* p = ScanLine(y) + static_cast<size_t>(x) * 3;
  return Bgr{p[0], p[1], p[2]};
}

void Bitmap::SetPixel(int32_t x, int32_t y, Bgr c) {
  uint8_t* p = ScanLine(y) + static_cast<size_t>(x) * 3;
  p[0] = c.Blue;
  p[1] = c.Green;
  p[2] = c.Red;
}

void Bitmap::Allocate(int32_t width, int32_t height, Bgr fill) {
  if (width < 0 || height < 0) throw std::invalid_argument("Bitmap: negative size");
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  Fill(fill);
}

void Bitmap::Fill(Bgr c) {
  if (pixels_.empty()) return;  // memset must not see the null data of an empty vector
  // A grey colour has three equal bytes, so one memset writes every pixel. Other colours need the
  // loop that writes three bytes per pixel.
  if (c.Blue == c.Green && c.Green == c.Red) {
    std::memset(pixels_.data(), c.Blue, pixels_.size());
    return;
  }
  for (size_t i = 0; i < pixels_.size(); i += 3) {
    pixels_[i] = c.Blue;
    pixels_[i + 1] = c.Green;
    pixels_[i + 2] = c.Red;
  }
}

void Bitmap::Resize(int32_t newWidth, int32_t newHeight, Bgr fill) {
  Bitmap result(newWidth, newHeight, fill);
  // Offsets use floor division so a shrinking canvas keeps its centre too.
  const auto floorHalf = [](int32_t d) { return d >= 0 ? d / 2 : -((-d + 1) / 2); };
  const int32_t dx = floorHalf(newWidth - width_);
  const int32_t dy = floorHalf(newHeight - height_);
  const int32_t x0 = std::max(0, -dx), x1 = std::min(width_, newWidth - dx);
  const int32_t y0 = std::max(0, -dy), y1 = std::min(height_, newHeight - dy);
  // When the canvases do not overlap in x, no row is copied and the result stays all `fill`.
  if (x1 > x0) {
    for (int32_t y = y0; y < y1; ++y) {
      std::memcpy(result.ScanLine(y + dy) + static_cast<size_t>(x0 + dx) * 3,
                  ScanLine(y) + static_cast<size_t>(x0) * 3, static_cast<size_t>(x1 - x0) * 3);
    }
  }
  *this = std::move(result);
}

}  // namespace platform
