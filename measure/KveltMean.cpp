#include "measure/KveltMean.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "measure/KveltColors.h"
#include "platform/ParallelParts.h"
#include "platform/RowBands.h"
#include "platform/RowProgress.h"
#include "platform/image/ColorTable.h"

namespace KveltMean {

platform::ProgressEvent OnProgress;

namespace {

// Truncating division of a window sum s, 0 <= s <= 255 x d, by d = Size x
// Size without a division instruction: with 2^k >= 255 x d^2 and
// m = ceil(2^k / d), (s x m) >> k equals s div d for every such s, since
// s x (m x d - 2^k) / 2^k stays below one. The product fits 64 bits while
// d <= 2^22 (Size up to 2048); larger windows divide.
class ExactDivider {
 public:
  explicit ExactDivider(uint64_t d) : d_(d), multiply_(d <= (uint64_t{1} << 22)) {
    if (!multiply_) return;
    while ((uint64_t{1} << shift_) < 255 * d * d) ++shift_;
    factor_ = ((uint64_t{1} << shift_) + d - 1) / d;
  }

  uint8_t operator()(uint64_t s) const {
    return static_cast<uint8_t>(multiply_ ? (s * factor_) >> shift_ : s / d_);
  }

 private:
  uint64_t d_;
  bool multiply_;
  int shift_ = 0;
  uint64_t factor_ = 0;
};

// One image row between its margins: P pixels of background before it and
// Size - 1 - P after, where P = (Size - 1) div 2.
class PaddedRow {
 public:
  PaddedRow(int32_t width, int32_t size, platform::Bgr background)
      : before_(static_cast<size_t>((size - 1) / 2) * 3),
        background_((static_cast<size_t>(width) + static_cast<size_t>(size) - 1) * 3) {
    for (size_t i = 0; i < background_.size(); i += 3) {
      background_[i] = background.Blue;
      background_[i + 1] = background.Green;
      background_[i + 2] = background.Red;
    }
    row_ = background_;
  }

  // The padded row of `row` (rowBytes bytes); nullptr gives a row of
  // background only, as every row above and below the image is.
  const uint8_t* Of(const uint8_t* row, size_t rowBytes) {
    if (row == nullptr) return background_.data();
    std::memcpy(row_.data() + before_, row, rowBytes);
    return row_.data();
  }

