#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "measure/KveltImage.h"
#include "measure/KveltTrace2.h"
#include "synth/SyntheticScan.h"

namespace {

uint64_t Fingerprint(const platform::Bitmap& image) {
  uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (size_t i = 0; i < image.ByteCount(); ++i) hash = (hash ^ image.Data()[i]) * 1099511628211u;
  return hash;
}

TEST(SyntheticScan, SameSeedSameBytesOtherSeedOtherBytes) {
  const platform::Bitmap a = synth::RenderScan(synth::A4Scan(5, 60));
  EXPECT_TRUE(a == synth::RenderScan(synth::A4Scan(5, 60)));
  EXPECT_FALSE(a == synth::RenderScan(synth::A4Scan(6, 60)));
  // Benchmark figures and fuzz seeds are compared across machines and
  // library versions: these bytes may change only with a deliberate change of
  // the generator (then update the value).
  EXPECT_EQ(Fingerprint(a), 17318283725206100878u);
}

size_t DistinctColours(const platform::Bitmap& image) {
  std::vector<bool> seen(size_t{1} << 24);
  size_t count = 0;
  for (size_t i = 0; i + 2 < image.ByteCount(); i += 3) {
    const uint8_t* p = image.Data() + i;
    const size_t colour = size_t{p[0]} | size_t{p[1]} << 8 | size_t{p[2]} << 16;
    if (!seen[colour]) seen[colour] = true, ++count;
  }
  return count;
}

// The realistic page keeps the clean page's layout and, like a real 300-dpi
// scan of seeds, holds about 200,000 distinct colours.
TEST(SyntheticScan, RealisticA4IsTheCleanLayoutWithAScannersColours) {
  const synth::ScanSpec clean = synth::A4Scan(2024, 300);
  const synth::ScanSpec real = synth::RealisticA4Scan(2024, 300);
  ASSERT_EQ(real.seeds.size(), clean.seeds.size());
  for (size_t i = 0; i < real.seeds.size(); ++i) {
    EXPECT_EQ(real.seeds[i].cx, clean.seeds[i].cx);
    EXPECT_EQ(real.seeds[i].lengthPx, clean.seeds[i].lengthPx);
  }
  const platform::Bitmap image = synth::RenderScan(real);
  EXPECT_TRUE(image == synth::RenderScan(real));
  EXPECT_EQ(Fingerprint(image), 3019726943184756482u);  // as in SameSeedSameBytes...
  const size_t colours = DistinctColours(image);
  EXPECT_GT(colours, 180000u);
  EXPECT_LT(colours, 240000u);
}

TEST(SyntheticScan, A4SeedsAreAsManyAsAskedApartAndInsideThePage) {
  constexpr double kPixelsPerMm = 300 / 25.4;
  for (const uint32_t seed : {1u, 2u, 3u}) {
    const synth::ScanSpec scanSpec = synth::A4Scan(seed, 300);
    ASSERT_EQ(scanSpec.seeds.size(), 300u);
    EXPECT_EQ(scanSpec.width, 2480);
    EXPECT_EQ(scanSpec.height, 3508);
    for (size_t i = 0; i < scanSpec.seeds.size(); ++i) {
      const synth::SeedSpec& s = scanSpec.seeds[i];
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", object " << i);
      EXPECT_GE(s.lengthPx, 3 * kPixelsPerMm);
      EXPECT_LE(s.lengthPx, 12 * kPixelsPerMm);
      EXPECT_LT(s.widthPx, s.lengthPx);
      const double r = s.lengthPx / 2 + synth::kBorderGap;
      EXPECT_TRUE(s.cx - r >= 0 && s.cy - r >= 0 && s.cx + r <= scanSpec.width - 1 &&
                  s.cy + r <= scanSpec.height - 1);
      for (size_t j = 0; j < i; ++j) {
        const synth::SeedSpec& o = scanSpec.seeds[j];
        EXPECT_GE(std::hypot(s.cx - o.cx, s.cy - o.cy),
                  (s.lengthPx + o.lengthPx) / 2 + synth::kSeedGap)
            << "overlaps object " << j;
      }
    }
  }
}

TEST(SyntheticScan, A4PageWithoutRoomRaises) {
  EXPECT_THROW(synth::A4Scan(1, 5000), std::runtime_error);
}

TEST(SyntheticScan, NoiseStaysWithinItsHalfWidth) {
  const platform::Bitmap clean = synth::RenderScan(synth::DozenSeeds(0));
  const platform::Bitmap noisy = synth::RenderScan(synth::DozenSeeds(6));
  int largest = 0;
  for (size_t i = 0; i < clean.ByteCount(); ++i)
    largest = std::max(largest, std::abs(int(clean.Data()[i]) - int(noisy.Data()[i])));
  EXPECT_EQ(largest, 6);
}

// The seeds drawn are found where, as long and turned as the scanSpec says: what
// the tests and the benchmark rely on when they match objects to seeds.
TEST(SyntheticScan, DozenSeedsAreTracedWhereTheSpecPutsThem) {
  const synth::ScanSpec scanSpec = synth::DozenSeeds(6);
  const platform::Bitmap image = synth::RenderScan(scanSpec);
  platform::Mask mask(image.Width(), image.Height());
  KveltImage::ThresholdToMask(image, mask, 100, 3);
  KveltTrace2::Traces.clear();
  KveltTrace2::MinObjectSize = 50;
  KveltTrace2::MaxObjectSize = 100000;
  KveltTrace2::TraceObjects(image, mask);
  ASSERT_EQ(KveltTrace2::Traces.size(), scanSpec.seeds.size());
  for (const synth::SeedSpec& s : scanSpec.seeds) {
    SCOPED_TRACE(testing::Message() << "seed at " << s.cx << ", " << s.cy);
    const KveltTrace2::TTraceInfo* found = nullptr;
    for (const auto& t : KveltTrace2::Traces)
      if (std::hypot(t.CenterX - s.cx, t.CenterY - s.cy) < 1) found = &t;
    ASSERT_NE(found, nullptr);
    // Inclusive lengths count the pixels spanned: about one more than the
    // distance, and the width adds that on either side of the chord.
    EXPECT_NEAR(found->Factors[0].Value, s.lengthPx + 1, 1.5);
    EXPECT_NEAR(found->Factors[1].Value, s.widthPx + 2.5, 2);
    const double dx = found->ChordEndX - found->ChordStartX;
    const double up = found->ChordStartY - found->ChordEndY;
    double angle = std::atan2(up, dx) * 180 / std::numbers::pi;
    angle = std::fmod(angle + 360, 180);
    EXPECT_NEAR(std::remainder(angle - s.angleDeg, 180), 0, 6);
  }
  KveltTrace2::Traces.clear();
}

}  // namespace
