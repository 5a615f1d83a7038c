#pragma once
// Negative: every byte of every pixel becomes 255 minus itself, over the
// whole image. onProgress, when set, receives the percentage of rows done
// after every row (the last report is 100).
#include "platform/Progress.h"
#include "platform/image/Bitmap.h"

namespace platform {

void Negative(Bitmap& image, const ProgressEvent& onProgress = {});

}  // namespace platform
