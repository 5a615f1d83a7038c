// FilterMask against a plain pixel-by-pixel clean-up on random masks.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "measure/KveltImage.h"

using platform::Mask;

namespace {

// The clean-up done the plain way: a raster with a clear margin of `count`
// pixels; each pass counts, for every pixel, the set (erosion) or clear
// (dilation) pixels of its 3 x 3 neighbourhood inside the raster, from the
// raster as it was before the pass, then clears or sets the pixels whose
// count lies in 1 to `level`.
class PlainCleanUp {
 public:
  PlainCleanUp(const Mask& mask, int32_t count)
      : margin_(count),
        width_(mask.Width() + 2 * count),
        height_(mask.Height() + 2 * count),
        raster_(static_cast<size_t>(width_) * height_, 0) {
    for (int32_t y = 0; y < mask.Height(); ++y)
      for (int32_t x = 0; x < mask.Width(); ++x) At(x + count, y + count) = mask.GetPixel(x, y);
  }

  void Pass(uint8_t level, bool dilate) {
    const uint8_t counted = dilate ? 0 : 1;
    std::vector<uint8_t> counts(raster_.size(), 0);
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x)
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < width_ && ny < height_ && At(nx, ny) == counted)
              ++counts[Index(x, y)];
          }
    for (size_t i = 0; i < raster_.size(); ++i)
      if (counts[i] >= 1 && counts[i] <= level) raster_[i] = dilate ? 1 : 0;
  }

  bool Pixel(int32_t x, int32_t y) const { return raster_[Index(x + margin_, y + margin_)] != 0; }

 private:
  size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * width_ + x; }
  uint8_t& At(int32_t x, int32_t y) { return raster_[Index(x, y)]; }

  int32_t margin_, width_, height_;
  std::vector<uint8_t> raster_;
};

}  // namespace

TEST(FilterMaskReference, RandomMasksMatchThePlainCleanUp) {
  std::mt19937 random(5);
  const struct {
    int32_t Width, Height;
  } sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {8, 8}, {9, 7}, {17, 23}, {41, 30}, {0, 4}, {4, 0}};
  const uint8_t levels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 255};
  for (const auto& size : sizes)
    for (double density : {0.2, 0.5, 0.8}) {
      Mask before(size.Width, size.Height);
      std::bernoulli_distribution isSet(density);
      for (int32_t y = 0; y < size.Height; ++y)
        for (int32_t x = 0; x < size.Width; ++x) before.SetPixel(x, y, isSet(random));
      for (uint8_t level : levels)
        for (uint8_t count = 0; count <= 3; ++count)
          for (bool dilate : {false, true})
            for (bool erode : {false, true}) {
              PlainCleanUp plain(before, count);
              for (int pass = 0; erode && pass < count; ++pass) plain.Pass(level, false);
              for (int pass = 0; dilate && pass < count; ++pass) plain.Pass(level, true);

              Mask mask = before;
              KveltImage::FilterMask(mask, level, dilate, erode, count);
              for (int32_t y = 0; y < size.Height; ++y)
                for (int32_t x = 0; x < size.Width; ++x)
                  ASSERT_EQ(mask.GetPixel(x, y), plain.Pixel(x, y))
                      << size.Width << " x " << size.Height << " density " << density << " level "
                      << int{level} << " count " << int{count} << " dilate " << dilate << " erode "
                      << erode << " at " << x << "," << y;
            }
    }
}
