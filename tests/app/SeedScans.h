#pragma once
// Test scans of seeds for the processing run: synthetic scans (synth/) of
// light seeds on a dark, slightly noisy background, written as 24-bit BMP
// files, which the loader reads like any scan.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image/Bitmap.h"
#include "synth/SyntheticScan.h"

namespace seedscan {

// Writes `image` as an uncompressed bottom-up 24-bit BMP file.
inline void WriteBmp(const std::string& path, const platform::Bitmap& image) {
  const uint32_t rowBytes = (static_cast<uint32_t>(image.Width()) * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(image.Height());
  std::vector<uint8_t> bytes;
  const auto put = [&bytes](uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  bytes.push_back('B');
  bytes.push_back('M');
  put(54 + pixelBytes, 4);  // file size
  put(0, 4);
  put(54, 4);  // offset of the pixels
  put(40, 4);  // BITMAPINFOHEADER
  put(static_cast<uint32_t>(image.Width()), 4);
  put(static_cast<uint32_t>(image.Height()), 4);
  put(1, 2);   // planes
  put(24, 2);  // bits per pixel
  put(0, 4);   // no compression
  put(pixelBytes, 4);
  put(11811, 4);  // 300 dpi in pixels per metre
  put(11811, 4);
  put(0, 4);
  put(0, 4);
  for (int32_t y = image.Height() - 1; y >= 0; --y) {
    const uint8_t* row = image.ScanLine(y);
    bytes.insert(bytes.end(), row, row + image.RowBytes());
    bytes.resize(bytes.size() + (rowBytes - image.RowBytes()), 0);
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A 400 x 120 scan with `count` seeds (at most 4) in a row, 60 x 28 pixels,
// turned by 20 degrees more each.
inline platform::Bitmap SeedsInARow(int count) {
  synth::ScanSpec scanSpec{400, 120, platform::Bgr{40, 48, 44}, 0, 4, 1, {}};
  for (int i = 0; i < count; ++i) {
    scanSpec.seeds.push_back({50 + 90.0 * i, 60, 60, 28, 20.0 * i, platform::Bgr{150, 185, 205}});
  }
  return synth::RenderScan(scanSpec);
}

}  // namespace seedscan
