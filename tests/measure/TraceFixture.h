#pragma once
// Shared set-up of the tracing tests: the unit's globals as the application
// sets them before a sample, and masks made of solid blocks.
#include <gtest/gtest.h>

#include <initializer_list>

#include "measure/KveltTrace2.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Mask.h"

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    KveltTrace2::Traces.clear();
    KveltTrace2::MinObjectSize = 50;
    KveltTrace2::MaxObjectSize = 100000;
    KveltTrace2::OnProgress = nullptr;
  }
};

// A w x h mask with the given inclusive rectangles set.
inline platform::Mask BlockMask(int32_t w, int32_t h,
                                std::initializer_list<platform::Rect> blocks) {
  platform::Mask mask(w, h);
  for (const platform::Rect& r : blocks)
    for (int32_t y = r.Top; y <= r.Bottom; ++y)
      for (int32_t x = r.Left; x <= r.Right; ++x) mask.SetPixel(x, y, true);
  return mask;
}

// A solid block of w x h pixels with its top-left pixel at (x, y).
inline platform::Rect Block(int32_t x, int32_t y, int32_t w, int32_t h) {
  return {x, y, x + w - 1, y + h - 1};
}
