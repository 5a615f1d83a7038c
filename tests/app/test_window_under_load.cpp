// The window under load: a long batch, an operator who goes on working while
// it runs (tabs, toolbar fields, open buttons, the close button), and saves of
// the same samples that must give the same workbook every time.
//
// What the operator does during a batch is done from inside the batch: a
// probe re-posts itself to the event queue, so it runs once at every pump of
// the queue the batch makes (progress and status updates), and acts when the
// status bar names the file it waits for.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/BarDateCombo.h"
#include "app/BarEditItem.h"
#include "app/BarSpinEdit.h"
#include "app/ResultGrid.h"
#include "app/SampleView.h"
#include "app/StatusTextPanel.h"
#include "app/ThumbnailView.h"
#include "app/Unit1.h"
#include "measure/KveltTrace2.h"
#include "tests/app/PumpClock.h"
#include "tests/app/RecordingDialogs.h"
#include "tests/app/SeedScans.h"
#include "tests/platform/TempFolder.h"

namespace {

using KveltTrace2::Traces;

// Seeds drawn in scan `index` of a batch: 1 to 4, so that files differ.
int SeedsOf(int index) {
  return 1 + index % 4;
}

// Writes `count` scans "scan NN.bmp" into `folder`; their full names in order.
QStringList WriteScans(const TempFolder& folder, int count, const std::string& prefix = "scan") {
  QStringList names;
  for (int i = 0; i < count; ++i) {
    const std::string path =
        folder.File(prefix + " " + (i < 10 ? "0" : "") + std::to_string(i) + ".bmp");
    seedscan::WriteBmp(path, seedscan::SeedsInARow(SeedsOf(i)));
    names.push_back(QString::fromStdString(path));
  }
  return names;
}

// Runs `step` at every pump of the event queue until it returns true or
// `form` is gone. Each run posts the next one, which Qt delivers at the
// following pump, not within the same one.
void AtEveryPump(QObject* form, std::function<bool()> step) {
  QMetaObject::invokeMethod(
      form,
      [form, step] {
        if (!step()) AtEveryPump(form, step);
      },
      Qt::QueuedConnection);
}

// `action` once the status bar says the batch is opening `file`.
void WhenOpening(TForm1& form, const QString& file, std::function<void()> action) {
  const QString status = QStringLiteral("Открытие изображения ") + file;
  AtEveryPump(&form, [&form, status, action] {
    if (form.StatusBar1Panel1->Text() != status) return false;
    action();
    return true;
  });
}

// The field of type Field in the toolbar's item `action`.
template <class Field>
Field* FieldOf(QToolBar* toolbar, QAction* action) {
  QWidget* item = toolbar->widgetForAction(action);
  return item == nullptr ? nullptr : item->findChild<Field*>();
}

std::vector<QToolBar*> Toolbars(const TForm1& form) {
  return {form.dxBarManager1Bar2, form.dxBarManager1Bar3, form.dxBarManager1Bar4};
}

class WindowUnderLoad : public ::testing::Test {
 protected:
  void SetUp() override { Traces.clear(); }
  void TearDown() override { Traces.clear(); }

  // Clicks `button` with `files` chosen in the open dialog.
  void Open(QAction* button, const QStringList& files) {
    dialogs_.FilesToOpen.push_back(files);
    button->trigger();
  }

  // Objects found per file name.
  static std::map<std::string, int> ObjectsPerFile() {
    std::map<std::string, int> count;
    for (const KveltTrace2::TTraceInfo& trace : Traces) ++count[trace.FileName];
    return count;
  }

  // The batch of `files` (made by WriteScans) found every seed of every file,
  // and the sheet shows one row and one thumbnail per shown object.
  static void ExpectAllFound(const QStringList& files, const TResultGrid* grid,
                             const TThumbnailView* view) {
    std::map<std::string, int> expected;
    for (int i = 0; i < files.size(); ++i) expected[files[i].toStdString()] = SeedsOf(i);
    EXPECT_EQ(ObjectsPerFile(), expected);
    int shown = 0;
    for (const KveltTrace2::TTraceInfo& trace : Traces) shown += IsShownObject(trace) ? 1 : 0;
    EXPECT_GT(shown, 0);
    EXPECT_EQ(grid->RowCount(), shown);
    EXPECT_EQ(view->ImageCount(), shown);
  }

