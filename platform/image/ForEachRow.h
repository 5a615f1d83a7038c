#pragma once
// Runs a row operation over every row of an image, top to bottom, reporting
// after row y of height rows the percentage (y + 1) * 100 div height, so the
// last report is 100.
#include <cstdint>

#include "platform/Progress.h"
#include "platform/image/Bitmap.h"

namespace platform {

// rowOp(row) gets the address of the row's first byte; the row holds
// image.Width() pixels of three bytes.
template <typename RowOp>
void ForEachRow(Bitmap& image, const ProgressEvent& onProgress, RowOp rowOp) {
  const int32_t height = image.Height();
  for (int32_t y = 0; y < height; ++y) {
    rowOp(image.ScanLine(y));
    if (onProgress) onProgress(static_cast<int32_t>((int64_t{y} + 1) * 100 / height));
  }
}

}  // namespace platform
