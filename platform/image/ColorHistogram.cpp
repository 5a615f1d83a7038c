#include "platform/image/ColorHistogram.h"

#include <algorithm>
#include <bit>

namespace platform {

static_assert(std::endian::native == std::endian::little,
              "a pixel's key is read as the low three bytes of a little-endian word");

void ColorHistogram::AddRow(const uint8_t* row, int32_t width) {
  if (width <= 0) return;
  // All but the last pixel read their key as one four-byte word whose top byte
  // (the next pixel's blue) is masked off; the last pixel may end the image.
  const uint8_t* p = row;
  for (const uint8_t* last = row + 3 * static_cast<size_t>(width - 1); p != last; p += 3) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    const uint32_t key = word & kKeyMask;
    uint32_t& n = counts_.At(key);
    if (n++ == 0) keys_.push_back(key);
  }
  Add(ColorKey(p));
}

bool ColorHistogram::IsGrey() const {
  return std::all_of(keys_.begin(), keys_.end(), [](uint32_t key) {
    return (key & 0xFF) == ((key >> 8) & 0xFF) && (key & 0xFF) == (key >> 16);
  });
}

}  // namespace platform
