#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "measure/KveltColors.h"
#include "measure/KveltMean.h"
#include "platform/image/ColorTable.h"

using KveltMean::MeanFilter;
using KveltMean::TKvTripleChannelMean;
using platform::Bgr;
using platform::Bitmap;

namespace {

// The filter as plainly as it can be put: every window summed in full over a
// work copy whose margin holds the most frequent colour.
Bitmap PlainMeanFilter(const Bitmap& image, int32_t size) {
  const uint32_t key = KveltColors::GetBackgroundColor(image);
  Bitmap work = image;
  work.Resize(image.Width() + size - 1, image.Height() + size - 1, platform::KeyToBgr(key));
  Bitmap out = image;
  TKvTripleChannelMean mean(size);
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) {
      mean.Reset();
      for (int32_t r = y + size - 1; r >= y; --r)
        for (int32_t c = x; c < x + size; ++c) mean.Add(work.ScanLine(r) + 3 * c);
      mean.GetMean(out.ScanLine(y) + 3 * x);
    }
  return out;
}

// Random pixels, either of any colour or drawn from three colours (so that
// the margin's colour is clearly one of them).
Bitmap RandomImage(int32_t w, int32_t h, bool fewColours, std::mt19937& rng) {
  const Bgr three[] = {{250, 240, 230}, {10, 20, 30}, {128, 0, 255}};
  Bitmap b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.SetPixel(
          x, y,
          fewColours ? three[rng() % 5 % 3] : Bgr{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())});
  return b;
}

void FillSquare(Bitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Bgr c) {
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) b.SetPixel(x, y, c);
}

Bgr Grey(uint8_t v) {
  return Bgr{v, v, v};
}

}  // namespace

TEST(TKvTripleChannelMean, SumsPerChannelAndTruncates) {
  struct Case {
    int32_t size;
    std::vector<Bgr> pixels;
    Bgr mean;
  };
  const Case cases[] = {
      {1, {{1, 2, 3}}, {1, 2, 3}},
      {2, {{255, 0, 10}, {255, 0, 10}, {255, 3, 10}, {254, 0, 11}}, {254, 0, 10}},
      {7, std::vector<Bgr>(48, Bgr{255, 1, 0}), {249, 0, 0}},
      {0, {{9, 9, 9}}, {0, 0, 0}},      // divisor 0: means of 0
      {65536, {{9, 9, 9}}, {0, 0, 0}},  // 65536 x 65536 keeps 0 in its low 32 bits
  };
  for (const Case& c : cases) {
    TKvTripleChannelMean mean(c.size);
    mean.Add(std::array<uint8_t, 3>{200, 200, 200}.data());
    mean.Reset();
    for (const Bgr& p : c.pixels) mean.Add(std::array<uint8_t, 3>{p.Blue, p.Green, p.Red}.data());
    std::array<uint8_t, 3> out{};
    mean.GetMean(out.data());
    EXPECT_EQ(out, (std::array<uint8_t, 3>{c.mean.Blue, c.mean.Green, c.mean.Red})) << c.size;
  }
}

