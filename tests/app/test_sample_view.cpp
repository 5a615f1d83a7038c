// The sample view: which objects are shown, the cell size, the millimetres,
// and the pass over Traces that fills a thumbnail view and a grid.
#include <gtest/gtest.h>

#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <stdexcept>

#include "RecordingDialogs.h"
#include "SampleImages.h"
#include "app/BitmapImage.h"
#include "app/DecimalText.h"
#include "app/LoaderThread.h"
#include "app/ResultGrid.h"
#include "app/SampleView.h"
#include "app/StatusTextPanel.h"
#include "app/ThumbnailView.h"
#include "app/Unit1.h"
#include "measure/KveltTrace2.h"
#include "platform/image/Flip.h"
#include "platform/image/ImageFile.h"
#include "platform/rtl/NumberText.h"

using KveltTrace2::Traces;
using KveltTrace2::TTraceInfo;

namespace {

// An object of length L and width W whose first `flags` parameters are flagged.
TTraceInfo Object(double length, double width, int flags = 0) {
  TTraceInfo object;
  object.Factors[0].Value = length;
  object.Factors[1].Value = width;
  for (int k = 0; k < flags; ++k) object.Factors[static_cast<size_t>(k)].Excluded = true;
  return object;
}

// The smallest rectangle of the pixels darker than the crop's white.
QRect Ink(const QImage& picture) {
  QRect ink;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (qGray(picture.pixel(x, y)) < 254) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// Dialogs that also note the status text each message box appeared under.
class TStatusNotingDialogs : public TRecordingDialogs {
 public:
  void ShowMessage(const QString& text) override {
    TRecordingDialogs::ShowMessage(text);
    StatusTexts.push_back(Form1->StatusBar1Panel1->Text());
  }
  std::vector<QString> StatusTexts;
};

class SampleViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    Traces.clear();
  }
  void TearDown() override { Traces.clear(); }

  QString Path(const QString& name) const { return folder.filePath(name); }

  // A file of three seeds lying flat, 60 x 20, 40 x 14 and 50 x 16 pixels,
  // of the colour red 200, green 120, blue 40.
  QString ThreeSeeds(const QString& name) {
    QImage picture = BlackPicture(300, 100);
    const QColor colour(200, 120, 40);
    DrawSeed(picture, 50, 50, 30, 10, 0, colour);
    DrawSeed(picture, 140, 50, 20, 7, 0, colour);
    DrawSeed(picture, 230, 50, 25, 8, 0, colour);
    WritePicture(picture, Path(name));
    return Path(name);
  }

  void Build() { form.BuildSampleView(form.Thumbs, form.Grid1); }

  QTemporaryDir folder;
  TStatusNotingDialogs dialogs;
  TForm1 form;
};

}  // namespace

TEST(SampleView, ShowsObjectsWithAtMostTenFlagsAmongParameters0To17) {
  EXPECT_TRUE(IsShownObject(Object(10, 5, 0)));
  EXPECT_TRUE(IsShownObject(Object(10, 5, 10)));
  EXPECT_FALSE(IsShownObject(Object(10, 5, 11)));
  EXPECT_FALSE(IsShownObject(Object(10, 5, 18)));
  // Parameter 18 never counts.
  TTraceInfo tenAnd18 = Object(10, 5, 10);
  tenAnd18.Factors[18].Excluded = true;
  EXPECT_TRUE(IsShownObject(tenAnd18));
  // Which ten does not matter.
  TTraceInfo lastTen = Object(10, 5);
  for (size_t k = 8; k <= 17; ++k) lastTen.Factors[k].Excluded = true;
  EXPECT_TRUE(IsShownObject(lastTen));
  lastTen.Factors[0].Excluded = true;
  EXPECT_FALSE(IsShownObject(lastTen));
}

TEST(SampleView, MillimetresAt300DpiRoundedToOneDecimal) {
  const struct {
    double Pixels;
    const char* Text;  // under a comma
  } cases[] = {
      {50, "4,2"},                   // 4.2333
      {100, "8,5"},                  // 8.4667
      {118.11, "10"},                // 10.0000: a whole number has no separator
      {std::sqrt(16121.0), "10,7"},  // exactly 10.75 as a single: the half goes down
      {0, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::rtl::FloatToText(SeedMillimetres(c.Pixels), ','), c.Text) << c.Pixels;
  }
  EXPECT_NEAR(SeedMillimetres(100), 8.5, 1e-15);
}

