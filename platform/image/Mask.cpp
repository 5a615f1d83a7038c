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
  int32_t first = -1, last = -1;
  for (int32_t x = 0; x < width_; ++x) {
    const uint8_t v = values[x] != 0;
    row[x] = v;
    if (v) {
      if (first < 0) first = x;
      last = x;
    }
  }
  if (first >= 0) {
    Widen(first, y);
    Widen(last, y);
  }
}

void Mask::Empty() {
  std::fill(bits_.begin(), bits_.end(), uint8_t{0});
  hasBounds_ = false;
  bounds_ = {};
}

}  // namespace platform
