#pragma once
// A 24-bit colour image: three bytes per pixel in the order blue, green, red,
// rows from the top, no padding between rows.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// One pixel in the bitmap's byte order.
struct Bgr {
  uint8_t Blue = 0;
  uint8_t Green = 0;
  uint8_t Red = 0;

  friend bool operator==(const Bgr&, const Bgr&) = default;
};

inline constexpr Bgr kWhite{255, 255, 255};
inline constexpr Bgr kBlack{0, 0, 0};

class Bitmap {
 public:
  // An empty image: 1 x 1 white, the working view's empty state.
  Bitmap();
  // A w x h image of one colour. w and h must not be negative.
  Bitmap(int32_t width, int32_t height, Bgr fill = kWhite);
  // A w x h image that takes over `pixels`, its rows in the bitmap's layout
  // (w * h * 3 bytes; anything else raises std::invalid_argument).
  Bitmap(int32_t width, int32_t height, std::vector<uint8_t> pixels);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  size_t RowBytes() const { return static_cast<size_t>(width_) * 3; }

  // The address of the first pixel of row y (0 at the top).
  uint8_t* ScanLine(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * RowBytes(); }
  const uint8_t* ScanLine(int32_t y) const {
    return pixels_.data() + static_cast<size_t>(y) * RowBytes();
  }
  uint8_t* Data() { return pixels_.data(); }
  const uint8_t* Data() const { return pixels_.data(); }
  size_t ByteCount() const { return pixels_.size(); }

  Bgr Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, Bgr c);

  // Makes the image w x h, every pixel of colour `fill`.
  void Allocate(int32_t width, int32_t height, Bgr fill = kWhite);
  void Fill(Bgr c);
  // Makes the image 1 x 1 of colour `background`.
  void Clear(Bgr background = kWhite) { Allocate(1, 1, background); }
  // "Empty" as the working view means it: width and height both below 2.
  bool IsEmpty() const { return width_ < 2 && height_ < 2; }

  // Grows (or shrinks) the canvas to newWidth x newHeight. The old content
  // keeps its pixels at offset ((new - old) div 2) in each direction; every
  // pixel not covered by it gets `fill`.
  void Resize(int32_t newWidth, int32_t newHeight, Bgr fill);

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace platform
