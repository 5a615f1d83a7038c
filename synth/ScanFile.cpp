/*
 * Saves a bitmap as a synthetic scan in the format chosen by the path's extension, compared
 * without regard to case. BMP is built by hand as a 24-bit file; the other formats go through the
 * codec writers. For those writers, the bitmap's pixels, stored blue first, are reordered into
 * red-first samples or planes. An unknown extension throws before any file is created.
 */
#include "synth/ScanFile.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>
//
#include <jpeglib.h>

#include "synth/ImageWriters.h"

namespace synth {

namespace {

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 14-byte file header followed by the 40-byte information header, so the pixels start at byte
// 54.
constexpr uint32_t kHeaderBytes = 14 + 40;
// 300 dots per inch divided by 0.0254 metres per inch is about 11811 pixels per metre.
constexpr uint32_t kPixelsPerMetre = 11811;  // 300 dpi

// The pixels in red, green, blue order, as the codec writers take them.
template <class Sample>
std::vector<Sample> RgbSamples(const platform::Bitmap& image) {
  // Each group of three bytes is one pixel stored blue, green, red; swapping the first and third
  // byte gives red first.
  std::vector<Sample> samples(image.ByteCount());
  const uint8_t* p = image.Data();
  for (size_t i = 0; i < samples.size(); i += 3) {
    samples[i] = p[i + 2];
    samples[i + 1] = p[i + 1];
    samples[i + 2] = p[i];
  }
  return samples;
}

// One plane per channel, red first, for JPEG 2000.
std::vector<std::vector<int32_t>> RgbPlanes(const platform::Bitmap& image) {
  const size_t pixels = image.ByteCount() / 3;
  std::vector<std::vector<int32_t>> planes(3, std::vector<int32_t>(pixels));
  const uint8_t* p = image.Data();
  for (size_t i = 0; i < pixels; ++i, p += 3)
    for (size_t c = 0; c < 3; ++c) planes[c][i] = p[2 - c];
  return planes;
}

std::string Extension(const std::string& path) {
  // Lowercased, so "SCAN.TIF" matches ".tif".
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

void WriteBmp(const platform::Bitmap& image, const std::string& path) {
  // BMP rows are padded to a multiple of 4 bytes: a 5-pixel row of 15 bytes takes 16.
  const uint32_t stride = (static_cast<uint32_t>(image.RowBytes()) + 3) & ~3u;
  const uint32_t pixelBytes = stride * static_cast<uint32_t>(image.Height());
  std::vector<uint8_t> file{'B', 'M'};
  file.reserve(kHeaderBytes + pixelBytes);
  // The total file size, followed by a reserved zero and the offset to the pixels.
  PutLittleEndian(file, kHeaderBytes + pixelBytes, 4);
  PutLittleEndian(file, 0, 4);
  PutLittleEndian(file, kHeaderBytes, 4);
  PutLittleEndian(file, 40, 4);  // the information header
  PutLittleEndian(file, static_cast<uint32_t>(image.Width()), 4);
  // A positive height tells readers that the rows are stored bottom row first, which the loop
  // below follows.
  PutLittleEndian(file, static_cast<uint32_t>(image.Height()), 4);
  PutLittleEndian(file, 1, 2);   // planes
  PutLittleEndian(file, 24, 2);  // bits per pixel
  PutLittleEndian(file, 0, 4);   // no compression
  PutLittleEndian(file, pixelBytes, 4);
  PutLittleEndian(file, kPixelsPerMetre, 4);
  PutLittleEndian(file, kPixelsPerMetre, 4);
  // No palette, so the counts of used and important colours are zero.
  PutLittleEndian(file, 0, 4);
  PutLittleEndian(file, 0, 4);
  for (int32_t y = image.Height() - 1; y >= 0; --y) {
    const uint8_t* row = image.ScanLine(y);
    file.insert(file.end(), row, row + image.RowBytes());
    // The padding bytes of each row are zero.
    file.resize(file.size() + (stride - image.RowBytes()), 0);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Closing before the check catches a failure that happens while the buffered bytes are flushed.
  out.close();
  if (!out) throw std::runtime_error("The scan could not be written to " + path);
}

void WriteScan(const platform::Bitmap& image, const std::string& path) {
  const std::string extension = Extension(path);
  const int32_t w = image.Width(), h = image.Height();
  if (extension == ".bmp") {
    WriteBmp(image, path);
  } else if (extension == ".png") {
    // The PNG writer takes 16-bit samples, but the default bit depth of 8 keeps one byte per
    // sample.
    WritePng(path, PngImage{.Width = w,
                            .Height = h,
                            .ColourType = PNG_COLOR_TYPE_RGB,
                            .Samples = RgbSamples<uint16_t>(image)});
  } else if (extension == ".jpg" || extension == ".jpeg") {
    WriteJpeg(path, JpegImage{.Width = w,
                              .Height = h,
                              .ColourSpace = JCS_RGB,
                              .Samples = RgbSamples<uint8_t>(image)});
  } else if (extension == ".jp2" || extension == ".j2k") {
    WriteJpeg2000(path, J2kImage{.Width = w,
                                 .Height = h,
                                 .Components = RgbPlanes(image),
                                 .RawCodestream = extension == ".j2k"});
  } else if (extension == ".tif" || extension == ".tiff") {
    // Written as 8-bit LZW-compressed contiguous RGB in strips whose height libtiff picks.
    WriteTiff(path, TiffImage{.Width = static_cast<uint32_t>(w),
                              .Height = static_cast<uint32_t>(h),
                              .SamplesPerPixel = 3,
                              .Photometric = PHOTOMETRIC_RGB,
                              .Compression = COMPRESSION_LZW,
                              .Samples = RgbSamples<uint16_t>(image)});
  } else {
    // Nothing has been opened yet, so an unknown extension leaves no file behind.
    throw std::runtime_error("No scan format is known for the name " + path);
  }
}

}  // namespace synth
