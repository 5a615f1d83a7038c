// The picture of one object: the cut-out along the contour with every
// contour pixel, the turn, the flip and the crop; the same as a selection of
// the working view gives, and the same made many at once.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/FileSteps.h"
#include "app/SeedPicture.h"
#include "app/SegmentDirection.h"
#include "app/WorkView.h"
#include "platform/image/CropToContent.h"
#include "platform/image/Flip.h"
#include "platform/image/Rotate.h"
#include "synth/SyntheticScan.h"

namespace {

platform::Bgr Shade(int32_t x, int32_t y) {
  return {static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 10), 50};
}

// An image where every pixel has its own dark colour, and an L-shaped object
// on it: row 2 columns 3..5, rows 3 and 4 columns 3..7.
class SeedPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Bitmap image(12, 8);
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 12; ++x) image.SetPixel(x, y, Shade(x, y));
    }
    view.SetImage(image);
    // The outer contour clockwise on the screen, closed by the start point.
    object.Points = {{3, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {7, 4},
                     {6, 4}, {5, 4}, {4, 4}, {3, 4}, {3, 3}, {3, 2}};
    object.PointCount = static_cast<int32_t>(object.Points.size());
    object.Bounds = {3, 2, 7, 4};
    object.ChordStartX = 3;  // along row 3, the start left of the end: no turn
    object.ChordStartY = 3;
    object.ChordEndX = 7;
    object.ChordEndY = 3;
    object.Factors[18].Value = 1.0;
  }

  static bool InObject(int32_t x, int32_t y) { return x >= 3 && (y == 2 ? x <= 5 : x <= 7); }

  TWorkView view;
  KveltTrace2::TTraceInfo object;
};

}  // namespace

TEST_F(SeedPictureTest, CutsOutTheObjectWithItsWholeContourOnWhite) {
  platform::Bitmap crop;
  MakeSeedPicture(view.Image(), object, crop);
  ASSERT_EQ(crop.Width(), 5);
  ASSERT_EQ(crop.Height(), 3);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      // The right and bottom contour pixels too, which the polygon fill leaves out.
      const platform::Bgr expected =
          InObject(x + 3, y + 2) ? Shade(x + 3, y + 2) : platform::kWhite;
      EXPECT_EQ(crop.Pixel(x, y), expected) << x << "," << y;
    }
  }
  // The next object starts from a clean selection and the same bitmap.
  object.Factors[18].Value = 0.5;
  platform::Bitmap mirrored;
  MakeSeedPicture(view.Image(), object, mirrored);
  platform::FlipVertical(crop);
  EXPECT_EQ(mirrored, crop);
}

TEST_F(SeedPictureTest, TurnsAVerticalChordAcross) {
  object.ChordStartX = 5;  // a vertical chord: a quarter turn clockwise
  object.ChordStartY = 2;
  object.ChordEndX = 5;
  object.ChordEndY = 4;
  platform::Bitmap crop;
  MakeSeedPicture(view.Image(), object, crop);
  ASSERT_EQ(crop.Width(), 3);
  ASSERT_EQ(crop.Height(), 5);
  // Turned clockwise, the top row becomes the right-hand column.
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      const int32_t oldX = 3 + y;
      const int32_t oldY = 2 + (2 - x);
      const platform::Bgr expected = InObject(oldX, oldY) ? Shade(oldX, oldY) : platform::kWhite;
      EXPECT_EQ(crop.Pixel(x, y), expected) << x << "," << y;
    }
  }
}

namespace {

// The picture as the working view's selection makes it: the polygon filled
// into the selection, every contour pixel added, the selected pixels copied
// from the selection's top left corner; then the turn, the flip and the crop.
platform::Bitmap ThroughTheSelection(TWorkView& view, const KveltTrace2::TTraceInfo& object) {
  const platform::Rect& box = object.Bounds;
  platform::Bitmap crop(box.Right - box.Left + 1, box.Bottom - box.Top + 1, platform::kWhite);
  view.RemoveSelection();
  const size_t count =
      std::min(static_cast<size_t>(std::max(object.PointCount, 0)), object.Points.size());
  for (size_t i = 0; i < count; ++i) view.AddPolygonPoint(object.Points[i].X, object.Points[i].Y);
  view.EndPolygon();
  for (size_t i = 0; i + 1 < count; ++i)
    view.Selection().SetPixel(object.Points[i].X, object.Points[i].Y, true);
  view.CopySelectedPixels(crop);
  platform::Rotate(crop,
                   ChordTurnAngle(object.ChordStartX, object.ChordStartY, object.ChordEndX,
                                  object.ChordEndY),
                   platform::kWhite);
  if (object.Factors[18].Value < 1.0) platform::FlipVertical(crop);
  platform::CropToContent(crop, 1, platform::kWhite);
  return crop;
}

}  // namespace

