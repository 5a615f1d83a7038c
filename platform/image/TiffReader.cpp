// TIFF through libtiff: the first image of the file, in strips or tiles, with
// the samples of a pixel together or in separate planes; grey (black or white
// as zero), red-green-blue and palette images of 8 or 16 bits per sample,
// with an optional alpha sample (premultiplied or not) composited onto white.
// The blocks are decoded by the library and converted here, so that every
// kind gets the same 16-to-8-bit reduction as the other formats. The
// Orientation tag is not applied. Errors and warnings are caught by handlers
// of this file's own; nothing is printed.
//
// A file of more than one full-size page is refused, so that no page is
// left out unseen; reduced-resolution copies and masks do not count. The
// library reads the blocks straight from the loader's bytes, never copying
// them; a block buffer takes memory only as far as it is decoded, a block is
// held against the most its compression can expand, and the bitmap grows
// with the decoded rows, so a file cut short costs memory in proportion to
// what it holds.
#include <string.h>  // strcasestr
#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/image/GrowingBitmap.h"
#include "platform/image/ImageErrors.h"
#include "platform/image/ImageReaders.h"
#include "platform/image/SampleRows.h"

namespace platform::imagefile {

namespace {

constexpr std::string_view kFormat = "TIFF";
// A block (strip or tile) larger than this and than the whole image is refused.
constexpr uint64_t kBlockAllowance = uint64_t{64} << 20;
constexpr uint32_t kMaxTileSide = 65536;
// Colour, alpha and a few extra channels. Samples beyond colour and alpha are
// not used, yet their number multiplies the memory of every block: a pixel of
// more samples is refused before anything is allocated.
constexpr uint16_t kMaxSamplesPerPixel = 8;

// The file in memory, as libtiff's client procedures see it.
struct Memory {
  std::span<const uint8_t> Bytes;
  uint64_t Position = 0;
  bool Failed = false;       // the library reported an error
  bool OutOfMemory = false;  // one of them was a failed allocation
};

tmsize_t ReadProc(thandle_t handle, void* out, tmsize_t length) {
  auto* m = static_cast<Memory*>(handle);
  if (length <= 0 || m->Position >= m->Bytes.size()) return 0;
  const uint64_t n =
      std::min<uint64_t>(static_cast<uint64_t>(length), m->Bytes.size() - m->Position);
  std::copy_n(m->Bytes.data() + m->Position, n, static_cast<uint8_t*>(out));
  m->Position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
  return 0;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* m = static_cast<Memory*>(handle);
  const uint64_t base = whence == SEEK_CUR ? m->Position : whence == SEEK_END ? m->Bytes.size() : 0;
  m->Position = base + offset;  // a negative offset arrives wrapped; the sum wraps back
  return m->Position;
}

int CloseProc(thandle_t) {
  return 0;
}
toff_t SizeProc(thandle_t handle) {
  return static_cast<Memory*>(handle)->Bytes.size();
}
// The library reads the blocks in place: it only ever reads a mapping.
int MapProc(thandle_t handle, void** base, toff_t* size) {
  const auto* m = static_cast<Memory*>(handle);
  *base = const_cast<uint8_t*>(m->Bytes.data());
  *size = m->Bytes.size();
  return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// The library words a failed allocation in one of these ways.
bool TellsOfMemory(const char* message) {
  return strcasestr(message, "memory") != nullptr || strcasestr(message, "no space") != nullptr ||
         strcasestr(message, "cannot allocate") != nullptr;
}

int OnError(TIFF*, void* user, const char*, const char* format, va_list) {
  auto* m = static_cast<Memory*>(user);
  m->Failed = true;
  if (format != nullptr && TellsOfMemory(format)) m->OutOfMemory = true;
  return 1;  // handled: the library's default handler prints nothing
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

Tiff Open(Memory& memory) {
  const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(
      TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
  if (!options) throw std::bad_alloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &memory);
  return Tiff(TIFFClientOpenExt("", "r", &memory, ReadProc, WriteProc, SeekProc, CloseProc,
                                SizeProc, MapProc, UnmapProc, options.get()));
}

// What the directory says about the pixels and how they are stored.
struct Layout {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint16_t BitsPerSample = 8;
  uint16_t SamplesPerPixel = 1;
  uint16_t Photometric = PHOTOMETRIC_MINISBLACK;
  bool HasAlpha = false;
  bool Premultiplied = false;
  bool Tiled = false;
  bool SeparatePlanes = false;
  uint32_t BlockWidth = 0;
  uint32_t BlockHeight = 0;
  uint16_t Compression = COMPRESSION_NONE;
  std::vector<uint16_t> Colormap;  // red, green, blue entries, 16 bits each
};

// Pages other than reduced-resolution copies and transparency masks.
int CountFullPages(TIFF* tif) {
  int pages = 0;
  do {
    uint32_t type = 0;
    TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &type);
    if ((type & (FILETYPE_REDUCEDIMAGE | FILETYPE_MASK)) == 0) ++pages;
  } while (TIFFReadDirectory(tif) == 1);
  return pages;
}

// The most a block's data can grow when decoded, by its compression; 0 where
// the compression sets no useful bound.
uint64_t MaxExpansion(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:  // a run of 128 bytes in two
      return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return kMaxDeflateExpansion;
    case COMPRESSION_LZW:  // a 9-bit code stands for at most 4096 bytes
      return 4096 * 8 / 9 + 1;
    default:
      return 0;
  }
}

class LayoutReader {
 public:
  LayoutReader(TIFF* tif, const ImageSource& source) : tif_(tif), source_(source) {}

