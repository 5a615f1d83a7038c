#pragma once
// Crop to content: cuts the image to the smallest rectangle, bounds inclusive,
// that holds every content pixel, a pixel being content when at least one of
// its three bytes differs from the matching byte of `colour` by more than
// `tolerance`. Tolerance 1 against white keeps every pixel with a byte below
// 254. An image without a content pixel is left unchanged: there is nothing
// to cut to, and an empty picture would lose the size of the object it stood
// for.
#include "platform/image/Bitmap.h"

namespace platform {

void CropToContent(Bitmap& image, int tolerance, Bgr colour);

}  // namespace platform
