#include "measure/KveltHistograms.h"

namespace KveltHistograms {

uint8_t TKvThresholdHistogram::FirstLevel() const {
  int level = 0;
  while (level < 255 && Counts[level] == 0) ++level;
  return static_cast<uint8_t>(level);
}

uint8_t TKvThresholdHistogram::LastLevel() const {
  int level = 255;
  while (level > 0 && Counts[level] == 0) --level;
  return static_cast<uint8_t>(level);
}

uint8_t TKvThresholdHistogram::MaxLevel(uint8_t From, uint8_t To) const {
  uint8_t result = From;
  uint32_t best = 0;
  for (int level = From; level <= To; ++level) {
    if (Counts[level] > best) {
      best = Counts[level];
      result = static_cast<uint8_t>(level);
    }
  }
  return result;
}

uint8_t TKvThresholdHistogram::MinLevel(uint8_t From, uint8_t To) const {
  uint8_t result = To;
  uint32_t best = UINT32_MAX;
  for (int level = From; level <= To; ++level) {
    if (Counts[level] < best) {
      best = Counts[level];
      result = static_cast<uint8_t>(level);
    }
  }
  return result;
}

uint32_t TKvThresholdHistogram::MeanLevel(uint8_t From, uint8_t To) const {
  uint32_t count = 0;
  uint32_t weighted = 0;
  for (int level = From; level <= To; ++level) {
    count += Counts[level];
    weighted += Counts[level] * static_cast<uint32_t>(level + 1);
  }
  return count == 0 ? 0 : weighted / count;
}

void TKvThresholdHistogram::Smooth(uint8_t Width) {
  if (Width == 0) return;  // no window to average over
  const int width = Width;
  const int half = width / 2;
  std::array<uint32_t, 256> smoothed = Counts;

  // Sums wrap modulo 2^32, so a running sum that adds the entering counter and
  // subtracts the leaving one equals the sum of each window taken afresh.
  uint32_t sum = 0;
  for (int level = 0; level < width; ++level) sum += Counts[level];
  for (int level = 0; level < half; ++level) smoothed[level] = sum / Width;

  sum = 0;
  for (int level = 256 - width; level < 256; ++level) sum += Counts[level];
  for (int level = 256 - half; level < 256; ++level) smoothed[level] = sum / Width;

  // The window of level c is c - half .. c + half: Width + 1 counters when
  // Width is even, still divided by Width.
  sum = 0;
  for (int level = 0; level <= 2 * half; ++level) sum += Counts[level];
  for (int c = half; c <= 255 - half; ++c) {
    if (c > half) sum += Counts[c + half] - Counts[c - half - 1];
    smoothed[c] = sum / Width;
  }
  Counts = smoothed;
}

}  // namespace KveltHistograms
