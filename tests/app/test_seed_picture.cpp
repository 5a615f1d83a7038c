// The picture of one object: the cut-out along the contour with every
// contour pixel, the turn, the flip and the crop.
#include <gtest/gtest.h>

#include "app/SeedPicture.h"
#include "app/WorkView.h"
#include "platform/image/Flip.h"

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
  MakeSeedPicture(view, object, crop);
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
  MakeSeedPicture(view, object, mirrored);
  platform::FlipVertical(crop);
  EXPECT_EQ(mirrored, crop);
}

TEST_F(SeedPictureTest, TurnsAVerticalChordAcross) {
  object.ChordStartX = 5;  // a vertical chord: a quarter turn clockwise
  object.ChordStartY = 2;
  object.ChordEndX = 5;
  object.ChordEndY = 4;
  platform::Bitmap crop;
  MakeSeedPicture(view, object, crop);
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