TEST(SampleView, TheCellFitsTheObjectsWhoseLengthIsNotFlagged) {
  KveltTrace2::TTraces objects;
  objects.push_back(Object(40.4, 12.6));
  objects.push_back(Object(90, 70, 1));  // length flagged: left out of both maxima
  TTraceInfo hidden = Object(44.5, 11);  // hidden, yet counted; 44.5 goes to 44
  for (size_t k = 6; k <= 17; ++k) hidden.Factors[k].Excluded = true;
  objects.push_back(hidden);
  TTraceInfo widthFlagged = Object(30, 15.5);
  widthFlagged.Factors[1].Excluded = true;  // the width's flag is not consulted
  objects.push_back(widthFlagged);
  const TThumbnailCell cell = ThumbnailCell(objects);
  EXPECT_EQ(cell.Width, 44);
  EXPECT_EQ(cell.Height, 16);  // 15.5 goes to the even 16

  objects.push_back(Object(45.5, 1));  // ties to even: 46
  EXPECT_EQ(ThumbnailCell(objects).Width, 46);

  const TThumbnailCell none = ThumbnailCell({Object(50, 20, 1)});
  EXPECT_EQ(none.Width, 0);
  EXPECT_EQ(none.Height, 0);
}

TEST_F(SampleViewTest, ThumbnailsAndRowsFollowTraces) {
  TraceFile(ThreeSeeds(QStringLiteral("a.png")));
  ASSERT_EQ(Traces.size(), 3u);
  Build();

  EXPECT_TRUE(dialogs.Messages.empty());
  ASSERT_EQ(form.Thumbs->ImageCount(), 3);
  ASSERT_EQ(form.Grid1->RowCount(), 3);
  const TThumbnailCell cell = ThumbnailCell(Traces);
  EXPECT_EQ(form.Thumbs->ThumbWidth(), cell.Width);
  EXPECT_EQ(form.Thumbs->ThumbHeight(), cell.Height);
  EXPECT_FALSE(form.Thumbs->VisibleSelection());
  EXPECT_EQ(form.Thumbs->CaptionFontSize(), 7);
  EXPECT_EQ(form.Thumbs->CaptionColor(), QColor(Qt::black));
  EXPECT_EQ(form.Thumbs->SelectedIndex(), 2);
  for (int r = 0; r < 3; ++r) {
    const TTraceInfo& object = Traces[static_cast<size_t>(r)];
    EXPECT_EQ(form.Thumbs->Identifier(r), r);
    const QString length = FloatToUserText(SeedMillimetres(object.Factors[0].Value));
    const QString width = FloatToUserText(SeedMillimetres(object.Factors[1].Value));
    EXPECT_EQ(form.Grid1->Cell(1, r), length);
    EXPECT_EQ(form.Grid1->Cell(2, r), width);
    EXPECT_EQ(form.Thumbs->Caption(r), length + QStringLiteral(" x ") + width);
    EXPECT_NEAR(form.Grid1->CellFloat(1, r), SeedMillimetres(object.Factors[0].Value), 1e-12);
  }
  // The seeds are bright on black: their thumbnails are negative and grey on
  // white. Negative: red 55, green 135, blue 215; grey: (21 x 55 + 71 x 135 +
  // 8 x 215) div 100 = 124.
  const QImage picture = form.Thumbs->Picture(0);
  EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
  const QRgb middle = picture.pixel(picture.width() / 2, picture.height() / 2);
  EXPECT_EQ(qRed(middle), qBlue(middle));
  EXPECT_NEAR(qRed(middle), 124, 1);
  EXPECT_EQ(form.ProgressBar1->value(), 100);  // the last of three objects: 2 x 50
}

TEST_F(SampleViewTest, FlaggedObjectsAreLeftOutWithoutAGap) {
  TraceFile(ThreeSeeds(QStringLiteral("a.png")));
  ASSERT_EQ(Traces.size(), 3u);
  // Ten flags and parameter 18 shown; eleven hidden.
  for (size_t k = 0; k < 10; ++k) Traces[0].Factors[k].Excluded = true;
  Traces[0].Factors[18].Excluded = true;
  for (size_t k = 7; k < 18; ++k) Traces[1].Factors[k].Excluded = true;
  Build();
  ASSERT_EQ(form.Thumbs->ImageCount(), 2);
  ASSERT_EQ(form.Grid1->RowCount(), 2);
  EXPECT_EQ(form.Thumbs->Identifier(0), 0);
  EXPECT_EQ(form.Thumbs->Identifier(1), 2);
  EXPECT_EQ(form.Grid1->Cell(0, 1), QStringLiteral("2"));
  EXPECT_EQ(form.Grid1->Cell(1, 1), FloatToUserText(SeedMillimetres(Traces[2].Factors[0].Value)));
  // The cell ignores object 0, whose length is flagged: object 2 is 50 px long.
  EXPECT_EQ(form.Thumbs->ThumbWidth(), ThumbnailCell(Traces).Width);
  EXPECT_LT(form.Thumbs->ThumbWidth(), std::lround(Traces[0].Factors[0].Value));
}

