#pragma once
// Test helpers: BMP bytes assembled from their header fields, and a temporary
// folder that is removed afterwards. Files of the other formats are written
// with the codec libraries by synth/ImageWriters.h, named here.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "synth/ImageWriters.h"

namespace testimage {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

// The codec writers live with the synthetic scans; the tests name them here.
using synth::J2kImage;
using synth::JpegImage;
using synth::PngImage;
using synth::TiffImage;
using synth::WriteJpeg;
using synth::WriteJpeg2000;
using synth::WritePng;
using synth::WriteTiff;

// Windows bitmap fields; Rows are the pixel rows exactly as stored (in file
// order, each padded to four bytes).
struct BmpImage {
  uint32_t HeaderSize = 40;
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t Planes = 1;
  uint16_t BitCount = 24;
  uint32_t Compression = 0;
  uint32_t ColoursUsed = 0;
  std::vector<uint32_t> Palette{};  // 0x00RRGGBB
  std::vector<uint32_t> Masks{};    // red, green, blue bit fields
  std::vector<uint8_t> Rows{};
};
std::vector<uint8_t> BmpBytes(const BmpImage& image);

// One file of each format and storage variant, `width` x `height`, for the
// tests that run over every reader.
struct SampleFile {
  std::string Label;  // usable as a test name
  std::string Path;
};
std::vector<SampleFile> WriteOneOfEach(const TempDir& dir, int32_t width, int32_t height);

}  // namespace testimage
