#include "app/RecognitionLevel.h"

#include <array>
#include <cstring>
#include <vector>

#include "measure/KveltHistograms.h"
#include "platform/ParallelParts.h"
#include "platform/RowBands.h"
#include "platform/image/RowMeans.h"

bool RectInImage(const platform::Rect& Rect, int32_t Width, int32_t Height) {
  // Right <= Width - 1 is written as Right < Width so that no subtraction can
  // overflow, whatever the values.
  return 0 <= Rect.Left && Rect.Left < Rect.Right && Rect.Right < Width && 0 <= Rect.Top &&
         Rect.Top < Rect.Bottom && Rect.Bottom < Height;
}

KveltHistograms::TKvThresholdHistogram RecognitionHistogram(const platform::Bitmap& Bitmap,
                                                            const platform::Rect& Rect,
                                                            uint8_t Channel,
                                                            const platform::ProgressEvent& OnRow,
                                                            int Parts) {
  KveltHistograms::TKvThresholdHistogram histogram;
  // The share of the whole bitmap's height per row, divided in extended
  // precision and stored as a double; H >= 2, as the caller has checked the
  // rectangle against the bitmap (RectInImage).
  const double step = static_cast<double>(100.0L / static_cast<long double>(Bitmap.Height()));
  const auto report = [&](int32_t i) {
    const int32_t y = Rect.Top + i;
    if (OnRow)
      OnRow(static_cast<int32_t>(static_cast<long double>(y) * static_cast<long double>(step)));
  };
  using Lanes = std::array<std::array<uint32_t, 256>, 4>;

  // Counts every pixel of the rectangle, row by row in bands of rows, with
  // `levelsOf` writing the levels of a row's pixels (from an address) to a
  // buffer; rows are reported (and the window pumped) in order on this
  // thread. Eight equal levels in a row, as the levelled background mostly
  // gives, are counted at once; other neighbouring pixels go to four separate
  // sets of counters, added into the histogram at the end, so that a run of
  // one level does not make every increment wait for the one before. The
  // counts are integers: the bands' sum is the count of one pass.
  const auto fillRows = [&](auto levelsOf) {
    const platform::RowBands bands(Rect.Bottom - Rect.Top + 1, Parts);
    std::vector<Lanes> counted(static_cast<size_t>(bands.Count()));
    bands.Run(
        [&](int band, int32_t from, int32_t to) {
          Lanes& lanes = counted[static_cast<size_t>(band)];
          const size_t count = static_cast<size_t>(Rect.Right) - static_cast<size_t>(Rect.Left) + 1;
          std::vector<uint8_t> levels(count);
          for (int32_t i = from; i < to; ++i) {
            levelsOf(Bitmap.ScanLine(Rect.Top + i) + static_cast<size_t>(Rect.Left) * 3, count,
                     levels.data());
            const uint8_t* level = levels.data();
            size_t x = 0;
            for (; x + 8 <= count; x += 8, level += 8) {
              uint64_t eight;
              std::memcpy(&eight, level, sizeof eight);
              if (eight == level[0] * 0x0101010101010101u) {
                lanes[0][level[0]] += 8;
                continue;
              }
              for (int k = 0; k < 8; ++k) ++lanes[static_cast<size_t>(k & 3)][level[k]];
            }
            for (; x < count; ++x, ++level) ++lanes[0][*level];
            if (band == 0) report(i);
          }
        },
        report);
    for (const Lanes& lanes : counted)
      for (size_t level = 0; level < 256; ++level)
        histogram.Counts[level] +=
            lanes[0][level] + lanes[1][level] + lanes[2][level] + lanes[3][level];
  };

  if (Channel < 3) {
    fillRows([Channel](const uint8_t* pixels, size_t count, uint8_t* levels) {
      for (size_t x = 0; x < count; ++x) levels[x] = pixels[3 * x + Channel];
    });
  } else {
    // (blue + green + red) div 3, sixteen pixels at a time.
    fillRows([](const uint8_t* pixels, size_t count, uint8_t* levels) {
      platform::RowMeans(pixels, static_cast<int32_t>(count), levels);
    });
  }
  return histogram;
}

uint8_t FindRecognitionLevel(const platform::Bitmap& Bitmap, const platform::Rect& Rect,
                             uint8_t Channel, uint8_t FixedLevel, uint8_t Smoothing,
                             const platform::ProgressEvent& OnRow) {
  uint8_t result = 0;
  if (!RectInImage(Rect, Bitmap.Width(), Bitmap.Height())) return result;

  KveltHistograms::TKvThresholdHistogram histogram =
      RecognitionHistogram(Bitmap, Rect, Channel, OnRow,
                           platform::PartsFor(Rect.Right - Rect.Left + 1, Rect.Bottom - Rect.Top + 1));

  if (Smoothing == 255) {
    histogram.Smooth(5);
  } else if (Smoothing != 0) {
    histogram.Smooth(Smoothing);
  }

  const uint8_t low = histogram.FirstLevel();
  const uint8_t high = histogram.LastLevel();
  const uint32_t split = FixedLevel != 0 ? FixedLevel : histogram.MeanLevel(low, high);

  if (split >= 255) {
    // Nothing lies above the split: the valley is sought from the lower peak
    // to the top of the scale, which is where a split of 254 puts the upper
    // peak too. Wrapping the split to 8 bits would instead search the whole
    // scale and could return the background's own level.
    const uint8_t lowerPeak = histogram.MaxLevel(low, 255);
    result = histogram.MinLevel(lowerPeak, 255);
  } else {
    const uint8_t lowerPeak = histogram.MaxLevel(low, static_cast<uint8_t>(split));
    const uint8_t upperPeak = histogram.MaxLevel(static_cast<uint8_t>(split + 1), high);
    result = histogram.MinLevel(lowerPeak, upperPeak);
  }
  return result;
}