  Layout Read() {
    Layout l;
    Require(TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &l.Width) == 1 &&
            TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &l.Height) == 1);
    CheckImageSize(source_.Path, l.Width, l.Height);
    uint16_t sampleFormat = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif_, TIFFTAG_BITSPERSAMPLE, &l.BitsPerSample);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLESPERPIXEL, &l.SamplesPerPixel);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_COMPRESSION, &l.Compression);
    Require(TIFFGetField(tif_, TIFFTAG_PHOTOMETRIC, &l.Photometric) == 1);
    if (sampleFormat != SAMPLEFORMAT_UINT) Unsupported("отсчёты со знаком или дробные");
    if (l.BitsPerSample != 8 && l.BitsPerSample != 16) {
      Unsupported(std::to_string(l.BitsPerSample) + " бит на компонент");
    }
    if (l.SamplesPerPixel > kMaxSamplesPerPixel) {
      Unsupported(std::to_string(l.SamplesPerPixel) + " компонентов в пикселе");
    }
    const uint16_t colourSamples = ColourSamples(l.Photometric);
    Require(l.SamplesPerPixel >= colourSamples);
    ReadAlpha(colourSamples, l);
    if (l.Photometric == PHOTOMETRIC_PALETTE) ReadColormap(l);
    l.SeparatePlanes = planar == PLANARCONFIG_SEPARATE && l.SamplesPerPixel > 1;
    ReadBlockSize(l);
    return l;
  }

 private:
  void Require(bool valid) const {
    if (!valid) throw CorruptFile(source_.Path, kFormat);
  }
  [[noreturn]] void Unsupported(const std::string& variant) const {
    throw UnsupportedVariant(source_.Path, kFormat, variant);
  }

  uint16_t ColourSamples(uint16_t photometric) const {
    switch (photometric) {
      case PHOTOMETRIC_MINISWHITE:
      case PHOTOMETRIC_MINISBLACK:
      case PHOTOMETRIC_PALETTE:
        return 1;
      case PHOTOMETRIC_RGB:
        return 3;
      case PHOTOMETRIC_SEPARATED:
        Unsupported("цвета CMYK");
      case PHOTOMETRIC_YCBCR:
        Unsupported("цвета YCbCr");
      default:
        Unsupported("представление цвета " + std::to_string(photometric));
    }
  }

  void ReadAlpha(uint16_t colourSamples, Layout& l) const {
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    if (l.SamplesPerPixel <= colourSamples ||
        TIFFGetField(tif_, TIFFTAG_EXTRASAMPLES, &count, &kinds) != 1 || count == 0) {
      return;
    }
    l.HasAlpha = kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA;
    l.Premultiplied = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
  }

  // Entries are 16-bit; a map whose entries all fit in 8 bits was written by
  // a program that forgot to scale them, and is scaled here.
  void ReadColormap(Layout& l) const {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    Require(TIFFGetField(tif_, TIFFTAG_COLORMAP, &red, &green, &blue) == 1);
    const size_t n = size_t{1} << l.BitsPerSample;
    l.Colormap.resize(n * 3);
    for (size_t i = 0; i < n; ++i) {
      l.Colormap[i * 3] = red[i];
      l.Colormap[i * 3 + 1] = green[i];
      l.Colormap[i * 3 + 2] = blue[i];
    }
    if (std::all_of(l.Colormap.begin(), l.Colormap.end(), [](uint16_t v) { return v < 256; })) {
      for (uint16_t& v : l.Colormap) v = static_cast<uint16_t>(v * 257);
    }
  }

  void ReadBlockSize(Layout& l) const {
    l.Tiled = TIFFIsTiled(tif_) != 0;
    const uint64_t bytesPerSample = l.BitsPerSample / 8;
    const uint64_t samplesInBlock = l.SeparatePlanes ? 1 : l.SamplesPerPixel;
    if (l.Tiled) {
      Require(TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &l.BlockWidth) == 1 &&
              TIFFGetField(tif_, TIFFTAG_TILELENGTH, &l.BlockHeight) == 1);
      Require(l.BlockWidth > 0 && l.BlockHeight > 0 && l.BlockWidth <= kMaxTileSide &&
              l.BlockHeight <= kMaxTileSide);
      Require(TIFFTileRowSize64(tif_) == l.BlockWidth * samplesInBlock * bytesPerSample);
    } else {
      uint32_t rowsPerStrip = 0;
      TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
      Require(rowsPerStrip > 0);
      l.BlockWidth = l.Width;
      l.BlockHeight = std::min(rowsPerStrip, l.Height);
      Require(TIFFScanlineSize64(tif_) == l.Width * samplesInBlock * bytesPerSample);
    }
    const uint64_t blockBytes =
        uint64_t{l.BlockWidth} * l.BlockHeight * l.SamplesPerPixel * bytesPerSample;
    const uint64_t imageBytes = uint64_t{l.Width} * l.Height * l.SamplesPerPixel * bytesPerSample;
    Require(blockBytes <= std::max(kBlockAllowance, imageBytes));
  }

  TIFF* tif_;
  const ImageSource& source_;
};

