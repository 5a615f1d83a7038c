#include "measure/KveltDPI.h"

namespace KveltDPI {

namespace {
constexpr long double kMmPerInch = 25.4L;
}  // namespace

float MmPerPixel(int32_t Dpi) {
  if (Dpi == 0) return 0.0f;
  return static_cast<float>(kMmPerInch / static_cast<long double>(Dpi));
}

float PixelsToMm(int32_t Dpi, float Value) {
  // The product of two singles has at most 48 significant bits, so it is
  // exact in double; the one rounding is the conversion back to single,
  // whatever precision the compiler would evaluate a float product in.
  return static_cast<float>(static_cast<double>(MmPerPixel(Dpi)) * static_cast<double>(Value));
}

}  // namespace KveltDPI