  // Buttons enabled again, not busy, status empty, bar at 0.
  static void ExpectIdle(const TForm1& form) {
    for (const QAction* button : {form.BtnOpen, form.BtnOpen2, form.BtnOpen3, form.BtnSave}) {
      EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    }
    EXPECT_FALSE(form.Busy());
    EXPECT_TRUE(form.StatusBar1Panel1->Text().isEmpty());
    EXPECT_EQ(form.ProgressBar1->value(), 0);
  }

  TempFolder folder_;
  TRecordingDialogs dialogs_;
  // The probes act at the pumps: every report pumps, so that none of the
  // small test scans passes between two pumps unseen.
  TEveryReportPumps clock_;
};

TEST_F(WindowUnderLoad, ABatchOfFiftyImagesFindsEveryObject) {
  // Not shown: a shown window repaints at every progress step, which would
  // make this the slowest test by far without testing anything more.
  TForm1 form;
  const QStringList files = WriteScans(folder_, 50);
  Open(form.BtnOpen, files);

  EXPECT_TRUE(dialogs_.Errors.empty());
  ExpectAllFound(files, form.Grid1, form.Thumbs);
  ExpectIdle(form);
}

TEST_F(WindowUnderLoad, TabsAndToolbarEditsDuringABatchLeaveBothIntact) {
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QStringList files = WriteScans(folder_, 6);

  const QDate date(2025, 11, 4);
  bool edited = false;
  // Files are processed from the last chosen to the first: file 3 is mid-batch.
  WhenOpening(form, files[3], [&] {
    edited = true;
    EXPECT_TRUE(form.Busy());
    form.cxPageControl1->setCurrentWidget(form.cxTabSheet3);
    auto* number = FieldOf<QSpinBox>(form.dxBarManager1Bar4, form.BtnNum);
    ASSERT_NE(number, nullptr);
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, "417");
    QTest::keyClick(number, Qt::Key_Return);
    auto* supplier = FieldOf<QLineEdit>(form.dxBarManager1Bar4, form.BtnPost);
    ASSERT_NE(supplier, nullptr);
    supplier->setFocus();
    QTest::keyClicks(supplier, "Niva 2");
    FieldOf<QDateEdit>(form.dxBarManager1Bar4, form.BtnDate)->setDate(date);
    form.cxPageControl1->setCurrentWidget(form.cxTabSheet2);
  });
  Open(form.BtnOpen, files);

  ASSERT_TRUE(edited);
  EXPECT_TRUE(dialogs_.Errors.empty());
  ExpectAllFound(files, form.Grid1, form.Thumbs);
  EXPECT_EQ(form.Grid2->RowCount(), 0);
  EXPECT_EQ(form.Thumbs2->ImageCount(), 0);
  ExpectIdle(form);

  EXPECT_EQ(form.cxPageControl1->currentWidget(), form.cxTabSheet2);
  EXPECT_EQ(form.BtnNum->Value(), 417);
  EXPECT_EQ(form.BtnPost->EditValue(), QStringLiteral("Niva 2"));
  EXPECT_EQ(form.BtnDate->Date(), date);
  for (QToolBar* toolbar : Toolbars(form)) {
    EXPECT_EQ(FieldOf<QSpinBox>(toolbar, form.BtnNum)->value(), 417);
    EXPECT_EQ(FieldOf<QLineEdit>(toolbar, form.BtnPost)->text(), QStringLiteral("Niva 2"));
    EXPECT_EQ(FieldOf<QDateEdit>(toolbar, form.BtnDate)->date(), date);
  }
}

