#pragma once
// The integer mean of the three bytes of every pixel of a row,
// (blue + green + red) div 3, the grey level by which the recognition level
// and the thresholding read a colour image. Sixteen pixels at a time.
#include <cstdint>

namespace platform {

// means[x] := the mean of pixel x of `row` (three bytes per pixel), for x
// from 0 to width - 1.
void RowMeans(const uint8_t* row, int32_t width, uint8_t* means);

}  // namespace platform
