/*
 * Reads the whole file into memory and picks its format from its bytes or its name. It then
 * dispatches to the matching reader, with progress reported as 0 and 1 of 1 around the decoding.
 * Allocation failures, both while reading the file and while decoding, are turned into OutOfMemory
 * for the path. onFinish is called only once the file has been read and its format recognised.
 */
#include "platform/image/ImageFile.h"

#include <new>
#include <optional>

#include "platform/image/FileContent.h"
#include "platform/image/ImageErrors.h"
#include "platform/image/ImageFormat.h"
#include "platform/image/ImageReaders.h"

namespace platform {

namespace {

using namespace imagefile;

// Jp2 and J2k share one reader and differ only in the rawCodestream flag. Unknown, or any value
// outside the enumeration, leaves the switch and throws.
Bitmap Decode(ImageFormat format, const ImageSource& source) {
  switch (format) {
    case ImageFormat::Bmp:
      return ReadBmp(source);
    case ImageFormat::Png:
      return ReadPng(source);
    case ImageFormat::Jpeg:
      return ReadJpeg(source);
    case ImageFormat::Jp2:
      return ReadJpeg2000(source, false);
    case ImageFormat::J2k:
      return ReadJpeg2000(source, true);
    case ImageFormat::Tiff:
      return ReadTiff(source);
    case ImageFormat::Unknown:
      break;
  }
  throw UnknownFormat(source.Path);
}

}  // namespace

Bitmap LoadImageFile(const std::string& path, const ProgressEvent& onProgress,
                     const FinishEvent& onFinish) {
  // The optional lets the constructor's bad_alloc be caught while the content stays alive for the
  // rest of the function.
  std::optional<FileContent> content;
  try {
    content.emplace(path);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory(path);
  }
  const std::span<const uint8_t> bytes = content->Bytes();
  const ImageFormat format = DetectImageFormat(bytes, path);
  // This is refused before the ProgressReporter exists, so onFinish is not called for a file that
  // never reached decoding.
  if (format == ImageFormat::Unknown) throw UnknownFormat(path);

  ProgressReporter progress(onProgress);
  Bitmap image;
  try {
    progress.Report(0, 1);
    image = Decode(format, ImageSource{path, bytes, progress});
    progress.Report(1, 1);
  } catch (const std::bad_alloc&) {
    // onFinish runs before the exception leaves, so a progress display is reset on every failure
    // too.
    if (onFinish) onFinish();
    throw OutOfMemory(path);
  } catch (...) {
    if (onFinish) onFinish();
    throw;
  }
  if (onFinish) onFinish();
  return image;
}

}  // namespace platform
