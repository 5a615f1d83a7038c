// JPEG 2000 through OpenJPEG: JP2 files and raw J2K codestreams, in strict
// mode so that a truncated codestream is an error rather than a blurred
// picture. One component is grey, three are red, green, blue; a further
// component is alpha when the JP2 file declares it so, or always in a raw
// codestream (which cannot declare it), and is composited onto white.
// Components must share the image's size (no subsampling); samples of up to
// 16 bits, signed or not, are scaled to 8 bits. The library's messages are
// dropped. Progress moves while the decoded samples are converted.
#include <openjpeg.h>
#include <string.h>  // strcasestr

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/image/ImageErrors.h"
#include "platform/image/ImageReaders.h"
#include "platform/image/Jpeg2000Header.h"
#include "platform/image/SampleRows.h"

namespace platform::imagefile {

namespace {

constexpr std::string_view kFormat = "JPEG 2000";

struct Cursor {
  std::span<const uint8_t> Bytes;
  size_t Position = 0;
};

OPJ_SIZE_T ReadData(void* out, OPJ_SIZE_T length, void* user) {
  auto* c = static_cast<Cursor*>(user);
  const size_t left = c->Bytes.size() - c->Position;
  if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(length, left);
  std::copy_n(c->Bytes.data() + c->Position, n, static_cast<uint8_t*>(out));
  c->Position += n;
  return n;
}

OPJ_OFF_T SkipData(OPJ_OFF_T length, void* user) {
  auto* c = static_cast<Cursor*>(user);
  if (length < 0) return -1;
  const size_t n = std::min<size_t>(static_cast<size_t>(length), c->Bytes.size() - c->Position);
  c->Position += n;
  return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL SeekData(OPJ_OFF_T position, void* user) {
  auto* c = static_cast<Cursor*>(user);
  if (position < 0 || static_cast<uint64_t>(position) > c->Bytes.size()) return OPJ_FALSE;
  c->Position = static_cast<size_t>(position);
  return OPJ_TRUE;
}

void Silent(const char*, void*) {}

// The library words every failed allocation with "memory".
void OnError(const char* message, void* outOfMemory) {
  if (strcasestr(message, "memory") != nullptr) *static_cast<bool*>(outOfMemory) = true;
}

struct CodecDeleter {
  void operator()(opj_codec_t* p) const { opj_destroy_codec(p); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* p) const { opj_stream_destroy(p); }
};
struct ImageDeleter {
  void operator()(opj_image_t* p) const { opj_image_destroy(p); }
};
using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
using Image = std::unique_ptr<opj_image_t, ImageDeleter>;

Codec CreateCodec(bool rawCodestream, bool& outOfMemory) {
  Codec codec(opj_create_decompress(rawCodestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
  if (!codec) throw std::bad_alloc();
  opj_set_error_handler(codec.get(), OnError, &outOfMemory);
  opj_set_warning_handler(codec.get(), Silent, nullptr);
  opj_set_info_handler(codec.get(), Silent, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  opj_setup_decoder(codec.get(), &parameters);
  opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);
  // Decoding stays on the calling thread, like all the system's work.
  return codec;
}

Stream CreateStream(Cursor& cursor) {
  Stream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  if (!stream) throw std::bad_alloc();
  opj_stream_set_user_data(stream.get(), &cursor, nullptr);
  opj_stream_set_user_data_length(stream.get(), cursor.Bytes.size());
  opj_stream_set_read_function(stream.get(), ReadData);
  opj_stream_set_skip_function(stream.get(), SkipData);
  opj_stream_set_seek_function(stream.get(), SeekData);
  return stream;
}

// Which components make the picture, and how.
struct Components {
  std::vector<const opj_image_comp_t*> Used;  // colour components, then alpha if any
  SampleLayout Layout;
  bool Wide = false;  // some component has more than 8 bits
};

Components ChooseComponents(const opj_image_t& image, bool rawCodestream,
                            const ImageSource& source) {
  if (image.color_space == OPJ_CLRSPC_CMYK || image.color_space == OPJ_CLRSPC_SYCC ||
      image.color_space == OPJ_CLRSPC_EYCC) {
    throw UnsupportedVariant(source.Path, kFormat, "цветовое пространство CMYK или YCC");
  }
  if (image.numcomps == 0) throw CorruptFile(source.Path, kFormat);
  Components c;
  const int32_t colours = image.numcomps >= 3 ? 3 : 1;
  const bool alpha = image.numcomps > static_cast<uint32_t>(colours) &&
                     (rawCodestream || image.comps[colours].alpha != 0);
  for (int32_t i = 0; i < colours + (alpha ? 1 : 0); ++i) {
    const opj_image_comp_t& comp = image.comps[i];
    if (comp.dx != 1 || comp.dy != 1) {
      throw UnsupportedVariant(source.Path, kFormat, "компоненты разного разрешения");
    }
    if (comp.prec < 1 || comp.prec > 16) {
      throw UnsupportedVariant(source.Path, kFormat,
                               std::to_string(comp.prec) + " бит на компонент");
    }
    c.Wide = c.Wide || comp.prec > 8;
    c.Used.push_back(&comp);
  }
  c.Layout = SampleLayout{colours, alpha, false, colours + (alpha ? 1 : 0)};
  return c;
}

// One decoded sample scaled to T's full range, rounded.
template <typename T>
T Scaled(const opj_image_comp_t& comp, size_t index) {
  constexpr int64_t top = (int64_t{1} << (8 * sizeof(T))) - 1;
  const int64_t max = (int64_t{1} << comp.prec) - 1;
  int64_t v = comp.data[index];
  if (comp.sgnd) v += int64_t{1} << (comp.prec - 1);
  v = std::clamp<int64_t>(v, 0, max);
  return static_cast<T>(max == top ? v : (v * top + max / 2) / max);
}

template <typename T>
void ConvertRows(const Components& c, Bitmap& image, ProgressReporter& progress) {
  const int32_t width = image.Width();
  const size_t stride = c.Used.size();
  std::vector<T> row(static_cast<size_t>(width) * stride);
  for (int32_t y = 0; y < image.Height(); ++y) {
    const size_t first = static_cast<size_t>(y) * static_cast<size_t>(width);
    for (size_t k = 0; k < stride; ++k) {
      for (int32_t x = 0; x < width; ++x) row[x * stride + k] = Scaled<T>(*c.Used[k], first + x);
    }
    SamplesToBgr(row.data(), c.Layout, width, image.ScanLine(y));
    progress.Report(y + 1, image.Height());
  }
}

}  // namespace

Bitmap ReadJpeg2000(const ImageSource& source, bool rawCodestream) {
  CheckCodestreamStructures(source, rawCodestream);
  bool outOfMemory = false;
  const Codec codec = CreateCodec(rawCodestream, outOfMemory);
  Cursor cursor{source.Bytes};
  const Stream stream = CreateStream(cursor);
  opj_image_t* header = nullptr;
  const bool headerRead = opj_read_header(stream.get(), codec.get(), &header);
  const Image image(header);
  if (outOfMemory) throw std::bad_alloc();
  if (!headerRead || !image) throw CorruptFile(source.Path, kFormat);
  CheckImageSize(source.Path, int64_t{image->x1} - image->x0, int64_t{image->y1} - image->y0);
  if (image->numcomps > kMaxJpeg2000Components) {
    throw UnsupportedVariant(source.Path, kFormat,
                             std::to_string(image->numcomps) + " компонентов");
  }

  if (!opj_decode(codec.get(), stream.get(), image.get()) ||
      !opj_end_decompress(codec.get(), stream.get())) {
    if (outOfMemory) throw std::bad_alloc();
    throw CorruptFile(source.Path, kFormat);
  }
  // A JP2 palette or channel definition may have changed the components.
  const Components components = ChooseComponents(*image, rawCodestream, source);
  const int32_t width = static_cast<int32_t>(image->x1 - image->x0);
  const int32_t height = static_cast<int32_t>(image->y1 - image->y0);
  for (const opj_image_comp_t* comp : components.Used) {
    if (comp->data == nullptr || comp->w != static_cast<uint32_t>(width) ||
        comp->h != static_cast<uint32_t>(height)) {
      throw CorruptFile(source.Path, kFormat);
    }
  }
  Bitmap bitmap(width, height);
  if (components.Wide) {
    ConvertRows<uint16_t>(components, bitmap, source.Progress);
  } else {
    ConvertRows<uint8_t>(components, bitmap, source.Progress);
  }
  return bitmap;
}

}  // namespace platform::imagefile
