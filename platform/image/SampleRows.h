#pragma once
// Internal to the image file loader: converting one row of interleaved
// samples (grey or red-green-blue, with or without alpha, 8 or 16 bits) into
// bitmap pixels (blue, green, red). Grey gives three equal bytes; a 16-bit
// sample v becomes round(v / 257); alpha is composited onto white in the
// sample's own precision, then reduced. The 16-bit conversion of an 8-bit
// value v scaled to v * 257 gives exactly the 8-bit result.
#include <cstdint>

namespace platform::imagefile {

struct SampleLayout {
  int32_t Colours = 3;         // 1 grey, 3 red-green-blue (in that order)
  bool HasAlpha = false;       // an alpha sample follows the colour samples
  bool Premultiplied = false;  // colour samples already multiplied by alpha
  int32_t Stride = 3;          // samples from one pixel to the next
};

void SamplesToBgr(const uint8_t* samples, const SampleLayout& layout, int32_t width, uint8_t* bgr);
void SamplesToBgr(const uint16_t* samples, const SampleLayout& layout, int32_t width, uint8_t* bgr);

}  // namespace platform::imagefile
