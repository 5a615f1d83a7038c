#include "platform/image/Mask.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

void Mask::Allocate(int32_t width, int32_t height) {
  if (width < 0 || height < 0) throw std::invalid_argument("Mask: negative size");
  width_ = width;
  height_ = height;
  bits_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  hasBounds_ = false;
  bounds_ = {};
}

void Mask::Widen(int32_t x, int32_t y) {
  if (!hasBounds_) {
    bounds_ = {x, y, x, y};
    hasBounds_ = true;
    return;
  }
  bounds_.Left = std::min(bounds_.Left, x);
  bounds_.Top = std::min(bounds_.Top, y);
  bounds_.Right = std::max(bounds_.Right, x);
  bounds_.Bottom = std::max(bounds_.Bottom, y);
}

void Mask::SetPixel(int32_t x, int32_t y, bool value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  bits_[Index(x, y)] = value ? 1 : 0;
  if (value) Widen(x, y);
}

void Mask::WriteRow(int32_t y, const uint8_t* values) {
  if (y < 0 || y >= height_) return;
  uint8_t* row = bits_.data() + Index(0, y);
  // A branch-free copy first, then the ends of the set run from both sides:
  // this is on the hot path of thresholding and clean-up.
  for (int32_t x = 0; x < width_; ++x) row[x] = values[x] != 0;
  int32_t first = 0;
  while (first < width_ && row[first] == 0) ++first;
  if (first == width_) return;
  int32_t last = width_ - 1;
  while (row[last] == 0) --last;
  Widen(first, y);
  Widen(last, y);
}

void Mask::Empty() {
  // Every set pixel lies inside the rectangle (setting a pixel widens it), so
  // clearing the rectangle clears the mask: removing a small selection from
  // a large image costs the selection's size, not the image's.
  if (hasBounds_) {
    for (int32_t y = bounds_.Top; y <= bounds_.Bottom; ++y) {
      uint8_t* row = bits_.data() + Index(bounds_.Left, y);
      std::fill(row, row + (bounds_.Right - bounds_.Left + 1), uint8_t{0});
    }
  }
  hasBounds_ = false;
  bounds_ = {};
}

}  // namespace platform
