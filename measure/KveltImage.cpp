#include "measure/KveltImage.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/ParallelParts.h"
#include "platform/RowBands.h"
#include "platform/image/Geometry.h"
#include "platform/image/RowMeans.h"

namespace KveltImage {

platform::ProgressEvent OnProgress;

namespace {

void Report(int32_t percent) {
  if (OnProgress) OnProgress(percent);
}

// A percentage: the step, held as a double, times a row or pass number in
// extended precision, truncated toward zero.
int32_t Percent(double step, int32_t number) {
  return static_cast<int32_t>(static_cast<long double>(number) * step);
}

// The step between row reports, 100 / (rows - 1), divided in extended
// precision and held as a double. A single row has no step: it is the last
// row as well as the first, and its callers report 100 for it.
double RowStep(int32_t rows) {
  return rows > 1 ? static_cast<double>(100.0L / (rows - 1)) : 0.0;
}

// ---- Thresholding ----

// The value of each of the first `width` pixels in `channel`: 0 the red
// byte, 1 green, 2 blue, 3 and above the integer mean of the three.
void ChannelValues(const uint8_t* pixels, int32_t width, uint8_t channel, uint8_t* values) {
  if (channel >= 3) {
    platform::RowMeans(pixels, width, values);
    return;
  }
  const int byte = 2 - channel;
  for (int32_t x = 0; x < width; ++x) values[x] = pixels[3 * static_cast<ptrdiff_t>(x) + byte];
}

// ORs into `row` (mask bytes 0 or 1) a 1 for each of the first `width`
// values above `threshold`; true when a clear byte was set.
bool MarkRow(const uint8_t* values, uint8_t* row, int32_t width, uint8_t threshold) {
  uint8_t added = 0;
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t above = values[x] > threshold;
    added |= static_cast<uint8_t>(above > row[x]);
    row[x] |= above;
  }
  return added != 0;
}

// ---- Clean-up ----

__m128i LoadBytes(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void StoreBytes(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// to[x] := from[x] xor 1 for the n bytes (0 or 1) of a row.
void Complement(const uint8_t* from, uint8_t* to, size_t n) {
  size_t x = 0;
  for (; x + 16 <= n; x += 16)
    StoreBytes(to + x, _mm_xor_si128(LoadBytes(from + x), _mm_set1_epi8(1)));
  for (; x < n; ++x) to[x] = from[x] ^ 1;
}

// The clean-up runs its passes over a raster: the mask in a clear margin of
// Count pixels on every side, rows from the top, bytes of 0 and 1.
//
// One erosion pass clears every set pixel with at most `level` (1 to 9) set
// pixels among those of its 3 x 3 neighbourhood inside the raster, itself
// included; zero rows and columns stand for what lies beyond the raster's
// edge, and the counts come from the raster as it stood before the pass. So
// a pass's result for a row needs only that row and its two neighbours as
// the pass before left them, and the passes run as stages of one pipeline:
// rows flow through all of them while they are hot in the cache, and the
// raster is never held whole.
class ErosionStage {
 public:
  // `invertInput`: the stage takes the complement of the rows handed to it.
  ErosionStage(size_t width, uint8_t level, bool invertInput)
      : width_(width),
        level_(level),
        invert_(invertInput),
        above_(width, 0),
        here_(width, 0),
        below_(width, 0),
        sums_(width + 2, 0),
        out_(width) {}

  // Takes the next row of the raster and gives the result for the row
  // before it; nullptr for the first row, which has none yet.
  const uint8_t* Push(const uint8_t* row) {
    if (invert_) {
      Complement(row, below_.data(), width_);
    } else {
      std::memcpy(below_.data(), row, width_);
    }
    return Advance();
  }
  // The result for the last row, with a row of zeros below it; nullptr when
  // no row was pushed.
  const uint8_t* Finish() {
    std::fill(below_.begin(), below_.end(), uint8_t{0});
    return Advance();
  }

 private:
  const uint8_t* Advance() {
    if (rows_++ == 0) {
      std::swap(here_, below_);
      return nullptr;
    }
    Erode();
    std::swap(above_, here_);
    std::swap(here_, below_);
    return out_.data();
  }

  // out := here, cleared where the count of the 3 x 3 neighbourhood is at
  // most the level. Sixteen pixels at a time: the counts are at most 9.
  void Erode() {
    // Locals, as byte stores could otherwise alias the members.
    const size_t width = width_;
    const uint8_t levelByte = level_;
    const uint8_t* a = above_.data();
    const uint8_t* h = here_.data();
    const uint8_t* b = below_.data();
    uint8_t* sums = sums_.data() + 1;  // sums[-1] and sums[width] stay 0
    const uint8_t* before = sums_.data();  // before[x] is sums[x - 1], x from 0
    uint8_t* out = out_.data();
    size_t x = 0;
    for (; x + 16 <= width; x += 16)
      StoreBytes(sums + x,
                 _mm_add_epi8(_mm_add_epi8(LoadBytes(a + x), LoadBytes(h + x)), LoadBytes(b + x)));
    for (; x < width; ++x) sums[x] = static_cast<uint8_t>(a[x] + h[x] + b[x]);
    const __m128i level = _mm_set1_epi8(static_cast<char>(levelByte));
    x = 0;
    for (; x + 16 <= width; x += 16) {
      const __m128i count = _mm_add_epi8(_mm_add_epi8(LoadBytes(before + x), LoadBytes(sums + x)),
                                         LoadBytes(sums + x + 1));
      StoreBytes(out + x, _mm_and_si128(LoadBytes(h + x), _mm_cmpgt_epi8(count, level)));
    }
    for (; x < width; ++x)
      out[x] = h[x] & static_cast<uint8_t>(before[x] + sums[x] + sums[x + 1] > levelByte);
  }

  size_t width_;
  uint8_t level_;
  bool invert_;
  size_t rows_ = 0;
  std::vector<uint8_t> above_, here_, below_, sums_, out_;
};

// The raster's rows `first` to `last` - 1 through every stage, top to
// bottom; `take(r, row)` gets each row r of the last stage's result. A stage
// takes a cut that is not the raster's edge for one, so as many rows next to
// such a cut as there are stages come out as they would there.
template <class Take>
void RunPipeline(const platform::Mask& mask, int32_t margin, std::vector<ErosionStage>& stages,
                 int32_t first, int32_t last, Take take) {
  const int32_t width = mask.Width(), height = mask.Height();
  const auto rasterWidth = static_cast<size_t>(width) + 2 * static_cast<size_t>(margin);
  std::vector<uint8_t> row(rasterWidth, 0);
  int32_t taken = first;
  // Hands `result` of stage `first` - 1 on through the later stages.
  const auto flow = [&](size_t from, const uint8_t* result) {
    for (size_t k = from; k < stages.size() && result != nullptr; ++k)
      result = stages[k].Push(result);
    if (result != nullptr) take(taken++, result);
  };
  for (int32_t r = first; r < last; ++r) {
    const int32_t y = r - margin;
    if (y >= 0 && y < height) {
      if (width > 0) std::memcpy(row.data() + margin, mask.ScanLine(y), static_cast<size_t>(width));
    } else
      std::fill(row.begin(), row.end(), uint8_t{0});
    flow(0, row.data());
  }
  for (size_t k = 0; k < stages.size(); ++k) flow(k + 1, stages[k].Finish());
}

// Reports first + trunc(i * (50 / count)) for passes i = 1 to count.
void ReportPasses(uint8_t count, int32_t first) {
  const double step = static_cast<double>(50.0L / count);
  for (int32_t pass = 1; pass <= count; ++pass) Report(first + Percent(step, pass));
}

}  // namespace

void ThresholdToMask(const platform::Bitmap& Bitmap, platform::Mask& Mask, uint8_t Threshold,
                     uint8_t Channel) {
  ThresholdToMask(Bitmap, Mask, Threshold, Channel,
                  platform::PartsFor(Bitmap.Width(), Bitmap.Height()));
}

void ThresholdToMask(const platform::Bitmap& Bitmap, platform::Mask& Mask, uint8_t Threshold,
                     uint8_t Channel, int Parts) {
  const int32_t height = Bitmap.Height();
  const int32_t width = std::min(Bitmap.Width(), Mask.Width());
  const double step = RowStep(height);
  // Rows bottom up: the i-th row done is row height - 1 - i. Each band
  // widens a rectangle of its own, which the mask takes in at the end.
  const auto report = [&](int32_t i) { Report(100 - Percent(step, height - 1 - i)); };
  const platform::RowBands bands(height, Parts);
  std::vector<platform::BoundingRect> marked(static_cast<size_t>(bands.Count()));
  bands.Run(
      [&](int band, int32_t from, int32_t to) {
        std::vector<uint8_t> row(static_cast<size_t>(Mask.Width()));
        std::vector<uint8_t> values(static_cast<size_t>(std::max(width, 0)));
        platform::BoundingRect& rect = marked[static_cast<size_t>(band)];
        for (int32_t i = from; i < to; ++i) {
          const int32_t y = height - 1 - i;
          if (y < Mask.Height() && width > 0) {
            std::memcpy(row.data(), Mask.ScanLine(y), row.size());
            ChannelValues(Bitmap.ScanLine(y), width, Channel, values.data());
            // Only a row that gains a pixel is written, and writing it
            // widens the mask's rectangle to the row's set pixels.
            if (MarkRow(values.data(), row.data(), width, Threshold)) {
              const auto [first, last] = Mask.WriteRowApart(y, row.data());
              rect.Take(first, y);
              rect.Take(last, y);
            }
          }
          if (band == 0) report(i);
        }
      },
      report);
  for (const platform::BoundingRect& rect : marked)
    if (!rect.IsEmpty()) Mask.Include(rect.Get());
}

void FilterMask(platform::Mask& Mask, uint8_t Level, bool Dilate, bool Erode, uint8_t Count) {
  FilterMask(Mask, Level, Dilate, Erode, Count, platform::PartsFor(Mask.Width(), Mask.Height()));
}

void FilterMask(platform::Mask& Mask, uint8_t Level, bool Dilate, bool Erode, uint8_t Count,
                int Parts) {
  const int32_t width = Mask.Width();
  const int32_t height = Mask.Height();
  // A clear margin of Count pixels on every side: a pass carries a change one
  // pixel further, so what happens at the raster's edge, where fewer than nine
  // pixels are counted, never reaches the mask's area within Count passes.
  const auto rasterWidth = static_cast<size_t>(width) + 2 * static_cast<size_t>(Count);
  const int erosions = Erode ? Count : 0, dilations = Dilate ? Count : 0;
  // Dilation sets the clear pixels with few clear neighbours: it is the
  // erosion of the complement, which the dilation passes work on. Level 0
  // changes nothing, and from 9 on every count is within the level.
  std::vector<ErosionStage> stages;
  if (Level > 0 && rasterWidth > 0) {
    const uint8_t level = std::min<uint8_t>(Level, 9);
    for (int i = 0; i < erosions; ++i) stages.emplace_back(rasterWidth, level, false);
    for (int i = 0; i < dilations; ++i) stages.emplace_back(rasterWidth, level, i == 0);
  }
  const uint8_t complement = !stages.empty() && dilations > 0 ? 1 : 0;

  // The result's rows inside the margin, back from the complement, in bands
  // of rows: each band runs the raster's rows from as many rows above it to
  // as many below it as there are stages through stages of its own, so that
  // its own rows come out as from one pipeline over the whole raster.
  std::vector<uint8_t> result(static_cast<size_t>(width) * static_cast<size_t>(height));
  const auto reach = static_cast<int32_t>(stages.size());
  const int32_t rasterHeight = height + 2 * int32_t{Count};
  const platform::RowBands bands(height, Parts);
  bands.Run(
      [&](int, int32_t from, int32_t to) {
        std::vector<ErosionStage> own = stages;
        const int32_t first = from + Count, last = to + Count;
        RunPipeline(Mask, Count, own, std::max(first - reach, 0),
                    std::min(last + reach, rasterHeight), [&](int32_t r, const uint8_t* row) {
                      if (r < first || r >= last || width == 0) return;
                      uint8_t* line = result.data() +
                                      static_cast<size_t>(r - Count) * static_cast<size_t>(width);
                      if (complement)
                        Complement(row + Count, line, static_cast<size_t>(width));
                      else
                        std::memcpy(line, row + Count, static_cast<size_t>(width));
                    });
      },
      [](int32_t) {});
  if (erosions > 0) ReportPasses(Count, 0);
  if (dilations > 0) ReportPasses(Count, 50);

  // Written back in bands too, each widening a rectangle of its own.
  Mask.Empty();
  const double step = RowStep(height);
  const auto report = [&](int32_t y) { Report(height == 1 ? 100 : Percent(step, y)); };
  std::vector<platform::BoundingRect> written(static_cast<size_t>(bands.Count()));
  bands.Run(
      [&](int band, int32_t from, int32_t to) {
        platform::BoundingRect& rect = written[static_cast<size_t>(band)];
        for (int32_t y = from; y < to; ++y) {
          const auto [left, right] = Mask.WriteRowApart(
              y, result.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
          if (left <= right) {
            rect.Take(left, y);
            rect.Take(right, y);
          }
          if (band == 0) report(y);
        }
      },
      report);
  for (const platform::BoundingRect& rect : written)
    if (!rect.IsEmpty()) Mask.Include(rect.Get());
}

}  // namespace KveltImage
