/*
 * Gives a reader a row pointer for any row of an image whose size is declared in advance. The rows
 * are backed first by vectors of one band each and later by one buffer for the whole image.
 * ScanLine finds the band a row falls in and allocates it on first use. It also counts the bands
 * taken and calls AllocateWhole once enough of them are taken. Finish calls AllocateWhole for an
 * image that never reached that point, then hands the buffer to a Bitmap.
 */
#include "platform/image/GrowingBitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::imagefile {

namespace {

// One mebibyte per band. For a width of 1000, rowBytes is 3000, so a band holds 1048576 / 3000 =
// 349 rows.
constexpr size_t kBandBytes = size_t{1} << 20;
// The whole image is allocated once the bands hold this part of it.
constexpr int64_t kWholeAfterPart = 8;

}  // namespace

// bandRows_ is at least 1 even if a row is wider than a band. Every band starts out as an empty
// vector. For a height of 1000 and 349 rows per band there are (1000 + 348) / 349 = 3 bands.
GrowingBitmap::GrowingBitmap(int32_t width, int32_t height)
    : width_(width),
      height_(height),
      rowBytes_(static_cast<size_t>(width) * 3),
      bandRows_(
          static_cast<int32_t>(std::max<size_t>(1, kBandBytes / std::max<size_t>(1, rowBytes_)))),
      bands_(static_cast<size_t>((height + bandRows_ - 1) / bandRows_)) {}

uint8_t* GrowingBitmap::ScanLine(int32_t y) {
  const size_t offset = static_cast<size_t>(y) * rowBytes_;
  if (!whole_.empty()) return whole_.data() + offset;
  std::vector<uint8_t>& band = bands_[static_cast<size_t>(y / bandRows_)];
  if (band.empty()) {
    // The last band holds only the rows left over. For y = 999, band 2 starts at row 698, so it
    // gets min(349, 302) rows.
    band.resize(rowBytes_ *
                static_cast<size_t>(std::min(bandRows_, height_ - y / bandRows_ * bandRows_)));
    ++bandsTaken_;
    // The product is computed in 64 bits. For a height of 1000, the first band gives 349 * 8 =
    // 2792 >= 1000, so the whole image is allocated at once. For a height of 10000, four bands are
    // needed.
    if (int64_t{bandsTaken_} * bandRows_ * kWholeAfterPart >= height_) {
      AllocateWhole();
      // AllocateWhole has cleared bands_, so `band` no longer refers to storage. The row must come
      // from whole_.
      return whole_.data() + offset;
    }
  }
  return band.data() + static_cast<size_t>(y % bandRows_) * rowBytes_;
}

void GrowingBitmap::AllocateWhole() {
  whole_.resize(rowBytes_ * static_cast<size_t>(height_));
  for (size_t i = 0; i < bands_.size(); ++i) {
    if (bands_[i].empty()) continue;
    // Band i starts at row i * bandRows_. Copying the band's own size lets the shorter last band
    // fit.
    std::memcpy(whole_.data() + i * static_cast<size_t>(bandRows_) * rowBytes_, bands_[i].data(),
                bands_[i].size());
  }
  bands_.clear();
  // This releases the bands' memory. Since whole_ is now non-empty, ScanLine takes its first
  // branch from here on.
  bands_.shrink_to_fit();
}

Bitmap GrowingBitmap::Finish() {
  if (whole_.empty()) AllocateWhole();
  return Bitmap(width_, height_, std::move(whole_));
}

}  // namespace platform::imagefile
