// Awkward images and masks through the measurement steps of one image file:
// the smallest images, one-row images, images of one colour, an object on
// the border, a mask of specks and a seed with a thousand holes. Each gives a
// defined result (docs/BadInput.md), with every progress report in 0..100.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TraceFixture.h"
#include "measure/KveltColors.h"
#include "measure/KveltImage.h"
#include "measure/KveltMean.h"
#include "measure/KveltTrace2.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Mask.h"

namespace {

using platform::Bgr;
using platform::Bitmap;
using platform::Mask;

constexpr Bgr kBackground{90, 60, 50};
constexpr Bgr kSeed{230, 220, 190};
// The recognition level for these images: their background is levelled to
// black and their seeds to about 130.
constexpr uint8_t kRecognitionLevel = 40;

// The measurement steps of one image file, in order: the background levelled
// by the largest byte of the dominant colour, the mean filter of window 7,
// thresholding on the mean of the three channels, the clean-up (level 4,
// three erosion and three dilation passes) and the tracing.
class BadImageTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    const auto record = [this](int32_t percent) { Reports.push_back(percent); };
    KveltColors::OnProgress = record;
    KveltMean::OnProgress = record;
    KveltImage::OnProgress = record;
    KveltTrace2::OnProgress = record;
  }
  void TearDown() override {
    KveltColors::OnProgress = nullptr;
    KveltMean::OnProgress = nullptr;
    KveltImage::OnProgress = nullptr;
    TraceTest::TearDown();
  }

  void Measure(Bitmap image) {
    std::array<uint8_t, 3> dominant{};
    KveltColors::GetDominantColor(image, dominant, 256);
    const uint8_t m = *std::max_element(dominant.begin(), dominant.end());
    for (size_t i = 0; i < image.ByteCount(); ++i) {
      image.Data()[i] = static_cast<uint8_t>(std::max(0, image.Data()[i] - m));
    }
    KveltMean::MeanFilter(image, 7);
    Mask mask(image.Width(), image.Height());
    KveltImage::ThresholdToMask(image, mask, kRecognitionLevel, 3);
    KveltImage::FilterMask(mask, 4, true, true, 3);
    KveltTrace2::TraceObjects(image, mask);
  }

  void ExpectProgressInRange() const {
    for (int32_t percent : Reports) {
      EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
    }
  }

  std::vector<int32_t> Reports;
};

// A width x height image of the background with the given blocks of seed.
Bitmap SeedImage(int32_t width, int32_t height, std::initializer_list<platform::Rect> seeds) {
  Bitmap image(width, height, kBackground);
  for (const platform::Rect& r : seeds)
    for (int32_t y = r.Top; y <= r.Bottom; ++y)
      for (int32_t x = r.Left; x <= r.Right; ++x) image.SetPixel(x, y, kSeed);
  return image;
}

TEST_F(BadImageTest, ImagesThatHoldNoObject) {
  const struct {
    std::string Name;
    Bitmap Image;
  } cases[] = {
      {"1 x 1", SeedImage(1, 1, {})},
      {"1 x 1 of seed colour", Bitmap(1, 1, kSeed)},
      {"2 x 2", SeedImage(2, 2, {Block(0, 0, 1, 1)})},
      {"one row", SeedImage(200, 1, {Block(50, 0, 100, 1)})},
      {"one column", SeedImage(1, 200, {Block(0, 50, 1, 100)})},
      {"all white", Bitmap(120, 80, platform::kWhite)},
      {"all black", Bitmap(120, 80, platform::kBlack)},
      // Rejected because it reaches the border band, wherever it touches.
      {"seed on the left border", SeedImage(120, 80, {Block(0, 20, 60, 30)})},
      {"seed on the bottom border", SeedImage(120, 80, {Block(30, 40, 60, 40)})},
      {"seed filling the image", SeedImage(120, 80, {Block(0, 0, 120, 80)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reports.clear();
    KveltTrace2::Traces.clear();
    Measure(c.Image);
    EXPECT_TRUE(KveltTrace2::Traces.empty());
    ExpectProgressInRange();
  }
}

// The control case for the one above: the same steps find a seed that keeps
// clear of the border.
TEST_F(BadImageTest, ASeedInsideTheImageIsFound) {
  Measure(SeedImage(120, 80, {Block(30, 20, 60, 30)}));
  ASSERT_EQ(KveltTrace2::Traces.size(), 1u);
  // The mean filter spreads the seed by one pixel on each side above the level.
  EXPECT_EQ(KveltTrace2::Traces[0].Bounds, (platform::Rect{29, 19, 90, 50}));
  ExpectProgressInRange();
}

// A mask of isolated pixels, a quarter of all: the tracing rejects each one
// (a single pixel has length 0) and erases it, and the clean-up alone already
// removes them all.
TEST_F(BadImageTest, MaskFullOfOnePixelSpecks) {
  Mask specks(400, 300);
  for (int32_t y = 0; y < 300; y += 2)
    for (int32_t x = 0; x < 400; x += 2) specks.SetPixel(x, y, true);

  const std::vector<uint8_t> grid = KveltTrace2::detail::TraceObjectsGrid(Bitmap(400, 300), specks);
  EXPECT_TRUE(KveltTrace2::Traces.empty());
  EXPECT_TRUE(std::all_of(grid.begin(), grid.end(), [](uint8_t cell) { return cell == 0; }));

  KveltImage::FilterMask(specks, 4, true, true, 3);
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x) ASSERT_FALSE(specks.GetPixel(x, y)) << x << ", " << y;
}

// A seed of 160 x 110 pixels pierced by 1000 one-pixel holes is one record,
// measured exactly like the solid seed: the holes lie inside the outline, are
// filled and counted, and are never traced. After the clean-up, which closes
// the holes, it is measured like the cleaned solid seed.
TEST_F(BadImageTest, SeedWithAThousandHoles) {
  const platform::Rect seed = Block(20, 20, 160, 110);
  const Mask solid = BlockMask(200, 150, {seed});
  Mask holed = solid;
  int holes = 0;
  for (int32_t y = seed.Top + 3; y < seed.Bottom - 2 && holes < 1000; y += 4)
    for (int32_t x = seed.Left + 3; x < seed.Right - 2 && holes < 1000; x += 4, ++holes)
      holed.SetPixel(x, y, false);
  ASSERT_EQ(holes, 1000);

  for (const Mask& mask : {solid, holed}) {
    KveltTrace2::TraceObjects(Bitmap(200, 150), mask);
    Mask cleaned = mask;
    KveltImage::FilterMask(cleaned, 4, true, true, 3);
    KveltTrace2::TraceObjects(Bitmap(200, 150), cleaned);
  }
  const KveltTrace2::TTraces& t = KveltTrace2::Traces;
  ASSERT_EQ(t.size(), 4u);                          // solid, solid cleaned, holed, holed cleaned
  EXPECT_EQ(t[0].Factors[2].Value, 159.0 * 109.0);  // the fill count of a solid block
  for (size_t i : {0u, 1u}) {
    SCOPED_TRACE(i == 0 ? "as found" : "cleaned");
    const KveltTrace2::TTraceInfo &plain = t[i], &pierced = t[i + 2];
    EXPECT_EQ(pierced.Points, plain.Points);
    for (size_t k = 0; k < KveltTrace2::kFactorCount; ++k) {
      EXPECT_EQ(pierced.Factors[k].Value, plain.Factors[k].Value) << "parameter " << k;
    }
  }
}

}  // namespace
