// The processing run of a sample through the real window: the open buttons,
// the dialog, the order of the files, what a batch resets and leaves alone,
// and a batch that ends with an error.
#include <gtest/gtest.h>

#include <QAction>
#include <QProgressBar>
#include <string>
#include <vector>

#include "app/ResultGrid.h"
#include "app/StatusTextPanel.h"
#include "app/ThumbnailView.h"
#include "app/Unit1.h"
#include "measure/KveltTrace2.h"
#include "tests/app/RecordingDialogs.h"
#include "tests/app/SeedScans.h"
#include "tests/platform/TempFolder.h"

namespace {

using KveltTrace2::Traces;

struct Sample {
  QAction* const TForm1::*Button;
  TThumbnailView* const TForm1::*View;
  TResultGrid* const TForm1::*Grid;
};
const Sample kSamples[] = {{&TForm1::BtnOpen, &TForm1::Thumbs, &TForm1::Grid1},
                           {&TForm1::BtnOpen2, &TForm1::Thumbs2, &TForm1::Grid2},
                           {&TForm1::BtnOpen3, &TForm1::Thumbs3, &TForm1::Grid3}};

class ProcessSampleTest : public ::testing::Test {
 protected:
  void SetUp() override { Traces.clear(); }
  void TearDown() override { Traces.clear(); }

  // A scan of `seeds` seeds in a row, written as `name` in the folder.
  std::string Scan(const std::string& name, int seeds) {
    const std::string path = folder_.File(name);
    seedscan::WriteBmp(path, seedscan::SeedsInARow(seeds));
    return path;
  }

  // Puts a row into every grid and a picture into every view, standing for
  // the results of earlier batches.
  void FillEverySample() {
    for (const Sample& sample : kSamples) {
      TResultGrid* grid = form_.*sample.Grid;
      grid->SetCell(1, grid->AddRow(), QStringLiteral("8,5"));
      TThumbnailView* view = form_.*sample.View;
      view->SetPicture(view->AppendImage(), platform::Bitmap(5, 5));
    }
  }

  void Open(QAction* button, const std::vector<std::string>& files) {
    QStringList names;
    for (const std::string& file : files) names.push_back(QString::fromStdString(file));
    dialogs_.FilesToOpen.push_back(names);
    button->trigger();
  }

  // The window is idle: buttons enabled, status empty, bar at 0, working
  // view empty, the sample's view with its scroll bars and marked selection.
  void ExpectIdle(const TThumbnailView* view) {
    for (const QAction* button : {form_.BtnOpen, form_.BtnOpen2, form_.BtnOpen3, form_.BtnSave}) {
      EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    }
    EXPECT_FALSE(form_.Busy());
    EXPECT_TRUE(form_.StatusBar1Panel1->Text().isEmpty());
    EXPECT_EQ(form_.ProgressBar1->value(), 0);
    EXPECT_TRUE(form_.Image1.IsEmpty());
    EXPECT_EQ(view->ScrollBars(), TThumbnailView::TScrollBars::Both);
    EXPECT_TRUE(view->VisibleSelection());
  }

  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (const KveltTrace2::TTraceInfo& trace : Traces) names.push_back(trace.FileName);
    return names;
  }

  TempFolder folder_;
  TForm1 form_;
  TRecordingDialogs dialogs_;
};

TEST_F(ProcessSampleTest, ACancelledDialogChangesNothing) {
  FillEverySample();
  Traces.resize(2);
  Traces[0].FileName = "earlier.bmp";
  KveltTrace2::MinObjectSize = 7;
  KveltTrace2::MaxObjectSize = 9;
  form_.Thumbs->SetScrollBars(TThumbnailView::TScrollBars::None);

  form_.BtnOpen->trigger();  // nothing queued: the dialog is cancelled

  EXPECT_EQ(Traces.size(), 2u);
  EXPECT_EQ(Traces[0].FileName, "earlier.bmp");
  EXPECT_EQ(KveltTrace2::MinObjectSize, 7);
  EXPECT_EQ(KveltTrace2::MaxObjectSize, 9);
  EXPECT_EQ(form_.Grid1->RowCount(), 1);
  EXPECT_EQ(form_.Thumbs->ImageCount(), 1);
  EXPECT_EQ(form_.Thumbs->ScrollBars(), TThumbnailView::TScrollBars::None);
  EXPECT_TRUE(form_.BtnOpen->isEnabled());
  EXPECT_TRUE(dialogs_.Errors.empty());
}

