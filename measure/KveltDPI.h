#pragma once
// Conversion of pixel lengths to millimetres for a scan resolution in dots per
// inch, in single precision: the millimetres per pixel are rounded to a
// single first, then multiplied by the length and rounded once more. The
// result can therefore differ in the last place from Value * 25.4 / Dpi.
#include <cstdint>

namespace KveltDPI {

// 25.4 / Dpi, divided in extended precision and rounded to single. A Dpi of 0
// gives 0: there is no pixel size without a resolution.
float MmPerPixel(int32_t Dpi);
// MmPerPixel(Dpi) * Value, rounded once to single.
float PixelsToMm(int32_t Dpi, float Value);

}  // namespace KveltDPI
