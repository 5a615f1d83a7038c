#pragma once
// Grey: each pixel's three bytes become (21 * red + 71 * green + 8 * blue)
// div 100, an integer division that truncates; the image stays 24-bit.
// onProgress, when set, receives the percentage of rows done after every row
// (the last report is 100).
#include "platform/Progress.h"
#include "platform/image/Bitmap.h"

namespace platform {

void ConvertToGrey(Bitmap& image, const ProgressEvent& onProgress = {});

}  // namespace platform
