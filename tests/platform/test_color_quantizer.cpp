#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Progress.h"
#include "platform/RowProgress.h"
#include "platform/image/ColorQuantizer.h"

using platform::Bgr;
using platform::Bitmap;
using platform::ColorQuantizer;

namespace {

const uint8_t* At(const Bitmap& b, int32_t x, int32_t y) {
  return b.ScanLine(y) + 3 * x;
}

int Distance(Bgr a, Bgr b) {
  return (a.Blue - b.Blue) * (a.Blue - b.Blue) + (a.Green - b.Green) * (a.Green - b.Green) +
         (a.Red - b.Red) * (a.Red - b.Red);
}

Bitmap GreyRamp() {
  Bitmap b(256, 1);
  for (int v = 0; v < 256; ++v) b.SetPixel(v, 0, Bgr{uint8_t(v), uint8_t(v), uint8_t(v)});
  return b;
}

Bitmap RandomImage(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  Bitmap b(w, h);
  for (size_t i = 0; i < b.ByteCount(); ++i) b.Data()[i] = static_cast<uint8_t>(rng());
  return b;
}

// Every pixel's entry is the nearest one, the lowest index on a tie.
void ExpectNearestEverywhere(const Bitmap& image, const ColorQuantizer& q) {
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) {
      const Bgr c = image.Pixel(x, y);
      int32_t nearest = 0, nearestD = Distance(c, q.Entry(0));
      for (int32_t i = 1; i < q.EntryCount(); ++i)
        if (const int d = Distance(c, q.Entry(i)); d < nearestD) {
          nearest = i;
          nearestD = d;
        }
      ASSERT_EQ(q.Index(At(image, x, y)), nearest) << "pixel " << x << "," << y;
      ASSERT_EQ(q.Map(At(image, x, y)), q.Entry(nearest));
    }
}

}  // namespace

TEST(RowProgress, StepIsTruncatedAndOneRowReportsHundred) {
  struct Case {
    int32_t rows;
    std::vector<int32_t> percents;
  };
  for (const Case& c : {Case{3, {0, 50, 100}}, Case{10, {0, 11, 22, 33, 44, 55, 66, 77, 88, 99}},
                        Case{1, {100}}, Case{2, {0, 100}}}) {
    const platform::RowProgress progress(c.rows);
    std::vector<int32_t> got;
    for (int32_t y = 0; y < c.rows; ++y) progress.Report([&](int32_t p) { got.push_back(p); }, y);
    EXPECT_EQ(got, c.percents) << c.rows << " rows";
  }
}

TEST(ColorTable, PagesReadZeroUntilWrittenAndKeysWrapAt24Bits) {
  platform::ColorTable t;
  EXPECT_EQ(t.Get(0x123456), 0u);
  t.At(0x123456) = 7;
  EXPECT_EQ(t.Get(0x123456), 7u);
  EXPECT_EQ(t.Get(0x123457), 0u);
  EXPECT_EQ(t.Get(0x01123456), 7u);
  EXPECT_EQ(platform::ColorKey(std::array<uint8_t, 3>{5, 0, 10}.data()), 10u * 65536 + 5);
}

TEST(ColorQuantizer, GreyImageUsesTheEvenGreyPalette) {
  struct Case {
    int32_t n;
    uint8_t level;
    int32_t index;
    uint8_t entry;
  };
  const Case cases[] = {
      {256, 0, 0, 0},
      {256, 200, 200, 200},
      {256, 255, 255, 255},
      {1, 255, 0, 0},
      {2, 127, 0, 0},
      {2, 128, 1, 128},
      {3, 85, 0, 0},
      {3, 86, 1, 85},
      {3, 171, 2, 170},
      {3, 255, 2, 170},
      {7, 255, 6, 219},
      {300, 1, 1, 0},
      {512, 1, 2, 1},
      // 256 / 82 held in extended precision, times 41, falls just short of 128.
      {82, 128, 41, 127},
  };
  const Bitmap ramp = GreyRamp();
  for (const Case& c : cases) {
    const ColorQuantizer q(ramp, c.n);
    EXPECT_EQ(q.EntryCount(), c.n);
    const uint8_t pixel[3] = {c.level, c.level, c.level};
    EXPECT_EQ(q.Index(pixel), c.index) << c.n << " colours, level " << int(c.level);
    EXPECT_EQ(q.Entry(c.index), (Bgr{c.entry, c.entry, c.entry})) << c.n << " colours";
    EXPECT_EQ(q.Map(pixel), q.Entry(c.index));
  }
}