TEST(SeedPictures, AreThoseOfTheSelectionAlsoForOddRecords) {
  // The objects of a noisy scan (seeds of one colour, as a sample's are),
  // then records no tracing makes: a contour partly or wholly off the image,
  // points and count that disagree, no points, bounds smaller than the
  // contour.
  synth::ScanSpec scan = synth::DozenSeeds(6);
  for (synth::SeedSpec& seed : scan.seeds) seed.colour = scan.seeds[0].colour;
  TWorkView view;
  view.SetImage(synth::RenderScan(scan));
  KveltTrace2::Traces.clear();
  SetObjectSizeLimits();
  int32_t first = 0;
  MeasureWorkImage("scan", view, first, FileStepHooks{});
  std::vector<KveltTrace2::TTraceInfo> objects = KveltTrace2::Traces;
  ASSERT_GE(objects.size(), 10u);
  const KveltTrace2::TTraceInfo traced = objects[0];
  const int32_t w = view.Image().Width(), h = view.Image().Height();
  const auto shifted = [&traced](int32_t dx, int32_t dy) {
    KveltTrace2::TTraceInfo odd = traced;
    for (platform::Point& p : odd.Points) p = {p.X + dx, p.Y + dy};
    odd.Bounds = {traced.Bounds.Left + dx, traced.Bounds.Top + dy, traced.Bounds.Right + dx,
                  traced.Bounds.Bottom + dy};
    return odd;
  };
  objects.push_back(shifted(-traced.Bounds.Left - 5, 0));           // over the left edge
  objects.push_back(shifted(w - 1 - traced.Bounds.Right + 6, h));    // wholly off the image
  objects.push_back(shifted(0, h - 1 - traced.Bounds.Bottom + 4));  // over the bottom edge
  objects.push_back(traced);
  objects.back().PointCount += 100;  // more than there are points
  objects.push_back(traced);
  objects.back().PointCount /= 2;  // an open part of the contour
  objects.push_back(traced);
  objects.back().Points.clear();
  objects.push_back(traced);
  objects.back().Bounds.Right -= 4;  // a crop narrower than the selection
  objects.back().Bounds.Bottom -= 3;

  std::vector<const KveltTrace2::TTraceInfo*> all;
  for (const KveltTrace2::TTraceInfo& object : objects) all.push_back(&object);
  const std::vector<TSeedPicture> together = MakeSeedPictures(view.Image(), all, 4);
  ASSERT_EQ(together.size(), objects.size());
  platform::Bitmap alone;
  for (size_t i = 0; i < objects.size(); ++i) {
    const platform::Bitmap expected = ThroughTheSelection(view, objects[i]);
    MakeSeedPicture(view.Image(), objects[i], alone);
    EXPECT_EQ(alone, expected) << "object " << i;
    EXPECT_FALSE(together[i].Failure) << "object " << i;
    EXPECT_EQ(together[i].Picture, expected) << "object " << i;
  }
  KveltTrace2::Traces.clear();
}

TEST(SeedPictures, AFailureStaysWithItsObject) {
  // A vertex beyond the polygon's range fails that picture alone; the
  // pictures before and after it are made.
  platform::Bitmap image(40, 30, platform::Bgr{10, 20, 30});
  KveltTrace2::TTraceInfo good;
  good.Points = {{5, 5}, {15, 5}, {15, 12}, {5, 12}, {5, 5}};
  good.PointCount = 5;
  good.Bounds = {5, 5, 15, 12};
  good.ChordStartX = 5, good.ChordStartY = 8, good.ChordEndX = 15, good.ChordEndY = 8;
  good.Factors[18].Value = 1.0;
  KveltTrace2::TTraceInfo bad = good;
  bad.Points[2] = {(int32_t{1} << 30) + 1, 12};  // beyond 2^30
  const std::vector<const KveltTrace2::TTraceInfo*> objects = {&good, &bad, &good};
  const std::vector<TSeedPicture> pictures = MakeSeedPictures(image, objects, 3);
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_FALSE(pictures[0].Failure);
  EXPECT_FALSE(pictures[2].Failure);
  EXPECT_EQ(pictures[2].Picture, pictures[0].Picture);
  EXPECT_EQ(pictures[0].Picture.Width(), 11);
  ASSERT_TRUE(pictures[1].Failure);
  EXPECT_THROW(std::rethrow_exception(pictures[1].Failure), std::range_error);
}

TEST(SeedPictures, AreMadeAFewMillisecondsAtATime) {
  KveltTrace2::TTraceInfo small, large;
  small.Bounds = {0, 0, 99, 59};
  large.Bounds = {0, 0, 2999, 1999};  // 6 million pixels
  std::vector<const KveltTrace2::TTraceInfo*> objects(100, &small);
  EXPECT_EQ(PicturesAtOnce(objects), 64u);
  EXPECT_EQ(PicturesAtOnce(std::span(objects).first(10)), 10u);
  EXPECT_EQ(PicturesAtOnce({}), 0u);
  objects[0] = &large;
  EXPECT_EQ(PicturesAtOnce(objects), 1u);  // at least one, however large
  objects[0] = &small;
  objects[1] = &large;
  EXPECT_EQ(PicturesAtOnce(objects), 2u);
}
