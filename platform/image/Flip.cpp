/*
 * Swaps each row with its mirror row in place, which reverses the row order.
 */
#include "platform/image/Flip.h"

#include <algorithm>

namespace platform {

void FlipVertical(Bitmap& image) {
  const size_t rowBytes = image.RowBytes();
  // With an odd height, the middle row meets itself and stays put.
  for (int32_t top = 0, bottom = image.Height() - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(image.ScanLine(top), image.ScanLine(top) + rowBytes, image.ScanLine(bottom));
  }
}

}  // namespace platform