TEST(ColorQuantizer, FewColoursKeepExactlyTheirOwnColours) {
  struct Case {
    int32_t n;
    std::vector<Bgr> colors;  // in order of first occurrence
  };
  std::vector<Bgr> many;
  for (int i = 0; i < 256; ++i) many.push_back(Bgr{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  const Case cases[] = {
      {1, {{10, 20, 30}}},
      {2, {{0, 0, 255}, {255, 0, 0}}},
      {5, {{7, 7, 7}, {1, 2, 3}, {200, 200, 200}}},  // grey and colour mixed
      {256, many},
  };
  for (const Case& c : cases) {
    Bitmap image(static_cast<int32_t>(c.colors.size()), 2);
    for (int32_t x = 0; x < image.Width(); ++x) {
      image.SetPixel(x, 0, c.colors[x]);
      image.SetPixel(image.Width() - 1 - x, 1, c.colors[x]);
    }
    const ColorQuantizer q(image, c.n);
    ASSERT_EQ(q.EntryCount(), static_cast<int32_t>(c.colors.size()));
    for (int32_t i = 0; i < q.EntryCount(); ++i) EXPECT_EQ(q.Entry(i), c.colors[i]);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < image.Width(); ++x)
        EXPECT_EQ(q.Map(At(image, x, y)), image.Pixel(x, y));
  }
}

TEST(ColorQuantizer, ManyColoursMapToTheirNearestEntry) {
  // 60000 pixels: the palette is cut from the colours themselves, which are
  // mapped on several threads; 300000 pixels (more than 2^18 colours): from
  // cells of colours. Each entry knows the pixels mapped to it.
  struct Case {
    int32_t n, width, height;
  };
  for (const Case& c :
       {Case{2, 300, 200}, Case{16, 300, 200}, Case{256, 300, 200}, Case{256, 600, 500}}) {
    const Bitmap image = RandomImage(c.width, c.height, 7 + c.n);
    const ColorQuantizer q(image, c.n);
    EXPECT_EQ(q.EntryCount(), c.n);
    ExpectNearestEverywhere(image, q);
    std::vector<uint64_t> pixels(size_t(c.n), 0);
    for (int32_t y = 0; y < image.Height(); ++y)
      for (int32_t x = 0; x < image.Width(); ++x) ++pixels[size_t(q.Index(At(image, x, y)))];
    for (int32_t i = 0; i < c.n; ++i) EXPECT_EQ(q.EntryPixels(i), pixels[size_t(i)]) << i;
  }
}

TEST(ColorQuantizer, PaletteFindsSeparateClusters) {
  // Four clusters of noisy colours; four entries must land one near each centre.
  const Bgr centres[] = {{20, 30, 200}, {200, 40, 30}, {60, 220, 60}, {240, 240, 20}};
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> noise(-6, 6);
  Bitmap image(400, 100);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 400; ++x) {
      const Bgr c = centres[x / 100];
      image.SetPixel(x, y,
                     Bgr{uint8_t(c.Blue + noise(rng)), uint8_t(c.Green + noise(rng)),
                         uint8_t(c.Red + noise(rng))});
    }
  const ColorQuantizer q(image, 4);
  for (int k = 0; k < 4; ++k) {
    const Bgr entry = q.Map(At(image, 100 * k + 50, 50));
    EXPECT_LE(Distance(entry, centres[k]), 12) << "cluster " << k;
    for (int32_t x = 100 * k; x < 100 * k + 100; ++x) ASSERT_EQ(q.Map(At(image, x, 10)), entry);
  }
}

