/*
 * Overwrites every pixel in place with one weighted level, row by row through ForEachRow.
 */
#include "platform/image/Grey.h"

#include "platform/image/ForEachRow.h"

namespace platform {

void ConvertToGrey(Bitmap& image, const ProgressEvent& onProgress) {
  const int32_t width = image.Width();
  ForEachRow(image, onProgress, [width](uint8_t* p) {
    for (int32_t x = 0; x < width; ++x, p += 3) {
      // At most 100 * 255: no overflow.
      const int level = (21 * p[2] + 71 * p[1] + 8 * p[0]) / 100;
      // The weights sum to 100, so the level always stays within 0 to 255.
      p[0] = p[1] = p[2] = static_cast<uint8_t>(level);
    }
  });
}

}  // namespace platform
