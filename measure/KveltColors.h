#pragma once
// Colour statistics of a 24-bit bitmap (bytes blue, green, red):
// - GetBackgroundColor: the colour key (red x 65536 + green x 256 + blue) of
//   the most frequent exact colour;
// - GetDominantColor: the most frequent colour once the image is reduced to a
//   palette of NColors colours, and the share of the pixels it covers;
// - ColorToBytes: the pixel bytes of a platform colour value (red in bits
//   0-7, blue in bits 16-23; a negative value names a system colour).
// Ties between equally frequent colours go to the colour whose bucket (key
// and 8191) is lower, and within a bucket to the colour counted first. Both
// counting routines report progress after every row through OnProgress.
// GetDominantColor counts the exact colours and gives every palette entry the
// pixels of the colours mapped to it, which counts exactly what mapping every
// pixel would, in one pass over the pixels; an image of millions of colours,
// such as noise, is instead quantized pixel by pixel in row bands on the
// cores, with the same result.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Progress.h"
#include "platform/image/Bitmap.h"
#include "platform/image/ColorHistogram.h"

namespace KveltColors {

// Called once per image row as the unit's long loops advance.
extern platform::ProgressEvent OnProgress;

// Counts pixels by colour and finds the most frequent one.
class TKvBackgroundCalculator {
 public:
  TKvBackgroundCalculator() = default;

  // Counts one occurrence of the colour of the three bytes at `Pixel`.
  void AddPixel(const uint8_t* Pixel) { Histogram.Add(platform::ColorKey(Pixel)); }
  // AddPixel for each of the Width pixels of a row, left to right.
  void AddRow(const uint8_t* Row, int32_t Width) { Histogram.AddRow(Row, Width); }
  // Counts Count occurrences of the colour of the three bytes at `Pixel` at
  // once, as Count calls of AddPixel would.
  void AddPixels(const uint8_t* Pixel, uint32_t Count) {
    Histogram.Add(platform::ColorKey(Pixel), Count);
  }

  // The key of the largest count; 0 when nothing has been counted.
  uint32_t MostFrequentColor() const;
  // The largest count as a percentage of Total (division, then product, in
  // extended precision), and the bytes of its colour. Nothing counted, or a
  // Total of 0, gives 0 and the bytes 0, 0, 0.
  double DominantPercent(uint32_t Total, std::array<uint8_t, 3>& ColorBytes) const;

 private:
  // The winning key and its count, or count 0 when nothing has been counted.
  std::pair<uint32_t, uint32_t> Winner() const;

  // The count of every key, and the distinct keys in the order in which they
  // first occurred.
  platform::ColorHistogram Histogram;
};

// The key of the most frequent exact colour; 0 for a bitmap without pixels.
uint32_t GetBackgroundColor(const platform::Bitmap& Bitmap);

// The exact colours of an image, in the order of their first pixel, and the
// pixels of each.
struct TColourCounts {
  std::vector<uint32_t> Keys;
  std::vector<uint32_t> Counts;
};

// What GetBackgroundColor gives for the image whose colours are `Counted`
// once every pixel's key k is replaced by Map(k), without its pixels: the
// mapped keys come up in the order of their first pixel there too.
template <class KeyMap>
uint32_t MostFrequentMappedColor(const TColourCounts& Counted, KeyMap&& Map) {
  TKvBackgroundCalculator calculator;
  for (size_t i = 0; i < Counted.Keys.size(); ++i) {
    const platform::Bgr c = platform::KeyToBgr(Map(Counted.Keys[i]));
    const uint8_t pixel[3] = {c.Blue, c.Green, c.Red};
    calculator.AddPixels(pixel, Counted.Counts[i]);
  }
  return calculator.MostFrequentColor();
}

// Up to this many distinct colours GetDominantColor hands its count on.
inline constexpr size_t kMaxHandedColours = size_t{1} << 20;

// The share in percent of all pixels covered by the dominant palette colour;
// ColorBytes receives that colour in pixel byte order. NColors below 1 is
// taken as 1. A bitmap without pixels gives 0 and the bytes 0, 0, 0.
// Counted, when given, receives the exact colours counted on the way when
// there are at most kMaxHandedColours of them, else is left empty.
double GetDominantColor(const platform::Bitmap& Bitmap, std::array<uint8_t, 3>& ColorBytes,
                        int32_t NColors, TColourCounts* Counted = nullptr);

// Byte 2 := bits 0-7, byte 1 := bits 8-15, byte 0 := bits 16-23 of Color,
// after a negative Color is replaced by system colour (Color and 255).
void ColorToBytes(int32_t Color, std::array<uint8_t, 3>& ColorBytes);

}  // namespace KveltColors
