#pragma once
// The main window TForm1 and the routines around it. Three tab sheets, one
// per sample of a specimen, each with its toolbar (the sheet's own open
// button, then the save button, the specimen number, the supplier and the
// date, which are one set shared by the three toolbars), its result grid and
// its thumbnail view; a status bar with the progress bar and the status
// text; the invisible working view Image1.
//
// The components are public fields named as the rest of the program knows
// them; they belong to the window (Qt parent ownership) and live as long as
// it does. The constructor builds the layout, then runs FormCreate. The
// window it made last is Form1 until it is destroyed.
//
// A running batch marks the window busy (SetBusy): a close asked for then is
// put off until the batch has ended, so nothing the batch uses is destroyed
// under it.
#include <QMainWindow>
#include <QString>
#include <cstdint>

#include "app/WorkView.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Geometry.h"

class QAction;
class QProgressBar;
class QStatusBar;
class QTabWidget;
class QToolBar;
class TBarDateCombo;
class TBarEditItem;
class TBarSpinEdit;
class TResultGrid;
class TStatusTextPanel;
class TTaskbarProgress;
struct FileStepHooks;
struct TLoadedImage;
class TThumbnailView;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The creation handler: binds the progress events of KveltMean, KveltImage,
  // KveltColors and KveltTrace2 to LoaderProgress.
  void FormCreate();
  // Sets the progress bar to `per` clamped to 0..100 (an unchanged position
  // is not redrawn), then processes every pending event if the last pump
  // (BatchPump) was 10 ms or more ago. Safe for any value.
  void LoaderProgress(int32_t per);
  // Sets the progress bar to 0.
  void LoaderFinishWork();
  // The hooks the file steps of a batch report through: the status bar, the
  // progress bar and the batch's pump (no Loaded hook).
  FileStepHooks BatchHooks();
  // The save button: asks for a file name and writes the results workbook of
  // what the grids and the toolbar show (cancelled: nothing happens). Throws
  // when a grid text is not a number or the file cannot be written; the file
  // is then left as it was.
  void BitBtn2Click();

  // Fills the sample's thumbnail view and grid from Traces, after the
  // outlier rejection: one thumbnail and one row per object shown, the files
  // loaded again into Image1 (see SampleView.h); a file whose image is in
  // `kept` is taken from there instead (the image is moved out).
  void BuildSampleView(TThumbnailView* SampleView, TResultGrid* SampleGrid,
                       TLoadedImage* kept = nullptr);
  // The recognition level of `Rect` of `Bitmap` (app/RecognitionLevel.h),
  // moving ProgressBar1 after every row and pumping the event queue.
  uint8_t FindRecognitionLevel(const platform::Bitmap& Bitmap, const platform::Rect& Rect,
                               uint8_t Channel, uint8_t FixedLevel, uint8_t Smoothing);
  // The processing run of one sample (ProcessSample.cpp): the open dialog,
  // every chosen file measured into KveltTrace2::Traces, the outliers flagged,
  // the sample's view and grid rebuilt. An error ends the batch after its
  // clean-up and is raised on to the caller.
  void ProcessSample(TThumbnailView* SampleView, TResultGrid* SampleGrid);
  // The open buttons of samples 1, 2 and 3; an error is shown in the error box.
  void Button7Click();
  void BtnOpen2Click();
  void BtnOpen3Click();

  bool Busy() const { return busy_; }
  // Marks a batch as running or ended. Ending it carries out a close asked
  // for meanwhile, once control is back in the event loop.
  void SetBusy(bool busy);

  QTabWidget* const cxPageControl1;
  QWidget* const cxTabSheet1;
  QWidget* const cxTabSheet2;
  QWidget* const cxTabSheet3;
  QToolBar* const dxBarManager1Bar2;  // toolbar of sheet 1
  QToolBar* const dxBarManager1Bar3;  // toolbar of sheet 2
  QToolBar* const dxBarManager1Bar4;  // toolbar of sheet 3
  QAction* const BtnOpen;
  QAction* const BtnOpen2;
  QAction* const BtnOpen3;
  QAction* const BtnSave;
  TBarSpinEdit* const BtnNum;
  TBarEditItem* const BtnPost;
  TBarDateCombo* const BtnDate;
  TResultGrid* const Grid1;
  TResultGrid* const Grid2;
  TResultGrid* const Grid3;
  TThumbnailView* const Thumbs;
  TThumbnailView* const Thumbs2;
  TThumbnailView* const Thumbs3;
  QStatusBar* const StatusBar1;
  QProgressBar* const ProgressBar1;
  TStatusTextPanel* const StatusBar1Panel1;  // the status text
  TTaskbarProgress* const dxTaskbarProgress1;
  TWorkView Image1;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildSheet(QWidget* sheet, QToolBar* toolbar, QAction* openButton, TResultGrid* grid,
                  TThumbnailView* view);
  void BuildStatusBar();
  // Sets the progress bar's value and leaves its repaint to the next pump:
  // QProgressBar repaints at once whenever its text changes.
  void SetProgressValue(int value);

  bool busy_ = false;
  bool closePending_ = false;
};

// Shows `StatusText` in the status bar of Form1 (an empty text clears it),
// then processes every pending event if the last pump (BatchPump) was 10 ms or
// more ago.
void ShowStatus(const QString& StatusText);

// The application's main window.
extern TForm1* Form1;
