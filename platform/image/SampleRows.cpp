/*
 * Converts one row of 8- or 16-bit interleaved samples into blue-green-red bytes. SamplesToBgr
 * forwards to Dispatch, which picks one of four Convert instantiations by colour count and alpha,
 * so the per-pixel loop carries no such branches. Each sample is either reduced to 8 bits or
 * composited onto white.
 */
#include "platform/image/SampleRows.h"

#include <algorithm>
#include <cstdint>

namespace platform::imagefile {

namespace {

// 8-bit value of a sample of type T: identity for bytes, nearest for 16 bits.
inline uint8_t Reduce(uint8_t v) {
  return v;
}
inline uint8_t Reduce(uint16_t v) {
  // Adding 128 before dividing by 257 rounds to nearest: 65535 gives 255, and 128 x 257 = 32896
  // gives exactly 128.
  return static_cast<uint8_t>((v + 128u) / 257u);
}

template <typename T>
constexpr uint64_t kMax = (uint64_t{1} << (8 * sizeof(T))) - 1;

// c * a + max * (max - a), over max, rounded, then reduced to 8 bits in the
// same division so that only one rounding happens.
template <typename T>
inline uint8_t OverWhite(T c, T a) {
  constexpr uint64_t max = kMax<T>;
  // In 8 bits this is 255; in 16 bits it is 65535 x 257, which folds the compositing division by
  // max and the reduction by 257 into one step.
  constexpr uint64_t divisor = max * (max / 255);
  // Colour weighted by alpha plus white weighted by the rest; in 8 bits, c = 0 and a = 0 give
  // 65025, and (65025 + 127) / 255 = 255, which is white.
  const uint64_t numerator = uint64_t{c} * a + max * (max - a);
  return static_cast<uint8_t>((numerator + divisor / 2) / divisor);
}

template <typename T>
inline uint8_t PremultipliedOverWhite(T c, T a) {
  // A premultiplied colour already holds c x a, so only white x (max - a) is added; the clamp
  // keeps a colour sample larger than its alpha from wrapping when cast back to T.
  const uint64_t v = std::min<uint64_t>(kMax<T>, uint64_t{c} + (kMax<T> - a));
  return Reduce(static_cast<T>(v));
}

template <typename T>
inline uint8_t Composite(T c, T a, bool premultiplied) {
  return premultiplied ? PremultipliedOverWhite(c, a) : OverWhite(c, a);
}

template <typename T, int Colours, bool Alpha>
void Convert(const T* s, const SampleLayout& layout, int32_t width, uint8_t* bgr) {
  // Pixels are stepped by Stride rather than by the number of samples read, so any further samples
  // in a pixel are skipped.
  const int32_t stride = layout.Stride;
  for (int32_t x = 0; x < width; ++x, s += stride, bgr += 3) {
    if constexpr (Colours == 1) {
      const uint8_t g = Alpha ? Composite(s[0], s[1], layout.Premultiplied) : Reduce(s[0]);
      bgr[0] = bgr[1] = bgr[2] = g;
    } else if constexpr (Alpha) {
      bgr[0] = Composite(s[2], s[3], layout.Premultiplied);
      bgr[1] = Composite(s[1], s[3], layout.Premultiplied);
      bgr[2] = Composite(s[0], s[3], layout.Premultiplied);
    } else {
      // The red, green, blue sample order is reversed for the bitmap.
      bgr[0] = Reduce(s[2]);
      bgr[1] = Reduce(s[1]);
      bgr[2] = Reduce(s[0]);
    }
  }
}

template <typename T>
void Dispatch(const T* samples, const SampleLayout& layout, int32_t width, uint8_t* bgr) {
  // Any Colours value other than 1 is read as red-green-blue.
  if (layout.Colours == 1) {
    if (layout.HasAlpha) {
      Convert<T, 1, true>(samples, layout, width, bgr);
    } else {
      Convert<T, 1, false>(samples, layout, width, bgr);
    }
  } else if (layout.HasAlpha) {
    Convert<T, 3, true>(samples, layout, width, bgr);
  } else {
    Convert<T, 3, false>(samples, layout, width, bgr);
  }
}

}  // namespace

void SamplesToBgr(const uint8_t* samples, const SampleLayout& layout, int32_t width, uint8_t* bgr) {
  Dispatch(samples, layout, width, bgr);
}

void SamplesToBgr(const uint16_t* samples, const SampleLayout& layout, int32_t width,
                  uint8_t* bgr) {
  Dispatch(samples, layout, width, bgr);
}

}  // namespace platform::imagefile
