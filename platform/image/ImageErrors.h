#pragma once
// Internal to the image file loader: the ImageError of every failure, with
// its Russian message. All texts the loader shows live here so that they stay
// consistent.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/image/ImageFile.h"

namespace platform::imagefile {

// 80000000 as "80 000 000", easier to read in a message.
std::string GroupedDigits(int64_t value);

// Why a file could not be opened or read, from the system's error number.
ImageError CannotOpen(const std::string& path, int errorNumber);
ImageError IsFolder(const std::string& path);
ImageError NotRegularFile(const std::string& path);
ImageError EmptyFile(const std::string& path);
ImageError UnknownFormat(const std::string& path);
// The content does not decode as `format`: damaged or cut short.
ImageError CorruptFile(const std::string& path, std::string_view format);
// A valid file of `format` in a variant the loader does not read; `variant`
// names it ("16 бит на пиксель").
ImageError UnsupportedVariant(const std::string& path, std::string_view format,
                              std::string_view variant);
// Memory ran out while loading the file; the application raises the same
// error when it runs out while it works on the file's image.
ImageError OutOfMemory(const std::string& path);

// Raises when the declared size has no pixels, exceeds kMaxImageSide or
// kMaxImagePixels.
// Readers call it before allocating anything of the image's size.
void CheckImageSize(const std::string& path, int64_t width, int64_t height);

}  // namespace platform::imagefile