TEST_F(SampleViewTest, AnOrientationBelowOneMirrorsThePictureTopToBottom) {
  // A seed with a bright upper half and a dimmer lower half.
  QImage picture = BlackPicture(120, 60);
  DrawSeed(picture, 60, 30, 30, 12, 0, QColor(120, 120, 120));
  DrawSeed(picture, 60, 24, 28, 6, 0, QColor(240, 240, 240));
  WritePicture(picture, Path(QStringLiteral("half.png")));
  TraceFile(Path(QStringLiteral("half.png")));
  ASSERT_EQ(Traces.size(), 1u);
  Traces.push_back(Traces[0]);
  Traces.push_back(Traces[0]);
  Traces[0].Factors[18].Value = 1.0;
  Traces[1].Factors[18].Value = 0.999;
  Traces[2].Factors[18].Value = 1.5;
  Build();
  ASSERT_EQ(form.Thumbs->ImageCount(), 3);
  const QImage upright = form.Thumbs->Picture(0);
  EXPECT_EQ(form.Thumbs->Picture(2), upright);
  platform::Bitmap mirrored = ToBitmap(upright);
  platform::FlipVertical(mirrored);
  EXPECT_EQ(ToBitmap(form.Thumbs->Picture(1)), mirrored);
  EXPECT_NE(form.Thumbs->Picture(1), upright);
}

TEST_F(SampleViewTest, AFileThatFailsGivesOneMessageAndTheNextFilesRowsFollow) {
  const QString good = ThreeSeeds(QStringLiteral("good.png"));
  TraceFile(good);
  ASSERT_EQ(Traces.size(), 3u);
  const KveltTrace2::TTraces seeds = Traces;
  const auto copiesFrom = [&](const QString& file, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      Traces.push_back(seeds[i]);
      Traces.back().FileName = file.toStdString();
    }
  };
  const QString missing = Path(QStringLiteral("missing.png"));
  const QString broken = Path(QStringLiteral("broken.png"));
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n not really");
  }
  ASSERT_TRUE(QFile::copy(good, Path(QStringLiteral("copy.png"))));
  // missing (2), good (3, the middle one hidden), broken (1), copy (2)
  Traces.clear();
  copiesFrom(missing, 2);
  copiesFrom(good, 3);
  for (size_t k = 0; k < 11; ++k) Traces[3].Factors[k].Excluded = true;
  copiesFrom(broken, 1);
  copiesFrom(Path(QStringLiteral("copy.png")), 2);

  const auto loadError = [](const QString& file) {
    try {
      platform::LoadImageFile(file.toStdString());
    } catch (const std::exception& error) {
      return QString::fromUtf8(error.what());
    }
    return QString();
  };
  Build();

  ASSERT_EQ(dialogs.Messages.size(), 2u);
  EXPECT_EQ(dialogs.Messages[0], missing + u' ' + loadError(missing));
  EXPECT_EQ(dialogs.Messages[1], broken + u' ' + loadError(broken));
  EXPECT_TRUE(dialogs.Errors.empty());
  // The count of thumbnails: 0 while the first object is handled, and the
  // hidden object did not add to it.
  EXPECT_EQ(dialogs.StatusTexts[0], QStringLiteral("Найдено объектов: 0"));
  EXPECT_EQ(dialogs.StatusTexts[1], QStringLiteral("Найдено объектов: 2"));

  const int32_t shown[] = {2, 4, 6, 7};
  ASSERT_EQ(form.Thumbs->ImageCount(), 4);
  ASSERT_EQ(form.Grid1->RowCount(), 4);
  for (int r = 0; r < 4; ++r) {
    const TTraceInfo& object = Traces[static_cast<size_t>(shown[r])];
    EXPECT_EQ(form.Thumbs->Identifier(r), shown[r]);
    EXPECT_EQ(form.Grid1->Cell(0, r), QString::number(r + 1));
    EXPECT_EQ(form.Grid1->Cell(1, r), FloatToUserText(SeedMillimetres(object.Factors[0].Value)));
  }
  // The same seed from the two files of one picture looks the same.
  EXPECT_EQ(form.Thumbs->Picture(2), form.Thumbs->Picture(0));
}

