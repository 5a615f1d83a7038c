#pragma once
// Loading an image file into a 24-bit bitmap.
//
// The format is recognised from the file's first bytes and, only when they
// match none, from the extension of its name. Formats read: BMP, PNG, JPEG,
// JPEG 2000 (JP2 files and raw codestreams) and TIFF. Grey images become three
// equal bytes, 16-bit samples are reduced to 8 bits and transparent pixels are
// composited onto white, the loader's background.
//
// Every bad input (a missing, unreadable, empty, truncated or corrupt file, a
// format not recognised, an image without pixels, wider or higher than
// kMaxImageSide or of more than kMaxImagePixels pixels) raises ImageError with a Russian message
// for the operator that names the file and what is wrong. The codec libraries print nothing.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/Progress.h"
#include "platform/image/Bitmap.h"

namespace platform {

class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The widest and highest image accepted: the tracing's 32-bit squared
// distances overflow beyond it.
inline constexpr int32_t kMaxImageSide = 32767;

// The most pixels an image may have: the largest flatbed scan a laboratory
// makes, A3 at 600 dpi (7016 x 9921, 69.6 million), with room for a scanner's
// margins. The bitmap of such an image takes 240 MB, and measuring it stays
// well within 1.5 GB; a larger declared size is refused from the header.
inline constexpr int64_t kMaxImagePixels = 80'000'000;

// Loads the file at `path` (UTF-8). onProgress receives 0 first, then growing
// whole percentages as the rows (TIFF: the strips or tiles) are decoded, each
// value once, and 100 last. onFinish is called once decoding has begun, on
// success and on failure alike, so that a progress display is always reset.
// An exception raised by either callback passes out unchanged.
Bitmap LoadImageFile(const std::string& path, const ProgressEvent& onProgress = {},
                     const FinishEvent& onFinish = {});

}  // namespace platform