TEST(ColorQuantizer, LimitsHaveDefinedAnswers) {
  const Bitmap two(2, 1, Bgr{1, 2, 3});
  for (const int32_t n : {0, -5}) {  // taken as one entry
    Bitmap image = two;
    image.SetPixel(1, 0, Bgr{200, 100, 50});
    const ColorQuantizer q(image, n);
    EXPECT_EQ(q.EntryCount(), 1);
    EXPECT_EQ(q.Index(At(image, 0, 0)), 0);
    EXPECT_EQ(q.Index(At(image, 1, 0)), 0);
  }
  // A colour the image lacks maps to its nearest entry; a bad index gives black.
  Bitmap image(2, 1, Bgr{0, 0, 250});
  image.SetPixel(1, 0, Bgr{250, 0, 0});
  const ColorQuantizer q(image, 2);
  const uint8_t unseen[3] = {240, 10, 20};
  EXPECT_EQ(q.Map(unseen), (Bgr{250, 0, 0}));
  EXPECT_EQ(q.Entry(2), platform::kBlack);
  EXPECT_EQ(q.Entry(-1), platform::kBlack);
  // No pixels: the grey palette, and any colour still gets an entry.
  const ColorQuantizer empty(Bitmap(0, 0), 4);
  EXPECT_EQ(empty.EntryCount(), 4);
  EXPECT_EQ(empty.Index(unseen), 1);
}

TEST(ColorHistogram, RowsCountAsSinglePixelsInTheSameOrder) {
  // Widths 1 and 2 put the last pixel of a row first or second; the random
  // image has rows whose last pixel ends the bitmap; stretches of one colour
  // (counted 16 pixels at once where they fill a block) of every length from
  // 1 to 40, and a whole image of one colour.
  Bitmap stretches(101, 9);
  std::mt19937 rng(6);
  for (int32_t y = 0, x = 0; y < stretches.Height(); ++y, x = 0)
    while (x < stretches.Width()) {
      const Bgr colour{uint8_t(rng() % 3), 0, uint8_t(rng() % 2)};
      for (auto n = 1 + rng() % 40; n-- > 0 && x < stretches.Width(); ++x)
        stretches.SetPixel(x, y, colour);
    }
  const Bitmap images[] = {RandomImage(1, 5, 3), RandomImage(2, 3, 4), RandomImage(97, 41, 5),
                           stretches, Bitmap(40, 4, Bgr{9, 9, 9})};
  for (const Bitmap& image : images) {
    platform::ColorHistogram rows, pixels;
    for (int32_t y = 0; y < image.Height(); ++y) {
      rows.AddRow(image.ScanLine(y), image.Width());
      for (int32_t x = 0; x < image.Width(); ++x) pixels.Add(platform::ColorKey(At(image, x, y)));
    }
    ASSERT_EQ(rows.Keys(), pixels.Keys()) << image.Width() << " x " << image.Height();
    for (const uint32_t key : pixels.Keys()) ASSERT_EQ(rows.Count(key), pixels.Count(key));
    EXPECT_EQ(rows.IsGrey(), image.Pixel(0, 0) == (Bgr{9, 9, 9}));
  }
  platform::ColorHistogram h;
  h.Add(0x01020304, 5);  // bits 24-31 are no part of the key
  h.Add(0x020304, 0);    // counts nothing
  h.Add(0x050505, 0);
  EXPECT_EQ(h.Keys(), (std::vector<uint32_t>{0x020304}));
  EXPECT_EQ(h.Count(0x020304), 5u);
  EXPECT_FALSE(h.IsGrey());
  EXPECT_TRUE(platform::ColorHistogram().IsGrey());
}

TEST(ColorQuantizer, EntriesKnowTheirPixelsAndAHistogramBuildsTheSamePalette) {
  // Grey (with more entries than levels), exact, median cut over colours and
  // over cells of colours.
  Bitmap grey = GreyRamp();
  grey.Resize(256, 3, Bgr{77, 77, 77});
  struct Case {
    const char* what;
    Bitmap image;
    int32_t n;
  };
  const Case cases[] = {
      {"grey", grey, 256},
      {"grey, 300 entries", grey, 300},
      {"grey, 3 entries", grey, 3},
      {"exact", RandomImage(5, 3, 8), 16},
      {"colours", RandomImage(300, 200, 9), 16},
      {"cells", RandomImage(600, 500, 10), 256},
  };
  for (const Case& c : cases) {
    const ColorQuantizer q(c.image, c.n);
    platform::ColorHistogram histogram;
    for (int32_t y = 0; y < c.image.Height(); ++y)
      histogram.AddRow(c.image.ScanLine(y), c.image.Width());
    const ColorQuantizer fromHistogram(histogram, c.n);
    ASSERT_EQ(fromHistogram.EntryCount(), q.EntryCount()) << c.what;
    std::vector<uint64_t> pixels(static_cast<size_t>(q.EntryCount()), 0);
    for (int32_t y = 0; y < c.image.Height(); ++y)
      for (int32_t x = 0; x < c.image.Width(); ++x) {
        const int32_t index = q.Index(At(c.image, x, y));
        ++pixels[static_cast<size_t>(index)];
        ASSERT_EQ(fromHistogram.Index(At(c.image, x, y)), index) << c.what;
      }
    for (int32_t i = 0; i < q.EntryCount(); ++i) {
      ASSERT_EQ(fromHistogram.Entry(i), q.Entry(i)) << c.what;
      ASSERT_EQ(q.EntryPixels(i), pixels[static_cast<size_t>(i)]) << c.what << ", entry " << i;
      ASSERT_EQ(fromHistogram.EntryPixels(i), pixels[static_cast<size_t>(i)]) << c.what;
    }
    EXPECT_EQ(q.EntryPixels(-1), 0u);
    EXPECT_EQ(q.EntryPixels(q.EntryCount()), 0u);
  }
}

