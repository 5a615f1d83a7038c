#include "measure/KveltMean.h"

#include <limits>
#include <new>
#include <vector>

#include "measure/KveltColors.h"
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

void AddRow(std::vector<uint32_t>& columns, const uint8_t* row) {
  uint32_t* __restrict sums = columns.data();
  for (size_t i = 0; i < columns.size(); ++i) sums[i] += row[i];
}

// `columns` holds, for every column and channel of the work copy, the sum of
// the Size rows of the current window. Moving the window one row down adds
// the row entering it and takes away the row leaving it.
void SlideDown(std::vector<uint32_t>& columns, const uint8_t* leaving, const uint8_t* entering) {
  uint32_t* __restrict sums = columns.data();
  for (size_t i = 0; i < columns.size(); ++i) sums[i] = sums[i] + entering[i] - leaving[i];
}

// Writes the W means of one output row, sliding the window sum along the
// column sums from left to right.
void FilterRow(const std::vector<uint32_t>& columns, int32_t size, int32_t width,
               const ExactDivider& divide, uint8_t* out) {
  uint64_t b = 0, g = 0, r = 0;
  const uint32_t* entering = columns.data();
  for (int32_t i = 0; i < size; ++i, entering += 3) {
    b += entering[0];
    g += entering[1];
    r += entering[2];
  }
  const uint32_t* leaving = columns.data();
  for (int32_t x = 0;; ++x, out += 3, entering += 3, leaving += 3) {
    out[0] = divide(b);
    out[1] = divide(g);
    out[2] = divide(r);
    if (x + 1 == width) break;
    b = b + entering[0] - leaving[0];
    g = g + entering[1] - leaving[1];
    r = r + entering[2] - leaving[2];
  }
}

}  // namespace

TKvTripleChannelMean::TKvTripleChannelMean(int32_t Size)
    : Divisor(static_cast<uint32_t>(Size) * static_cast<uint32_t>(Size)) {}

void TKvTripleChannelMean::GetMean(uint8_t* Pixel) const {
  Pixel[2] = static_cast<uint8_t>(MeanR());
  Pixel[1] = static_cast<uint8_t>(MeanG());
  Pixel[0] = static_cast<uint8_t>(MeanB());
}

// The window sums come from running sums (column sums over the window's rows,
// then a sliding sum along the row), so the cost per pixel does not grow with
// Size; the sums equal those of adding every window pixel.
void MeanFilter(platform::Bitmap& Bitmap, int32_t Size) {
  const int32_t width = Bitmap.Width(), height = Bitmap.Height();
  if (Size < 1 || width == 0 || height == 0) return;
  const uint32_t key = KveltColors::GetBackgroundColor(Bitmap);

  // The work copy: the image centred in a margin of its most frequent colour,
  // P columns and rows before it and Size - 1 - P after.
  const int64_t workWidth = int64_t{width} + Size - 1, workHeight = int64_t{height} + Size - 1;
  if (workWidth > std::numeric_limits<int32_t>::max() ||
      workHeight > std::numeric_limits<int32_t>::max())
    throw std::bad_alloc();
  platform::Bitmap work = Bitmap;
  work.Resize(static_cast<int32_t>(workWidth), static_cast<int32_t>(workHeight),
              platform::KeyToBgr(key));

  std::vector<uint32_t> columns(work.RowBytes(), 0);
  for (int32_t r = 0; r < Size; ++r) AddRow(columns, work.ScanLine(r));
  const ExactDivider divide(static_cast<uint64_t>(Size) * static_cast<uint64_t>(Size));
  const platform::RowProgress progress(height);
  for (int32_t y = 0; y < height; ++y) {
    if (y > 0) SlideDown(columns, work.ScanLine(y - 1), work.ScanLine(y + Size - 1));
    FilterRow(columns, Size, width, divide, Bitmap.ScanLine(y));
    progress.Report(OnProgress, y);
  }
}

}  // namespace KveltMean
