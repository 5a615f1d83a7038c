#include "synth/ScanFile.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace synth {

namespace {

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

constexpr uint32_t kHeaderBytes = 14 + 40;
constexpr uint32_t kPixelsPerMetre = 11811;  // 300 dpi

}  // namespace

void WriteBmp(const platform::Bitmap& image, const std::string& path) {
  const uint32_t stride = (static_cast<uint32_t>(image.RowBytes()) + 3) & ~3u;
  const uint32_t pixelBytes = stride * static_cast<uint32_t>(image.Height());
  std::vector<uint8_t> file{'B', 'M'};
  file.reserve(kHeaderBytes + pixelBytes);
  PutLittleEndian(file, kHeaderBytes + pixelBytes, 4);
  PutLittleEndian(file, 0, 4);
  PutLittleEndian(file, kHeaderBytes, 4);
  PutLittleEndian(file, 40, 4);  // the information header
  PutLittleEndian(file, static_cast<uint32_t>(image.Width()), 4);
  PutLittleEndian(file, static_cast<uint32_t>(image.Height()), 4);
  PutLittleEndian(file, 1, 2);   // planes
  PutLittleEndian(file, 24, 2);  // bits per pixel
  PutLittleEndian(file, 0, 4);   // no compression
  PutLittleEndian(file, pixelBytes, 4);
  PutLittleEndian(file, kPixelsPerMetre, 4);
  PutLittleEndian(file, kPixelsPerMetre, 4);
  PutLittleEndian(file, 0, 4);
  PutLittleEndian(file, 0, 4);
  for (int32_t y = image.Height() - 1; y >= 0; --y) {
    const uint8_t* row = image.ScanLine(y);
    file.insert(file.end(), row, row + image.RowBytes());
    file.resize(file.size() + (stride - image.RowBytes()), 0);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) throw std::runtime_error("The scan could not be written to " + path);
}

}  // namespace synth
