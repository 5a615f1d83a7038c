/*
 * Checks CropToContent: a pixel is content when any of its bytes differs from the background
 * colour by more than the tolerance. The bitmap is cut to the inclusive rectangle around all
 * content, and a bitmap without content is left as it was.
 */
#include <gtest/gtest.h>

#include "platform/image/Bitmap.h"
#include "platform/image/CropToContent.h"

using platform::Bgr;
using platform::Bitmap;
using platform::kWhite;

TEST(CropToContent, ToleranceOneAgainstWhiteKeepsBytesBelow254) {
  struct Case {
    uint8_t value;
    bool kept;
  };
  // 253 is 2 below white, over tolerance 1; 254 is within it.
  const Case cases[] = {{253, true}, {254, false}, {255, false}, {0, true}};
  for (const Case& c : cases) {
    // Only one byte of one pixel differs from white; each byte in turn.
    for (int byte = 0; byte < 3; ++byte) {
      Bitmap b(9, 7);
      // Byte 5 * 3 + byte of row 4 is one channel of pixel (5, 4).
      b.ScanLine(4)[5 * 3 + byte] = c.value;
      const Bitmap before = b;
      platform::CropToContent(b, 1, kWhite);
      if (c.kept) {
        ASSERT_EQ(b.Width(), 1) << int{c.value};
        ASSERT_EQ(b.Height(), 1);
        EXPECT_EQ(b.ScanLine(0)[byte], c.value);
      } else {
        // No content: the image is left as it was.
        EXPECT_EQ(b, before) << int{c.value};
      }
    }
  }
}

TEST(CropToContent, CutsToTheInclusiveRectangleOfAllContent) {
  Bitmap b(20, 12);
  b.SetPixel(4, 9, Bgr{0, 0, 0});     // lowest and leftmost
  b.SetPixel(15, 2, Bgr{200, 0, 0});  // topmost and rightmost
  b.SetPixel(10, 5, Bgr{250, 250, 250});
  b.SetPixel(17, 11, Bgr{254, 254, 254});  // within tolerance: not content
  platform::CropToContent(b, 1, kWhite);
  // From x 4..15 and y 2..9: 12 by 8.
  ASSERT_EQ(b.Width(), 15 - 4 + 1);
  ASSERT_EQ(b.Height(), 9 - 2 + 1);
  // Old (4, 9) moves to (0, 7) after removing 4 columns and 2 rows.
  EXPECT_EQ(b.Pixel(0, 7), (Bgr{0, 0, 0}));
  EXPECT_EQ(b.Pixel(11, 0), (Bgr{200, 0, 0}));
  EXPECT_EQ(b.Pixel(6, 3), (Bgr{250, 250, 250}));
  EXPECT_EQ(b.Pixel(0, 0), kWhite);
}

TEST(CropToContent, OtherColoursAndTolerances) {
  const Bgr green{10, 200, 10};
  Bitmap b(6, 5, green);
  b.SetPixel(1, 1, Bgr{10, 195, 10});  // differs by 5 in one byte
  b.SetPixel(3, 2, Bgr{13, 200, 7});   // differs by 3 in two bytes
  Bitmap tolerant = b;
  platform::CropToContent(tolerant, 4, green);
  EXPECT_EQ(tolerant.Width(), 1);
  EXPECT_EQ(tolerant.Height(), 1);
  EXPECT_EQ(tolerant.Pixel(0, 0), (Bgr{10, 195, 10}));

  // With tolerance 0 both pixels are content: x 1..3 and y 1..2 give 3 by 2.
  platform::CropToContent(b, 0, green);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
}

TEST(CropToContent, ContentTouchingEveryEdgeAndTinyImages) {
  Bitmap full(5, 4, Bgr{0, 0, 0});
  platform::CropToContent(full, 1, kWhite);
  // Content reaching every edge leaves the bitmap unchanged.
  EXPECT_EQ(full, Bitmap(5, 4, Bgr{0, 0, 0}));

  Bitmap one(1, 1, Bgr{0, 0, 0});
  platform::CropToContent(one, 1, kWhite);
  EXPECT_EQ(one, Bitmap(1, 1, Bgr{0, 0, 0}));

  Bitmap row(7, 1);
  row.SetPixel(2, 0, Bgr{0, 0, 0});
  row.SetPixel(4, 0, Bgr{1, 1, 1});
  // Pixels 2 and 4 are content, (1, 1, 1) being 254 below white, so columns 2..4 remain.
  platform::CropToContent(row, 1, kWhite);
  EXPECT_EQ(row.Width(), 3);
  EXPECT_EQ(row.Height(), 1);

  // A zero-width bitmap has no content, so its height of 3 is kept.
  Bitmap none(0, 3);
  platform::CropToContent(none, 1, kWhite);
  EXPECT_EQ(none.Width(), 0);
  EXPECT_EQ(none.Height(), 3);
}
