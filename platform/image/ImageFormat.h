#pragma once
// Internal to the image file loader: recognising a file's format from its
// first bytes, and only when they match no known signature from the extension
// of its name (letter case ignored).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform::imagefile {

enum class ImageFormat { Unknown, Bmp, Png, Jpeg, Jp2, J2k, Tiff };

ImageFormat FormatFromContent(std::span<const uint8_t> bytes);
ImageFormat FormatFromExtension(const std::string& path);
// Content first, then extension.
ImageFormat DetectImageFormat(std::span<const uint8_t> bytes, const std::string& path);

// The name used in messages: "BMP", "PNG", "JPEG", "JPEG 2000", "TIFF".
std::string_view FormatName(ImageFormat format);

}  // namespace platform::imagefile
