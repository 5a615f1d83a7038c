#pragma once
// Bicubic resampling to newWidth x newHeight, the scaling the thumbnail view
// uses for pictures larger than their cell. Separable: rows first, then
// columns, with the Catmull-Rom kernel. When a side shrinks by a factor s < 1
// the kernel is stretched by 1/s (its reach grows from 2 to 2/s old pixels),
// so each new pixel averages all the old pixels it stands for and fine
// patterns do not alias; when a side grows or keeps its size the plain kernel
// interpolates. The outer edges of the two images coincide. At the
// edges only old pixels take part, their weights scaled to sum to 1.
// A negative size, or a non-empty result asked of an image without pixels,
// raises std::runtime_error; a size of 0 gives an image without pixels.
#include <cstdint>

#include "platform/image/Bitmap.h"

namespace platform {

Bitmap ResampleBicubic(const Bitmap& source, int32_t newWidth, int32_t newHeight);

}  // namespace platform
