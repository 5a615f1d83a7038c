// JPEG through libjpeg-turbo: baseline and progressive Huffman coding, grey,
// colour and CMYK. Grey and colour are decoded straight into blue-green-red
// rows; CMYK (and YCCK) is converted here, its values taken as inverted when
// the file carries an Adobe marker, as Adobe applications write them. Errors
// and warnings that mean damaged picture data (a premature end of the file, a
// bad entropy code, an inconsistent progression) leave the library by longjmp
// (LongJump.h); other warnings are dropped and nothing is printed.
//
// Budgets beyond the image's size: arithmetic coding is refused (its decoder
// reads a cut file as valid data, and it lets a few bytes stand for any
// number of blocks), a progressive file may have at most kMaxScans scans, and
// the library may take no more memory than the coefficients of every
// component need.
#include <cstdio>  // jpeglib.h needs FILE and size_t first
//
#include <jpeglib.h>
// jerror.h lists some codes only when jpeglib.h has set up the configuration.
#include <jerror.h>

#include <exception>
#include <new>
#include <vector>

#include "platform/image/GrowingBitmap.h"
#include "platform/image/ImageErrors.h"
#include "platform/image/ImageReaders.h"
#include "platform/image/LongJump.h"

namespace platform::imagefile {

namespace {

constexpr std::string_view kFormat = "JPEG";
// Progressive files are written in about ten scans; each scan costs a pass
// over every block of the image, however few bytes it takes.
constexpr int kMaxScans = 100;
// The library's own memory beyond a full-image coefficient buffer (two bytes
// for each of the 64 coefficients of every block): row buffers and tables.
constexpr int64_t kLibraryMemorySlack = int64_t{32} << 20;

struct Session;

struct ErrorManager {
  jpeg_error_mgr Base;
  Session* Owner;
};

struct ProgressMonitor {
  jpeg_progress_mgr Base;
  Session* Owner;
};

// Everything the library's callbacks reach. Lives in ReadJpeg's frame, above
// the jump target, so the jump never skips it.
struct Session {
  jpeg_decompress_struct Info{};
  ErrorManager Errors{};
  ProgressMonitor Monitor{};
  std::jmp_buf Jump{};
  ProgressReporter* Progress = nullptr;
  std::exception_ptr CallbackError;  // raised by the progress callback inside the library
  bool TooManyScans = false;

  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() { jpeg_destroy_decompress(&Info); }  // harmless before creation: mem is null
};

Session& OwnerOf(j_common_ptr info) {
  return *reinterpret_cast<ErrorManager*>(info->err)->Owner;
}

[[noreturn]] void OnError(j_common_ptr info) {
  std::longjmp(OwnerOf(info).Jump, 1);
}

bool DamagesPicture(int code) {
  return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
         code == JWRN_MUST_RESYNC || code == JWRN_BOGUS_PROGRESSION;
}

void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && DamagesPicture(info->err->msg_code)) OnError(info);
}

void OnOutput(j_common_ptr) {}

// Called by the library during long steps (reading every scan of a
// progressive file happens inside jpeg_start_decompress). An exception of
// the callback cannot cross the library: it is kept and the call jumps out.
void OnProgress(j_common_ptr info) {
  Session& s = OwnerOf(info);
  if (s.Info.input_scan_number > kMaxScans) {
    s.TooManyScans = true;
    std::longjmp(s.Jump, 1);
  }
  const jpeg_progress_mgr& m = *info->progress;
  if (m.total_passes <= 0 || m.pass_limit <= 0) return;
  const int64_t scale = 1000000;
  const int64_t done =
      (int64_t{m.completed_passes} * scale + int64_t{m.pass_counter} * scale / m.pass_limit);
  bool failed = false;
  try {
    s.Progress->Report(done, int64_t{m.total_passes} * scale);
  } catch (...) {
    s.CallbackError = std::current_exception();
    failed = true;
  }
  if (failed) std::longjmp(s.Jump, 1);
}

void SetUp(Session& s, const ImageSource& source) {
  s.Info.err = jpeg_std_error(&s.Errors.Base);
  s.Errors.Base.error_exit = OnError;
  s.Errors.Base.emit_message = OnMessage;
  s.Errors.Base.output_message = OnOutput;
  s.Errors.Owner = &s;
  s.Monitor.Base.progress_monitor = OnProgress;
  s.Monitor.Owner = &s;
  s.Progress = &source.Progress;
}