// Decodes the blocks of samples of type T and converts them into the bitmap.
// The block buffers are left uninitialised: their pages are taken only as
// the library writes them.
template <typename T>
class BlockDecoder {
 public:
  BlockDecoder(TIFF* tif, const Memory& memory, const Layout& l, const ImageSource& source)
      : tif_(tif), memory_(memory), l_(l), source_(source) {
    const size_t planes = l.SeparatePlanes ? l.SamplesPerPixel : 1;
    blockSamples_ = size_t{l.BlockWidth} * l.BlockHeight * (l.SamplesPerPixel / planes);
    for (size_t p = 0; p < planes; ++p) planes_.emplace_back(new T[blockSamples_]);
    gathered_.resize(size_t{l.BlockWidth} * l.SamplesPerPixel);
    expanded_.resize(size_t{l.BlockWidth} * 4);
  }

  Bitmap Decode() {
    GrowingBitmap image(static_cast<int32_t>(l_.Width), static_cast<int32_t>(l_.Height));
    const uint64_t across = (uint64_t{l_.Width} + l_.BlockWidth - 1) / l_.BlockWidth;
    const uint64_t down = (uint64_t{l_.Height} + l_.BlockHeight - 1) / l_.BlockHeight;
    uint64_t done = 0;
    for (uint32_t y = 0; y < l_.Height; y += l_.BlockHeight) {
      for (uint32_t x = 0; x < l_.Width; x += l_.BlockWidth) {
        const uint32_t rows = std::min(l_.BlockHeight, l_.Height - y);
        for (uint16_t p = 0; p < planes_.size(); ++p) ReadBlock(x, y, p, rows);
        const uint32_t columns = std::min(l_.BlockWidth, l_.Width - x);
        for (uint32_t r = 0; r < rows; ++r) {
          ConvertRow(r, columns, image.ScanLine(static_cast<int32_t>(y + r)) + size_t{x} * 3);
        }
        source_.Progress.Report(static_cast<int64_t>(++done), static_cast<int64_t>(across * down));
      }
    }
    return image.Finish();
  }

