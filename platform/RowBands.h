#pragma once
// Rows 0 to rows - 1 cut into bands of nearly equal height, worked on at
// once, band 0 on the calling thread so that every row's progress is still
// reported there, once and in order.
#include <algorithm>
#include <cstdint>

#include "platform/ParallelParts.h"

namespace platform {

class RowBands {
 public:
  // At most `bands` bands, and none empty.
  RowBands(int32_t rows, int bands)
      : rows_(rows), bands_(std::clamp(bands, 1, std::max(rows, 1))) {}

  int Count() const { return bands_; }
  // The first row of `band`; Start(Count()) is the number of rows.
  int32_t Start(int band) const { return static_cast<int32_t>(PartStart(rows_, band, bands_)); }

  // Runs work(band, from, to) for every band at once (rows from to to - 1),
  // band 0 on the calling thread, where it reports its own rows as it passes
  // them; then calls reportRow(row) for the other bands' rows in order.
  template <class Work, class ReportRow>
  void Run(Work&& work, ReportRow&& reportRow) const {
    RunParts(bands_, [&](int band) { work(band, Start(band), Start(band + 1)); });
    for (int32_t row = Start(1); row < rows_; ++row) reportRow(row);
  }

 private:
  int32_t rows_;
  int bands_;
};

}  // namespace platform
