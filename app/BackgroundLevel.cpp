/*
 * Levels an image's background by taking one value away from every byte, down to 0. The rows are
 * split into bands that can run on several threads, and only band 0's rows report progress.
 * LevelledKey applies the same subtraction to a packed colour.
 */
#include "app/BackgroundLevel.h"

#include "platform/ParallelParts.h"
#include "platform/RowBands.h"
#include "platform/RowProgress.h"

uint8_t MaxOf3(uint8_t A, uint8_t B, uint8_t C) {
  uint8_t result = A;
  if (result < B) result = B;
  if (result < C) result = C;
  return result;
}

uint32_t LevelledKey(uint32_t key, uint8_t m) {
  uint32_t levelled = 0;
  // Each of the low three bytes is lowered on its own, so no borrow crosses channels and the top
  // byte is dropped: key 0x503010 with m 0x20 gives 0x301000.
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t v = (key >> shift) & 0xFF;
    levelled |= (v > m ? v - m : 0) << shift;
  }
  return levelled;
}

void LevelBackground(platform::Bitmap& Bitmap, uint8_t m, const platform::ProgressEvent& OnRow) {
  LevelBackground(Bitmap, m, OnRow, platform::PartsFor(Bitmap.Width(), Bitmap.Height()));
}

void LevelBackground(platform::Bitmap& Bitmap, uint8_t m, const platform::ProgressEvent& OnRow,
                     int Parts) {
  // Subtracting 0 would change nothing, so it returns before any pass or report.
  if (m == 0) return;
  const platform::RowProgress progress(Bitmap.Height());
  const size_t rowBytes = Bitmap.RowBytes();
  const auto report = [&](int32_t y) { progress.Report(OnRow, y); };
  platform::RowBands(Bitmap.Height(), Parts)
      .Run(
          [&](int band, int32_t from, int32_t to) {
            // Locals, as byte stores could otherwise alias them.
            const uint8_t level = m;
            const size_t n = rowBytes;
            for (int32_t y = from; y < to; ++y) {
              uint8_t* const row = Bitmap.ScanLine(y);
              // A saturating subtraction, which an optimised build turns into
              // vector code.
              for (size_t i = 0; i < n; ++i)
                row[i] = static_cast<uint8_t>(row[i] > level ? row[i] - level : 0);
              if (band == 0) report(y);
            }
          },
          report);
}
