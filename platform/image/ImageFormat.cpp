/*
 * Maps a file to an ImageFormat from two fixed tables. Its leading bytes are matched against the
 * signatures in table order, and the first match wins. Only when none matches is the lower-cased
 * extension of its name looked up in the extension table. A file shorter than every signature, an
 * empty one included, falls through to the extension.
 */
#include "platform/image/ImageFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace platform::imagefile {

namespace {

struct Signature {
  ImageFormat Format;
  std::string_view Bytes;
};

using namespace std::string_view_literals;

// The sv literals keep their embedded zero bytes in the length, so the JP2 and TIFF signatures
// compare in full. A const char* would stop at the first zero.
constexpr std::array kSignatures{
    Signature{ImageFormat::Png, "\x89PNG\r\n\x1a\n"sv},
    Signature{ImageFormat::Jpeg, "\xff\xd8\xff"sv},
    Signature{ImageFormat::Jp2, "\0\0\0\x0cjP  \r\n\x87\n"sv},
    Signature{ImageFormat::J2k, "\xff\x4f\xff\x51"sv},
    Signature{ImageFormat::Tiff, "II*\0"sv},
    Signature{ImageFormat::Tiff, "MM\0*"sv},
    Signature{ImageFormat::Tiff, "II+\0"sv},  // BigTIFF
    Signature{ImageFormat::Tiff, "MM\0+"sv},
    Signature{ImageFormat::Bmp, "BM"sv},
};

struct Extension {
  std::string_view Name;
  ImageFormat Format;
};

// The names are lower case with a leading dot, which is the form FormatFromExtension produces from
// a path.
constexpr std::array kExtensions{
    Extension{".bmp", ImageFormat::Bmp},   Extension{".dib", ImageFormat::Bmp},
    Extension{".png", ImageFormat::Png},   Extension{".jpg", ImageFormat::Jpeg},
    Extension{".jpeg", ImageFormat::Jpeg}, Extension{".jpe", ImageFormat::Jpeg},
    Extension{".jfif", ImageFormat::Jpeg}, Extension{".jp2", ImageFormat::Jp2},
    Extension{".j2k", ImageFormat::J2k},   Extension{".j2c", ImageFormat::J2k},
    Extension{".jpc", ImageFormat::J2k},   Extension{".tif", ImageFormat::Tiff},
    Extension{".tiff", ImageFormat::Tiff},
};

// Each char is cast to uint8_t because char may be signed, and bytes such as 0x89 or 0xff would
// otherwise compare as negative.
bool StartsWith(std::span<const uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

ImageFormat FormatFromContent(std::span<const uint8_t> bytes) {
  for (const Signature& s : kSignatures) {
    if (StartsWith(bytes, s.Bytes)) return s.Format;
  }
  return ImageFormat::Unknown;
}

ImageFormat FormatFromExtension(const std::string& path) {
  // extension() returns the part from the last dot on, so "scan.TIF" gives ".TIF" and then ".tif".
  // A name without a dot gives an empty string, which matches nothing.
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const Extension& e : kExtensions) {
    if (ext == e.Name) return e.Format;
  }
  return ImageFormat::Unknown;
}

}  // namespace

ImageFormat DetectImageFormat(std::span<const uint8_t> bytes, const std::string& path) {
  const ImageFormat byContent = FormatFromContent(bytes);
  // Content wins over the name, so a PNG file named "x.jpg" is read as PNG.
  return byContent != ImageFormat::Unknown ? byContent : FormatFromExtension(path);
}

}  // namespace platform::imagefile
