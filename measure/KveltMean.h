#pragma once
// Box mean filter of a 24-bit bitmap (bytes blue, green, red), in place:
// every pixel becomes, channel by channel, the truncated integer mean of the
// Size x Size square of pixels whose columns run from x - P to
// x - P + Size - 1 and rows likewise, P = (Size - 1) div 2 (an even Size
// reaches one further right and down). Positions outside the image count as
// the image's most frequent exact colour. Progress is reported per row:
// first the colour count through KveltColors::OnProgress, then the filter's
// rows through KveltMean::OnProgress.
#include <cstdint>

#include "platform/Progress.h"
#include "platform/image/Bitmap.h"

namespace KveltMean {

// Called once per image row as the unit's long loops advance.
extern platform::ProgressEvent OnProgress;

// The three channel sums of one window and their truncated means. The sums
// are 32-bit, enough for windows of Size up to 4104.
class TKvTripleChannelMean {
 public:
  // Divisor := Size x Size, the low 32 bits of the product.
  explicit TKvTripleChannelMean(int32_t Size);

  void Reset() { SumR = SumG = SumB = 0; }
  void Add(const uint8_t* Pixel) {
    SumR += Pixel[2];
    SumG += Pixel[1];
    SumB += Pixel[0];
  }
  // The sums divided by Divisor, truncated; 0 when Divisor is 0.
  uint32_t MeanR() const { return Divide(SumR); }
  uint32_t MeanG() const { return Divide(SumG); }
  uint32_t MeanB() const { return Divide(SumB); }
  // Writes the low 8 bits of the three means to the three bytes at `Pixel`.
  void GetMean(uint8_t* Pixel) const;

 private:
  uint32_t Divide(uint32_t sum) const { return Divisor == 0 ? 0 : sum / Divisor; }

  uint32_t SumR = 0;
  uint32_t SumG = 0;
  uint32_t SumB = 0;
  uint32_t Divisor = 0;
};

// Filters Bitmap in place with a Size x Size window. Size below 1 and a
// bitmap without pixels leave the bitmap unchanged and report nothing; a
// bitmap of one row reports 100 once in each unit. The means are exact for
// every Size (the sums never wrap); a Size whose image with its margins would
// be wider or higher than 2^31 - 1 pixels fails as out of memory. Besides the
// bitmap it needs, per band of rows, Size rows of window sums and copies of
// Size - 1 image rows, not a copy of the image.
void MeanFilter(platform::Bitmap& Bitmap, int32_t Size);
// The same filter with the margins' colour given (a colour key, red x 65536
// + green x 256 + blue), for a caller that knows the image's most frequent
// colour without counting its pixels again; reports only the filter's rows.
// Both work in bands of rows on the cores for images of a million pixels
// or more; the means and the progress reports are those of one pass.
void MeanFilter(platform::Bitmap& Bitmap, int32_t Size, uint32_t MarginKey);
// The same on at most Parts threads, whatever the image's size.
void MeanFilter(platform::Bitmap& Bitmap, int32_t Size, uint32_t MarginKey, int Parts);

}  // namespace KveltMean
