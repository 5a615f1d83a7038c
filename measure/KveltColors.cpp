#include "measure/KveltColors.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/ParallelParts.h"
#include "platform/RowProgress.h"
#include "platform/image/ColorQuantizer.h"

namespace KveltColors {

platform::ProgressEvent OnProgress;

// An image of no more colours than may be handed on is counted colour by
// colour, never quantized pixel by pixel, so its count is there to hand on.
static_assert(kMaxHandedColours <= platform::ColorQuantizer::kManyColours);

namespace {

constexpr uint32_t kBucketMask = 8191;

constexpr int32_t Rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}

// There is no system palette to ask, so system colours come from this fixed
// light scheme, by index: scroll bar, desktop, active and inactive caption,
// menu, window, window frame, menu text, window text, caption text, active
// and inactive border, application workspace, highlight and its text, button
// face, shadow, grey text, button text, inactive caption text, button
// highlight, dark shadow, light, tooltip text and background, (unused), hot
// light, the two caption gradients, menu highlight and menu bar. Any other
// index is black.
constexpr int32_t kSystemColors[] = {
    Rgb(200, 200, 200), Rgb(0, 0, 0),       Rgb(153, 180, 209), Rgb(191, 205, 219),
    Rgb(240, 240, 240), Rgb(255, 255, 255), Rgb(100, 100, 100), Rgb(0, 0, 0),
    Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(180, 180, 180), Rgb(244, 247, 252),
    Rgb(171, 171, 171), Rgb(0, 120, 215),   Rgb(255, 255, 255), Rgb(240, 240, 240),
    Rgb(160, 160, 160), Rgb(109, 109, 109), Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(255, 255, 255), Rgb(105, 105, 105), Rgb(227, 227, 227), Rgb(0, 0, 0),
    Rgb(255, 255, 225), Rgb(0, 0, 0),       Rgb(0, 102, 204),   Rgb(185, 209, 234),
    Rgb(215, 228, 242), Rgb(0, 120, 215),   Rgb(240, 240, 240)};

int32_t GetSysColor(int32_t index) {
  return index < static_cast<int32_t>(std::size(kSystemColors)) ? kSystemColors[index] : 0;
}

}  // namespace

std::pair<uint32_t, uint32_t> TKvBackgroundCalculator::Winner() const {
  // The keys are in order of first occurrence, so within a bucket the earlier
  // colour keeps a tie; a colour of a lower bucket wins it.
  uint32_t bestKey = 0, best = 0;
  for (const uint32_t key : Histogram.Keys()) {
    const uint32_t c = Histogram.Count(key);
    if (c > best || (c == best && (key & kBucketMask) < (bestKey & kBucketMask))) {
      best = c;
      bestKey = key;
    }
  }
  return {bestKey, best};
}

uint32_t TKvBackgroundCalculator::MostFrequentColor() const {
  return Winner().first;
}

double TKvBackgroundCalculator::DominantPercent(uint32_t Total,
                                                std::array<uint8_t, 3>& ColorBytes) const {
  const auto [key, best] = Winner();
  const platform::Bgr c = platform::KeyToBgr(key);
  ColorBytes = {c.Blue, c.Green, c.Red};
  if (Total == 0) return 0.0;
  return static_cast<double>(static_cast<long double>(best) / Total * 100.0L);
}

uint32_t GetBackgroundColor(const platform::Bitmap& Bitmap) {
  TKvBackgroundCalculator calculator;
  const platform::RowProgress progress(Bitmap.Height());
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    calculator.AddRow(Bitmap.ScanLine(y), Bitmap.Width());
    progress.Report(OnProgress, y);
  }
  return calculator.MostFrequentColor();
}

