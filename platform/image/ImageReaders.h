#pragma once
// Internal to the image file loader: the format readers. Each decodes the
// whole file held in memory into a 24-bit bitmap, reports its progress over
// the rows, checks the declared size with CheckImageSize before allocating
// the image, and raises an ImageError (ImageErrors.h) for anything it cannot
// read. None of them prints anything.
#include <cstdint>
#include <span>
#include <string>

#include "platform/image/Bitmap.h"
#include "platform/image/ProgressReporter.h"

namespace platform::imagefile {

// Deflate packs at most 1032 bytes into one: the most a deflated block can
// expand to, per byte.
inline constexpr uint64_t kMaxDeflateExpansion = 1032;

struct ImageSource {
  const std::string& Path;         // for messages only
  std::span<const uint8_t> Bytes;  // the whole file
  ProgressReporter& Progress;
};

Bitmap ReadBmp(const ImageSource& source);
Bitmap ReadPng(const ImageSource& source);
Bitmap ReadJpeg(const ImageSource& source);
// `rawCodestream`: a bare J2K codestream rather than a JP2 file.
Bitmap ReadJpeg2000(const ImageSource& source, bool rawCodestream);
Bitmap ReadTiff(const ImageSource& source);

}  // namespace platform::imagefile
