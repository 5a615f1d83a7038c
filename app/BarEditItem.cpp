#include "app/BarEditItem.h"

#include <QLineEdit>

TBarEditItem::TBarEditItem(const QString& caption, const QString& hint, int width, QObject* parent)
    : TBarFieldItem(caption, hint, width, parent) {}

void TBarEditItem::SetEditValue(const QString& value) {
  if (value == value_) return;
  value_ = value;
  ValueChanged();
}

QWidget* TBarEditItem::CreateField(QWidget* parent) {
  auto* edit = new QLineEdit(value_, parent);
  connect(edit, &QLineEdit::textChanged, this, &TBarEditItem::SetEditValue);
  return edit;
}

void TBarEditItem::ShowValue(QWidget* field) const {
  // Setting the same text again would move the cursor of the field being typed in.
  auto* edit = static_cast<QLineEdit*>(field);
  if (edit->text() != value_) edit->setText(value_);
}
