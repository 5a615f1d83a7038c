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

}  // namespace platform
