#pragma once
// Pixel positions and rectangles. X is the column, Y the row, row 0 at the top.
#include <cstdint>

namespace platform {

struct Point {
  int32_t X = 0;
  int32_t Y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

// An inclusive rectangle: Right and Bottom are the last column and row that
// belong to it.
struct Rect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// The smallest rectangle that holds every pixel taken in; empty until the
// first.
class BoundingRect {
 public:
  void Take(int32_t x, int32_t y) {
    if (empty_) {
      rect_ = {x, y, x, y};
      empty_ = false;
      return;
    }
    if (x < rect_.Left) rect_.Left = x;
    if (y < rect_.Top) rect_.Top = y;
    if (x > rect_.Right) rect_.Right = x;
    if (y > rect_.Bottom) rect_.Bottom = y;
  }
  bool IsEmpty() const { return empty_; }
  // The rectangle; all zeros while empty.
  const Rect& Get() const { return rect_; }

 private:
  bool empty_ = true;
  Rect rect_{};
};

}  // namespace platform
