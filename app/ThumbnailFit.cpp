#include "app/ThumbnailFit.h"

#include <algorithm>
#include <cstdint>

namespace {

// Trunc(side x numerator / denominator) in exact integer arithmetic, at
// least 1. Done as a fraction rather than with a floating-point scale so that
// the side the scale was taken from comes out as exactly the cell's size.
int ScaledSide(int side, int64_t numerator, int64_t denominator) {
  const int64_t scaled = int64_t{side} * numerator / denominator;
  return static_cast<int>(std::max<int64_t>(scaled, 1));
}

}  // namespace

QSize FitThumbnail(QSize picture, QSize cell) {
  const int width = picture.width();
  const int height = picture.height();
  if (width <= 0 || height <= 0) return {0, 0};
  const int cellWidth = std::max(cell.width(), 0);
  const int cellHeight = std::max(cell.height(), 0);
  if (width <= cellWidth && height <= cellHeight) return picture;
  // The smaller scale: cellWidth / width <= cellHeight / height exactly when
  // cellWidth x height <= cellHeight x width.
  if (int64_t{cellWidth} * height <= int64_t{cellHeight} * width) {
    return {ScaledSide(width, cellWidth, width), ScaledSide(height, cellWidth, width)};
  }
  return {ScaledSide(width, cellHeight, height), ScaledSide(height, cellHeight, height)};
}
