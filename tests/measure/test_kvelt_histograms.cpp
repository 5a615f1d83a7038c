/*
 * Checks the 256-level threshold histogram: its counters, the range queries for the busiest,
 * emptiest and mean level, and the box smoothing of the counters. Each test fills Counts directly
 * through WithCounts or by Add, then compares results with values worked out by hand. Counters and
 * sums are 32-bit, and several cases make them wrap, so the expected values follow the wrapped
 * arithmetic.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "measure/KveltHistograms.h"

using KveltHistograms::TKvThresholdHistogram;

namespace {

// Levels not listed keep the zero of a fresh histogram; a level listed twice keeps its last count.
TKvThresholdHistogram WithCounts(std::initializer_list<std::pair<int, uint32_t>> counts) {
  TKvThresholdHistogram h;
  for (auto [level, count] : counts) h.Counts[level] = count;
  return h;
}

struct RangeCase {
  uint8_t From, To;
  uint8_t Max, Min;
  uint32_t Mean;
};

void ExpectRanges(const TKvThresholdHistogram& h, std::initializer_list<RangeCase> cases) {
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "From " << int{c.From} << " To " << int{c.To});
    EXPECT_EQ(h.MaxLevel(c.From, c.To), c.Max);
    EXPECT_EQ(h.MinLevel(c.From, c.To), c.Min);
    EXPECT_EQ(h.MeanLevel(c.From, c.To), c.Mean);
  }
}

}  // namespace

// With no counts FirstLevel gives 255 and LastLevel 0, so the two cross, and every range in either
// order has mean 0 instead of a division by a zero count.
TEST(TKvThresholdHistogram, EmptyHistogram) {
  const TKvThresholdHistogram h;
  EXPECT_EQ(h.FirstLevel(), 255);
  EXPECT_EQ(h.LastLevel(), 0);
  ExpectRanges(h, {{255, 0, 255, 0, 0}, {0, 255, 0, 0, 0}, {7, 7, 7, 7, 0}});
}

TEST(TKvThresholdHistogram, RangesOfFiveCounters) {
  // Counters 5, 9, 9, 2, 2 at the levels 10 to 14: equal counters go to the
  // lowest level; a reversed range gives From for the maximum and To for the
  // minimum; a run of empty levels gives its first level as the minimum.
  TKvThresholdHistogram h = WithCounts({{10, 5}, {11, 9}, {12, 9}, {13, 2}, {14, 2}});
  EXPECT_EQ(h.FirstLevel(), 10);
  EXPECT_EQ(h.LastLevel(), 14);
  // Mean over 10..14: (5*11 + 9*12 + 9*13 + 2*14 + 2*15) div 27 = 338 div 27.
  ExpectRanges(h, {{10, 14, 11, 13, 12},
                   {12, 10, 12, 10, 0},
                   {12, 14, 12, 13, 13},
                   {0, 255, 11, 0, 12},
                   {14, 255, 14, 15, 15},
                   {200, 210, 200, 200, 0}});
}

// Each count weighs its level plus one, so counts at 100 give 101 and counts at 255 give 256
// (hence the 32-bit result); one count at 0 and one at 255 give (1 + 256) div 2 = 128.
TEST(TKvThresholdHistogram, MeanLevelWeighsLevelPlusOne) {
  struct Case {
    const char* Name;
    TKvThresholdHistogram Histogram;
    uint8_t From, To;
    uint32_t Mean;
  };
  const Case cases[] = {
      {"all at 100", WithCounts({{100, 7}}), 100, 100, 101},
      {"one at 0, one at 255", WithCounts({{0, 1}, {255, 1}}), 0, 255, 128},
      {"three at 255", WithCounts({{255, 3}}), 0, 255, 256},
      // 2^30 counts at level 3 weigh 2^30 * 4 = 2^32, which wraps to 0.
      {"weighted sum wraps", WithCounts({{3, 1u << 30}}), 0, 255, 0},
      // The count sum 2^32 - 1 + 2 wraps to 1, the weighted sum 2^32 - 1 + 2 * 2 to 3.
      {"count sum wraps", WithCounts({{0, UINT32_MAX}, {1, 2}}), 0, 255, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Histogram.MeanLevel(c.From, c.To), c.Mean);
  }
  const TKvThresholdHistogram one = WithCounts({{100, 7}});
  EXPECT_EQ(one.FirstLevel(), 100);
  EXPECT_EQ(one.LastLevel(), 100);
}

// Add increments one counter with no saturation, so UINT32_MAX plus one wraps to 0. With every
// counter at UINT32_MAX the minimum over 20..30 comes out as To and the maximum as From, as for a
// reversed range.
TEST(TKvThresholdHistogram, AddWrapsAndMinimumOfFullCounters) {
  TKvThresholdHistogram h;
  h.Add(4);
  h.Add(4);
  EXPECT_EQ(h.Counts[4], 2u);
  h.Counts[4] = UINT32_MAX;
  h.Add(4);
  EXPECT_EQ(h.Counts[4], 0u);

  h.Counts.fill(UINT32_MAX);
  EXPECT_EQ(h.MinLevel(20, 30), 30);
  EXPECT_EQ(h.MaxLevel(20, 30), 20);
}

// Each counter becomes the sum of the window from level - Width div 2 to level + Width div 2,
// divided by Width and truncated, so an even width sums Width + 1 counters. Near either end the
// window is held inside 0..255. Example: width 4 with 10 at level 0 gives levels 0, 1 and 2 each
// 10 div 4 = 2.
TEST(TKvThresholdHistogram, SmoothCases) {
  struct Case {
    const char* Name;
    TKvThresholdHistogram Before;
    uint8_t Width;
    std::initializer_list<std::pair<int, uint32_t>> After;  // all other counters 0
  };
  const Case cases[] = {
      {"odd width: centred window", WithCounts({{100, 9}}), 3, {{99, 3}, {100, 3}, {101, 3}}},
      {"even width: three counters divided by two",
       WithCounts({{100, 9}}),
       2,
       {{99, 4}, {100, 4}, {101, 4}}},
      {"width 5 at the low end", WithCounts({{0, 10}}), 5, {{0, 2}, {1, 2}, {2, 2}}},
      {"width 4 at the low end", WithCounts({{0, 10}}), 4, {{0, 2}, {1, 2}, {2, 2}}},
      {"width 5 at the high end", WithCounts({{255, 10}}), 5, {{253, 2}, {254, 2}, {255, 2}}},
      {"width 4 at the high end", WithCounts({{255, 10}}), 4, {{253, 2}, {254, 2}, {255, 2}}},
      {"width 1", WithCounts({{0, 3}, {77, 5}, {255, 8}}), 1, {{0, 3}, {77, 5}, {255, 8}}},
      {"width 0 changes nothing", WithCounts({{0, 3}, {77, 5}}), 0, {{0, 3}, {77, 5}}},
      // Window 99..101 sums 2^32, which wraps to 0; window 98..100 holds 2^31.
      {"sums wrap",
       WithCounts({{100, 1u << 31}, {101, 1u << 31}}),
       3,
       {{99, (1u << 31) / 3}, {102, (1u << 31) / 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TKvThresholdHistogram h = c.Before;
    h.Smooth(c.Width);
    EXPECT_EQ(h.Counts, WithCounts(c.After).Counts);
  }
}

// Inner windows hold five counters of 7, and 35 div 4 = 8; the two levels at each end use the
// four-counter end window, and 28 div 4 = 7.
TEST(TKvThresholdHistogram, SmoothFlatHistogramRisesInsideForEvenWidth) {
  TKvThresholdHistogram h;
  h.Counts.fill(7);
  h.Smooth(4);
  for (int level = 0; level < 256; ++level) {
    const bool endRun = level < 2 || level > 253;
    EXPECT_EQ(h.Counts[level], endRun ? 7u : 8u) << "level " << level;
  }
}

// Smooth must take every window from the counters as they were before it began: the reference sums
// each window from the copy in uint32_t, so it wraps the same way, then divides by the width.
TEST(TKvThresholdHistogram, SmoothMatchesWindowsSummedAfresh) {
  // Large random counters make the sums wrap; every width 1 to 255.
  std::mt19937 random(11);
  for (int width = 1; width <= 255; ++width) {
    TKvThresholdHistogram h;
    // A random 32-bit value shifted right by 0 to 31 bits mixes counters large enough to overflow
    // the window sums with small ones.
    for (uint32_t& count : h.Counts) count = static_cast<uint32_t>(random()) >> (random() % 32);
    const TKvThresholdHistogram before = h;
    h.Smooth(static_cast<uint8_t>(width));

    const int half = width / 2;
    auto windowMean = [&](int from, int to) {
      uint32_t sum = 0;
      for (int level = from; level <= to; ++level) sum += before.Counts[level];
      return sum / static_cast<uint32_t>(width);
    };
    for (int c = 0; c < 256; ++c) {
      uint32_t expected;
      if (c < half)
        expected = windowMean(0, width - 1);
      else if (c > 255 - half)
        expected = windowMean(256 - width, 255);
      else
        expected = windowMean(c - half, c + half);
      ASSERT_EQ(h.Counts[c], expected) << "width " << width << " level " << c;
    }
  }
}
