#pragma once
// Internal to the image file loader: recognising a file's format from its
// first bytes, and only when they match no known signature from the extension
// of its name (letter case ignored).
#include <cstdint>
#include <span>
#include <string>

namespace platform::imagefile {

enum class ImageFormat { Unknown, Bmp, Png, Jpeg, Jp2, J2k, Tiff };

// Content first, then extension; Unknown when neither matches.
ImageFormat DetectImageFormat(std::span<const uint8_t> bytes, const std::string& path);

}  // namespace platform::imagefile
