// The thumbnail view: the scale rule, the thumbnails' data, the drawing of
// pictures and the selection mark, the layout of the cells, centring.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <stdexcept>

#include "app/BitmapImage.h"
#include "app/ThumbnailFit.h"
#include "app/ThumbnailView.h"
#include "platform/image/Resample.h"

namespace {

constexpr platform::Bgr kRed{0, 0, 255};

// The smallest rectangle holding every pixel of `image` that is `colour`.
QRect Extent(const QImage& image, QRgb colour) {
  QRect extent;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == colour) extent |= QRect(x, y, 1, 1);
    }
  }
  return extent;
}

class ThumbnailViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }

  // Appends one thumbnail with a w x h picture of one colour.
  int AppendPicture(int width, int height, platform::Bgr colour = kRed) {
    const int index = view.AppendImage();
    view.SetPicture(index, platform::Bitmap(width, height, colour));
    return index;
  }

  QImage Shown() {
    QCoreApplication::processEvents();
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  TThumbnailView view;
};

}  // namespace

TEST(FitThumbnail, ShrinksLargePicturesKeepingProportionsAndNeverEnlarges) {
  const struct {
    QSize Picture, Cell, Drawn;
  } cases[] = {
      {{50, 60}, {100, 120}, {50, 60}},  // fits: own size
      {{1, 1}, {100, 120}, {1, 1}},
      {{100, 120}, {100, 120}, {100, 120}},  // exactly the cell
      {{300, 90}, {100, 120}, {100, 30}},    // width decides: scale 1/3 gives exactly 100
      {{250, 400}, {100, 120}, {75, 120}},   // height decides: scale 0.3
      {{101, 120}, {100, 120}, {100, 118}},  // 120 x 100 / 101 = 118.8, truncated
      {{100, 121}, {100, 120}, {99, 120}},   // 100 x 120 / 121 = 99.17, truncated
      {{1000, 1}, {100, 120}, {100, 1}},     // 0.1 is raised to 1
      {{1, 1000}, {100, 120}, {1, 120}},
      {{640, 480}, {0, 0}, {1, 1}},   // a cell without room: at least 1 x 1
      {{0, 10}, {100, 120}, {0, 0}},  // no picture
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitThumbnail(c.Picture, c.Cell), c.Drawn)
        << c.Picture.width() << "x" << c.Picture.height();
  }
}

TEST_F(ThumbnailViewTest, AppendedThumbnailsAreSelectedAndKeepTheirData) {
  EXPECT_EQ(view.SelectedIndex(), -1);
  EXPECT_EQ(view.AppendImage(), 0);
  EXPECT_EQ(view.SelectedIndex(), 0);
  EXPECT_EQ(view.AppendImage(), 1);
  EXPECT_EQ(view.SelectedIndex(), 1);
  EXPECT_EQ(view.ImageCount(), 2);

  view.SetIdentifier(0, 17);
  view.SetIdentifier(1, -3);
  view.SetCaption(1, QStringLiteral("8,5 x 4,2"));
  EXPECT_EQ(view.Identifier(0), 17);
  EXPECT_EQ(view.Identifier(1), -3);
  EXPECT_EQ(view.Caption(1), QStringLiteral("8,5 x 4,2"));
  EXPECT_TRUE(view.Caption(0).isEmpty());

  // The view keeps its own copy of the picture, pixel for pixel.
  platform::Bitmap picture(3, 2, platform::kWhite);
  picture.SetPixel(1, 1, platform::Bgr{10, 20, 30});
  view.SetPicture(0, picture);
  picture.SetPixel(1, 1, platform::kBlack);
  const QImage stored = view.Picture(0);
  EXPECT_EQ(stored.size(), QSize(3, 2));
  EXPECT_EQ(stored.pixel(1, 1), qRgb(30, 20, 10));
  EXPECT_EQ(stored.pixel(0, 0), qRgb(255, 255, 255));

  view.Clear();
  EXPECT_EQ(view.ImageCount(), 0);
  EXPECT_EQ(view.SelectedIndex(), -1);
}

TEST_F(ThumbnailViewTest, AnIndexOutsideTheViewIsAnError) {
  view.AppendImage();
  EXPECT_THROW(view.SetIdentifier(1, 0), std::runtime_error);
  EXPECT_THROW(view.Caption(-1), std::runtime_error);
  EXPECT_THROW(view.SetPicture(5, platform::Bitmap()), std::runtime_error);
}

