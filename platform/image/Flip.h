#pragma once
// Vertical flip: the rows in reverse order, so the top row becomes the bottom
// row. A mirror image top to bottom, not a turn.
#include "platform/image/Bitmap.h"

namespace platform {

void FlipVertical(Bitmap& image);

}  // namespace platform