TEST(MeanFilter, KnownImages) {
  struct Case {
    std::string what;
    Bitmap image;
    int32_t size;
    Bitmap expected;
  };
  std::vector<Case> cases;
  {
    std::mt19937 rng(1);
    const Bitmap random = RandomImage(9, 6, false, rng);
    cases.push_back({"size 1 changes nothing", random, 1, random});
    const Bitmap plain(10, 8, Bgr{40, 80, 120});
    cases.push_back({"one colour, edges too", plain, 7, plain});
  }
  {
    Bitmap image(15, 15, platform::kBlack);
    image.SetPixel(7, 7, platform::kWhite);
    Bitmap expected(15, 15, platform::kBlack);
    FillSquare(expected, 4, 4, 10, 10, Grey(5));  // 255 div 49
    cases.push_back({"lone white pixel", image, 7, expected});
  }
  {
    Bitmap image(15, 15, platform::kBlack);
    image.SetPixel(7, 7, Bgr{0, 0, 48});
    image.SetPixel(7, 0, Bgr{49, 0, 0});
    Bitmap expected(15, 15, platform::kBlack);
    FillSquare(expected, 4, 0, 10, 3, Bgr{1, 0, 0});  // 49 div 49
    cases.push_back({"sum 48 truncates to 0", image, 7, expected});
  }
  {
    Bitmap image(10, 10, platform::kWhite);
    image.SetPixel(0, 0, platform::kBlack);
    Bitmap expected(10, 10, platform::kWhite);
    FillSquare(expected, 0, 0, 3, 3, Grey(249));  // 48 white of 49, 33 of them margin
    cases.push_back({"white margin brightens the corner", image, 7, expected});
  }
  {
    Bitmap image(12, 12, platform::kBlack);
    image.SetPixel(5, 5, platform::kWhite);
    Bitmap expected(12, 12, platform::kBlack);
    FillSquare(expected, 3, 3, 6, 6, Grey(15));  // windows x - 1 .. x + 2 reach it
    cases.push_back({"size 4 reaches one back, two ahead", image, 4, expected});
  }
  for (Case& c : cases) {
    MeanFilter(c.image, c.size);
    EXPECT_EQ(c.image, c.expected) << c.what;
  }
}

TEST(MeanFilter, RunningSumsEqualFullWindowSums) {
  std::mt19937 rng(42);
  const std::pair<int32_t, int32_t> shapes[] = {{13, 9}, {1, 5}, {6, 1}, {3, 3}, {24, 17}};
  // Up to 16 the sums are 16-bit, except for 1 and 14 (no 16-bit divider),
  // which take the 64-bit way of 17 and more; windows higher than the image
  // keep fewer rows of sums.
  for (const int32_t size : {1, 2, 3, 4, 7, 8, 14, 16, 17})
    for (const auto& [w, h] : shapes)
      for (const bool few : {false, true}) {
        Bitmap image = RandomImage(w, h, few, rng);
        const Bitmap expected = PlainMeanFilter(image, size);
        MeanFilter(image, size);
        ASSERT_EQ(image, expected) << "size " << size << ", " << w << " x " << h;
      }
}

TEST(MeanFilter, WindowsAboveTwoThousandDivideExactly) {
  std::mt19937 rng(5);
  Bitmap image = RandomImage(3, 2, true, rng);
  const Bitmap expected = PlainMeanFilter(image, 2049);
  MeanFilter(image, 2049);
  EXPECT_EQ(image, expected);
}

TEST(MeanFilter, WindowsWiderOrHigherThanTheImage) {
  // Windows that reach past both sides of the image, or past one only.
  std::mt19937 rng(8);
  for (const auto& [w, h, size] : {std::tuple{5, 40, 33}, std::tuple{40, 5, 33},
                                   std::tuple{3, 2, 100}, std::tuple{7, 6, 18}}) {
    Bitmap image = RandomImage(w, h, true, rng);
    const Bitmap expected = PlainMeanFilter(image, size);
    MeanFilter(image, size);
    ASSERT_EQ(image, expected) << "size " << size << ", " << w << " x " << h;
  }
  // A window of 100000 x 100000 pixels holds the whole image and the rest
  // background everywhere: the cost grows with the image, not the window.
  const Bgr dark{10, 20, 30};
  Bitmap image(2, 2, dark);
  image.SetPixel(0, 0, Bgr{250, 240, 230});
  image.SetPixel(1, 1, Bgr{0, 0, 0});
  const uint64_t size = 100000, area = size * size;
  const auto mean = [&](uint8_t background, uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(((area - 2) * background + a + b) / area);
  };
  const Bgr expected{mean(10, 250, 0), mean(20, 240, 0), mean(30, 230, 0)};
  MeanFilter(image, static_cast<int32_t>(size));
  EXPECT_EQ(image, Bitmap(2, 2, expected));
  // Windows whose sums could pass 64 bits fail as out of memory.
  EXPECT_THROW(MeanFilter(image, 300000000), std::bad_alloc);
}

