#pragma once
// How the fuzz targets read their inputs, shared with the seed maker so that
// the seeds it writes mean what the targets take them to mean.
//
// Image loader: the first byte picks the extension of the file name (so that
// the fallback from content to extension is exercised too), the rest is the
// file's content.
// Mask: width - 1 and height - 1 (each taken modulo 64), MinObjectSize - 1
// (modulo 50), how many columns and rows the mask lacks against the bitmap
// (low and high four bits, each modulo 4), then the mask's pixels, one bit
// each, rows from the top, lowest bit first; missing bits are clear.
// Image: width - 1 and height - 1 (each modulo 64), a byte whose lowest bit
// says colour, the recognition level, then the pixels, rows from the top:
// three bytes each (blue, green, red) for colour, else one byte each (a grey
// pixel, three equal bytes); missing pixels are black.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/image/Bitmap.h"
#include "platform/image/Mask.h"

namespace fuzzinput {

inline constexpr std::array<std::string_view, 8> kLoaderExtensions{".bmp", ".png", ".jpg", ".jp2",
                                                                   ".j2k", ".tif", ".dat", ""};

inline std::string_view LoaderExtension(uint8_t first) {
  return kLoaderExtensions[first % kLoaderExtensions.size()];
}

inline constexpr int32_t kMaxSide = 64;
inline constexpr int32_t kMaxMinObjectSize = 50;
inline constexpr size_t kMaskHeader = 4;
inline constexpr size_t kImageHeader = 4;

inline int32_t Side(uint8_t byte) {
  return byte % kMaxSide + 1;
}

// The first N bytes of `data`, zero where it is shorter.
template <size_t N>
std::array<uint8_t, N> Header(std::span<const uint8_t> data) {
  std::array<uint8_t, N> h{};
  std::copy_n(data.begin(), std::min(N, data.size()), h.begin());
  return h;
}

struct MaskInput {
  platform::Bitmap Bitmap;  // only its size matters to the tracing
  platform::Mask Mask;
  int32_t MinObjectSize = 1;
};

inline MaskInput ReadMaskInput(std::span<const uint8_t> data) {
  const auto h = Header<kMaskHeader>(data);
  const std::span<const uint8_t> bits = data.subspan(std::min(data.size(), kMaskHeader));
  MaskInput in;
  const int32_t width = Side(h[0]), height = Side(h[1]);
  in.Bitmap.Allocate(width, height);
  in.MinObjectSize = h[2] % kMaxMinObjectSize + 1;
  const int32_t maskWidth = std::max(0, width - (h[3] & 15) % 4);
  const int32_t maskHeight = std::max(0, height - (h[3] >> 4) % 4);
  in.Mask.Allocate(maskWidth, maskHeight);
  for (int32_t y = 0; y < maskHeight; ++y) {
    for (int32_t x = 0; x < maskWidth; ++x) {
      const size_t bit = static_cast<size_t>(y) * static_cast<size_t>(maskWidth) + x;
      if (bit / 8 < bits.size() && (bits[bit / 8] >> (bit % 8) & 1) != 0)
        in.Mask.SetPixel(x, y, true);
    }
  }
  return in;
}

// The input that ReadMaskInput turns into `mask` on a bitmap of its size.
inline std::vector<uint8_t> WriteMaskInput(const platform::Mask& mask, int32_t minObjectSize) {
  std::vector<uint8_t> out{static_cast<uint8_t>(mask.Width() - 1),
                           static_cast<uint8_t>(mask.Height() - 1),
                           static_cast<uint8_t>(minObjectSize - 1), 0};
  const size_t count = static_cast<size_t>(mask.Width()) * static_cast<size_t>(mask.Height());
  out.resize(kMaskHeader + (count + 7) / 8);
  for (int32_t y = 0; y < mask.Height(); ++y) {
    for (int32_t x = 0; x < mask.Width(); ++x) {
      const size_t bit = static_cast<size_t>(y) * static_cast<size_t>(mask.Width()) + x;
      if (mask.GetPixel(x, y)) out[kMaskHeader + bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
    }
  }
  return out;
}

struct ImageInput {
  platform::Bitmap Image;
  uint8_t RecognitionLevel = 0;
};

inline ImageInput ReadImageInput(std::span<const uint8_t> data) {
  const auto h = Header<kImageHeader>(data);
  const int32_t width = Side(h[0]), height = Side(h[1]);
  const size_t bytesPerPixel = (h[2] & 1) != 0 ? 3 : 1;
  platform::Bitmap image(width, height, platform::kBlack);
  const std::span<const uint8_t> pixels = data.subspan(std::min(data.size(), kImageHeader));
  const size_t count = std::min(pixels.size() / bytesPerPixel,
                                static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = pixels.data() + i * bytesPerPixel;
    const platform::Bgr c =
        bytesPerPixel == 3 ? platform::Bgr{p[0], p[1], p[2]} : platform::Bgr{p[0], p[0], p[0]};
    image.SetPixel(static_cast<int32_t>(i % static_cast<size_t>(width)),
                   static_cast<int32_t>(i / static_cast<size_t>(width)), c);
  }
  return {std::move(image), h[3]};
}

// The input that ReadImageInput turns into `image` (at most 64 x 64) and `level`.
inline std::vector<uint8_t> WriteImageInput(const platform::Bitmap& image, uint8_t level) {
  std::vector<uint8_t> out{static_cast<uint8_t>(image.Width() - 1),
                           static_cast<uint8_t>(image.Height() - 1), 1, level};
  out.insert(out.end(), image.Data(), image.Data() + image.ByteCount());
  return out;
}

}  // namespace fuzzinput
