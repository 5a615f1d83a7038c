// PNG through libpng: every colour type and bit depth. Palettes, grey below 8
// bits and transparency chunks are expanded by the library; 16-bit samples
// and alpha are handled by SampleRows. Gamma is not applied: the stored
// values are the pixels. Errors leave libpng by longjmp (LongJump.h); its
// warnings are dropped.
//
// Deflate packs at most 1032 bytes into one, so before anything of the
// image's size is allocated, the declared pixels are held against the image
// data the file holds: a file too short for them is refused as cut short.
#include <png.h>
#include <string.h>  // strcasestr

#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "platform/image/BigEndian.h"
#include "platform/image/ImageErrors.h"
#include "platform/image/ImageReaders.h"
#include "platform/image/LongJump.h"
#include "platform/image/SampleRows.h"

namespace platform::imagefile {

namespace {

constexpr std::string_view kFormat = "PNG";
constexpr size_t kSignatureSize = 8;

struct Cursor {
  std::span<const uint8_t> Bytes;
  size_t Position = 0;
  bool OutOfMemory = false;  // the library's error was a failed allocation
};

// The bytes of every IDAT chunk, up to IEND or the first chunk that runs
// past the end of the file.
uint64_t ImageDataBytes(std::span<const uint8_t> bytes) {
  uint64_t total = 0;
  size_t at = kSignatureSize;
  while (bytes.size() - at >= 12) {
    const uint64_t length = Big32(bytes.data() + at);
    const uint8_t* type = bytes.data() + at + 4;
    if (std::memcmp(type, "IEND", 4) == 0 || length > bytes.size() - at - 12) break;
    if (std::memcmp(type, "IDAT", 4) == 0) total += length;
    at += static_cast<size_t>(length) + 12;
  }
  return total;
}

void ReadData(png_structp png, png_bytep out, size_t length) {
  auto* cursor = static_cast<Cursor*>(png_get_io_ptr(png));
  if (length > cursor->Bytes.size() - cursor->Position) png_error(png, "truncated");
  std::memcpy(out, cursor->Bytes.data() + cursor->Position, length);
  cursor->Position += length;
}

// libpng reports every failed allocation with a message about memory.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  if (strcasestr(message, "memory") != nullptr) {
    static_cast<Cursor*>(png_get_io_ptr(png))->OutOfMemory = true;
  }
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// The read and info structures, freed on every exit path.
class PngDecoder {
 public:
  explicit PngDecoder(std::span<const uint8_t> bytes) : cursor_{bytes} {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png_ == nullptr) throw std::bad_alloc();
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
      png_destroy_read_struct(&png_, nullptr, nullptr);
      throw std::bad_alloc();
    }
    png_set_read_fn(png_, &cursor_, ReadData);
  }
  ~PngDecoder() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }
  std::jmp_buf& Jump() const { return png_jmpbuf(png_); }
  bool OutOfMemory() const { return cursor_.OutOfMemory; }

 private:
  Cursor cursor_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// What the rows look like once the library's transformations are set up.
struct RowFormat {
  int32_t Width = 0;
  int32_t Height = 0;
  int Passes = 1;
  bool Wide = false;  // 16-bit samples, in the machine's byte order
  SampleLayout Layout;
  size_t RowBytes = 0;
};

RowFormat SetUpTransformations(png_structp png, png_infop info) {
  png_set_expand(png);
  if constexpr (std::endian::native == std::endian::little) png_set_swap(png);
  RowFormat f;
  f.Passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  f.Width = static_cast<int32_t>(png_get_image_width(png, info));
  f.Height = static_cast<int32_t>(png_get_image_height(png, info));
  f.Wide = png_get_bit_depth(png, info) == 16;
  const int channels = png_get_channels(png, info);
  f.Layout = SampleLayout{channels >= 3 ? 3 : 1, channels == 2 || channels == 4, false, channels};
  f.RowBytes = png_get_rowbytes(png, info);
  return f;
}

void ConvertRow(const RowFormat& f, const uint8_t* row, uint8_t* bgr) {
  if (f.Wide) {
    SamplesToBgr(reinterpret_cast<const uint16_t*>(row), f.Layout, f.Width, bgr);
  } else {
    SamplesToBgr(row, f.Layout, f.Width, bgr);
  }
}

}  // namespace

Bitmap ReadPng(const ImageSource& source) {
  PngDecoder decoder(source.Bytes);
  png_structp png = decoder.Png();
  png_infop info = decoder.Info();
  RowFormat f;
  const auto fail = [&] {
    if (decoder.OutOfMemory()) throw std::bad_alloc();
    return CorruptFile(source.Path, kFormat);
  };

  if (!RunGuarded(decoder.Jump(), [&] { png_read_info(png, info); })) throw fail();
  const uint64_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  CheckImageSize(source.Path, width, height);
  const uint64_t pixelBits = uint64_t{png_get_bit_depth(png, info)} * png_get_channels(png, info);
  if ((width * height * pixelBits / 8) / kMaxDeflateExpansion > ImageDataBytes(source.Bytes)) {
    throw fail();
  }
  if (!RunGuarded(decoder.Jump(), [&] { f = SetUpTransformations(png, info); })) throw fail();
  const size_t expectedBytes =
      static_cast<size_t>(f.Width) * static_cast<size_t>(f.Layout.Stride) * (f.Wide ? 2 : 1);
  if (f.RowBytes != expectedBytes) throw fail();

  // Interlaced images are assembled pass by pass in a buffer of every row;
  // the others go through one row.
  Bitmap image(f.Width, f.Height);
  const size_t bufferRows = f.Passes > 1 ? static_cast<size_t>(f.Height) : 1;
  std::vector<uint16_t> buffer((f.RowBytes * bufferRows + 1) / 2);
  const auto row = [&](int32_t y) {
    return reinterpret_cast<uint8_t*>(buffer.data()) + (f.Passes > 1 ? f.RowBytes * y : 0);
  };
  const int64_t steps = int64_t{f.Height} * (f.Passes > 1 ? f.Passes + 1 : 1);
  const bool read = RunGuarded(decoder.Jump(), [&] {
    int64_t step = 0;
    for (int pass = 0; pass < f.Passes; ++pass) {
      for (int32_t y = 0; y < f.Height; ++y) {
        png_read_row(png, row(y), nullptr);
        if (f.Passes == 1) ConvertRow(f, row(y), image.ScanLine(y));
        source.Progress.Report(++step, steps);
      }
    }
    png_read_end(png, nullptr);
  });
  if (!read) throw fail();
  if (f.Passes > 1) {
    for (int32_t y = 0; y < f.Height; ++y) {
      ConvertRow(f, row(y), image.ScanLine(y));
      source.Progress.Report(int64_t{f.Height} * f.Passes + y + 1, steps);
    }
  }
  return image;
}

}  // namespace platform::imagefile