namespace {

// The share of the entry that covers the most pixels, the entries counted by
// their colours in `order`, the order of their first pixels.
double DominantEntryShare(const platform::ColorQuantizer& quantizer,
                          const std::vector<int32_t>& order, uint64_t total,
                          std::array<uint8_t, 3>& ColorBytes) {
  TKvBackgroundCalculator calculator;
  for (const int32_t index : order) {
    const platform::Bgr entry = quantizer.Entry(index);
    const uint8_t bytes[3] = {entry.Blue, entry.Green, entry.Red};
    calculator.AddPixels(bytes, static_cast<uint32_t>(quantizer.EntryPixels(index)));
  }
  return calculator.DominantPercent(static_cast<uint32_t>(total), ColorBytes);
}

// The entries with pixels in the order of their first pixels: where their
// first colours come up in the order of first occurrence. Once every entry
// that has pixels is found, no colour adds anything.
std::vector<int32_t> EntriesByFirstColour(const platform::ColorQuantizer& quantizer,
                                          const platform::ColorHistogram& histogram) {
  std::vector<int32_t> order;
  std::vector<bool> found(static_cast<size_t>(quantizer.EntryCount()));
  size_t unfound = 0;
  for (int32_t i = 0; i < quantizer.EntryCount(); ++i) unfound += quantizer.EntryPixels(i) > 0;
  for (auto key = histogram.Keys().begin(); unfound > 0; ++key) {
    const platform::Bgr colour = platform::KeyToBgr(*key);
    const uint8_t pixel[3] = {colour.Blue, colour.Green, colour.Red};
    const int32_t index = quantizer.Index(pixel);
    if (found[static_cast<size_t>(index)]) continue;
    found[static_cast<size_t>(index)] = true;
    --unfound;
    order.push_back(index);
  }
  return order;
}

// The same for a quantizer that knows each entry's first pixel.
std::vector<int32_t> EntriesByFirstPixel(const platform::ColorQuantizer& quantizer) {
  std::vector<int32_t> order;
  for (int32_t i = 0; i < quantizer.EntryCount(); ++i)
    if (quantizer.EntryPixels(i) > 0) order.push_back(i);
  std::sort(order.begin(), order.end(), [&quantizer](int32_t a, int32_t b) {
    return quantizer.EntryFirstPixel(a) < quantizer.EntryFirstPixel(b);
  });
  return order;
}

}  // namespace

double GetDominantColor(const platform::Bitmap& Bitmap, std::array<uint8_t, 3>& ColorBytes,
                        int32_t NColors, TColourCounts* Counted) {
  const uint64_t total = static_cast<uint64_t>(Bitmap.Width()) * Bitmap.Height();
  const platform::RowProgress progress(Bitmap.Height());
  std::function<void(int32_t)> afterRow = [&progress](int32_t y) {
    progress.Report(OnProgress, y);
  };
  if (Counted != nullptr) {
    Counted->Keys.clear();
    Counted->Counts.clear();
  }
  // An image of millions of colours, such as noise, is quantized pixel by
  // pixel, without counting each colour; should it have fewer colours than
  // that needs, its rows, already reported, are counted again silently.
  if (platform::ColorQuantizer::LooksManyColoured(Bitmap)) {
    const std::optional<platform::ColorQuantizer> quantizer =
        platform::ColorQuantizer::OfManyColours(Bitmap, NColors, afterRow,
                                                platform::PartsFor(total));
    if (quantizer)
      return DominantEntryShare(*quantizer, EntriesByFirstPixel(*quantizer), total, ColorBytes);
    afterRow = nullptr;
  }
  platform::ColorHistogram histogram;
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    histogram.AddRow(Bitmap.ScanLine(y), Bitmap.Width());
    if (afterRow) afterRow(y);
  }
  if (Counted != nullptr && histogram.Keys().size() <= kMaxHandedColours) {
    Counted->Keys = histogram.Keys();
    Counted->Counts.reserve(Counted->Keys.size());
    for (const uint32_t key : Counted->Keys) Counted->Counts.push_back(histogram.Count(key));
  }
  const platform::ColorQuantizer quantizer(histogram, NColors);
  return DominantEntryShare(quantizer, EntriesByFirstColour(quantizer, histogram), total,
                            ColorBytes);
}

void ColorToBytes(int32_t Color, std::array<uint8_t, 3>& ColorBytes) {
  if (Color < 0) Color = GetSysColor(Color & 255);
  ColorBytes = {static_cast<uint8_t>(Color >> 16), static_cast<uint8_t>(Color >> 8),
                static_cast<uint8_t>(Color)};
}

}  // namespace KveltColors
