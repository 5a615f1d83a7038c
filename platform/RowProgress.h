#pragma once
// Percentages reported by a loop over a number of rows (or passes, or objects).
// The step 100 / (count - 1) is divided in extended precision and held as a
// double, multiplied by the row number in extended precision and truncated toward zero, so for many counts the last
// report is 99, not 100. A loop of a single row has no step to divide by; it
// reports 100 after that row.
#include <cstdint>

#include "platform/Progress.h"

namespace platform {

class RowProgress {
 public:
  explicit RowProgress(int32_t count)
      : single_(count == 1), step_(count > 1 ? static_cast<double>(100.0L / (count - 1)) : 0.0) {}

  int32_t Percent(int32_t row) const {
    if (single_) return 100;
    return static_cast<int32_t>(static_cast<long double>(row) * static_cast<long double>(step_));
  }

  // Calls `event`, when set, with the percentage of `row`.
  void Report(const ProgressEvent& event, int32_t row) const {
    if (event) event(Percent(row));
  }

 private:
  bool single_;
  double step_;
};

}  // namespace platform