TEST_F(ThumbnailViewTest, SmallPicturesShowAtTheirOwnSizeLargeOnesScaledDown) {
  AppendPicture(20, 10);
  // The first cell lies 10 px from the edges; the picture is centred in it.
  EXPECT_EQ(Extent(Shown(), qRgb(255, 0, 0)), QRect(10 + 40, 10 + 55, 20, 10));

  view.Clear();
  AppendPicture(300, 60);
  EXPECT_EQ(Extent(Shown(), qRgb(255, 0, 0)), QRect(10, 10 + 50, 100, 20));

  // A new cell size applies to the pictures already there.
  view.SetThumbWidth(50);
  EXPECT_EQ(Extent(Shown(), qRgb(255, 0, 0)), QRect(10, 10 + 55, 50, 10));
}

TEST_F(ThumbnailViewTest, LargePicturesAreDrawnScaledDownBicubically) {
  // Fine stripes and gradients, which a filter that skips pixels would alias.
  platform::Bitmap picture(300, 60);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) {
      picture.SetPixel(
          x, y,
          platform::Bgr{static_cast<uint8_t>(x % 2 == 0 ? 0 : 255), static_cast<uint8_t>(y * 4),
                        static_cast<uint8_t>(x * 17 % 256)});
    }
  }
  view.SetVisibleSelection(false);
  view.SetPicture(view.AppendImage(), picture);
  const QImage expected = ToQImage(platform::ResampleBicubic(picture, 100, 20));
  EXPECT_EQ(Shown().copy(QRect(10, 10 + 50, 100, 20)), expected);
  // Drawn again from the kept scaled picture, the same.
  view.viewport()->update();
  EXPECT_EQ(Shown().copy(QRect(10, 10 + 50, 100, 20)), expected);
}

TEST_F(ThumbnailViewTest, TheCaptionStandsCentredBelowThePicture) {
  const int index = AppendPicture(20, 10, platform::kWhite);
  view.SetVisibleSelection(false);
  view.SetCaptionFont(7, Qt::black);
  view.SetCaption(index, QStringLiteral("8,5 x 4,2"));
  EXPECT_EQ(view.CaptionFontSize(), 7);

  const QImage shown = Shown();
  QRect ink;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (qGray(shown.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    }
  }
  const QRect cell = view.visualRect(view.model()->index(index, 0));
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.top(), cell.top() + 120);
  EXPECT_LE(ink.bottom(), cell.bottom());
  EXPECT_NEAR(ink.center().x(), cell.center().x(), 2);
}

TEST_F(ThumbnailViewTest, CellsAreTenPixelsApartInAsManyColumnsAsFit) {
  for (int i = 0; i < 8; ++i) AppendPicture(5, 5);
  QCoreApplication::processEvents();
  const QRect first = view.visualRect(view.model()->index(0, 0));
  const QRect second = view.visualRect(view.model()->index(1, 0));
  EXPECT_EQ(first.topLeft(), QPoint(10, 10));
  EXPECT_EQ(first.width(), 100);
  EXPECT_GT(first.height(), 120);  // the caption's band lies below the picture
  EXPECT_EQ(second.left() - first.right() - 1, 10);
  EXPECT_EQ(second.top(), first.top());

  const int columns = (view.width() - 10) / (10 + 100);
  const QRect wrapped = view.visualRect(view.model()->index(columns, 0));
  EXPECT_EQ(wrapped.left(), 10);
  EXPECT_EQ(wrapped.top() - first.bottom() - 1, 10);
}

TEST_F(ThumbnailViewTest, TheSelectionFrameCanBeHidden) {
  AppendPicture(20, 10);
  const QRgb highlight = view.palette().color(QPalette::Highlight).rgb();
  const QRect cell = view.visualRect(view.model()->index(0, 0));
  // The frame runs round the cell, 1 px outside it.
  const QPoint corners[] = {cell.topLeft() - QPoint(1, 1), cell.bottomRight() + QPoint(1, 1)};
  EXPECT_EQ(Shown().pixel(corners[0]), highlight);
  EXPECT_EQ(Shown().pixel(corners[1]), highlight);
  EXPECT_EQ(Shown().pixel(cell.topLeft()), qRgb(255, 255, 255));

  // Selecting another thumbnail moves the frame.
  AppendPicture(20, 10);
  EXPECT_EQ(Shown().pixel(corners[0]), qRgb(255, 255, 255));
  view.setCurrentIndex(view.model()->index(0, 0));
  EXPECT_EQ(Shown().pixel(corners[1]), highlight);

  view.SetVisibleSelection(false);
  EXPECT_EQ(Shown().pixel(corners[0]), qRgb(255, 255, 255));
  EXPECT_EQ(view.SelectedIndex(), 0);
}

