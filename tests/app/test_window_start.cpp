// The window as it opens: layout, captions, settings and the start state.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDate>
#include <QDateEdit>
#include <QFontInfo>
#include <QHeaderView>
#include <QProgressBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/BarDateCombo.h"
#include "app/BarEditItem.h"
#include "app/BarSpinEdit.h"
#include "app/ResultGrid.h"
#include "app/StatusTextPanel.h"
#include "app/ThumbnailView.h"
#include "app/Unit1.h"
#include "measure/KveltColors.h"
#include "measure/KveltImage.h"
#include "measure/KveltMean.h"
#include "measure/KveltTrace2.h"

TEST(MainWindow, OpensWithEmptySheetsOnTheFirstSheet) {
  TForm1 form;
  // Form1 is the global pointer that the constructor sets to the new window. The progress test
  // below checks that it returns to null once the window is destroyed.
  EXPECT_EQ(Form1, &form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("КВЕЛТ: Тарвеса"));
  EXPECT_EQ(form.size(), QSize(792, 566));
  EXPECT_EQ(form.font().family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(form.font().pointSize(), 8);

  ASSERT_EQ(form.cxPageControl1->count(), 3);
  EXPECT_EQ(form.cxPageControl1->tabText(0), QStringLiteral("Первая проба   "));
  EXPECT_EQ(form.cxPageControl1->tabText(1), QStringLiteral("Вторая проба   "));
  EXPECT_EQ(form.cxPageControl1->tabText(2), QStringLiteral("Третья проба   "));
  for (int tab = 0; tab < 3; ++tab) {
    // availableSizes lists every size the icon holds, so each tab icon must come in exactly one
    // size, 16 x 16.
    EXPECT_EQ(form.cxPageControl1->tabIcon(tab).availableSizes(), QList<QSize>{QSize(16, 16)});
  }
  EXPECT_EQ(form.cxPageControl1->currentWidget(), form.cxTabSheet1);

  for (const TResultGrid* grid : {form.Grid1, form.Grid2, form.Grid3}) {
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_EQ(grid->width(), 217);
  }
  for (const TThumbnailView* view : {form.Thumbs, form.Thumbs2, form.Thumbs3}) {
    EXPECT_EQ(view->ImageCount(), 0);
    EXPECT_EQ(view->ThumbWidth(), 100);
    EXPECT_EQ(view->ThumbHeight(), 120);
    EXPECT_TRUE(view->VisibleSelection());
  }

  // At start the status text is empty and the progress bar rests at 0 on a 0 to 100 scale.
  // ExpectIdle in the load tests checks the same resting state again after a batch.
  EXPECT_TRUE(form.StatusBar1Panel1->Text().isEmpty());
  EXPECT_EQ(form.ProgressBar1->value(), 0);
  EXPECT_EQ(form.ProgressBar1->minimum(), 0);
  EXPECT_EQ(form.ProgressBar1->maximum(), 100);
  EXPECT_EQ(form.ProgressBar1->width(), 200);
  EXPECT_EQ(form.ProgressBar1->font().pointSize(), 7);

  // The shared items start at number 1, an empty supplier and today's date.
  EXPECT_EQ(form.BtnNum->Value(), 1);
  EXPECT_TRUE(form.BtnPost->EditValue().isEmpty());
  EXPECT_EQ(form.BtnDate->Date(), QDate::currentDate());
  // findChild returns the first date field found under the first sheet's toolbar, and that field
  // belongs to the shared date item.
  auto* dateField = form.dxBarManager1Bar2->findChild<QDateEdit*>();
  ASSERT_NE(dateField, nullptr);
  EXPECT_EQ(dateField->text(), form.BtnDate->Text());

  for (const QAction* button : {form.BtnOpen, form.BtnOpen2, form.BtnOpen3, form.BtnSave}) {
    EXPECT_TRUE(button->isEnabled());
  }
  EXPECT_TRUE(form.Image1.IsEmpty());
}

TEST(MainWindow, ToolbarsHoldTheSheetsOpenButtonThenTheSharedItems) {
  TForm1 form;
  const struct {
    QToolBar* Toolbar;
    QAction* Open;
    QString Caption;
    QString Hint;
  } sheets[] = {
      {form.dxBarManager1Bar2, form.BtnOpen, QStringLiteral("Открыть 1 пробу..."),
       QStringLiteral("Открыть файлы изображений первой пробы образца")},
      {form.dxBarManager1Bar3, form.BtnOpen2, QStringLiteral("Открыть 2 пробу..."),
       QStringLiteral("Открыть файлы изображений второй пробы образца")},
      {form.dxBarManager1Bar4, form.BtnOpen3, QStringLiteral("Открыть 3 пробу..."),
       QStringLiteral("Открыть файлы изображений третьей пробы образца")},
  };
  for (const auto& sheet : sheets) {
    const QList<QAction*> items = sheet.Toolbar->actions();
    // Each toolbar holds six actions: its sheet's own open button, a separator, then the save
    // button, number, supplier and date shared by all sheets.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0], sheet.Open);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2], form.BtnSave);
    EXPECT_EQ(items[3], form.BtnNum);
    EXPECT_EQ(items[4], form.BtnPost);
    EXPECT_EQ(items[5], form.BtnDate);
    // A height of 56 px leaves room for a 32 px icon with its caption under it.
    EXPECT_EQ(sheet.Toolbar->height(), 56);

    for (QAction* large : {sheet.Open, form.BtnSave}) {
      auto* button = qobject_cast<QToolButton*>(sheet.Toolbar->widgetForAction(large));
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
      EXPECT_EQ(button->iconSize(), QSize(32, 32));
      EXPECT_EQ(button->text(), large->iconText());
    }
    EXPECT_EQ(sheet.Open->iconText(), sheet.Caption);
    EXPECT_EQ(sheet.Open->toolTip(), sheet.Hint);
  }
  EXPECT_EQ(form.BtnSave->iconText(), QStringLiteral("Сохранить..."));
  EXPECT_EQ(form.BtnSave->toolTip(), QStringLiteral("Сохранить таблицу результатов"));
}

TEST(MainWindow, GridsHaveTheThreeColumns) {
  TForm1 form;
  const QString headers[] = {QStringLiteral("№ п.п."), QStringLiteral("Длина, мм"),
                             QStringLiteral("Ширина, мм")};
  // The three widths add up to 195 px, inside the grid's 217 px width checked in the first test.
  const int widths[] = {50, 65, 80};
  for (const TResultGrid* grid : {form.Grid1, form.Grid2, form.Grid3}) {
    ASSERT_EQ(grid->model()->columnCount(), 3);
    for (int column = 0; column < 3; ++column) {
      EXPECT_EQ(grid->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
      EXPECT_EQ(grid->columnWidth(column), widths[column]);
    }
  }
}

// The window's face is Tahoma (installed with fonts-wine), whose metrics the
// column widths are made for: each header is shown whole.
TEST(MainWindow, TheHeadersFitTheirColumnsInTheWindowsFont) {
  TForm1 form;
  // QFontInfo reports the font actually resolved, not the one asked for. If Tahoma were missing,
  // another face would stand in and the width checks below would measure different metrics.
  EXPECT_EQ(QFontInfo(form.font()).family(), QStringLiteral("Tahoma"));
  const QHeaderView* header = form.Grid1->horizontalHeader();
  EXPECT_EQ(header->font(), form.font());
  // The header margin is taken from the style, and it applies on both sides of the text.
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int column = 0; column < 3; ++column) {
    const QString text = header->model()->headerData(column, Qt::Horizontal).toString();
    // A header passes when its text advance plus both margins is no wider than its section. For
    // example, a 40 px caption with a 4 px margin needs a section of at least 48 px.
    EXPECT_LE(header->fontMetrics().horizontalAdvance(text) + 2 * margin,
              header->sectionSize(column))
        << text.toStdString();
  }
}

TEST(MainWindow, BindsTheLibraryProgressWhileItLives) {
  {
    // The inner braces end the form's life before the checks after them, so its destructor runs
    // first.
    TForm1 form;
    int32_t percent = 10;
    for (const auto* progress : {&KveltMean::OnProgress, &KveltImage::OnProgress,
                                 &KveltColors::OnProgress, &KveltTrace2::OnProgress}) {
      // Each OnProgress is a callable that tests false when empty, so the window must have bound
      // all four by the time construction ends.
      ASSERT_TRUE(*progress);
      (*progress)(percent);
      EXPECT_EQ(form.ProgressBar1->value(), percent);
      // Each callback gets a different percent, 10, 20, 30 and 40, so every bar value checked
      // comes from that callback and not from the one before it.
      percent += 10;
    }
  }
  EXPECT_EQ(Form1, nullptr);
  // With the window gone, every callback is unbound again, so later library reports reach no
  // window.
  EXPECT_FALSE(KveltMean::OnProgress);
  EXPECT_FALSE(KveltImage::OnProgress);
  EXPECT_FALSE(KveltColors::OnProgress);
  EXPECT_FALSE(KveltTrace2::OnProgress);
}
