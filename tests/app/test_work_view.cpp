// The working view: its empty state, the mask kept at the image's size, and
// the copy of the selected pixels.
#include <gtest/gtest.h>

#include "app/WorkView.h"

TEST(WorkView, EmptiesToOneWhitePixelAndKeepsTheMaskAtTheImagesSize) {
  TWorkView view;
  EXPECT_TRUE(view.IsEmpty());
  view.SetImage(platform::Bitmap(6, 4, platform::kBlack));
  EXPECT_FALSE(view.IsEmpty());
  EXPECT_EQ(view.Selection().Width(), 6);
  EXPECT_EQ(view.Selection().Height(), 4);

  view.Selection().SetPixel(2, 3, true);
  view.RemoveSelection();
  EXPECT_TRUE(view.Selection().IsEmpty());
  EXPECT_FALSE(view.Selection().GetPixel(2, 3));

  // An image replaced in place gets a mask of its size when the mask is next used.
  view.Image() = platform::Bitmap(9, 2);
  EXPECT_EQ(view.Selection().Width(), 9);
  EXPECT_EQ(view.Selection().Height(), 2);
  EXPECT_FALSE(view.IsEmpty());  // 9 x 2 is not empty

  view.Selection().SetPixel(0, 0, true);
  view.Empty();
  EXPECT_TRUE(view.IsEmpty());
  EXPECT_EQ(view.Image(), platform::Bitmap(1, 1, platform::kWhite));
  EXPECT_EQ(view.Selection().Width(), 1);
  EXPECT_TRUE(view.Selection().IsEmpty());
}

TEST(WorkView, CopiesTheSelectedPixelsRelativeToTheSelectionsBox) {
  TWorkView view;
  platform::Bitmap image(6, 5);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      image.SetPixel(x, y, platform::Bgr{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 99});
    }
  }
  view.SetImage(image);
  // A box from (2, 1) to (4, 3) with its middle pixel left out.
  const platform::Point selected[] = {{2, 1}, {4, 1}, {3, 2}, {2, 3}, {4, 3}};
  for (const platform::Point& p : selected) view.Selection().SetPixel(p.X, p.Y, true);

  const platform::Bgr untouched{7, 7, 7};
  platform::Bitmap crop(3, 3, untouched);
  view.CopySelectedPixels(crop);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      const bool copied = view.Selection().GetPixel(x + 2, y + 1);
      EXPECT_EQ(crop.Pixel(x, y), copied ? image.Pixel(x + 2, y + 1) : untouched) << x << "," << y;
    }
  }

  // A destination smaller than the box takes what fits and nothing beyond.
  platform::Bitmap small(1, 1, untouched);
  view.CopySelectedPixels(small);
  EXPECT_EQ(small.Pixel(0, 0), image.Pixel(2, 1));

  // A run of selected pixels that goes on past the destination's right edge
  // is copied as far as the destination reaches.
  view.RemoveSelection();
  for (int32_t x = 0; x < 6; ++x) view.Selection().SetPixel(x, 4, true);
  platform::Bitmap row(4, 1, untouched);
  view.CopySelectedPixels(row);
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(row.Pixel(x, 0), image.Pixel(x, 4)) << x;

  // Without a selection nothing is copied.
  view.RemoveSelection();
  platform::Bitmap none(3, 3, untouched);
  view.CopySelectedPixels(none);
  EXPECT_EQ(none, platform::Bitmap(3, 3, untouched));
}

TEST(WorkView, AnEndedPolygonAddsItsInsideToTheSelection) {
  TWorkView view;
  view.SetImage(platform::Bitmap(10, 8));
  view.Selection().SetPixel(9, 7, true);
  // The outline of the block (2, 1)..(5, 3): the fill takes its inside with
  // the left and top outline pixels, 3 x 2 pixels.
  const platform::Point outline[] = {{2, 1}, {5, 1}, {5, 3}, {2, 3}};
  for (const platform::Point& p : outline) view.AddPolygonPoint(p.X, p.Y);
  view.EndPolygon();
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 9; ++x) {
      EXPECT_EQ(view.Selection().GetPixel(x, y), x >= 2 && x <= 4 && y >= 1 && y <= 2)
          << x << "," << y;
    }
  }
  EXPECT_TRUE(view.Selection().GetPixel(9, 7));  // added to, not replaced
  EXPECT_EQ(view.Selection().Bounds(), (platform::Rect{2, 1, 9, 7}));

  // Each ended polygon starts the next afresh; removing the selection drops
  // points not yet ended.
  view.RemoveSelection();
  view.AddPolygonPoint(0, 0);
  view.AddPolygonPoint(9, 0);
  view.RemoveSelection();
  const platform::Point small[] = {{6, 4}, {8, 4}, {8, 6}, {6, 6}};
  for (const platform::Point& p : small) view.AddPolygonPoint(p.X, p.Y);
  view.EndPolygon();
  EXPECT_EQ(view.Selection().Bounds(), (platform::Rect{6, 4, 7, 5}));
  view.EndPolygon();  // no points: nothing changes
  EXPECT_EQ(view.Selection().Bounds(), (platform::Rect{6, 4, 7, 5}));
}