// The image the measuring pass kept of its last file is used for that file,
// however the file has changed since, and the files before it are loaded.
TEST_F(SampleViewTest, AKeptImageStandsForItsFileAndTheOthersAreLoaded) {
  const QString first = ThreeSeeds(QStringLiteral("first.png"));
  const QString last = Path(QStringLiteral("last.png"));
  ASSERT_TRUE(QFile::copy(first, last));
  TraceFile(first);
  const size_t seeds = Traces.size();
  for (size_t i = 0; i < seeds; ++i) {
    Traces.push_back(Traces[i]);
    Traces.back().FileName = last.toStdString();
  }
  Build();
  std::vector<QImage> loaded;
  for (int r = 0; r < form.Thumbs->ImageCount(); ++r) loaded.push_back(form.Thumbs->Picture(r));

  TLoadedImage kept{last.toStdString(), platform::LoadImageFile(last.toStdString())};
  ASSERT_TRUE(QFile::remove(last));
  form.Thumbs->Clear();
  form.Grid1->ClearRows();
  form.BuildSampleView(form.Thumbs, form.Grid1, &kept);

  EXPECT_TRUE(dialogs.Messages.empty());
  EXPECT_TRUE(kept.Path.empty());
  ASSERT_EQ(form.Thumbs->ImageCount(), static_cast<int>(loaded.size()));
  for (int r = 0; r < form.Thumbs->ImageCount(); ++r) {
    EXPECT_EQ(form.Thumbs->Picture(r), loaded[static_cast<size_t>(r)]) << r;
  }
}

TEST_F(SampleViewTest, ProgressPerShownObjectAndASingleObjectShowsZero) {
  QImage picture = BlackPicture(100, 60);
  DrawSeed(picture, 50, 30, 25, 9, 0);
  WritePicture(picture, Path(QStringLiteral("one.png")));
  TraceFile(Path(QStringLiteral("one.png")));
  ASSERT_EQ(Traces.size(), 1u);
  Build();
  EXPECT_EQ(form.Thumbs->ImageCount(), 1);
  EXPECT_EQ(form.ProgressBar1->value(), 0);

  // Ten objects: the step 100 / 9 lies just below 11.11..., so the last shows 99.
  Traces.resize(10, Traces[0]);
  std::vector<int> positions;
  QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged,
                   [&positions](int value) { positions.push_back(value); });
  form.Thumbs->Clear();
  form.Grid1->ClearRows();
  Build();
  EXPECT_EQ(form.Thumbs->ImageCount(), 10);
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back(), 99);
}

TEST_F(SampleViewTest, NoObjectsGiveAnEmptyCellAndNothingElse) {
  Build();
  EXPECT_EQ(form.Thumbs->ThumbWidth(), 0);
  EXPECT_EQ(form.Thumbs->ThumbHeight(), 0);
  EXPECT_EQ(form.Thumbs->ImageCount(), 0);
  EXPECT_EQ(form.Grid1->RowCount(), 0);
  EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(SampleViewTest, EverySeedShowsWithItsLongestChordAcross) {
  // Seeds 60 x 20 at known angles.
  QImage picture = BlackPicture(640, 400);
  const double angles[] = {0, 17, 30, 45, 60, 90, 105, 135, 150, -20};
  for (int i = 0; i < 10; ++i) {
    DrawSeed(picture, 70 + (i % 5) * 125, 90 + (i / 5) * 140, 30, 10, angles[i]);
  }
  WritePicture(picture, Path(QStringLiteral("angles.png")));
  TraceFile(Path(QStringLiteral("angles.png")));
  ASSERT_EQ(Traces.size(), 10u);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Build();
  ASSERT_EQ(form.Thumbs->ImageCount(), 10);
  for (int r = 0; r < 10; ++r) {
    const TTraceInfo& object = Traces[static_cast<size_t>(r)];
    const QImage seed = form.Thumbs->Picture(r);
    const QRect ink = Ink(seed);
    EXPECT_EQ(ink, seed.rect()) << r;  // cropped to its content
    EXPECT_GT(seed.width(), 2 * seed.height()) << r;
    EXPECT_NEAR(seed.width(), object.Factors[0].Value, 2.0) << r;
    // Turned any other way the 60 x 20 ellipse would stand taller than it
    // is across; the width parameter counts a pixel more on each side.
    EXPECT_NEAR(seed.height(), 21, 2) << r;
  }
}
