/*
 * Holds the standard 56-entry palette and maps any colour to its nearest entry by a linear search
 * over all of it.
 */
#include "platform/xls/Palette.h"

#include <cstdlib>

namespace platform::xls {

const std::array<Rgb, 56> kStandardPalette = {{
    {0, 0, 0},       {255, 255, 255}, {255, 0, 0},     {0, 255, 0},      // 8 to 11
    {0, 0, 255},     {255, 255, 0},   {255, 0, 255},   {0, 255, 255},    // 12 to 15
    {128, 0, 0},     {0, 128, 0},     {0, 0, 128},     {128, 128, 0},    // 16 to 19
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {128, 128, 128},  // 20 to 23
    {153, 153, 255}, {153, 51, 102},  {255, 255, 204}, {204, 255, 255},  // 24 to 27
    {102, 0, 102},   {255, 128, 128}, {0, 102, 204},   {204, 204, 255},  // 28 to 31
    {0, 0, 128},     {255, 0, 255},   {255, 255, 0},   {0, 255, 255},    // 32 to 35
    {128, 0, 128},   {128, 0, 0},     {0, 128, 128},   {0, 0, 255},      // 36 to 39
    {0, 204, 255},   {204, 255, 255}, {204, 255, 204}, {255, 255, 153},  // 40 to 43
    {153, 204, 255}, {255, 153, 204}, {204, 153, 255}, {255, 204, 153},  // 44 to 47
    {51, 102, 255},  {51, 204, 204},  {153, 204, 0},   {255, 204, 0},    // 48 to 51
    {255, 153, 0},   {255, 102, 0},   {102, 102, 153}, {150, 150, 150},  // 52 to 55
    {0, 51, 102},    {51, 153, 102},  {0, 51, 0},      {51, 51, 0},      // 56 to 59
    {153, 51, 0},    {153, 51, 102},  {51, 51, 153},   {51, 51, 51},     // 60 to 63
}};

uint8_t NearestPaletteIndex(Rgb colour) {
  int best = 0;
  // The largest possible distance is 3 * 255 = 765, so starting one above it means the first entry
  // is always taken as the best so far.
  int bestDistance = 3 * 255 + 1;
  for (int k = 0; k < static_cast<int>(kStandardPalette.size()); ++k) {
    const Rgb& entry = kStandardPalette[k];
    const int distance = std::abs(entry.Red - colour.Red) + std::abs(entry.Green - colour.Green) +
                         std::abs(entry.Blue - colour.Blue);
    // Strict less-than keeps the earlier of two equally near entries, so a colour that repeats
    // further down the table is never returned from its later index.
    if (distance < bestDistance) {
      best = k;
      bestDistance = distance;
      // An exact match cannot be beaten, so the search stops early.
      if (distance == 0) break;
    }
  }
  // Entry k maps to index k + 8, so entry 0 gives 8 and entry 55 gives 63.
  return static_cast<uint8_t>(kFirstPaletteIndex + best);
}

}  // namespace platform::xls
