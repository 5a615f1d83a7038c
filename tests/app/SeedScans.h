#pragma once
// Test scans of seeds: bitmaps drawn in code (light ellipses on a dark,
// slightly noisy background) and written as 24-bit BMP files, which the
// loader reads like any scan.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/image/Bitmap.h"

namespace seedscan {

// A seed: an ellipse with semi-axes A (along the angle) and B, centred at (X, Y).
struct Seed {
  double X = 0;
  double Y = 0;
  double A = 0;
  double B = 0;
  double Angle = 0;  // radians

  bool Covers(double px, double py) const {
    const double dx = px - X;
    const double dy = py - Y;
    const double u = dx * std::cos(Angle) + dy * std::sin(Angle);
    const double v = -dx * std::sin(Angle) + dy * std::cos(Angle);
    return (u * u) / (A * A) + (v * v) / (B * B) <= 1.0;
  }
};

inline constexpr platform::Bgr kBackground{40, 48, 44};
inline constexpr platform::Bgr kSeedColour{150, 185, 205};

// Every byte of the image moved by a random amount in -noise..noise.
inline void AddNoise(platform::Bitmap& image, int noise, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> offset(-noise, noise);
  for (size_t i = 0; i < image.ByteCount(); ++i) {
    const int value = image.Data()[i] + offset(random);
    image.Data()[i] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
  }
}

// A width x height scan of `seeds` in kSeedColour on kBackground, with noise.
inline platform::Bitmap DrawScan(int32_t width, int32_t height, const std::vector<Seed>& seeds,
                                 int noise = 0, uint32_t randomSeed = 1) {
  platform::Bitmap image(width, height, kBackground);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      for (const Seed& seed : seeds) {
        if (seed.Covers(x, y)) image.SetPixel(x, y, kSeedColour);
      }
    }
  }
  if (noise > 0) AddNoise(image, noise, randomSeed);
  return image;
}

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
  put(54 + pixelBytes, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<uint32_t>(image.Width()), 4);
  put(static_cast<uint32_t>(image.Height()), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(pixelBytes, 4);
  put(2835, 4);
  put(2835, 4);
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

// `count` seeds in a row across a scan, each 2a x 2b pixels, far enough
// from each other and from the edges.
inline std::vector<Seed> SeedsInARow(int count, double a = 30, double b = 14) {
  std::vector<Seed> seeds;
  for (int i = 0; i < count; ++i) seeds.push_back({50 + i * 90.0, 60, a, b, 0.3 * i});
  return seeds;
}

}  // namespace seedscan