// Raises what the failed library call means.
[[noreturn]] void Fail(Session& s, const ImageSource& source) {
  if (s.CallbackError) std::rethrow_exception(s.CallbackError);
  if (s.TooManyScans) {
    throw UnsupportedVariant(source.Path, kFormat,
                             "более " + std::to_string(kMaxScans) + " проходов");
  }
  switch (s.Errors.Base.msg_code) {
    case JERR_OUT_OF_MEMORY:
      throw std::bad_alloc();
    case JERR_BAD_PRECISION:
      throw UnsupportedVariant(source.Path, kFormat,
                               std::to_string(s.Info.data_precision) + " бит на компонент");
    case JERR_CONVERSION_NOTIMPL:
    case JERR_BAD_J_COLORSPACE:
      throw UnsupportedVariant(source.Path, kFormat, "цветовое пространство");
    default:
      throw CorruptFile(source.Path, kFormat);
  }
}

// Enough for the coefficients of every component at the image's full size,
// the most any valid file needs (a progressive one keeps them all).
long DecoderMemoryLimit(const jpeg_decompress_struct& info) {
  const int64_t blocks = (int64_t{info.image_width} / 8 + 5) * (int64_t{info.image_height} / 8 + 5);
  return static_cast<long>(blocks * DCTSIZE2 * 2 * info.num_components + kLibraryMemorySlack);
}

uint8_t Times(unsigned a, unsigned b) {
  return static_cast<uint8_t>((a * b + 127) / 255);
}

// CMYK to blue-green-red: each colour is (1 - ink) * (1 - black). Adobe files
// store the inks inverted, that is 1 - ink already.
void CmykToBgr(const uint8_t* cmyk, bool inverted, int32_t width, uint8_t* bgr) {
  for (int32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const unsigned flip = inverted ? 0 : 255;
    const unsigned c = cmyk[0] ^ flip, m = cmyk[1] ^ flip, y = cmyk[2] ^ flip, k = cmyk[3] ^ flip;
    bgr[0] = Times(y, k);
    bgr[1] = Times(m, k);
    bgr[2] = Times(c, k);
  }
}

}  // namespace

Bitmap ReadJpeg(const ImageSource& source) {
  Session s;
  SetUp(s, source);
  jpeg_decompress_struct& info = s.Info;
  const bool headerRead = RunGuarded(s.Jump, [&] {
    jpeg_create_decompress(&info);
    info.progress = &s.Monitor.Base;
    jpeg_mem_src(&info, source.Bytes.data(), static_cast<unsigned long>(source.Bytes.size()));
    jpeg_read_header(&info, TRUE);
  });
  if (!headerRead) Fail(s, source);
  CheckImageSize(source.Path, info.image_width, info.image_height);
  if (info.arith_code) throw UnsupportedVariant(source.Path, kFormat, "арифметическое кодирование");
  info.mem->max_memory_to_use = DecoderMemoryLimit(info);

  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  GrowingBitmap image(static_cast<int32_t>(info.image_width),
                      static_cast<int32_t>(info.image_height));
  std::vector<uint8_t> cmykRow(cmyk ? size_t{info.image_width} * 4 : 0);

  const bool decoded = RunGuarded(s.Jump, [&] {
    jpeg_start_decompress(&info);
    if (info.output_width != info.image_width || info.output_height != info.image_height ||
        info.output_components != (cmyk ? 4 : 3)) {
      ERREXIT(&info, JERR_BAD_J_COLORSPACE);
    }
    while (info.output_scanline < info.output_height) {
      const int32_t y = static_cast<int32_t>(info.output_scanline);
      JSAMPROW row = cmyk ? cmykRow.data() : image.ScanLine(y);
      jpeg_read_scanlines(&info, &row, 1);
      if (cmyk) CmykToBgr(cmykRow.data(), info.saw_Adobe_marker, image.Width(), image.ScanLine(y));
    }
    jpeg_finish_decompress(&info);
  });
  if (!decoded) Fail(s, source);
  return image.Finish();
}

}  // namespace platform::imagefile
