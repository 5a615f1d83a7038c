/*
 * Inverts every byte of the bitmap in place, one row at a time through ForEachRow, which is handed
 * onProgress.
 */
#include "platform/image/Negative.h"

#include "platform/image/ForEachRow.h"

namespace platform {

void Negative(Bitmap& image, const ProgressEvent& onProgress) {
  const size_t rowBytes = image.RowBytes();
  ForEachRow(image, onProgress, [rowBytes](uint8_t* row) {
    // For example, 200 becomes 55, so running Negative twice gives back the original bytes.
    for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(255 - row[i]);
  });
}

}  // namespace platform
