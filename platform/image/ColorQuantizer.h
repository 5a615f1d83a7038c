#pragma once
// Reduces the colours of a 24-bit image to a palette of at most nColors
// entries and gives every colour the index of one entry. Deterministic:
// - an image whose pixels are all grey (three equal bytes) gets nColors
//   entries, entry q holding Trunc(256 / nColors x q) (extended precision) in
//   all three bytes, and level v maps to entry v x nColors div 256;
// - any other image with at most nColors distinct colours gets exactly those
//   colours, in the order in which they first occur, each mapped to its own;
// - any other image gets a median-cut palette of at most nColors entries
//   (the box of colours with the largest squared error is split at the
//   weighted median of its channel of largest error; beyond 2^18 distinct
//   colours the boxes hold cells of 4 x 4 x 4 levels; each entry is the
//   rounded weighted mean of its box) and every colour maps to its nearest
//   entry (squared distance; the lower index wins a tie).
// Mapping is a table look-up by colour, never a palette search per pixel,
// except in a quantizer from OfManyColours, which keeps no colour table:
// its Index() searches the palette. A colour that is not in the image maps to
// its nearest entry (in a grey
// palette: the entry of the mean of its three bytes). nColors below 1 is
// taken as 1. An image without pixels counts as grey. The quantizer can be
// built from the image or from a histogram of its colours, with the same
// result; either way it knows how many of the counted pixels each entry got.
// Building the palette and the colour index reports no progress; it calls
// KeepAnswering() every few milliseconds instead.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/image/Bitmap.h"
#include "platform/image/ColorHistogram.h"
#include "platform/image/ColorTable.h"

namespace platform {

// The median-cut palette of at most n entries of the colours counted in
// `counts` (`distinct` of them), as the quantizer builds it. Where every
// colour is its own item and counts fewer than 2^24 pixels, the boxes are
// measured in whole numbers, which gives exactly the palette of
// PlainMedianCutPalette, the extended-precision method kept for the other
// cases, at a fraction of its cost.
std::vector<Bgr> MedianCutPalette(ColorTable& counts, size_t distinct, int32_t n);
std::vector<Bgr> PlainMedianCutPalette(ColorTable& counts, size_t distinct, int32_t n);

class ColorQuantizer {
 public:
  ColorQuantizer(const Bitmap& image, int32_t nColors);
  // Built from the colours counted in `histogram`, whose count table it takes
  // over for its colour index: the histogram keeps only its keys.
  ColorQuantizer(ColorHistogram& histogram, int32_t nColors);

  // Above this many distinct colours an image is better quantized pixel by
  // pixel than colour by colour.
  static constexpr size_t kManyColours = size_t{1} << 20;
  // Whether most pixels of a sample of the image's rows have colours of their
  // own, as in noise, and the image has more pixels than kManyColours.
  static bool LooksManyColoured(const Bitmap& image);
  // The quantizer of an image of more than max(minColours, nColors) distinct
  // colours (minColours at least 2^18), the same palette and entry pixels as
  // the constructor from the image gives, built from sums per cell of colours
  // and every pixel's nearest entry, without a count of each colour: in row
  // bands on `parts` threads, this one among them. afterRow(y), when set, is
  // called on this thread for every row, in order, as the pixels are counted.
  // Nothing for an image of fewer colours, once its rows are counted, and,
  // without counting, for rows of more than 32,767 pixels or images of 2^32
  // pixels or more.
  static std::optional<ColorQuantizer> OfManyColours(const Bitmap& image, int32_t nColors,
                                                     const std::function<void(int32_t)>& afterRow,
                                                     int parts, size_t minColours = kManyColours);

  int32_t EntryCount() const { return grey_ ? nColors_ : static_cast<int32_t>(palette_.size()); }
  // Entry `index`, from 0 to EntryCount() - 1; black for any other index.
  Bgr Entry(int32_t index) const;
  // How many of the pixels it was built from map to entry `index`; 0 for an
  // index that is no entry.
  uint64_t EntryPixels(int32_t index) const;
  // Of a quantizer from OfManyColours: the first pixel (row x width + column)
  // that maps to entry `index`; kNoPixel for an entry without pixels, for an
  // index that is no entry and for the other quantizers.
  static constexpr uint32_t kNoPixel = UINT32_MAX;
  uint32_t EntryFirstPixel(int32_t index) const;
  // The palette index of the colour of the pixel at `pixel` (three bytes).
  int32_t Index(const uint8_t* pixel) const {
    if (grey_) return levelIndex_[(pixel[0] + pixel[1] + pixel[2]) / 3];
    const uint32_t stored = index_.Get(ColorKey(pixel));
    return stored != 0 ? static_cast<int32_t>(stored - 1)
                       : Nearest(Bgr{pixel[0], pixel[1], pixel[2]});
  }
  // Entry(Index(pixel)), without the arithmetic of the grey palette.
  Bgr Map(const uint8_t* pixel) const {
    if (grey_) return levelEntry_[(pixel[0] + pixel[1] + pixel[2]) / 3];
    return palette_[static_cast<size_t>(Index(pixel))];
  }

 private:
  explicit ColorQuantizer(int32_t nColors) : nColors_(nColors < 1 ? 1 : nColors) {}
  void Build(ColorHistogram& histogram);
  void BuildGrey(const std::vector<uint32_t>& keys, const ColorTable& counts);
  void BuildExact(const std::vector<uint32_t>& keys);
  void BuildMedianCut(size_t distinct);
  // Gives every counted colour its nearest entry and every entry its pixels.
  void MapToNearest();
  int32_t Nearest(Bgr color) const;

  int32_t nColors_;
  bool grey_ = false;
  // Grey palette: the entry index, the entry and the pixels of every level.
  std::array<int32_t, 256> levelIndex_{};
  std::array<Bgr, 256> levelEntry_{};
  std::array<uint64_t, 256> levelPixels_{};
  // Other palettes: the entries, and index + 1 for every colour of the image.
  std::vector<Bgr> palette_;
  ColorTable index_;
  // Other palettes: the pixels of every entry.
  std::vector<uint64_t> entryPixels_;
  // Built pixel by pixel: the first pixel of every entry.
  std::vector<uint32_t> entryFirst_;
};

}  // namespace platform