TEST_F(WindowUnderLoad, OpenAndSaveDoNothingWhileABatchRuns) {
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QStringList files = WriteScans(folder_, 6);
  const QStringList others = WriteScans(folder_, 2, "other");
  const std::string saved = folder_.File("saved.xls");

  bool clicked = false;
  WhenOpening(form, files[3], [&] {
    clicked = true;
    // Answers a nested open or save would take from the dialogs.
    dialogs_.FilesToOpen.push_back(others);
    dialogs_.NamesToSave.push_back(QString::fromStdString(saved));
    for (QAction* button : {form.BtnOpen, form.BtnOpen2, form.BtnOpen3, form.BtnSave}) {
      EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
      button->trigger();
    }
    // A mouse click on the second sheet's own buttons.
    form.cxPageControl1->setCurrentWidget(form.cxTabSheet2);
    for (QAction* button : {form.BtnOpen2, form.BtnSave}) {
      auto* widget = qobject_cast<QToolButton*>(form.dxBarManager1Bar3->widgetForAction(button));
      ASSERT_NE(widget, nullptr);
      EXPECT_FALSE(widget->isEnabled());
      QTest::mouseClick(widget, Qt::LeftButton);
    }
  });
  Open(form.BtnOpen, files);

  ASSERT_TRUE(clicked);
  // Neither dialog was asked: their answers are still queued.
  EXPECT_EQ(dialogs_.FilesToOpen.size(), 1u);
  EXPECT_EQ(dialogs_.NamesToSave.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(saved));
  EXPECT_TRUE(dialogs_.Errors.empty());
  ExpectAllFound(files, form.Grid1, form.Thumbs);
  EXPECT_EQ(form.Grid2->RowCount(), 0);
  EXPECT_EQ(form.Grid3->RowCount(), 0);
  ExpectIdle(form);
}

TEST_F(WindowUnderLoad, ClosingDuringABatchClosesAfterTheCleanUp) {
  // Deleted on close, as a window can be: nothing may touch it after the close.
  QPointer<TForm1> form = new TForm1;
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  const QStringList files = WriteScans(folder_, 6);

  bool asked = false;
  int pumpsAfterClose = 0;
  TForm1& window = *form;
  WhenOpening(window, files[3], [&] {
    asked = true;
    EXPECT_FALSE(window.close());
    // The rest of the batch still finds the window whole and working.
    AtEveryPump(&window, [&] {
      if (!window.Busy()) return true;
      ++pumpsAfterClose;
      EXPECT_TRUE(window.isVisible());
      EXPECT_FALSE(window.BtnOpen->isEnabled());
      return false;
    });
  });
  Open(window.BtnOpen, files);

  ASSERT_TRUE(asked);
  ASSERT_FALSE(form.isNull());
  EXPECT_GT(pumpsAfterClose, 0);
  // The batch ran to its end and cleaned up before anything was closed.
  EXPECT_TRUE(form->isVisible());
  ExpectAllFound(files, form->Grid1, form->Thumbs);
  ExpectIdle(*form);

  // Back in the event loop the close is carried out.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
  EXPECT_EQ(Form1, nullptr);
}

TEST_F(WindowUnderLoad, SavingTheSameSamplesTwiceGivesIdenticalWorkbooks) {
  const QStringList samples[] = {WriteScans(folder_, 3, "first"), WriteScans(folder_, 4, "second"),
                                 WriteScans(folder_, 2, "third")};
  TForm1 form;
  form.BtnNum->SetValue(12);
  form.BtnPost->SetEditValue(QStringLiteral("ООО «Нива»"));
  form.BtnDate->SetDate(QDate(2025, 6, 30));
  std::vector<std::string> workbooks;
  for (int run = 0; run < 2; ++run) {
    Open(form.BtnOpen, samples[0]);
    Open(form.BtnOpen2, samples[1]);
    Open(form.BtnOpen3, samples[2]);
    ASSERT_GT(form.Grid1->RowCount(), 0);
    ASSERT_GT(form.Grid2->RowCount(), 0);
    ASSERT_GT(form.Grid3->RowCount(), 0);

    const std::string file = folder_.File("results " + std::to_string(run) + ".xls");
    dialogs_.NamesToSave.push_back(QString::fromStdString(file));
    form.BtnSave->trigger();
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors[0].toStdString();
    workbooks.push_back(ReadWholeFile(file));
    ASSERT_FALSE(workbooks.back().empty());
  }
  EXPECT_TRUE(workbooks[0] == workbooks[1]) << "the two workbooks differ";
}

}  // namespace
