#pragma once
// A histogram of the 256 levels 0 to 255 of an image area, with the queries
// the recognition level is chosen from. Counters and every sum formed from
// them are unsigned 32-bit and wrap silently; level arguments are 8-bit, so a
// wider value passed in arrives as its low eight bits.
#include <array>
#include <cstdint>

namespace KveltHistograms {

class TKvThresholdHistogram {
 public:
  // The counter of each level, all 0 when the instance is made.
  std::array<uint32_t, 256> Counts{};

  void Add(uint8_t Level) { ++Counts[Level]; }

  // The lowest level with a non-zero counter; 255 when there is none.
  uint8_t FirstLevel() const;
  // The highest level with a non-zero counter; 0 when there is none.
  uint8_t LastLevel() const;
  // The level of the largest counter in From..To, the lowest of equal ones;
  // From when To < From or every counter in the range is 0.
  uint8_t MaxLevel(uint8_t From, uint8_t To) const;
  // The level of the smallest counter in From..To, the lowest of equal ones;
  // To when To < From or every counter in the range is 4294967295.
  uint8_t MinLevel(uint8_t From, uint8_t To) const;
  // The count-weighted mean of (level + 1) over From..To, truncated: from
  // From + 1 to To + 1 while no sum wraps, 0 for a range without counts.
  uint32_t MeanLevel(uint8_t From, uint8_t To) const;
  // Replaces the counters by moving averages of Width counters. An even Width
  // sums Width + 1 counters inside and still divides by Width; the Width div 2
  // levels at each end take the average of the first or last Width counters.
  // Width 0 leaves the counters unchanged.
  void Smooth(uint8_t Width);
};

}  // namespace KveltHistograms
