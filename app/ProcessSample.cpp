// The processing run of one sample, started by the sheet's open button: the
// window's frame around the file steps of FileSteps.h (dialog, buttons,
// reset, clean-up) and the recognition level with the window's progress bar.
#include <QAction>
#include <QCoreApplication>
#include <QProgressBar>
#include <QStringList>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "app/ErrorBox.h"
#include "app/FileSteps.h"
#include "app/LoaderThread.h"
#include "app/RecognitionLevel.h"
#include "app/RejectOutliers.h"
#include "app/ResultGrid.h"
#include "app/ThumbnailView.h"
#include "app/Unit1.h"
#include "measure/KveltTrace2.h"

uint8_t TForm1::FindRecognitionLevel(const platform::Bitmap& Bitmap, const platform::Rect& Rect,
                                     uint8_t Channel, uint8_t FixedLevel, uint8_t Smoothing) {
  return ::FindRecognitionLevel(Bitmap, Rect, Channel, FixedLevel, Smoothing,
                                [this](int32_t per) { LoaderProgress(per); });
}

FileStepHooks TForm1::BatchHooks() {
  return {.ShowStatus = [](const std::string& text) { ShowStatus(QString::fromStdString(text)); },
          .Progress = [this](int32_t per) { LoaderProgress(per); },
          .FinishWork = [this] { LoaderFinishWork(); },
          .StepDone = {},
          .Loaded = {}};
}

void TForm1::ProcessSample(TThumbnailView* SampleView, TResultGrid* SampleGrid) {
  const QStringList chosen = Dialogs().OpenFiles();
  if (chosen.isEmpty()) return;

  BtnOpen->setEnabled(false);
  BtnOpen2->setEnabled(false);
  BtnOpen3->setEnabled(false);
  BtnSave->setEnabled(false);
  SetBusy(true);
  SetObjectSizeLimits();

  // Runs however the batch ends, and leaves the window idle again.
  const auto cleanUp = [&] {
    Image1.Empty();
    SampleView->SetVisibleSelection(true);
    SampleView->SetScrollBars(TThumbnailView::TScrollBars::Both);
    ProgressBar1->setValue(0);
    ShowStatus(QString());
    BtnOpen->setEnabled(true);
    BtnOpen2->setEnabled(true);
    BtnOpen3->setEnabled(true);
    BtnSave->setEnabled(true);
    SetBusy(false);
  };

  try {
    SampleView->SetScrollBars(TThumbnailView::TScrollBars::None);
    SampleView->Clear();
    KveltTrace2::Traces.clear();
    SampleGrid->ClearRows();

    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(chosen.size()));
    for (const QString& name : chosen) names.push_back(name.toStdString());
    // The last file measured is the last the sample view needs: its image is
    // kept rather than decoded again.
    TLoadedImage last;
    FileStepHooks hooks = BatchHooks();
    hooks.Loaded = [&names, &last](const std::string& name, const platform::Bitmap& image) {
      if (name == names.front()) last = {name, image};
    };
    ProcessImageFiles(names, Image1, hooks);

    QCoreApplication::processEvents();
    RejectOutliers();
    BuildSampleView(SampleView, SampleGrid, &last);
  } catch (...) {
    cleanUp();
    throw;
  }
  cleanUp();
  SampleView->viewport()->update();
}

void TForm1::Button7Click() {
  RunGuarded([this] { ProcessSample(Thumbs, Grid1); });
}

void TForm1::BtnOpen2Click() {
  RunGuarded([this] { ProcessSample(Thumbs2, Grid2); });
}

void TForm1::BtnOpen3Click() {
  RunGuarded([this] { ProcessSample(Thumbs3, Grid3); });
}
