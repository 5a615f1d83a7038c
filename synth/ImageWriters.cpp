/*
 * Writes PNG, JPEG, JPEG 2000 and TIFF files by driving libpng, libjpeg, OpenJPEG and libtiff
 * directly from plain sample vectors. Each writer first sets the image header from the
 * description, then converts the samples into the layout its library expects and writes them. A
 * small RAII wrapper owns the stdio file for the PNG and JPEG writers, while OpenJPEG and libtiff
 * open the path themselves. Failures that the code detects become std::runtime_error naming the
 * path.
 */
#include "synth/ImageWriters.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
//
#include <jpeglib.h>
#include <openjpeg.h>

namespace synth {

namespace {

struct File {
  // Opens the file for binary writing and throws at once if it cannot be created, before any codec
  // state exists.
  explicit File(const std::string& path) : f(std::fopen(path.c_str(), "wb")) {
    if (f == nullptr) throw std::runtime_error("cannot create " + path);
  }
  ~File() { std::fclose(f); }
  FILE* f;
};

}  // namespace

void WritePng(const std::string& path, const PngImage& image) {
  File file(path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here. The write structures are destroyed, then a C++
  // exception is thrown, and the File destructor closes the file during unwinding.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed writing " + path);
  }
  png_init_io(png, file.f);
  png_set_IHDR(png, info, image.Width, image.Height, image.BitDepth, image.ColourType,
               image.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!image.PaletteRgb.empty()) {
    std::vector<png_color> palette;
    // Only complete triplets become palette entries: 7 bytes give 2 entries, and the last byte is
    // ignored.
    for (size_t i = 0; i + 2 < image.PaletteRgb.size(); i += 3) {
      palette.push_back({image.PaletteRgb[i], image.PaletteRgb[i + 1], image.PaletteRgb[i + 2]});
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  if (!image.PaletteAlpha.empty()) {
    png_set_tRNS(png, info, image.PaletteAlpha.data(), static_cast<int>(image.PaletteAlpha.size()),
                 nullptr);
  }
  // A grey transparency key is passed through the colour argument, with no palette alpha.
  if (image.TransparentGrey) {
    png_color_16 colour{};
    colour.gray = *image.TransparentGrey;
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  // The packing transformation is registered after the header is written; it packs one sample per
  // byte into sub-byte depths.
  if (image.BitDepth < 8) png_set_packing(png);

  // One byte per sample below 8 bits (packed by the library), big-endian pairs at 16.
  const size_t perRow = image.Samples.size() / static_cast<size_t>(image.Height);
  const size_t width = image.BitDepth == 16 ? 2 : 1;
  std::vector<uint8_t> bytes(image.Samples.size() * width);
  for (size_t i = 0; i < image.Samples.size(); ++i) {
    if (width == 2) {
      // At 16 bits each sample is split high byte first, the order PNG stores.
      bytes[2 * i] = static_cast<uint8_t>(image.Samples[i] >> 8);
      bytes[2 * i + 1] = static_cast<uint8_t>(image.Samples[i] & 0xff);
    } else {
      bytes[i] = static_cast<uint8_t>(image.Samples[i]);
    }
  }
  std::vector<png_bytep> rows;
  // Row y starts at y × perRow samples × width bytes into the converted buffer.
  for (int32_t y = 0; y < image.Height; ++y) rows.push_back(bytes.data() + y * perRow * width);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

void WriteJpeg(const std::string& path, const JpegImage& image) {
  File file(path);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file.f);
  info.image_width = static_cast<JDIMENSION>(image.Width);
  info.image_height = static_cast<JDIMENSION>(image.Height);
  info.input_components = image.Components;
  info.in_color_space = static_cast<J_COLOR_SPACE>(image.ColourSpace);
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  // The sampling factors are set after jpeg_set_defaults, which would otherwise replace them. A
  // factor of 1 for every component means no chroma subsampling.
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  // The progressive scan script must be chosen before compression starts.
  if (image.Progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = static_cast<size_t>(image.Width) * image.Components;
  while (info.next_scanline < info.image_height) {
    // JSAMPROW is a non-const pointer type, so the const sample data is cast to pass one row at a
    // time.
    JSAMPROW row = const_cast<uint8_t*>(image.Samples.data()) + info.next_scanline * stride;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
}

void WriteJpeg2000(const std::string& path, const J2kImage& image) {
  const auto count = static_cast<OPJ_UINT32>(image.Components.size());
  std::vector<opj_image_cmptparm_t> parameters(count);
  // Every component has full resolution (dx = dy = 1) and the same size, precision and signedness.
  for (auto& p : parameters) {
    p = opj_image_cmptparm_t{};
    p.dx = p.dy = 1;
    p.w = static_cast<OPJ_UINT32>(image.Width);
    p.h = static_cast<OPJ_UINT32>(image.Height);
    p.prec = static_cast<OPJ_UINT32>(image.Precision);
    p.sgnd = image.Signed ? 1 : 0;
  }
  // Three or more components are declared sRGB and get the multiple-component transform (tcp_mct
  // below); fewer are grey.
  const OPJ_COLOR_SPACE space = count >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
  opj_image_t* img = opj_image_create(count, parameters.data(), space);
  // x1 and y1 set the right and bottom edges of the image area.
  img->x1 = static_cast<OPJ_UINT32>(image.Width);
  img->y1 = static_cast<OPJ_UINT32>(image.Height);
  for (OPJ_UINT32 c = 0; c < count; ++c) {
    std::copy(image.Components[c].begin(), image.Components[c].end(), img->comps[c].data);
    img->comps[c].alpha = static_cast<int>(c) == image.AlphaComponent ? 1 : 0;
  }
  opj_cparameters_t setup;
  opj_set_default_encoder_parameters(&setup);
  setup.tcp_numlayers = 1;
  // A single layer with rate 0 sets no rate limit, which keeps the samples exact with the default
  // reversible wavelet.
  setup.tcp_rates[0] = 0;
  setup.cp_disto_alloc = 1;
  // Three resolution levels, or fewer when the image is too small for them:
  // each level halves the smaller side, which must stay at least one pixel.
  setup.numresolution = 1;
  // Example: a 5×3 image reaches 2 levels, since 3 >> 1 = 1 but 3 >> 2 = 0. A 1×1 image stays at
  // 1, and 100×100 reaches 3.
  while (setup.numresolution < 3 && std::min(image.Width, image.Height) >> setup.numresolution > 0)
    ++setup.numresolution;
  setup.tcp_mct = count >= 3 ? 1 : 0;
  // .j2k writes a bare codestream, .jp2 the JP2 container.
  opj_codec_t* codec = opj_create_compress(image.RawCodestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  opj_setup_encoder(codec, &setup, img);
  opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
  // The stages short-circuit at the first failure, while the stream, codec and image below are
  // released in every case before the throw.
  const bool ok = stream != nullptr && opj_start_compress(codec, img, stream) &&
                  opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(img);
  if (!ok) throw std::runtime_error("OpenJPEG failed writing " + path);
}

void WriteTiff(const std::string& path, const TiffImage& image) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr) throw std::runtime_error("cannot create " + path);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.Width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.Height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, image.BitsPerSample);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, image.SamplesPerPixel);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, image.Photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, image.Compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG,
               image.SeparatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  if (!image.ExtraSamples.empty()) {
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(image.ExtraSamples.size()),
                 image.ExtraSamples.data());
  }
  if (!image.Colormap.empty()) {
    // The colour map holds three equal runs: 768 values give n = 256 red, then 256 green, then 256
    // blue entries.
    const size_t n = image.Colormap.size() / 3;
    TIFFSetField(tif, TIFFTAG_COLORMAP, image.Colormap.data(), image.Colormap.data() + n,
                 image.Colormap.data() + 2 * n);
  }
  // When RowsPerStrip is 0, libtiff suggests a strip height. It is computed even for tiled output
  // but only used when writing strips.
  const uint32_t rowsPerStrip =
      image.RowsPerStrip != 0 ? image.RowsPerStrip : TIFFDefaultStripSize(tif, 0);
  if (image.TileSide != 0) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, image.TileSide);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, image.TileSide);
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  }

  // Every block is assembled sample by sample from the interleaved samples;
  // parts of a tile beyond the image are zero.
  const uint32_t spp = image.SamplesPerPixel;
  // With separate planes, each block holds one sample per pixel of plane p and the blocks repeat
  // for every plane. Contiguous data uses a single pass with all samples per pixel interleaved.
  const uint32_t planes = image.SeparatePlanes ? spp : 1;
  const uint32_t inBlock = image.SeparatePlanes ? 1 : spp;
  const uint32_t bw = image.TileSide != 0 ? image.TileSide : image.Width;
  const uint32_t bh = image.TileSide != 0 ? image.TileSide : rowsPerStrip;
  const size_t bytes = image.BitsPerSample / 8;
  for (uint32_t p = 0; p < planes; ++p) {
    for (uint32_t y0 = 0; y0 < image.Height; y0 += bh) {
      for (uint32_t x0 = 0; x0 < image.Width; x0 += bw) {
        // Tiles always have TileSide rows (zero-padded past the image), but strips are cut at the
        // last row. With Height 10 and 4 rows per strip, the strips have 4, 4 and 2 rows.
        const uint32_t rows = image.TileSide != 0 ? bh : std::min(bh, image.Height - y0);
        std::vector<uint8_t> block(size_t{bw} * rows * inBlock * bytes, 0);
        for (uint32_t r = 0; r < rows && y0 + r < image.Height; ++r) {
          for (uint32_t c = 0; c < bw && x0 + c < image.Width; ++c) {
            for (uint32_t s = 0; s < inBlock; ++s) {
              // For separate planes, p selects the channel (s is 0). For contiguous data, p is 0
              // and s selects it. In both cases the index is pixel × spp + channel.
              const size_t from = (size_t{y0 + r} * image.Width + x0 + c) * spp + p + s;
              const size_t to = ((size_t{r} * bw + c) * inBlock + s) * bytes;
              const uint16_t v = image.Samples[from];
              // 16-bit samples are copied in the machine's byte order; 8-bit ones keep the low
              // byte.
              if (bytes == 2) {
                std::memcpy(&block[to], &v, 2);
              } else {
                block[to] = static_cast<uint8_t>(v);
              }
            }
          }
        }
        // TIFFComputeTile and TIFFComputeStrip turn the block's pixel origin and plane into the
        // block number libtiff expects.
        const tmsize_t written =
            image.TileSide != 0
                ? TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, x0, y0, 0, p), block.data(),
                                       static_cast<tmsize_t>(block.size()))
                : TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, y0, p), block.data(),
                                        static_cast<tmsize_t>(block.size()));
        if (written < 0) throw std::runtime_error("libtiff failed writing " + path);
      }
    }
  }
  // Closing writes out the directory.
  TIFFClose(tif);
}

}  // namespace synth
