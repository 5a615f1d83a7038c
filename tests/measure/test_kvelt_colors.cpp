#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "measure/KveltColors.h"
#include "platform/RowProgress.h"
#include "platform/image/ColorQuantizer.h"

using KveltColors::TKvBackgroundCalculator;
using platform::Bgr;
using platform::Bitmap;
using Bytes = std::array<uint8_t, 3>;

namespace {

uint32_t Key(Bgr c) {
  return uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
}

// An image of one row holding `pixels` left to right.
Bitmap Row(const std::vector<Bgr>& pixels) {
  Bitmap b(static_cast<int32_t>(pixels.size()), 1);
  for (size_t i = 0; i < pixels.size(); ++i) b.SetPixel(static_cast<int32_t>(i), 0, pixels[i]);
  return b;
}

constexpr Bgr kRed{0, 0, 255};
constexpr Bgr kBlue{255, 0, 0};
// Same blue byte and same green mod 32: one bucket.
constexpr Bgr kFirstInBucket{5, 0, 10};
constexpr Bgr kSecondInBucket{5, 32, 20};

class ColorsProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    KveltColors::OnProgress = [this](int32_t p) { reports.push_back(p); };
  }
  void TearDown() override { KveltColors::OnProgress = nullptr; }
  std::vector<int32_t> reports;
};

}  // namespace

TEST(TKvBackgroundCalculator, LargestCountWinsAndTiesFollowTheWalkOrder) {
  struct Case {
    const char* what;
    std::vector<Bgr> pixels;  // in counting order
    Bgr winner;
  };
  const Case cases[] = {
      {"blue counted first, red's bucket 0 comes first", {kBlue, kRed}, kRed},
      {"red counted first", {kRed, kBlue}, kRed},
      {"one bucket, tie: first counted", {kFirstInBucket, kSecondInBucket}, kFirstInBucket},
      {"one bucket, tie: first counted (reversed)",
       {kSecondInBucket, kFirstInBucket},
       kSecondInBucket},
      {"one bucket, separate counts",
       {kFirstInBucket, kSecondInBucket, kSecondInBucket},
       kSecondInBucket},
      {"a larger count beats a lower bucket", {kRed, kBlue, kBlue}, kBlue},
      {"counts survive interleaving", {kRed, kBlue, kRed, kBlue, kBlue, kRed, kBlue}, kBlue},
  };
  for (const Case& c : cases) {
    TKvBackgroundCalculator calc;
    for (const Bgr& p : c.pixels) {
      const uint8_t bytes[3] = {p.Blue, p.Green, p.Red};
      calc.AddPixel(bytes);
    }
    EXPECT_EQ(calc.MostFrequentColor(), Key(c.winner)) << c.what;
    Bytes bytes{};
    calc.DominantPercent(static_cast<uint32_t>(c.pixels.size()), bytes);
    EXPECT_EQ(bytes, (Bytes{c.winner.Blue, c.winner.Green, c.winner.Red})) << c.what;
  }
}

TEST(KveltColors, MostFrequentAndDominantColours) {
  struct Case {
    const char* what;
    Bitmap image;
    uint32_t background;
    Bytes dominant;
    double percent;
  };
  // 256 grey levels once each, level 77 three more times.
  Bitmap grey(259, 1);
  for (int v = 0; v < 259; ++v) {
    const uint8_t level = v < 256 ? uint8_t(v) : 77;
    grey.SetPixel(v, 0, Bgr{level, level, level});
  }
  // 256 distinct colours, one of them twice.
  Bitmap colours(257, 1);
  for (int i = 0; i < 257; ++i)
    colours.SetPixel(i, 0, Bgr{uint8_t(i % 256), uint8_t(i * 7), uint8_t(255 - i % 256)});
  Bitmap halves(4, 6, kBlue);
  for (int32_t y = 3; y < 6; ++y)
    for (int32_t x = 0; x < 4; ++x) halves.SetPixel(x, y, kRed);

  const Case cases[] = {
      {"one colour", Bitmap(5, 4, Bgr{10, 20, 30}), 30u << 16 | 20u << 8 | 10, {10, 20, 30}, 100},
      {"blue over red halves", halves, 16711680, {0, 0, 255}, 50},
      {"three pixels, two alike",
       Row({kBlue, kRed, kBlue}),
       255,
       {255, 0, 0},
       66.666666666666671},  // extended precision; plain doubles give ...657
      {"grey levels",
       grey,
       77u * 0x010101,
       {77, 77, 77},
       static_cast<double>(4.0L / 259.0L * 100.0L)},
      {"256 colours",
       colours,
       Key(colours.Pixel(0, 0)),
       {0, 0, 255},
       static_cast<double>(2.0L / 257.0L * 100.0L)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KveltColors::GetBackgroundColor(c.image), c.background) << c.what;
    Bytes bytes{};
    EXPECT_EQ(KveltColors::GetDominantColor(c.image, bytes, 256), c.percent) << c.what;
    EXPECT_EQ(bytes, c.dominant) << c.what;
  }
}

