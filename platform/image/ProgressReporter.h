#pragma once
// Internal to the image file loader: turns "done out of total" into whole
// percentages and passes each to the progress callback only when it has grown,
// so a reader may call it after every row without flooding the callback.
#include <algorithm>
#include <cstdint>

#include "platform/Progress.h"

namespace platform::imagefile {

class ProgressReporter {
 public:
  explicit ProgressReporter(const ProgressEvent& onProgress) : onProgress_(onProgress) {}

  // Reports trunc(done * 100 / total), clamped to 0..100; total <= 0 means all done.
  void Report(int64_t done, int64_t total) {
    if (!onProgress_) return;
    const int64_t percent = total > 0 ? std::clamp<int64_t>(done * 100 / total, 0, 100) : 100;
    if (percent <= last_) return;
    last_ = static_cast<int32_t>(percent);
    onProgress_(last_);
  }

 private:
  const ProgressEvent& onProgress_;
  int32_t last_ = -1;
};

}  // namespace platform::imagefile
