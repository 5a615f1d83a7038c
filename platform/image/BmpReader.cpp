// Our own BMP reader: Windows bitmaps with a 40-, 52-, 56-, 108- or 124-byte
// header, 1, 4, 8, 24 or 32 bits per pixel, rows bottom-up or top-down,
// uncompressed or (32 bits) with bit-field masks. Every header field and the
// size of the pixel data are checked before anything is allocated. A palette
// index beyond the palette reads as black; the fourth byte of a 32-bit pixel
// is not alpha and is ignored.
#include <array>
#include <bit>
#include <cstring>

#include "platform/image/ImageErrors.h"
#include "platform/image/ImageReaders.h"

namespace platform::imagefile {

namespace {

// The format name passed to every error this reader throws.
constexpr std::string_view kFormat = "BMP";
constexpr size_t kFileHeaderSize = 14;
// Values of the header's compression field. Only kRgb, and kBitFields with 32 bits, get past
// CheckBitCountAndCompression.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;

// BMP headers are little-endian: the first byte is the lowest.
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
int32_t I32(const uint8_t* p) {
  return static_cast<int32_t>(U32(p));
}

// One colour of a bit-field pixel: its mask, where it starts and how wide it is.
struct Channel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint64_t Max = 0;

  // Scales the masked value to 0..255 with rounding. For a 5-bit mask Max is 31, and v = 16 gives
  // (4080 + 15) / 31 = 132. An 8-bit channel passes through as it is.
  uint8_t From(uint32_t pixel) const {
    const uint64_t v = (pixel & Mask) >> Shift;
    return static_cast<uint8_t>(Max == 255 ? v : (v * 255 + Max / 2) / Max);
  }
};

struct Layout {
  int32_t Width = 0;
  int32_t Height = 0;
  bool TopDown = false;
  int BitCount = 0;
  bool HasMasks = false;
  std::array<Channel, 3> Masks{};  // red, green, blue
  std::array<Bgr, 256> Palette{};  // unused entries stay black
  size_t DataOffset = 0;
  // Bytes per stored row, rounded up to a multiple of 4.
  size_t Stride = 0;
};

class BmpParser {
 public:
  explicit BmpParser(const ImageSource& source) : source_(source), bytes_(source.Bytes) {}

  Layout Parse() {
    // The 18 bytes checked here cover the file header and the header-size field read next.
    Require(kFileHeaderSize + 4 <= bytes_.size() && bytes_[0] == 'B' && bytes_[1] == 'M');
    const uint32_t dataOffset = U32(At(10));
    const uint32_t headerSize = U32(At(14));
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124) {
      throw UnsupportedVariant(source_.Path, kFormat,
                               "заголовок " + std::to_string(headerSize) + " байт");
    }
    // After this check every field read through `h` lies inside the file: the last one ends at
    // byte 36 of a header of at least 40.
    Require(kFileHeaderSize + headerSize <= bytes_.size());
    const uint8_t* h = At(kFileHeaderSize);
    const int64_t width = I32(h + 4);
    const int64_t height = I32(h + 8);
    const uint16_t planes = U16(h + 12);
    const uint16_t bitCount = U16(h + 14);
    const uint32_t compression = U32(h + 16);
    const uint32_t coloursUsed = U32(h + 32);

    Require(width >= 0 && planes == 1);
    CheckImageSize(source_.Path, width, height < 0 ? -height : height);
    Layout l;
    l.Width = static_cast<int32_t>(width);
    l.Height = static_cast<int32_t>(height < 0 ? -height : height);
    // A negative height marks rows stored top-down. Its magnitude is taken in 64 bits, so even the
    // lowest int32 value does not overflow.
    l.TopDown = height < 0;
    l.BitCount = bitCount;
    CheckBitCountAndCompression(bitCount, compression);

    size_t tableOffset = kFileHeaderSize + headerSize;
    if (compression == kBitFields) {
      // A 40-byte header is followed by the three masks; larger ones hold them.
      const size_t masksOffset = headerSize == 40 ? tableOffset : kFileHeaderSize + 40;
      Require(masksOffset + 12 <= bytes_.size());
      ReadMasks(At(masksOffset), l);
      if (headerSize == 40) tableOffset += 12;
    }
    size_t tableEnd = tableOffset;
    if (bitCount <= 8) tableEnd = ReadPalette(tableOffset, coloursUsed, l);

    // Example: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes. Width 10 at 1 bit gives 4
    // bytes.
    l.Stride = (static_cast<size_t>(l.Width) * bitCount + 31) / 32 * 4;
    const uint64_t dataSize = uint64_t{l.Stride} * static_cast<uint64_t>(l.Height);
    // The size test subtracts only after dataOffset <= size has been checked, so it cannot wrap.
    // The pixel data must also start after the colour table.
    Require(dataOffset >= tableEnd && dataOffset <= bytes_.size() &&
            dataSize <= bytes_.size() - dataOffset);
    l.DataOffset = dataOffset;
    return l;
  }