 private:
  void ReadBlock(uint32_t x, uint32_t y, uint16_t plane, uint32_t rows) {
    T* buffer = planes_[plane].get();
    const tmsize_t capacity = static_cast<tmsize_t>(blockSamples_ * sizeof(T));
    const tmsize_t rowBytes = capacity / l_.BlockHeight;
    if (l_.Tiled) rows = l_.BlockHeight;  // a tile is always whole
    const uint32_t block =
        l_.Tiled ? TIFFComputeTile(tif_, x, y, 0, plane) : TIFFComputeStrip(tif_, y, plane);
    const uint64_t needed = static_cast<uint64_t>(rowBytes) * rows;
    const uint64_t expansion = MaxExpansion(l_.Compression);
    if (expansion != 0 && needed > expansion * TIFFGetStrileByteCount(tif_, block)) {
      throw CorruptFile(source_.Path, kFormat);
    }
    const tmsize_t n = l_.Tiled ? TIFFReadEncodedTile(tif_, block, buffer, capacity)
                                : TIFFReadEncodedStrip(tif_, block, buffer, capacity);
    if (memory_.OutOfMemory) throw std::bad_alloc();
    if (memory_.Failed || n < static_cast<tmsize_t>(needed)) {
      throw CorruptFile(source_.Path, kFormat);
    }
  }

  // Row r of the current block, `columns` pixels of it, into `bgr`.
  void ConvertRow(uint32_t r, uint32_t columns, uint8_t* bgr) {
    const size_t spp = l_.SamplesPerPixel;
    const T* samples = nullptr;
    if (planes_.size() == 1) {
      samples = planes_[0].get() + size_t{r} * l_.BlockWidth * spp;
    } else {
      for (size_t i = 0; i < columns; ++i) {
        for (size_t p = 0; p < spp; ++p) {
          gathered_[i * spp + p] = planes_[p][size_t{r} * l_.BlockWidth + i];
        }
      }
      samples = gathered_.data();
    }
    const int32_t width = static_cast<int32_t>(columns);
    switch (l_.Photometric) {
      case PHOTOMETRIC_MINISWHITE:
      case PHOTOMETRIC_PALETTE:
        Expand(samples, columns);
        SamplesToBgr(expanded_.data(), SampleLayout{3, l_.HasAlpha, l_.Premultiplied, 4}, width,
                     bgr);
        return;
      default: {
        const int32_t colours = l_.Photometric == PHOTOMETRIC_RGB ? 3 : 1;
        SamplesToBgr(
            samples,
            SampleLayout{colours, l_.HasAlpha, l_.Premultiplied, static_cast<int32_t>(spp)}, width,
            bgr);
      }
    }
  }

  // Grey with white as zero, or a palette index, to 16-bit red, green, blue, alpha.
  void Expand(const T* samples, uint32_t columns) {
    constexpr uint32_t scale = sizeof(T) == 1 ? 257 : 1;
    constexpr uint32_t max = sizeof(T) == 1 ? 255 : 65535;
    const size_t spp = l_.SamplesPerPixel;
    for (size_t i = 0; i < columns; ++i) {
      const T v = samples[i * spp];
      uint16_t* out = expanded_.data() + i * 4;
      if (l_.Photometric == PHOTOMETRIC_PALETTE) {
        std::copy_n(l_.Colormap.data() + size_t{v} * 3, 3, out);
      } else {
        out[0] = out[1] = out[2] = static_cast<uint16_t>((max - v) * scale);
      }
      out[3] = l_.HasAlpha ? static_cast<uint16_t>(samples[i * spp + 1] * scale) : 65535;
    }
  }

  TIFF* tif_;
  const Memory& memory_;
  const Layout& l_;
  const ImageSource& source_;
  size_t blockSamples_ = 0;
  std::vector<std::unique_ptr<T[]>> planes_;
  std::vector<T> gathered_;
  std::vector<uint16_t> expanded_;
};

}  // namespace

Bitmap ReadTiff(const ImageSource& source) {
  Memory memory{source.Bytes};
  const Tiff tif = Open(memory);
  if (memory.OutOfMemory) throw std::bad_alloc();
  if (!tif) throw CorruptFile(source.Path, kFormat);
  const int pages = CountFullPages(tif.get());
  if (memory.OutOfMemory) throw std::bad_alloc();
  if (pages > 1) {
    throw UnsupportedVariant(source.Path, kFormat, "несколько страниц: " + std::to_string(pages));
  }
  if (TIFFSetDirectory(tif.get(), 0) != 1) throw CorruptFile(source.Path, kFormat);
  const Layout layout = LayoutReader(tif.get(), source).Read();
  // Errors the library recovered from while reading the directory do not
  // count; from here on any error means the picture is damaged.
  memory.Failed = false;
  memory.OutOfMemory = false;
  if (layout.BitsPerSample == 16) {
    return BlockDecoder<uint16_t>(tif.get(), memory, layout, source).Decode();
  }
  return BlockDecoder<uint8_t>(tif.get(), memory, layout, source).Decode();
}

}  // namespace platform::imagefile
