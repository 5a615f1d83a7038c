#pragma once
// A synthetic scan written to a file, for the drivers and benchmarks that
// read image files, in every format the loader reads.
//
// WriteBmp: an uncompressed 24-bit BMP at 300 dpi (rows from the bottom,
// each padded to four bytes), which the loader reads back byte for byte.
// WriteScan picks the format from the name's extension:
//   .bmp                as WriteBmp;
//   .png                8-bit RGB, not interlaced (lossless);
//   .jpg, .jpeg         baseline, quality 100, no chroma subsampling (lossy);
//   .jp2, .j2k          a JP2 file or a raw codestream, reversible wavelet (lossless);
//   .tif, .tiff         8-bit RGB strips, LZW (lossless).
#include <array>
#include <string>
#include <string_view>

#include "platform/image/Bitmap.h"

namespace synth {

// One extension of each format WriteScan writes.
inline constexpr std::array<std::string_view, 5> kScanExtensions{".bmp", ".png", ".jpg", ".jp2",
                                                                 ".tif"};

// Write `image` to `path`, replacing what is there; raise
// std::runtime_error naming the file when it cannot be written (WriteScan
// also for an extension it does not know).
void WriteBmp(const platform::Bitmap& image, const std::string& path);
void WriteScan(const platform::Bitmap& image, const std::string& path);

}  // namespace synth
