#include "app/BackgroundLevel.h"

#include <array>

uint8_t MaxOf3(uint8_t A, uint8_t B, uint8_t C) {
  uint8_t result = A;
  if (result < B) result = B;
  if (result < C) result = C;
  return result;
}

void LevelBackground(platform::Bitmap& Bitmap, uint8_t m, const platform::ProgressEvent& OnRow) {
  if (m == 0) return;
  const int32_t H = Bitmap.Height();
  // Every byte goes through one table, whatever its channel.
  std::array<uint8_t, 256> lowered{};
  for (int value = m; value < 256; ++value) lowered[value] = static_cast<uint8_t>(value - m);

  // A single row has no step to divide by: it reports 100 once.
  const double step = H > 1 ? static_cast<double>(100.0L / static_cast<long double>(H - 1)) : 0.0;
  const size_t rowBytes = Bitmap.RowBytes();
  for (int32_t y = 0; y < H; ++y) {
    uint8_t* const row = Bitmap.ScanLine(y);
    for (size_t i = 0; i < rowBytes; ++i) row[i] = lowered[row[i]];
    if (!OnRow) continue;
    OnRow(H > 1 ? static_cast<int32_t>(static_cast<long double>(y) * static_cast<long double>(step))
                : 100);
  }
}