TEST(KveltColors, SharesAreOfTheWholeImageAfterQuantizing) {
  // Two colours, one palette entry: everything counts as that entry.
  Bytes bytes{};
  EXPECT_EQ(KveltColors::GetDominantColor(Row({kRed, kBlue, kBlue}), bytes, 1), 100.0);
  // Two colours, two entries: 3 reds of 4 pixels.
  EXPECT_EQ(KveltColors::GetDominantColor(Row({kRed, kRed, kBlue, kRed}), bytes, 2), 75.0);
  EXPECT_EQ(bytes, (Bytes{0, 0, 255}));
}

// The plain method: every pixel mapped to its palette entry and counted by
// the entry's colour, one pixel at a time.
double PlainDominantColor(const Bitmap& image, Bytes& bytes, int32_t n) {
  const platform::ColorQuantizer quantizer(image, n);
  TKvBackgroundCalculator calc;
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) {
      const Bgr entry = quantizer.Map(image.ScanLine(y) + 3 * x);
      const uint8_t scratch[3] = {entry.Blue, entry.Green, entry.Red};
      calc.AddPixel(scratch);
    }
  return calc.DominantPercent(static_cast<uint32_t>(image.Width() * image.Height()), bytes);
}

namespace {

// Noise of 2^19 colours: it looks as many-coloured as noise of millions, but
// is counted colour by colour.
Bitmap HalfMillionColours() {
  std::mt19937 rng(7);
  Bitmap b(1100, 1000);
  for (size_t i = 0; i < b.ByteCount(); i += 3) {
    const uint32_t key = rng() & 0x7FFFF;
    b.Data()[i] = uint8_t(key);
    b.Data()[i + 1] = uint8_t(key >> 8);
    b.Data()[i + 2] = uint8_t(key >> 16);
  }
  return b;
}

}  // namespace

TEST(KveltColors, DominantColourCountsAsMappingEveryPixelWould) {
  // Palettes where equal counts meet: entries in one bucket (ties go to the
  // first pixel), in different buckets, and many colours per entry.
  std::mt19937 rng(5);
  auto random = [&rng](int32_t w, int32_t h, int spread) {
    Bitmap b(w, h);
    for (size_t i = 0; i < b.ByteCount(); ++i) b.Data()[i] = uint8_t(100 + rng() % spread);
    return b;
  };
  Bitmap sameBucket(4, 2, kSecondInBucket);
  for (int32_t x = 0; x < 4; ++x) sameBucket.SetPixel(x, x % 2, kFirstInBucket);
  Bitmap sameBucketLater = sameBucket;
  sameBucketLater.SetPixel(0, 0, kSecondInBucket);
  sameBucketLater.SetPixel(1, 0, kFirstInBucket);
  struct Case {
    const char* what;
    Bitmap image;
    int32_t n;
  };
  const Case cases[] = {
      {"one bucket, first pixel's colour wins", sameBucket, 256},
      {"one bucket, the other colour first", sameBucketLater, 256},
      {"two entries of many colours", random(64, 48, 256), 2},
      {"narrow noise, 256 entries", random(300, 200, 40), 256},
      {"noise on three levels", random(50, 40, 3), 4},
      {"few colours, equal counts", Row({kRed, kBlue, kFirstInBucket, kSecondInBucket}), 256},
      // Two cut entries in one bucket, (5, 0, 11) first in the palette, but a
      // pixel of (5, 32, 201) comes first.
      {"cut entries in one bucket", Row({{5, 32, 200}, {5, 0, 10}, {5, 0, 12}, {5, 32, 202}}), 2},
      // Quantized pixel by pixel: more than a million colours.
      {"noise, 256 entries", random(1300, 1000, 256), 256},
      {"noise, 16 entries", random(1300, 1000, 256), 16},
      {"noise of half a million colours", HalfMillionColours(), 256},
  };
  for (const Case& c : cases) {
    Bytes fast{}, plain{};
    EXPECT_EQ(KveltColors::GetDominantColor(c.image, fast, c.n),
              PlainDominantColor(c.image, plain, c.n))
        << c.what;
    EXPECT_EQ(fast, plain) << c.what;
  }
}