namespace {

platform::ColorTable CountsOf(const Bitmap& image, size_t& distinct) {
  platform::ColorHistogram histogram;
  for (int32_t y = 0; y < image.Height(); ++y) histogram.AddRow(image.ScanLine(y), image.Width());
  distinct = histogram.Keys().size();
  return histogram.TakeCounts();
}

// Colours in clusters with Gaussian noise, as a scan's background and seeds
// give them, some colours with huge counts (up to just below and above the
// count where the whole-number sums stop being exact).
platform::ColorTable NoisyClusters(uint32_t seed, uint32_t heavyCount, size_t& distinct) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, 2.5);
  const Bgr centres[] = {{34, 30, 27}, {150, 175, 190}, {170, 200, 230}, {60, 62, 64}};
  platform::ColorTable counts;
  distinct = 0;
  const auto add = [&](uint32_t key, uint32_t count) {
    uint32_t& n = counts.At(key);
    distinct += n == 0;
    n += count;
  };
  for (int i = 0; i < 40000; ++i) {
    const Bgr c = centres[i % 4];
    const auto channel = [&](uint8_t v) {
      return static_cast<uint32_t>(std::clamp(std::lround(v + noise(rng)), 0L, 255L));
    };
    add(channel(c.Red) << 16 | channel(c.Green) << 8 | channel(c.Blue), 1 + rng() % 50);
  }
  add(0xFFFFFF, heavyCount);
  add(0x221E1B, heavyCount);
  return counts;
}

}  // namespace

// The median cut in whole numbers gives exactly the palette of the
// extended-precision method, on random colours, on noisy clusters and with
// colours of millions of pixels.
TEST(ColorQuantizer, WholeNumberMedianCutMatchesThePlainOne) {
  struct Case {
    const char* what;
    platform::ColorTable counts;
    size_t distinct = 0;
  };
  std::vector<Case> cases;
  for (const auto& [what, image] : {std::pair{"random", RandomImage(300, 200, 21)},
                                    std::pair{"random, few", RandomImage(20, 20, 22)}}) {
    cases.push_back(Case{what, {}});
    cases.back().counts = CountsOf(image, cases.back().distinct);
  }
  for (const uint32_t heavy : {1u << 20, (1u << 24) - 1, 1u << 24, 3000000000u}) {
    cases.push_back(Case{"noisy clusters", {}});
    cases.back().counts = NoisyClusters(heavy, heavy, cases.back().distinct);
  }
  for (Case& c : cases)
    for (const int32_t n : {1, 2, 16, 256}) {
      EXPECT_EQ(platform::MedianCutPalette(c.counts, c.distinct, n),
                platform::PlainMedianCutPalette(c.counts, c.distinct, n))
          << c.what << ", " << c.distinct << " colours, " << n << " entries";
    }
}

