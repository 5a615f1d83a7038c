#include "app/BackgroundLevel.h"

#include "platform/RowProgress.h"

uint8_t MaxOf3(uint8_t A, uint8_t B, uint8_t C) {
  uint8_t result = A;
  if (result < B) result = B;
  if (result < C) result = C;
  return result;
}

uint32_t LevelledKey(uint32_t key, uint8_t m) {
  uint32_t levelled = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t v = (key >> shift) & 0xFF;
    levelled |= (v > m ? v - m : 0) << shift;
  }
  return levelled;
}

void LevelBackground(platform::Bitmap& Bitmap, uint8_t m, const platform::ProgressEvent& OnRow) {
  if (m == 0) return;
  const int32_t H = Bitmap.Height();
  const platform::RowProgress progress(H);
  const size_t rowBytes = Bitmap.RowBytes();
  for (int32_t y = 0; y < H; ++y) {
    uint8_t* const row = Bitmap.ScanLine(y);
    // A saturating subtraction, which an optimised build turns into vector code.
    for (size_t i = 0; i < rowBytes; ++i)
      row[i] = static_cast<uint8_t>(row[i] > m ? row[i] - m : 0);
    progress.Report(OnRow, y);
  }
}
