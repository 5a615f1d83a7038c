#pragma once
// The 56-colour palette of the Excel 97-2003 format. Cell fills are stored as
// colour indices 8 to 63 into it; the writer stores the standard palette.
#include <array>
#include <cstdint>

namespace platform::xls {

struct Rgb {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Colour index of the first palette entry.
inline constexpr uint8_t kFirstPaletteIndex = 8;

// The standard palette; entry k has the colour index k + 8.
extern const std::array<Rgb, 56> kStandardPalette;

// The colour index (8 to 63) of the standard palette entry nearest to colour: the
// smallest sum of the absolute differences of red, green and blue; the first of
// equally near entries wins.
uint8_t NearestPaletteIndex(Rgb colour);

}  // namespace platform::xls