// An image of many colours quantized pixel by pixel in row bands gets the
// palette, the entry pixels and the entries' first pixels that counting
// every colour gives, on any number of threads; one of fewer colours gets
// nothing, its rows reported all the same.
TEST(ColorQuantizer, ManyColoursPixelByPixelMatchCountingEveryColour) {
  std::mt19937 rng(31);
  Bitmap narrower(640, 480);
  for (size_t i = 0; i < narrower.ByteCount(); ++i) narrower.Data()[i] = uint8_t(rng() % 200);
  Bitmap clusters(700, 500);
  std::normal_distribution<double> noise(0, 40);
  for (size_t i = 0; i < clusters.ByteCount(); ++i)
    clusters.Data()[i] = uint8_t(std::clamp(std::lround((i / 3 % 2 ? 60 : 190) + noise(rng)), 0L, 255L));
  struct Case {
    const char* what;
    Bitmap image;
    bool many;
  };
  const Case cases[] = {{"random", RandomImage(640, 480, 32), true},
                        {"random, 200 levels", narrower, true},
                        {"two noisy clusters", clusters, true},
                        {"random, 40 levels", RandomImage(400, 300, 33), false}};
  for (const Case& c : cases)
    for (const int parts : {1, 3})
      for (const int32_t n : {1, 16, 256}) {
        const std::string what = std::string(c.what) + ", " + std::to_string(parts) +
                                 " threads, " + std::to_string(n) + " entries";
        std::vector<int32_t> rows;
        const auto q = ColorQuantizer::OfManyColours(
            c.image, n, [&rows](int32_t y) { rows.push_back(y); }, parts, size_t{1} << 18);
        ASSERT_EQ(rows.size(), size_t(c.image.Height())) << what;
        for (size_t y = 0; y < rows.size(); ++y) ASSERT_EQ(rows[y], int32_t(y)) << what;
        ASSERT_EQ(q.has_value(), c.many) << what;
        if (!q) continue;
        const ColorQuantizer plain(c.image, n);
        ASSERT_EQ(q->EntryCount(), plain.EntryCount()) << what;
        std::vector<uint32_t> first(size_t(plain.EntryCount()), ColorQuantizer::kNoPixel);
        for (int32_t y = 0, pixel = 0; y < c.image.Height(); ++y)
          for (int32_t x = 0; x < c.image.Width(); ++x, ++pixel) {
            uint32_t& f = first[size_t(plain.Index(At(c.image, x, y)))];
            if (f == ColorQuantizer::kNoPixel) f = uint32_t(pixel);
          }
        for (int32_t i = 0; i < plain.EntryCount(); ++i) {
          ASSERT_EQ(q->Entry(i), plain.Entry(i)) << what << ", entry " << i;
          ASSERT_EQ(q->EntryPixels(i), plain.EntryPixels(i)) << what << ", entry " << i;
          ASSERT_EQ(q->EntryFirstPixel(i), first[size_t(i)]) << what << ", entry " << i;
        }
        if (n == 16) ExpectNearestEverywhere(c.image, *q);
      }
}

TEST(ColorQuantizer, NoiseLooksManyColouredAScanDoesNot) {
  const Bitmap noise = RandomImage(1100, 1000, 34);
  EXPECT_TRUE(ColorQuantizer::LooksManyColoured(noise));
  Bitmap levels = noise;  // 16 levels per channel: 4096 colours, repeated in any sample
  for (size_t i = 0; i < levels.ByteCount(); ++i) levels.Data()[i] %= 16;
  EXPECT_FALSE(ColorQuantizer::LooksManyColoured(levels));
  EXPECT_FALSE(ColorQuantizer::LooksManyColoured(RandomImage(1000, 1000, 35)));  // too few pixels
  // Rows wider than the loader reads would overflow a band's 32-bit sums.
  const Bitmap wide = RandomImage(40000, 30, 36);
  EXPECT_FALSE(ColorQuantizer::LooksManyColoured(wide));
  int rows = 0;
  EXPECT_FALSE(ColorQuantizer::OfManyColours(wide, 256, [&rows](int32_t) { ++rows; }, 2,
                                             size_t{1} << 18));
  EXPECT_EQ(rows, 0);
}

// Building a palette reports no progress, so it keeps the window answering
// through the hook of the thread that set it; other threads call nothing.
TEST(ColorQuantizer, BuildingAPaletteKeepsAnswering) {
  const Bitmap image = RandomImage(640, 480, 37);
  int calls = 0;
  platform::KeepAnsweringHook = [&calls] { ++calls; };
  for (const bool byPixel : {false, true}) {
    calls = 0;
    if (byPixel) {
      ASSERT_TRUE(ColorQuantizer::OfManyColours(image, 256, nullptr, 3, size_t{1} << 18));
    } else {
      const ColorQuantizer q(image, 256);
    }
    EXPECT_GE(calls, 255) << (byPixel ? "pixel by pixel" : "colour by colour");
  }
  calls = 0;
  std::thread([&image] { const ColorQuantizer q(image, 256); }).join();
  EXPECT_EQ(calls, 0);
  platform::KeepAnsweringHook = nullptr;
}