TEST(KveltColors, LimitsHaveDefinedAnswers) {
  Bytes bytes{9, 9, 9};
  // NColors below 1 is taken as 1.
  EXPECT_EQ(KveltColors::GetDominantColor(Row({kRed, kBlue}), bytes, 0), 100.0);
  EXPECT_EQ(KveltColors::GetDominantColor(Row({kRed, kBlue}), bytes, -3), 100.0);
  // No pixels: key 0, share 0, bytes 0.
  for (const Bitmap& empty : {Bitmap(0, 0), Bitmap(0, 3), Bitmap(4, 0)}) {
    EXPECT_EQ(KveltColors::GetBackgroundColor(empty), 0u);
    bytes = {9, 9, 9};
    EXPECT_EQ(KveltColors::GetDominantColor(empty, bytes, 256), 0.0);
    EXPECT_EQ(bytes, (Bytes{0, 0, 0}));
  }
  TKvBackgroundCalculator calc;
  const uint8_t pixel[3] = {1, 2, 3};
  calc.AddPixel(pixel);
  EXPECT_EQ(calc.DominantPercent(0, bytes), 0.0);
}

TEST_F(ColorsProgress, ReportsEveryRowWithATruncatedStep) {
  struct Case {
    int32_t rows;
    std::vector<int32_t> percents;
  };
  for (const Case& c : {Case{3, {0, 50, 100}}, Case{10, {0, 11, 22, 33, 44, 55, 66, 77, 88, 99}},
                        Case{1, {100}}, Case{0, {}}}) {
    const Bitmap image(4, c.rows, Bgr{1, 2, 3});
    reports.clear();
    KveltColors::GetBackgroundColor(image);
    EXPECT_EQ(reports, c.percents) << c.rows << " rows, background";
    reports.clear();
    Bytes bytes{};
    KveltColors::GetDominantColor(image, bytes, 256);
    EXPECT_EQ(reports, c.percents) << c.rows << " rows, dominant";
  }
}

TEST(KveltColors, ColorToBytesSwapsRedAndBlue) {
  struct Case {
    int32_t color;
    Bytes bytes;
  };
  const Case cases[] = {
      {255, {0, 0, 255}},
      {0x00FF0000, {255, 0, 0}},
      {0x00123456, {0x12, 0x34, 0x56}},
      {static_cast<int32_t>(0xFF000005), {255, 255, 255}},  // window: white
      {static_cast<int32_t>(0xFF000008), {0, 0, 0}},        // window text: black
      {static_cast<int32_t>(0xFF00000D), {215, 120, 0}},    // highlight
      {static_cast<int32_t>(0xFF0000C8), {0, 0, 0}},        // no such system colour
  };
  for (const Case& c : cases) {
    Bytes bytes{9, 9, 9};
    KveltColors::ColorToBytes(c.color, bytes);
    EXPECT_EQ(bytes, c.bytes) << std::hex << c.color;
  }
}

// Every row is reported once, in order, whichever way the colours are
// counted, also when an image that looked many-coloured is counted again.
TEST(KveltColors, DominantColourReportsEveryRowOnce) {
  std::mt19937 rng(8);
  Bitmap noise(1100, 1000);
  for (size_t i = 0; i < noise.ByteCount(); ++i) noise.Data()[i] = uint8_t(rng());
  const struct {
    Bitmap image;
    bool handed;
  } cases[] = {{noise, false}, {HalfMillionColours(), true}, {Bitmap(40, 30, kRed), true}};
  for (const auto& [image, handed] : cases) {
    std::vector<int32_t> got, expected;
    const platform::RowProgress progress(image.Height());
    for (int32_t y = 0; y < image.Height(); ++y) expected.push_back(progress.Percent(y));
    KveltColors::OnProgress = [&got](int32_t percent) { got.push_back(percent); };
    Bytes bytes{};
    KveltColors::TColourCounts counted;
    KveltColors::GetDominantColor(image, bytes, 256, &counted);
    KveltColors::OnProgress = nullptr;
    EXPECT_EQ(got, expected) << image.Width();
    // The counts are handed on up to 2^20 colours.
    EXPECT_EQ(counted.Keys.empty(), !handed) << image.Width();
  }
}
