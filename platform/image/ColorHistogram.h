#pragma once
// The pixel count of every exact colour of a 24-bit image, and its distinct
// colours in the order in which they were first counted. Counting a row is one
// table look-up per pixel, or per run of 16 pixels of one colour; what the
// counts are wanted for (the most frequent colour, a palette) walks the
// distinct colours afterwards, never the pixels.
// Counts are 32-bit and wrap beyond 2^32 - 1 pixels of one colour.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/image/ColorTable.h"

namespace platform {

class ColorHistogram {
 public:
  // The bits of a colour key.
  static constexpr uint32_t kKeyMask = 0xFFFFFF;

  // Counts `count` more pixels of the colour `key` (bits 24-31 ignored); a
  // count of 0 counts nothing.
  void Add(uint32_t key, uint32_t count = 1) {
    if (count == 0) return;
    uint32_t& n = counts_.At(key);
    if (n == 0) keys_.push_back(key & kKeyMask);
    n += count;
  }
  // Counts the `width` pixels of one row, left to right.
  void AddRow(const uint8_t* row, int32_t width);

  uint32_t Count(uint32_t key) const { return counts_.Get(key); }
  // The distinct colour keys, in the order in which they were first counted.
  const std::vector<uint32_t>& Keys() const { return keys_; }
  // True when every colour counted is grey (three equal bytes), or none was.
  bool IsGrey() const;

  // The count table, for a user that turns it into a table of its own (the
  // quantizer's colour index); the histogram keeps only its keys afterwards.
  ColorTable TakeCounts() { return std::move(counts_); }

 private:
  ColorTable counts_;
  std::vector<uint32_t> keys_;
};

}  // namespace platform
