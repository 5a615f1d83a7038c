#include "platform/image/RowMeans.h"

#include <emmintrin.h>

namespace platform {

namespace {

// One round of sorting 48 interleaved bytes (a, b, c) towards three planes:
// four rounds turn pixels b0 g0 r0 b1 g1 r1 ... into b0..b15, g0..g15,
// r0..r15.
void Round(__m128i& a, __m128i& b, __m128i& c) {
  const __m128i a2 = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
  const __m128i b2 = _mm_unpacklo_epi8(_mm_unpackhi_epi64(a, a), c);
  const __m128i c2 = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
  a = a2;
  b = b2;
  c = c2;
}

// s div 3 for eight sums s <= 765: (s x 43691) >> 17, exact since
// 43691 x 3 = 2^17 + 1 and s < 2^17.
__m128i DivideBy3(__m128i sums) {
  return _mm_srli_epi16(_mm_mulhi_epu16(sums, _mm_set1_epi16(static_cast<int16_t>(43691))), 1);
}

}  // namespace

void RowMeans(const uint8_t* row, int32_t width, uint8_t* means) {
  const __m128i zero = _mm_setzero_si128();
  int32_t x = 0;
  for (; x + 16 <= width; x += 16, row += 48, means += 16) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16));
    __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 32));
    for (int round = 0; round < 4; ++round) Round(b, g, r);
    const __m128i low =
        _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(g, zero)),
                      _mm_unpacklo_epi8(r, zero));
    const __m128i high =
        _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(g, zero)),
                      _mm_unpackhi_epi8(r, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(means),
                     _mm_packus_epi16(DivideBy3(low), DivideBy3(high)));
  }
  for (; x < width; ++x, row += 3)
    *means++ = static_cast<uint8_t>((unsigned{row[0]} + row[1] + row[2]) / 3);
}

}  // namespace platform