TEST_F(ProcessSampleTest, FilesAreProcessedFromTheLastChosenToTheFirst) {
  const std::string a = Scan("a.bmp", 1);
  const std::string b = Scan("b.bmp", 2);
  const std::string c = Scan("c.bmp", 3);

  // What the window looks like once the batch has started: checked at the
  // batch's first pump of the event queue.
  bool probed = false;
  QMetaObject::invokeMethod(
      &form_,
      [&] {
        probed = true;
        for (const QAction* button :
             {form_.BtnOpen, form_.BtnOpen2, form_.BtnOpen3, form_.BtnSave}) {
          EXPECT_FALSE(button->isEnabled());
        }
        EXPECT_TRUE(form_.Busy());
        EXPECT_EQ(form_.Thumbs->ScrollBars(), TThumbnailView::TScrollBars::None);
        EXPECT_EQ(form_.StatusBar1Panel1->Text(),
                  QString::fromStdString("Открытие изображения " + c));
        EXPECT_EQ(KveltTrace2::MinObjectSize, 50);
        EXPECT_EQ(KveltTrace2::MaxObjectSize, 100000);
      },
      Qt::QueuedConnection);
  Open(form_.BtnOpen, {a, b, c});

  EXPECT_TRUE(probed);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{c, c, c, b, b, a}));
  EXPECT_EQ(form_.Grid1->RowCount(), 6);
  EXPECT_EQ(form_.Thumbs->ImageCount(), 6);
  EXPECT_TRUE(dialogs_.Errors.empty());
  ExpectIdle(form_.Thumbs);
}

TEST_F(ProcessSampleTest, ABatchWithoutObjectsEndsNormally) {
  FillEverySample();
  Open(form_.BtnOpen, {Scan("empty 1.bmp", 0), Scan("empty 2.bmp", 0)});
  EXPECT_TRUE(Traces.empty());
  EXPECT_EQ(form_.Grid1->RowCount(), 0);
  EXPECT_EQ(form_.Thumbs->ImageCount(), 0);
  EXPECT_TRUE(dialogs_.Errors.empty());
  ExpectIdle(form_.Thumbs);
}

TEST_F(ProcessSampleTest, ASampleOfIdenticalSeedsIsShownWhole) {
  // Ten scans of the same seed: every parameter has deviation 0, and no seed
  // is an outlier of the others.
  std::vector<std::string> files;
  for (int i = 0; i < 10; ++i) files.push_back(Scan("same " + std::to_string(i) + ".bmp", 1));
  Open(form_.BtnOpen, files);

  ASSERT_EQ(Traces.size(), 10u);
  for (const KveltTrace2::TTraceInfo& trace : Traces) {
    for (const KveltTrace2::TFactor& factor : trace.Factors) EXPECT_FALSE(factor.Excluded);
  }
  EXPECT_EQ(form_.Grid1->RowCount(), 10);
  EXPECT_EQ(form_.Thumbs->ImageCount(), 10);
  EXPECT_TRUE(dialogs_.Errors.empty());
}

TEST_F(ProcessSampleTest, EachButtonResetsOnlyItsOwnSample) {
  for (size_t k = 0; k < 3; ++k) {
    FillEverySample();
    const std::string file = Scan("sample " + std::to_string(k) + ".bmp", static_cast<int>(k) + 1);
    Open(form_.*kSamples[k].Button, {file});

    // Only this batch's objects, however many the batch before left; its
    // own sheet shows them in place of what it held, the others are kept.
    EXPECT_EQ(FileNames(), std::vector<std::string>(k + 1, file));
    for (size_t other = 0; other < 3; ++other) {
      const int rows = other == k ? static_cast<int>(k) + 1 : 1;
      EXPECT_EQ((form_.*kSamples[other].Grid)->RowCount(), rows) << k << " " << other;
      EXPECT_EQ((form_.*kSamples[other].View)->ImageCount(), rows) << k << " " << other;
      // The next button starts from empty sheets again.
      (form_.*kSamples[other].Grid)->ClearRows();
      (form_.*kSamples[other].View)->Clear();
    }
    ExpectIdle(form_.*kSamples[k].View);
  }
  EXPECT_TRUE(dialogs_.Errors.empty());
}

TEST_F(ProcessSampleTest, AFileThatCannotBeOpenedEndsTheBatchAfterTheCleanUp) {
  FillEverySample();
  const std::string a = Scan("a.bmp", 1);
  const std::string missing = folder_.File("missing.bmp");
  const std::string c = Scan("c.bmp", 2);
  Open(form_.BtnOpen2, {a, missing, c});

  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_EQ(dialogs_.Errors[0],
            QString::fromStdString("Не удалось открыть файл «" + missing + "»: файл не найден."));
  EXPECT_EQ(FileNames(), (std::vector<std::string>{c, c}));
  EXPECT_EQ(form_.Grid2->RowCount(), 0);
  EXPECT_EQ(form_.Thumbs2->ImageCount(), 0);
  EXPECT_EQ(form_.Grid1->RowCount(), 1);
  ExpectIdle(form_.Thumbs2);

  // The window goes on working: the next batch runs.
  Open(form_.BtnOpen2, {a});
  EXPECT_EQ(FileNames(), (std::vector<std::string>{a}));
  EXPECT_EQ(dialogs_.Errors.size(), 1u);
}

TEST_F(ProcessSampleTest, AnImageTooSmallToMeasureEndsTheBatchNamingItsFile) {
  const std::string row = folder_.File("row.bmp");
  seedscan::WriteBmp(row, platform::Bitmap(300, 1));
  Open(form_.BtnOpen3, {row});
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_EQ(dialogs_.Errors[0], QString::fromStdString("Изображение в файле «" + row +
                                                       "» слишком мало: 300 × 1 пикселей, "
                                                       "нужно не менее 2 × 2."));
  ExpectIdle(form_.Thumbs3);
}

}  // namespace