 private:
  const uint8_t* At(size_t offset) const { return bytes_.data() + offset; }
  void Require(bool valid) const {
    if (!valid) throw CorruptFile(source_.Path, kFormat);
  }

  void CheckBitCountAndCompression(uint16_t bitCount, uint32_t compression) const {
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
      throw UnsupportedVariant(source_.Path, kFormat, std::to_string(bitCount) + " бит на пиксель");
    }
    if (compression == kRgb || (compression == kBitFields && bitCount == 32)) return;
    if (compression == kRle8 || compression == kRle4) {
      throw UnsupportedVariant(source_.Path, kFormat, "сжатие RLE");
    }
    // Bit fields with a bit count other than 32 are reported as a corrupt file, not as an
    // unsupported variant.
    if (compression == kBitFields) Require(false);  // bit fields need 16 or 32 bits
    throw UnsupportedVariant(source_.Path, kFormat, "сжатие " + std::to_string(compression));
  }

  void ReadMasks(const uint8_t* p, Layout& l) const {
    const uint32_t red = U32(p), green = U32(p + 4), blue = U32(p + 8);
    // No bit may belong to two channels.
    Require(((red & green) | (red & blue) | (green & blue)) == 0);
    const std::array<uint32_t, 3> masks{red, green, blue};
    for (size_t i = 0; i < 3; ++i) {
      Require(masks[i] != 0);
      const int shift = std::countr_zero(masks[i]);
      const uint32_t bits = masks[i] >> shift;
      // A single run of ones plus one carries into a clear bit. For example 0111 + 1 = 1000, and
      // the AND is 0. A mask such as 101 fails, because 101 & 110 = 100.
      Require((bits & (uint64_t{bits} + 1)) == 0);  // one run of ones
      l.Masks[i] = Channel{masks[i], shift, bits};
    }
    l.HasMasks = true;
  }

  // Reads the colour table at `offset`; returns where it ends.
  size_t ReadPalette(size_t offset, uint32_t coloursUsed, Layout& l) const {
    const uint32_t capacity = 1u << l.BitCount;
    // A colours-used count of 0 means a full table of 2^bits entries. A count above that is
    // corrupt, which keeps every index within the 256-entry Palette.
    const uint32_t count = coloursUsed == 0 ? capacity : coloursUsed;
    Require(count <= capacity && offset + size_t{count} * 4 <= bytes_.size());
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = At(offset + size_t{i} * 4);
      l.Palette[i] = Bgr{e[0], e[1], e[2]};
    }
    return offset + size_t{count} * 4;
  }

  const ImageSource& source_;
  std::span<const uint8_t> bytes_;
};

void ConvertRow(const Layout& l, const uint8_t* src, uint8_t* dst) {
  switch (l.BitCount) {
    case 24:
      // A 24-bit BMP row is already in blue, green, red order, so it is copied as it stands.
      std::memcpy(dst, src, static_cast<size_t>(l.Width) * 3);
      return;
    case 32:
      for (int32_t x = 0; x < l.Width; ++x, src += 4, dst += 3) {
        if (l.HasMasks) {
          const uint32_t pixel = U32(src);
          // Masks holds red, green and blue in that order, so blue comes from index 2 and red from
          // index 0.
          dst[0] = l.Masks[2].From(pixel);
          dst[1] = l.Masks[1].From(pixel);
          dst[2] = l.Masks[0].From(pixel);
        } else {
          dst[0] = src[0];
          dst[1] = src[1];
          dst[2] = src[2];
        }
      }
      return;
    default: {
      const int bits = l.BitCount;
      const int perByte = 8 / bits;
      const unsigned mask = (1u << bits) - 1;
      for (int32_t x = 0; x < l.Width; ++x, dst += 3) {
        // The leftmost pixel of a byte sits in its highest bits. At 4 bits per pixel, x = 2 reads
        // shift 4 (the high nibble of byte 1), and x = 3 reads shift 0 (the low nibble).
        const int shift = 8 - bits * (x % perByte + 1);
        const Bgr c = l.Palette[(src[x / perByte] >> shift) & mask];
        dst[0] = c.Blue;
        dst[1] = c.Green;
        dst[2] = c.Red;
      }
    }
  }
}

}  // namespace

Bitmap ReadBmp(const ImageSource& source) {
  const Layout l = BmpParser(source).Parse();
  Bitmap image(l.Width, l.Height);
  for (int32_t i = 0; i < l.Height; ++i) {
    const uint8_t* src = source.Bytes.data() + l.DataOffset + l.Stride * static_cast<size_t>(i);
    // In a bottom-up file, file row i becomes image row Height - 1 - i.
    ConvertRow(l, src, image.ScanLine(l.TopDown ? i : l.Height - 1 - i));
    // Progress is reported after each row, with the rows done so far and the total.
    source.Progress.Report(i + 1, l.Height);
  }
  return image;
}

}  // namespace platform::imagefile
