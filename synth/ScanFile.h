#pragma once
// A synthetic scan written to a file, for the drivers that read image files:
// an uncompressed 24-bit BMP (rows from the bottom, each padded to four
// bytes), 300 dpi, which the loader reads back byte for byte.
#include <string>

#include "platform/image/Bitmap.h"

namespace synth {

// Writes `image` to `path`, replacing what is there; raises
// std::runtime_error naming the file when it cannot be written.
void WriteBmp(const platform::Bitmap& image, const std::string& path);

}  // namespace synth
