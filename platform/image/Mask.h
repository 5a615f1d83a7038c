#pragma once
// The 1-bit selection mask of an image: one byte per pixel (0 or 1) and the
// rectangle of the selected pixels, which setting a pixel widens and emptying
// resets. Positions outside the mask are ignored on writing and read as not
// set.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/image/Geometry.h"

namespace platform {

class Mask {
 public:
  Mask() = default;
  Mask(int32_t width, int32_t height) { Allocate(width, height); }

  // Makes the mask w x h with no pixel set.
  void Allocate(int32_t width, int32_t height);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  void SetPixel(int32_t x, int32_t y, bool value);
  // Sets pixels left to right (inclusive) of row y, as SetPixel would one by
  // one; the part outside the mask is ignored.
  void SetRun(int32_t y, int32_t left, int32_t right);
  bool GetPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return bits_[Index(x, y)] != 0;
  }
  // Row y as bytes of 0 or 1, for fast reading. y must lie inside the mask.
  const uint8_t* ScanLine(int32_t y) const { return bits_.data() + Index(0, y); }
  // Replaces row y with `width` bytes (non-zero means set).
  void WriteRow(int32_t y, const uint8_t* values);
  // WriteRow without widening the rectangle, so that threads may write
  // different rows at once: returns the first and last set columns of the
  // row (first > last when none is set), for Include on one thread.
  std::pair<int32_t, int32_t> WriteRowApart(int32_t y, const uint8_t* values);
  // Widens the rectangle to take in `rect`, as setting its corners would.
  void Include(const Rect& rect);

  // Clears every pixel and resets the rectangle.
  void Empty();
  // True when no pixel has been set since the last Empty.
  bool IsEmpty() const { return bounds_.IsEmpty(); }
  // The rectangle of the pixels set since the last Empty (inclusive). When
  // pixels were cleared after being set it may be larger than they are now.
  Rect Bounds() const { return bounds_.Get(); }

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }

  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> bits_;
  BoundingRect bounds_;
};

}  // namespace platform
