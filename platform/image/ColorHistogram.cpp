#include "platform/image/ColorHistogram.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>

namespace platform {

static_assert(std::endian::native == std::endian::little,
              "a pixel's key is read as the low three bytes of a little-endian word");

namespace {

constexpr int kBlock = 16;  // pixels, 48 bytes

// The key of the pixel at p as one four-byte word whose top byte (the next
// pixel's blue) is masked off; the byte after the pixel must exist.
uint32_t WordKey(const uint8_t* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word & ColorHistogram::kKeyMask;
}

// Whether the 16 pixels at p are of one colour: every byte equals the byte
// three further on.
bool OneColour(const uint8_t* p) {
  const auto load = [p](int offset) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset));
  };
  const __m128i same = _mm_and_si128(
      _mm_and_si128(_mm_cmpeq_epi8(load(0), load(3)), _mm_cmpeq_epi8(load(16), load(19))),
      _mm_cmpeq_epi8(load(29), load(32)));
  return _mm_movemask_epi8(same) == 0xFFFF;
}

}  // namespace

void ColorHistogram::AddRow(const uint8_t* row, int32_t width) {
  if (width <= 0) return;
  // The last pixel may end the image, so it is the one key read byte by
  // byte. Blocks of 16 pixels of one colour, which a levelled background
  // often gives, are counted at once.
  const uint8_t* p = row;
  const uint8_t* const last = row + 3 * static_cast<size_t>(width - 1);
  while (last - p >= 3 * kBlock) {
    if (OneColour(p)) {
      Add(WordKey(p), kBlock);
      p += 3 * kBlock;
      continue;
    }
    for (int i = 0; i < kBlock; ++i, p += 3) Add(WordKey(p));
  }
  for (; p != last; p += 3) Add(WordKey(p));
  Add(ColorKey(p));
}

bool ColorHistogram::IsGrey() const {
  return std::all_of(keys_.begin(), keys_.end(), [](uint32_t key) {
    return (key & 0xFF) == ((key >> 8) & 0xFF) && (key & 0xFF) == (key >> 16);
  });
}

}  // namespace platform