TEST(MeanFilter, SizeBelowOneAndEmptyBitmapsAreLeftAlone) {
  std::mt19937 rng(9);
  const Bitmap random = RandomImage(5, 4, false, rng);
  for (const auto& [image, size] : {std::pair{random, 0}, std::pair{random, -3},
                                    std::pair{Bitmap(0, 0), 7}, std::pair{Bitmap(0, 4), 7}}) {
    int reports = 0;
    KveltColors::OnProgress = KveltMean::OnProgress = [&](int32_t) { ++reports; };
    Bitmap filtered = image;
    MeanFilter(filtered, size);
    EXPECT_EQ(filtered, image) << "size " << size;
    EXPECT_EQ(reports, 0);
  }
  KveltColors::OnProgress = KveltMean::OnProgress = nullptr;
}

TEST(MeanFilter, CountsColoursThenFiltersEachReportingPerRow) {
  struct Case {
    int32_t rows;
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {3, {"colours 0", "colours 50", "colours 100", "mean 0", "mean 50", "mean 100"}},
      {10, {"colours 0",  "colours 11", "colours 22", "colours 33", "colours 44",
            "colours 55", "colours 66", "colours 77", "colours 88", "colours 99",
            "mean 0",     "mean 11",    "mean 22",    "mean 33",    "mean 44",
            "mean 55",    "mean 66",    "mean 77",    "mean 88",    "mean 99"}},
      {1, {"colours 100", "mean 100"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> reports;
    KveltColors::OnProgress = [&](int32_t p) { reports.push_back("colours " + std::to_string(p)); };
    KveltMean::OnProgress = [&](int32_t p) { reports.push_back("mean " + std::to_string(p)); };
    Bitmap image(4, c.rows, Bgr{1, 2, 3});
    MeanFilter(image, 7);
    EXPECT_EQ(reports, c.reports) << c.rows << " rows";
  }
  KveltColors::OnProgress = KveltMean::OnProgress = nullptr;
}

TEST(MeanFilter, BandsOnTheCoresEqualOnePass) {
  // Bands of rows start their windows afresh and borrow the rows of their
  // neighbours before these are filtered: the means and the row reports must
  // be those of one pass, also where the height is not a multiple of the
  // bands and for images lower than a band would need.
  std::mt19937 rng(16);
  const struct {
    int32_t w, h, size;
  } cases[] = {{7, 301, 7}, {5, 97, 3}, {3, 250, 16}, {4, 389, 17}, {6, 53, 1},
               {9, 61, 2},  {1, 1, 7},  {2, 3, 3},    {5, 8, 7},    {3, 240, 14}};
  for (const auto& c : cases)
    for (const bool few : {false, true}) {
      const Bitmap image = RandomImage(c.w, c.h, few, rng);
      const uint32_t key = KveltColors::GetBackgroundColor(image);
      std::vector<int32_t> oneReports, bandReports;
      Bitmap one = image, banded = image;
      KveltMean::OnProgress = [&](int32_t p) { oneReports.push_back(p); };
      MeanFilter(one, c.size, key, 1);
      KveltMean::OnProgress = [&](int32_t p) { bandReports.push_back(p); };
      MeanFilter(banded, c.size, key, 8);
      KveltMean::OnProgress = nullptr;
      ASSERT_EQ(banded, one) << "size " << c.size << ", " << c.w << " x " << c.h;
      EXPECT_EQ(bandReports, oneReports) << "size " << c.size << ", " << c.w << " x " << c.h;
      ASSERT_EQ(one, PlainMeanFilter(image, c.size));
    }
}
