// The toolbars: one shared number, supplier, date and save button on every
// sheet, fixed in place, captions linked to their fields, faded pictures on
// disabled buttons.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <limits>

#include "app/BarDateCombo.h"
#include "app/BarEditItem.h"
#include "app/BarSpinEdit.h"
#include "app/Unit1.h"

namespace {

std::vector<QToolBar*> Toolbars(const TForm1& form) {
  return {form.dxBarManager1Bar2, form.dxBarManager1Bar3, form.dxBarManager1Bar4};
}

// The field of type Field inside the toolbar's item `action`.
template <class Field>
Field* FieldOf(QToolBar* toolbar, QAction* action) {
  QWidget* item = toolbar->widgetForAction(action);
  return item == nullptr ? nullptr : item->findChild<Field*>();
}

}  // namespace

TEST(Toolbars, ANumberTypedOnSheet2ShowsOnTheOtherSheets) {
  TForm1 form;
  form.show();
  form.cxPageControl1->setCurrentWidget(form.cxTabSheet2);
  // Sheet 2's toolbar is dxBarManager1Bar3; dxBarManager1Bar2 belongs to the first sheet and
  // dxBarManager1Bar4 to the third, as Toolbars lists them.
  auto* typedIn = FieldOf<QSpinBox>(form.dxBarManager1Bar3, form.BtnNum);
  ASSERT_NE(typedIn, nullptr);
  typedIn->setFocus();
  // Selecting the field's text first makes the typed "-42" replace the starting value instead of
  // being inserted beside it.
  typedIn->selectAll();
  QTest::keyClicks(typedIn, "-42");
  // Return ends the edit, so the typed text is taken as the field's value before the shared item
  // is read back.
  QTest::keyClick(typedIn, Qt::Key_Return);

  EXPECT_EQ(form.BtnNum->Value(), -42);
  for (QToolBar* toolbar : Toolbars(form)) {
    // This includes the toolbar typed into, so the typed field keeps -42 after the value is passed
    // back to every toolbar.
    EXPECT_EQ(FieldOf<QSpinBox>(toolbar, form.BtnNum)->value(), -42);
  }
}

TEST(Toolbars, SupplierAndDateAreSharedBothWays) {
  TForm1 form;
  auto* supplier = FieldOf<QLineEdit>(form.dxBarManager1Bar4, form.BtnPost);
  ASSERT_NE(supplier, nullptr);
  supplier->insert(QStringLiteral("Элеватор №3"));  // as typed: QTest types ASCII only
  // The text typed on the third sheet's toolbar reaches the shared item straight away, with no
  // Return or focus change.
  EXPECT_EQ(form.BtnPost->EditValue(), QStringLiteral("Элеватор №3"));

  const QDate date(2024, 3, 5);
  FieldOf<QDateEdit>(form.dxBarManager1Bar2, form.BtnDate)->setDate(date);
  EXPECT_EQ(form.BtnDate->Date(), date);

  // The smallest int32_t shows that every number field accepts the full int32_t range without
  // clamping. Setting it after the supplier and the date also checks that a number change leaves
  // those two fields as they were.
  form.BtnNum->SetValue(std::numeric_limits<int32_t>::min());
  for (QToolBar* toolbar : Toolbars(form)) {
    EXPECT_EQ(FieldOf<QLineEdit>(toolbar, form.BtnPost)->text(), QStringLiteral("Элеватор №3"));
    EXPECT_EQ(FieldOf<QDateEdit>(toolbar, form.BtnDate)->date(), date);
    // The text comparison checks that every toolbar's date field shows the item's own formatting,
    // not only the same date.
    EXPECT_EQ(FieldOf<QDateEdit>(toolbar, form.BtnDate)->text(), form.BtnDate->Text());
    EXPECT_EQ(FieldOf<QSpinBox>(toolbar, form.BtnNum)->value(),
              std::numeric_limits<int32_t>::min());
  }
}

