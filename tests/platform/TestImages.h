#pragma once
// Small images for the image operation tests.
#include <cstdint>

#include "platform/image/Bitmap.h"

namespace test_images {

// A width x height bitmap (both up to 25) with a different colour at every
// position, so that any pixel moved to a wrong place shows.
inline platform::Bitmap Numbered(int32_t width, int32_t height) {
  platform::Bitmap b(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      b.SetPixel(x, y,
                 platform::Bgr{static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                               static_cast<uint8_t>(x * 10 + y)});
  return b;
}

}  // namespace test_images
