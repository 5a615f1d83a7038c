#pragma once
// Runs a row operation over every row of an image, reporting after row y of
// height rows the percentage (y + 1) * 100 div height, in row order on the
// calling thread, so the last report is 100. An image of a million pixels or
// more is worked on in row bands on the cores (row operations are
// independent of one another); the reports stay the same.
#include <cstdint>

#include "platform/Progress.h"
#include "platform/RowBands.h"
#include "platform/image/Bitmap.h"

namespace platform {

// rowOp(row) gets the address of the row's first byte; the row holds
// image.Width() pixels of three bytes.
template <typename RowOp>
void ForEachRow(Bitmap& image, const ProgressEvent& onProgress, RowOp rowOp) {
  const int32_t height = image.Height();
  const auto report = [&onProgress, height](int32_t y) {
    if (onProgress) onProgress(static_cast<int32_t>((int64_t{y} + 1) * 100 / height));
  };
  RowBands(height, PartsFor(image.Width(), height))
      .Run(
          [&](int band, int32_t from, int32_t to) {
            for (int32_t y = from; y < to; ++y) {
              rowOp(image.ScanLine(y));
              if (band == 0) report(y);
            }
          },
          report);
}

}  // namespace platform
