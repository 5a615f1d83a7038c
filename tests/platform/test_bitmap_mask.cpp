/*
 * Checks the two pixel containers. A Bitmap holds three-byte blue-green-red pixels in rows from
 * the top, starts as one white pixel, and its Resize centres the old content on a new fill. A Mask
 * holds on/off pixels and keeps the bounding rectangle of its set pixels. The mask tests follow
 * how Bounds grows through SetPixel, WriteRow and SetRun, that clearing a pixel leaves the
 * rectangle as it was, and that Empty resets both pixels and rectangle. Positions outside the mask
 * are dropped on write and read as clear.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/image/Bitmap.h"
#include "platform/image/Mask.h"

using platform::Bgr;
using platform::Bitmap;
using platform::Mask;
using platform::Rect;

TEST(Bitmap, EmptyIsOneWhitePixel) {
  Bitmap b;
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.Height(), 1);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Pixel(0, 0), platform::kWhite);
  // Only the default single pixel counts as empty; a bitmap one pixel wider or taller does not.
  EXPECT_FALSE(Bitmap(2, 1).IsEmpty());
  EXPECT_FALSE(Bitmap(1, 2).IsEmpty());
}

TEST(Bitmap, PixelsAreBlueGreenRedRowsFromTheTop) {
  Bitmap b(3, 2, platform::kBlack);
  b.SetPixel(2, 1, Bgr{1, 2, 3});
  // Pixel (2, 1) starts at byte 3 * 2 = 6 of row 1, blue first, so 1, 2, 3 appear in that order.
  const uint8_t* row = b.ScanLine(1);
  EXPECT_EQ(row[6], 1);
  EXPECT_EQ(row[7], 2);
  EXPECT_EQ(row[8], 3);
  // Three pixels of three bytes give 9 bytes with no padding at the row's end.
  EXPECT_EQ(b.RowBytes(), 9u);
}

TEST(Bitmap, ResizeCentresTheOldContent) {
  // Enlarging 3 x 2 to 8 x 7: offsets (8 - 3) div 2 = 2 and (7 - 2) div 2 = 2.
  Bitmap b(3, 2, Bgr{9, 9, 9});
  b.SetPixel(0, 0, Bgr{1, 1, 1});
  b.Resize(8, 7, Bgr{200, 100, 50});
  ASSERT_EQ(b.Width(), 8);
  ASSERT_EQ(b.Height(), 7);
  // Old (0, 0) moves by the offsets to (2, 2), and old (2, 1) to (4, 3).
  EXPECT_EQ(b.Pixel(2, 2), (Bgr{1, 1, 1}));
  EXPECT_EQ(b.Pixel(4, 3), (Bgr{9, 9, 9}));
  int filled = 0;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x) filled += b.Pixel(x, y) == Bgr{200, 100, 50};
  // 56 pixels minus the 6 copied ones hold the fill, so no old pixel is lost or repeated.
  EXPECT_EQ(filled, 8 * 7 - 3 * 2);
}

TEST(Mask, OutsidePositionsAreIgnoredAndReadAsClear) {
  Mask m(4, 3);
  // The first positions past the left, right and bottom edges.
  m.SetPixel(-1, 0, true);
  m.SetPixel(4, 0, true);
  m.SetPixel(0, 3, true);
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_FALSE(m.GetPixel(-1, 0));
  EXPECT_FALSE(m.GetPixel(0, 100));
}

TEST(Mask, RectangleGrowsWithSetPixelsAndResetsOnEmpty) {
  Mask m(10, 10);
  m.SetPixel(3, 4, true);
  EXPECT_EQ(m.Bounds(), (Rect{3, 4, 3, 4}));
  m.SetPixel(7, 2, true);
  m.SetPixel(1, 8, true);
  EXPECT_EQ(m.Bounds(), (Rect{1, 2, 7, 8}));
  m.SetPixel(5, 5, false);  // clearing never widens
  EXPECT_EQ(m.Bounds(), (Rect{1, 2, 7, 8}));
  EXPECT_TRUE(m.GetPixel(7, 2));
  m.Empty();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_FALSE(m.GetPixel(7, 2));
  // After Empty the rectangle starts again from the first set pixel and does not keep the old
  // corners.
  m.SetPixel(9, 9, true);
  EXPECT_EQ(m.Bounds(), (Rect{9, 9, 9, 9}));
}

TEST(Mask, WriteRowSetsAndClearsAndWidens) {
  Mask m(5, 2);
  // Any nonzero byte sets its pixel, so 7 sets pixel 3; zero bytes clear.
  const uint8_t row[5] = {0, 1, 0, 7, 0};
  m.WriteRow(1, row);
  EXPECT_TRUE(m.GetPixel(1, 1));
  EXPECT_TRUE(m.GetPixel(3, 1));
  EXPECT_FALSE(m.GetPixel(2, 1));
  EXPECT_EQ(m.Bounds(), (Rect{1, 1, 3, 1}));
}

TEST(Mask, WriteRowFindsTheEndsOfTheSetRunAtAnyPlace) {
  // Rows wider than the stretches skipped at once, set pixels next to and
  // inside them.
  struct Case {
    int32_t width;
    std::vector<int32_t> set;
    int32_t left, right;
  };
  // Set pixels at both row ends and on either side of 8, 16 and 32, in widths below, at and above
  // those.
  const Case cases[] = {
      {20, {0}, 0, 0},        {20, {19}, 19, 19},     {20, {7, 8}, 7, 8}, {20, {8, 15}, 8, 15},
      {20, {16, 17}, 16, 17}, {9, {1, 8}, 1, 8},      {8, {7}, 7, 7},     {3, {2}, 2, 2},
      {33, {12, 24}, 12, 24}, {33, {31, 32}, 31, 32},
  };
  for (const Case& c : cases) {
    Mask m(c.width, 3);
    std::vector<uint8_t> row(static_cast<size_t>(c.width), 0);
    for (const int32_t x : c.set) row[static_cast<size_t>(x)] = 1;
    m.WriteRow(2, row.data());
    EXPECT_EQ(m.Bounds(), (Rect{c.left, 2, c.right, 2})) << c.width << " wide, " << c.left;
    // An all-clear row written into another row must leave the rectangle unchanged.
    m.WriteRow(1, std::vector<uint8_t>(static_cast<size_t>(c.width), 0).data());
    EXPECT_EQ(m.Bounds(), (Rect{c.left, 2, c.right, 2})) << "a clear row widens nothing";
  }
}

TEST(Mask, SetRunSetsTheClippedRunAndWidensOnce) {
  struct Case {
    int32_t y, left, right;
    bool widens;
    Rect bounds;  // after the run, starting from pixel (4, 1)
  };
  // Runs crossing the left or right edge are clipped; {3, 6, 20} sets 6..7 and widens to right 7,
  // bottom 3. A run with left above right, rows -1 and 4, and a run starting past the width set
  // nothing.
  const Case cases[] = {
      {2, 1, 3, true, {1, 1, 4, 2}},  {0, -5, 2, true, {0, 0, 4, 1}},
      {3, 6, 20, true, {4, 1, 7, 3}}, {1, 4, 4, true, {4, 1, 4, 1}},
      {2, 3, 2, false, {4, 1, 4, 1}}, {-1, 0, 7, false, {4, 1, 4, 1}},
      {4, 0, 7, false, {4, 1, 4, 1}}, {2, 8, 9, false, {4, 1, 4, 1}},
  };
  for (const Case& c : cases) {
    Mask m(8, 4);
    m.SetPixel(4, 1, true);
    m.SetRun(c.y, c.left, c.right);
    EXPECT_EQ(m.Bounds(), c.bounds) << c.y << ": " << c.left << ".." << c.right;
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        // The right end of 20 needs no clipping here, because x never passes 7.
        const bool inRun = c.widens && y == c.y && x >= c.left && x <= c.right;
        EXPECT_EQ(m.GetPixel(x, y), inRun || (x == 4 && y == 1)) << x << "," << y;
      }
  }
}

TEST(Mask, EmptyClearsEveryPixelWhicheverWayItWasSet) {
  Mask m(7, 6);
  const uint8_t row[7] = {1, 0, 0, 0, 0, 0, 1};
  // Pixels set by WriteRow, by SetPixel, and one set and then cleared must all read clear after
  // Empty.
  m.WriteRow(5, row);
  m.SetPixel(3, 0, true);
  m.SetPixel(2, 2, true);
  m.SetPixel(2, 2, false);
  m.Empty();
  for (int32_t y = 0; y < m.Height(); ++y) {
    for (int32_t x = 0; x < m.Width(); ++x) EXPECT_FALSE(m.GetPixel(x, y)) << x << "," << y;
  }
  // Emptying twice, or a mask never set, is harmless.
  m.Empty();
  Mask fresh(3, 3);
  fresh.Empty();
  EXPECT_TRUE(fresh.IsEmpty());
}