 private:
  size_t before_;
  std::vector<uint8_t> background_;
  std::vector<uint8_t> row_;
};

// Truncating division by d = Size x Size of every window sum of a small
// window, s <= 255 x d < 2^16, as (s x factor) >> shift with a 16-bit factor
// and shift >= 16, which SSE2 does eight sums at a time. With
// factor = ceil(2^shift / d) = (2^shift + e) / d and s = q d + r, r < d,
// (s x factor) >> shift = q + floor((r 2^shift + s e) / (d 2^shift)), which is
// q whenever s e < 2^shift; 255 d e < 2^shift makes sure of it. Not every
// Size has such a factor (1 and 14 have none).
struct SmallDivider {
  int shift = 0;
  uint32_t factor = 0;
};

constexpr std::optional<SmallDivider> FindSmallDivider(int size) {
  const uint64_t d = static_cast<uint64_t>(size) * static_cast<uint64_t>(size);
  for (int shift = 16; shift < 32; ++shift) {
    const uint64_t factor = ((uint64_t{1} << shift) + d - 1) / d;
    if (factor > 0xFFFF) break;
    const uint64_t e = factor * d - (uint64_t{1} << shift);
    if (255 * d * e < (uint64_t{1} << shift))
      return SmallDivider{shift, static_cast<uint32_t>(factor)};
  }
  return std::nullopt;
}

// Sizes up to 16: the window sums, at most 255 x 256, fit 16 bits.
constexpr int kLargestSmallWindow = 16;
static_assert(255 * kLargestSmallWindow * kLargestSmallWindow <= 0xFFFF);

// 16 bytes from p as two vectors of eight 16-bit lanes.
inline void Widen(const uint8_t* p, __m128i& low, __m128i& high) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  low = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
  high = _mm_unpackhi_epi8(bytes, _mm_setzero_si128());
}

__m128i Load(const uint16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void Store(uint16_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// One output row. For each of the n bytes of an image row, the sum across of
// the row entering the window (Size bytes of the byte's channel, three bytes
// apart, in the padded row) goes to `entering`; the window's sum goes up by
// it and down by the sum across of the row leaving the window; `out` gets
// the truncated mean. Sixteen bytes at a time, the rest one by one.
template <int Size>
void SmallWindowRow(const uint8_t* padded, uint16_t* entering, const uint16_t* leaving,
                    uint16_t* window, uint8_t* out, size_t n) {
  constexpr SmallDivider divide = *FindSmallDivider(Size);
  const __m128i factor = _mm_set1_epi16(static_cast<int16_t>(divide.factor));
  const __m128i shift = _mm_cvtsi32_si128(divide.shift - 16);
  const auto mean = [&](__m128i sum) { return _mm_srl_epi16(_mm_mulhi_epu16(sum, factor), shift); };
  size_t j = 0;
  for (; j + 16 <= n; j += 16) {
    __m128i low, high;
    Widen(padded + j, low, high);
    for (int i = 1; i < Size; ++i) {
      __m128i nextLow, nextHigh;
      Widen(padded + j + 3 * i, nextLow, nextHigh);
      low = _mm_add_epi16(low, nextLow);
      high = _mm_add_epi16(high, nextHigh);
    }
    Store(entering + j, low);
    Store(entering + j + 8, high);
    low = _mm_sub_epi16(_mm_add_epi16(Load(window + j), low), Load(leaving + j));
    high = _mm_sub_epi16(_mm_add_epi16(Load(window + j + 8), high), Load(leaving + j + 8));
    Store(window + j, low);
    Store(window + j + 8, high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(mean(low), mean(high)));
  }
  for (; j < n; ++j) {
    uint16_t across = 0;
    for (int i = 0; i < Size; ++i) across = static_cast<uint16_t>(across + padded[j + 3 * i]);
    entering[j] = across;
    const auto sum = static_cast<uint16_t>(window[j] + across - leaving[j]);
    window[j] = sum;
    out[j] = static_cast<uint8_t>((uint32_t{sum} * divide.factor) >> divide.shift);
  }
}

// Other windows: 64-bit sums, which cannot wrap for the sizes MeanFilter
// accepts. The sum across of a pixel is the background's share (the window's
// positions outside the row) plus a difference of running sums along the
// row, so the cost does not grow with Size. `row` nullptr: a row of
// background only.
class LargeWindowRow {
 public:
  LargeWindowRow(int32_t width, int32_t size, platform::Bgr background, const ExactDivider& divide)
      : width_(width),
        size_(size),
        before_((size - 1) / 2),
        background_{background.Blue, background.Green, background.Red},
        divide_(divide),
        running_(3 * (static_cast<size_t>(width) + 1), 0) {}

  void operator()(const uint8_t* row, uint64_t* entering, const uint64_t* leaving, uint64_t* window,
                  uint8_t* out) {
    if (row != nullptr)
      for (size_t j = 0; j < 3 * static_cast<size_t>(width_); ++j)
        running_[j + 3] = running_[j] + row[j];
    for (int32_t x = 0; x < width_; ++x) {
      // The pixels of the row in the window: from `first` to `last`.
      const int64_t first = std::max<int64_t>(x - before_, 0);
      const int64_t last = std::min<int64_t>(int64_t{x} - before_ + size_ - 1, width_ - 1);
      const int64_t inside = row != nullptr && last >= first ? last - first + 1 : 0;
      for (int c = 0; c < 3; ++c) {
        const size_t j = 3 * static_cast<size_t>(x) + static_cast<size_t>(c);
        entering[j] = static_cast<uint64_t>(size_ - inside) * background_[c] +
                      (inside > 0 ? running_[3 * static_cast<size_t>(last + 1) + c] -
                                        running_[3 * static_cast<size_t>(first) + c]
                                  : 0);
        window[j] = window[j] + entering[j] - leaving[j];
        out[j] = divide_(window[j]);
      }
    }
  }

 private:
  int32_t width_, size_, before_;
  uint64_t background_[3];
  const ExactDivider& divide_;
  // running_[3 x + c]: the sum of channel c over the row's first x pixels.
  std::vector<uint64_t> running_;
};

// The rows a band of output rows reads but another band overwrites: those
// above it that its first window holds and those below it that enter its
// last windows, copied before any band starts.
class BorrowedRows {
 public:
  BorrowedRows(const platform::Bitmap& bitmap, int32_t from, int32_t to, int32_t size)
      : bitmap_(bitmap), n_(bitmap.RowBytes()), from_(from), to_(to) {
    const int32_t before = (size - 1) / 2;
    above_ = std::max(from - before, 0);
    const auto below =
        static_cast<int32_t>(std::min<int64_t>(int64_t{to} + size - 1 - before, bitmap.Height()));
    for (int32_t r = above_; r < from; ++r) Copy(r);
    for (int32_t r = to; r < below; ++r) Copy(r);
  }

  // Image row r as it was before filtering, or nullptr for a row of
  // background; rows of other bands only where they were copied.
  const uint8_t* Of(int64_t r) const {
    if (r < 0 || r >= bitmap_.Height()) return nullptr;
    if (r >= from_ && r < to_) return bitmap_.ScanLine(static_cast<int32_t>(r));
    const int64_t copied = r < from_ ? r - above_ : (from_ - above_) + (r - to_);
    return copies_.data() + static_cast<size_t>(copied) * n_;
  }

 private:
  void Copy(int32_t r) {
    const uint8_t* row = bitmap_.ScanLine(r);
    copies_.insert(copies_.end(), row, row + n_);
  }

  const platform::Bitmap& bitmap_;
  size_t n_;
  int32_t from_, to_, above_ = 0;
  std::vector<uint8_t> copies_;
};

// The output rows `from` to `to` - 1 of the filter, without a copy of the
// image. Every image row, when it enters the window (before it is
// overwritten with its own means, since a row enters before the window
// reaches it), is summed across into a ring of Size rows of sums; every
// output row adds the entering row's sums to the running window sums and
// takes away those of the row leaving, which the ring still holds. Rows
// above and below the image are background, whose sums across are worked out
// once. step(row, entering, leaving, window, out) does one output row; `row`
// is the entering image row, or nullptr for a row of background. The sums
// are exact, so a band that starts its window afresh gets the same means as
// one pass from the top. `report` reports each row as it is done.
template <class Sum, class Step>
void FilterBand(platform::Bitmap& bitmap, int32_t size, const BorrowedRows& rows, int32_t from,
                int32_t to, Step step, bool report) {
  const int32_t height = bitmap.Height();
  const size_t n = bitmap.RowBytes();
  const int32_t before = (size - 1) / 2;
  // Rows r of the image at ring[r mod Size]; fewer slots when the image is
  // lower than the window.
  std::vector<std::vector<Sum>> ring(static_cast<size_t>(std::min(size, height)),
                                     std::vector<Sum>(n));
  std::vector<Sum> entering(n), window(n, 0), none(n, 0), scratch(n, 0), backgroundRow(n);
  std::vector<uint8_t> discard(n);
  step(nullptr, backgroundRow.data(), none.data(), scratch.data(), discard.data());

  // The first window but its last row: rows from - P to from + Size - 2 - P,
  // the image's among them summed into the ring, the others adding the
  // background's sums.
  const int64_t firstImageRow = std::max<int64_t>(int64_t{from} - before, 0);
  const int64_t lastImageRow = std::min<int64_t>(int64_t{from} + size - 2 - before, height - 1);
  for (int64_t r = firstImageRow; r <= lastImageRow; ++r) {
    step(rows.Of(r), entering.data(), none.data(), window.data(), discard.data());
    std::swap(entering, ring[static_cast<size_t>(r % size)]);
  }
  const auto backgroundRows =
      static_cast<Sum>(size - 1 - std::max<int64_t>(lastImageRow - firstImageRow + 1, 0));
  for (size_t j = 0; j < n; ++j)
    window[j] = static_cast<Sum>(window[j] + backgroundRows * backgroundRow[j]);

  const platform::RowProgress progress(height);
  for (int32_t y = from; y < to; ++y) {
    const int64_t in = int64_t{y} + size - 1 - before;
    const int64_t out = int64_t{y} - 1 - before;
    const Sum* leaving = y == from ? none.data()
                         : out < 0 ? backgroundRow.data()
                                   : ring[static_cast<size_t>(out % size)].data();
    step(rows.Of(in), entering.data(), leaving, window.data(), bitmap.ScanLine(y));
    // Row `in` takes the slot of row `out`, whose sums have just been used.
    if (in < height) std::swap(entering, ring[static_cast<size_t>(in % size)]);
    if (report) progress.Report(OnProgress, y);
  }
}

// The filter in bands of rows on up to `parts` threads, each band with a
// step of its own from makeStep(). Bands are at least Size rows high, and
// all their rings of sums together take no more than the image.
template <class Sum, class MakeStep>
void FilterRows(platform::Bitmap& bitmap, int32_t size, int parts, MakeStep makeStep) {
  const int32_t height = bitmap.Height();
  const int64_t ringRows = int64_t{size} * static_cast<int64_t>(sizeof(Sum));
  const platform::RowBands bands(
      height, static_cast<int>(std::min<int64_t>(parts, std::max<int64_t>(height / ringRows, 1))));
  std::vector<BorrowedRows> borrowed;
  borrowed.reserve(static_cast<size_t>(bands.Count()));
  for (int band = 0; band < bands.Count(); ++band)
    borrowed.emplace_back(bitmap, bands.Start(band), bands.Start(band + 1), size);
  const platform::RowProgress progress(height);
  bands.Run(
      [&](int band, int32_t from, int32_t to) {
        FilterBand<Sum>(bitmap, size, borrowed[static_cast<size_t>(band)], from, to, makeStep(),
                        band == 0);
      },
      [&progress](int32_t y) { progress.Report(OnProgress, y); });
}

template <int Size>
void FilterSmallWindows(platform::Bitmap& bitmap, platform::Bgr background, int parts) {
  const size_t n = bitmap.RowBytes();
  FilterRows<uint16_t>(bitmap, Size, parts, [&] {
    return [n, padded = PaddedRow(bitmap.Width(), Size, background)](
               const uint8_t* row, uint16_t* entering, const uint16_t* leaving, uint16_t* window,
               uint8_t* out) mutable {
      SmallWindowRow<Size>(padded.Of(row, n), entering, leaving, window, out, n);
    };
  });
}

using SmallWindowFilter = void (*)(platform::Bitmap&, platform::Bgr, int);

template <int Size>
constexpr SmallWindowFilter SmallWindowFilterOf() {
  if constexpr (FindSmallDivider(Size).has_value()) return &FilterSmallWindows<Size>;
  return nullptr;
}

template <int... Smaller>
constexpr auto SmallWindowFilters(std::integer_sequence<int, Smaller...>) {
  return std::array{SmallWindowFilterOf<Smaller + 1>()...};
}

// At index Size - 1 the filter of a small Size, or nullptr for one without a
// 16-bit divider, which takes the way of the large windows.
constexpr auto kSmallWindowFilters =
    SmallWindowFilters(std::make_integer_sequence<int, kLargestSmallWindow>{});

}  // namespace

TKvTripleChannelMean::TKvTripleChannelMean(int32_t Size)
    : Divisor(static_cast<uint32_t>(Size) * static_cast<uint32_t>(Size)) {}

void TKvTripleChannelMean::GetMean(uint8_t* Pixel) const {
  Pixel[2] = static_cast<uint8_t>(MeanR());
  Pixel[1] = static_cast<uint8_t>(MeanG());
  Pixel[0] = static_cast<uint8_t>(MeanB());
}

void MeanFilter(platform::Bitmap& Bitmap, int32_t Size) {
  if (Size < 1 || Bitmap.Width() == 0 || Bitmap.Height() == 0) return;
  MeanFilter(Bitmap, Size, KveltColors::GetBackgroundColor(Bitmap));
}

void MeanFilter(platform::Bitmap& Bitmap, int32_t Size, uint32_t MarginKey) {
  MeanFilter(Bitmap, Size, MarginKey, platform::PartsFor(Bitmap.Width(), Bitmap.Height()));
}

void MeanFilter(platform::Bitmap& Bitmap, int32_t Size, uint32_t MarginKey, int Parts) {
  const int32_t width = Bitmap.Width(), height = Bitmap.Height();
  if (Size < 1 || width == 0 || height == 0) return;

  // The image within its margins of the most frequent colour, P columns and
  // rows before it and Size - 1 - P after, is never built whole, but it must
  // still fit the 32-bit sizes of a bitmap; and a window of more than
  // 2^64 / 255 pixels, whose sums could wrap, would need a work area of as
  // many pixels, which no memory holds.
  const int64_t workWidth = int64_t{width} + Size - 1, workHeight = int64_t{height} + Size - 1;
  const auto pixels = static_cast<uint64_t>(Size) * static_cast<uint64_t>(Size);
  if (workWidth > std::numeric_limits<int32_t>::max() ||
      workHeight > std::numeric_limits<int32_t>::max() ||
      pixels > std::numeric_limits<uint64_t>::max() / 255)
    throw std::bad_alloc();
  const platform::Bgr background = platform::KeyToBgr(MarginKey);
  if (Size <= kLargestSmallWindow && kSmallWindowFilters[static_cast<size_t>(Size - 1)]) {
    kSmallWindowFilters[static_cast<size_t>(Size - 1)](Bitmap, background, Parts);
    return;
  }
  const ExactDivider divide(static_cast<uint64_t>(Size) * static_cast<uint64_t>(Size));
  FilterRows<uint64_t>(Bitmap, Size, Parts,
                       [&] { return LargeWindowRow(width, Size, background, divide); });
}

}  // namespace KveltMean
