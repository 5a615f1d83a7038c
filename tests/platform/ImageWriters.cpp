/*
 * Supplies files and folders for the image tests: a scratch folder made with mkdtemp and removed
 * with its contents on destruction, whole-file byte reads and writes, a BMP encoder that writes
 * whatever header fields it is given, and WriteOneOfEach, which writes one small image per format
 * and storage variant into a TempDir. BMP bytes are built by hand so tests can declare sizes and
 * fields a library would not write; the other formats go through the synth writers. WriteOneOfEach
 * returns labels and paths in the order the files were written.
 */
#include "ImageWriters.h"

#include <png.h>
#include <stdlib.h>
#include <tiffio.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
//
#include <jpeglib.h>

namespace testimage {

// mkdtemp fills in the trailing XXXXXX in place, so the string's own buffer is passed and then
// kept as the path.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvelt-image-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// Owner permissions come back first so a folder a test locked with chmod can still be emptied;
// errors land in `ignored` instead of throwing from a destructor.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open or a failed write both leave the stream failed, so this single check covers
  // either.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty vector rather than raising an error.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> BmpBytes(const BmpImage& image) {
  std::vector<uint8_t> out;
  const auto put16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  const auto put32 = [&](uint32_t v) {
    put16(v & 0xffff);
    put16(v >> 16);
  };
  // With the 40-byte header, Masks are written right after it as 12 extra bytes before the
  // palette; with a larger header they fall inside it and zero padding fills the rest. offset is
  // where the rows begin: 14 for the file header, plus the info header, those masks and 4 bytes
  // per palette entry, so a default 24-bit image without palette starts at 54.
  const bool masksAfterHeader = image.HeaderSize == 40 && !image.Masks.empty();
  const uint32_t offset = 14 + image.HeaderSize + (masksAfterHeader ? 12 : 0) +
                          static_cast<uint32_t>(image.Palette.size()) * 4;
  out.push_back('B');
  out.push_back('M');
  put32(offset + static_cast<uint32_t>(image.Rows.size()));
  put32(0);
  put32(offset);
  put32(image.HeaderSize);
  put32(static_cast<uint32_t>(image.Width));
  put32(static_cast<uint32_t>(image.Height));
  put16(image.Planes);
  put16(image.BitCount);
  put32(image.Compression);
  put32(static_cast<uint32_t>(image.Rows.size()));
  put32(2835);
  put32(2835);
  put32(image.ColoursUsed);
  put32(0);
  for (uint32_t v : image.Masks) put32(v);
  while (out.size() < 14 + size_t{image.HeaderSize}) out.push_back(0);
  for (uint32_t c : image.Palette) put32(c);
  out.insert(out.end(), image.Rows.begin(), image.Rows.end());
  return out;
}

// Each sample is (i * 7 + i / 13) & 255, so neighbouring samples differ: i = 20 gives (140 + 1) &
// 255 = 141. All values fit in 8 bits, so the 8-, 16- and 32-bit buffers hold the same numbers.
std::vector<SampleFile> WriteOneOfEach(const TempDir& dir, int32_t width, int32_t height) {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  const auto grey = [&](size_t i) { return static_cast<uint16_t>((i * 7 + i / 13) & 255); };
  std::vector<uint16_t> rgb16(pixels * 3), grey16(pixels);
  std::vector<uint8_t> rgb8(pixels * 3);
  std::vector<int32_t> grey32(pixels);
  for (size_t i = 0; i < pixels * 3; ++i) rgb16[i] = rgb8[i] = static_cast<uint8_t>(grey(i));
  for (size_t i = 0; i < pixels; ++i) grey16[i] = grey32[i] = grey(i);

  std::vector<SampleFile> files;
  // Records the label with the file's path in dir and returns that path, so each writer call below
  // registers its file in the same expression.
  const auto add = [&](const std::string& label, const std::string& name) {
    files.push_back({label, dir.File(name)});
    return files.back().Path;
  };
  BmpImage bmp{.Width = width, .Height = height, .BitCount = 24};
  // Each 24-bit row is padded to a multiple of four bytes: width 8 needs 24 bytes as is, width 1
  // rounds 3 up to 4.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  bmp.Rows.assign(stride * static_cast<size_t>(height), 0x5a);
  WriteBytes(add("Bmp", "sample.bmp"), BmpBytes(bmp));
  WritePng(
      add("Png", "sample.png"),
      PngImage{
          .Width = width, .Height = height, .ColourType = PNG_COLOR_TYPE_RGB, .Samples = rgb16});
  WritePng(add("PngInterlaced", "interlaced.png"), PngImage{.Width = width,
                                                            .Height = height,
                                                            .ColourType = PNG_COLOR_TYPE_GRAY,
                                                            .Samples = grey16,
                                                            .Interlaced = true});
  WriteJpeg(add("Jpeg", "sample.jpg"),
            JpegImage{.Width = width, .Height = height, .ColourSpace = JCS_RGB, .Samples = rgb8});
  WriteJpeg(add("JpegProgressive", "progressive.jpg"), JpegImage{.Width = width,
                                                                 .Height = height,
                                                                 .ColourSpace = JCS_RGB,
                                                                 .Samples = rgb8,
                                                                 .Progressive = true});
  WriteJpeg2000(add("Jp2", "sample.jp2"),
                J2kImage{.Width = width, .Height = height, .Components = {grey32}});
  WriteJpeg2000(add("J2k", "sample.j2k"), J2kImage{.Width = width,
                                                   .Height = height,
                                                   .Components = {grey32, grey32, grey32},
                                                   .RawCodestream = true});
  // Four rows per strip gives ceil(height / 4) strips, two for a height of 6.
  WriteTiff(add("TiffStrips", "strips.tif"), TiffImage{.Width = static_cast<uint32_t>(width),
                                                       .Height = static_cast<uint32_t>(height),
                                                       .SamplesPerPixel = 3,
                                                       .Photometric = PHOTOMETRIC_RGB,
                                                       .Compression = COMPRESSION_LZW,
                                                       .RowsPerStrip = 4,
                                                       .Samples = rgb16});
  WriteTiff(add("TiffTiles", "tiles.tif"), TiffImage{.Width = static_cast<uint32_t>(width),
                                                     .Height = static_cast<uint32_t>(height),
                                                     .Compression = COMPRESSION_ADOBE_DEFLATE,
                                                     .TileSide = 16,
                                                     .Samples = grey16});
  return files;
}

}  // namespace testimage