TEST(Toolbars, TheSaveButtonIsOneButtonOnEverySheet) {
  TForm1 form;
  // BtnSave is one QAction placed on all three toolbars, so enabling or disabling it changes each
  // toolbar's button together.
  form.BtnSave->setEnabled(false);
  for (QToolBar* toolbar : Toolbars(form)) {
    EXPECT_FALSE(toolbar->widgetForAction(form.BtnSave)->isEnabled());
  }
  form.BtnSave->setEnabled(true);
  for (QToolBar* toolbar : Toolbars(form)) {
    EXPECT_TRUE(toolbar->widgetForAction(form.BtnSave)->isEnabled());
  }
}

TEST(Toolbars, CannotBeMovedFloatedOrDraggedAway) {
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (QToolBar* toolbar : Toolbars(form)) {
    EXPECT_FALSE(toolbar->isMovable());
    EXPECT_FALSE(toolbar->isFloatable());
  }
  QToolBar* toolbar = form.dxBarManager1Bar2;
  QWidget* dock = toolbar->parentWidget();
  const QRect before = toolbar->geometry();
  // Grab the toolbar at its left edge and drag it to the bottom of the window.
  const QPoint start(2, toolbar->height() / 2);
  QTest::mousePress(toolbar, Qt::LeftButton, {}, start);
  QTest::mouseMove(toolbar, start + QPoint(40, 200));
  QTest::mouseMove(toolbar, start + QPoint(80, 400));
  QTest::mouseRelease(toolbar, Qt::LeftButton, {}, start + QPoint(80, 400));
  EXPECT_EQ(toolbar->parentWidget(), dock);
  EXPECT_EQ(toolbar->geometry(), before);
  EXPECT_FALSE(toolbar->isWindow());
}

TEST(Toolbars, EachCaptionNamesItsField) {
  TForm1 form;
  form.show();
  const struct {
    QAction* Item;
    QString Caption;
  } items[] = {{form.BtnNum, QStringLiteral("Номер")},
               {form.BtnPost, QStringLiteral("Поставщик")},
               {form.BtnDate, QStringLiteral("Дата")}};
  for (QToolBar* toolbar : Toolbars(form)) {
    for (const auto& item : items) {
      QWidget* box = toolbar->widgetForAction(item.Item);
      ASSERT_NE(box, nullptr);
      QLabel* caption = nullptr;
      // The caption is matched by its text. If several labels carry the same text, the last one
      // found is kept.
      for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == item.Caption) caption = label;
      }
      ASSERT_NE(caption, nullptr) << item.Caption.toStdString();
      // The buddy ties the caption to its field, so the caption's shortcut, if it has one, moves
      // focus to that field.
      QWidget* field = caption->buddy();
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->accessibleName(), item.Caption);
      EXPECT_EQ(field->toolTip(), item.Caption);

      // Screen readers find the caption as the field's label.
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
      ASSERT_NE(accessible, nullptr);
      bool labelled = false;
      // Only Label relations are asked for. The field counts as labelled if any of them points
      // back to the caption object.
      for (const auto& [other, relation] : accessible->relations(QAccessible::Label)) {
        labelled = labelled || other->object() == caption;
      }
      EXPECT_TRUE(labelled) << item.Caption.toStdString();
    }
  }
}

TEST(Toolbars, DisabledButtonsShowAFadedPicture) {
  TForm1 form;
  for (const QAction* button : {form.BtnOpen, form.BtnSave}) {
    const QImage normal = button->icon().pixmap(32, QIcon::Normal).toImage();
    const QImage disabled = button->icon().pixmap(32, QIcon::Disabled).toImage();
    ASSERT_EQ(normal.size(), disabled.size());
    int opaque = 0;
    for (int y = 0; y < normal.height(); ++y) {
      for (int x = 0; x < normal.width(); ++x) {
        // Only pixels fully opaque in the normal picture are checked, since transparent ones
        // cannot show any fading.
        if (qAlpha(normal.pixel(x, y)) != 255) continue;
        ++opaque;
        // An alpha below 128 means the disabled picture is at least half transparent wherever the
        // normal one is solid.
        EXPECT_LT(qAlpha(disabled.pixel(x, y)), 128);
      }
    }
    // This keeps an almost empty icon from passing the loop: more than 200 of the 1024 pixels in a
    // 32 x 32 picture must be solid.
    EXPECT_GT(opaque, 200);
  }
}