TEST_F(ThumbnailViewTest, ScrollBarsAreOffOrBoth) {
  view.SetScrollBars(TThumbnailView::TScrollBars::None);
  EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  view.SetScrollBars(TThumbnailView::TScrollBars::Both);
  EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);  // nothing to scroll
  EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// The columns are max(1, (width - 10) div (10 + ThumbWidth)) of the visible area: the
// whole view while no scroll bar is shown, the view less the bar once one is. Switching
// the scroll bars on at the end of a pass moves nothing that still fits.
TEST_F(ThumbnailViewTest, ColumnsFillTheVisibleWidth) {
  const int thumb = view.ThumbWidth();
  ASSERT_EQ(thumb, 100);
  const auto columnsShown = [this] {
    view.doItemsLayout();
    const int top = view.visualRect(view.model()->index(0, 0)).top();
    int columns = 0;
    while (columns < view.ImageCount() &&
           view.visualRect(view.model()->index(columns, 0)).top() == top) {
      ++columns;
    }
    return columns;
  };
  const struct {
    int Thumbnails;
    int Height;
    bool Scrolls;  // the pictures are taller than the view at every width
  } fills[] = {{3, 500, false}, {40, 300, true}};
  for (const auto& fill : fills) {
    view.Clear();
    for (int i = 0; i < fill.Thumbnails; ++i) AppendPicture(5, 5);
    for (int width = 100; width <= 480; width += (width >= 330 && width <= 360) ? 1 : 7) {
      SCOPED_TRACE(std::to_string(fill.Thumbnails) + " thumbnails, " + std::to_string(width) +
                   " px");
      view.resize(width, fill.Height);
      view.SetScrollBars(TThumbnailView::TScrollBars::None);
      const int whole = std::max(1, (width - 10) / (10 + thumb));
      ASSERT_EQ(columnsShown(), std::min(whole, fill.Thumbnails));
      const QRect last = view.visualRect(view.model()->index(fill.Thumbnails - 1, 0));

      view.SetScrollBars(TThumbnailView::TScrollBars::Both);
      const int columns = columnsShown();
      EXPECT_EQ(view.verticalScrollBar()->isVisible(), fill.Scrolls);
      const int visible = fill.Scrolls ? width - view.verticalScrollBar()->width() : width;
      EXPECT_EQ(columns, std::min(std::max(1, (visible - 10) / (10 + thumb)), fill.Thumbnails));
      EXPECT_EQ(view.ColumnCount(visible), std::max(1, (visible - 10) / (10 + thumb)));
      if (!fill.Scrolls) {
        EXPECT_TRUE(width < 340 || width > 354 || columns == 3);
        EXPECT_EQ(view.visualRect(view.model()->index(fill.Thumbnails - 1, 0)), last);
      }
    }
  }
}

TEST_F(ThumbnailViewTest, CentringBringsTheSelectedThumbnailToTheMiddle) {
  // Without scroll bars, as while a sample is being built.
  view.SetScrollBars(TThumbnailView::TScrollBars::None);
  for (int i = 0; i < 3000; ++i) AppendPicture(40, 30);
  EXPECT_EQ(view.verticalScrollBar()->value(), 0);  // appending does not scroll
  view.setCurrentIndex(view.model()->index(1500, 0));
  view.CenterSelected();
  QCoreApplication::processEvents();
  const QRect selected = view.visualRect(view.model()->index(view.SelectedIndex(), 0));
  EXPECT_NEAR(selected.center().y(), view.viewport()->height() / 2, 1);
  EXPECT_EQ(Extent(Shown(), qRgb(255, 0, 0)).isEmpty(), false);
}

TEST(BitmapImage, ConvertsBothWaysPixelForPixel) {
  // An odd width: Qt pads its rows, the bitmap does not.
  platform::Bitmap bitmap(5, 3);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      bitmap.SetPixel(x, y, platform::Bgr{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 200});
    }
  }
  const QImage image = ToQImage(bitmap);
  EXPECT_EQ(image.pixel(4, 2), qRgb(200, 2, 4));
  EXPECT_EQ(ToBitmap(image), bitmap);
  EXPECT_EQ(ToBitmap(QImage()).Width(), 0);
}
