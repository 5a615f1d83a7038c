#include "platform/image/Mask.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace platform {

void Mask::Allocate(int32_t width, int32_t height) {
  if (width < 0 || height < 0) throw std::invalid_argument("Mask: negative size");
  width_ = width;
  height_ = height;
  bits_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  bounds_ = {};
}

void Mask::SetPixel(int32_t x, int32_t y, bool value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  bits_[Index(x, y)] = value ? 1 : 0;
  if (value) bounds_.Take(x, y);
}

void Mask::SetRun(int32_t y, int32_t left, int32_t right) {
  if (y < 0 || y >= height_) return;
  left = std::max(left, 0);
  right = std::min(right, width_ - 1);
  if (left > right) return;
  std::fill_n(bits_.data() + Index(left, y), right - left + 1, uint8_t{1});
  bounds_.Take(left, y);
  bounds_.Take(right, y);
}

namespace {

// Eight bytes from p as one word, to skip clear stretches eight at a time.
uint64_t Word(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

}  // namespace

void Mask::WriteRow(int32_t y, const uint8_t* values) {
  const auto [first, last] = WriteRowApart(y, values);
  if (first > last) return;
  bounds_.Take(first, y);
  bounds_.Take(last, y);
}

std::pair<int32_t, int32_t> Mask::WriteRowApart(int32_t y, const uint8_t* values) {
  if (y < 0 || y >= height_) return {0, -1};
  uint8_t* row = bits_.data() + Index(0, y);
  // A branch-free copy first, then the ends of the set run from both sides:
  // this is on the hot path of thresholding and clean-up. The width is a
  // local, as byte stores could otherwise alias it.
  const int32_t width = width_;
  for (int32_t x = 0; x < width; ++x) row[x] = values[x] != 0;
  int32_t first = 0;
  while (first + 8 <= width && Word(row + first) == 0) first += 8;
  while (first < width && row[first] == 0) ++first;
  if (first == width) return {0, -1};
  int32_t last = width - 1;
  while (last >= 8 && Word(row + last - 7) == 0) last -= 8;
  while (row[last] == 0) --last;
  return {first, last};
}

void Mask::Include(const Rect& rect) {
  bounds_.Take(rect.Left, rect.Top);
  bounds_.Take(rect.Right, rect.Bottom);
}

void Mask::Empty() {
  // Every set pixel lies inside the rectangle (setting a pixel widens it), so
  // clearing the rectangle clears the mask: removing a small selection from
  // a large image costs the selection's size, not the image's.
  if (!bounds_.IsEmpty()) {
    const Rect& box = bounds_.Get();
    for (int32_t y = box.Top; y <= box.Bottom; ++y) {
      uint8_t* row = bits_.data() + Index(box.Left, y);
      std::fill(row, row + (box.Right - box.Left + 1), uint8_t{0});
    }
  }
  bounds_ = {};
}

}  // namespace platform
