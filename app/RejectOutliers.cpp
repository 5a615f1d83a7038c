#include "app/RejectOutliers.h"

#include <cmath>
#include <limits>
#include <vector>

#include "measure/KveltTrace2.h"
#include "platform/rtl/Statistics.h"

namespace {

constexpr int kCheckedParameters = 18;  // 0 to 17; 18, the orientation, is not checked
constexpr int kMaxPasses = 11;

struct Bounds {
  // With no finite value left there is no interval: NaN bounds make every
  // comparison false, so whatever remains gets flagged.
  double Lower = std::numeric_limits<double>::quiet_NaN();
  double Upper = std::numeric_limits<double>::quiet_NaN();
  // A deviation of 0 means the values are all equal: none of them lies
  // outside the others, so the bounds themselves count as inside.
  bool Closed = false;

  bool Inside(double value) const {
    return Closed ? Lower <= value && value <= Upper : Lower < value && value < Upper;
  }
};

// Mean -/+ 3 sample deviations of the finite unflagged values of parameter p,
// worked out in extended precision and then stored as doubles.
Bounds PassBounds(const KveltTrace2::TTraces& traces, int p) {
  std::vector<double> values;
  values.reserve(traces.size());
  for (const auto& trace : traces) {
    const KveltTrace2::TFactor& factor = trace.Factors[p];
    if (!factor.Excluded && std::isfinite(factor.Value)) values.push_back(factor.Value);
  }
  Bounds bounds;
  if (values.empty()) return bounds;
  const auto [mean, stdDev] = platform::rtl::MeanAndStdDev(values);
  bounds.Lower = static_cast<double>(mean - 3.0L * stdDev);
  bounds.Upper = static_cast<double>(mean + 3.0L * stdDev);
  bounds.Closed = stdDev == 0.0L;
  return bounds;
}

// Flags every unflagged value of parameter p that is not inside the bounds (a
// value on an open bound or not a number included). Returns whether any was.
bool FlagOutside(KveltTrace2::TTraces& traces, int p, const Bounds& bounds) {
  bool changed = false;
  for (auto& trace : traces) {
    KveltTrace2::TFactor& factor = trace.Factors[p];
    if (factor.Excluded) continue;
    if (!bounds.Inside(factor.Value)) {
      factor.Excluded = true;
      changed = true;
    }
  }
  return changed;
}

}  // namespace

void RejectOutliers() {
  auto& traces = KveltTrace2::Traces;
  for (int p = 0; p < kCheckedParameters; ++p) {
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      if (!FlagOutside(traces, p, PassBounds(traces, p))) break;
    }
  }
}
