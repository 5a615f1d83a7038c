/*
 * Stores one int32 shared by every toolbar's spin box; SetValue ignores repeats and otherwise
 * signals the other boxes to show the value.
 */
#include "app/BarSpinEdit.h"

#include <QSpinBox>
#include <limits>

TBarSpinEdit::TBarSpinEdit(const QString& caption, const QString& hint, int width, QObject* parent)
    : TBarFieldItem(caption, hint, width, parent) {}

void TBarSpinEdit::SetValue(int32_t value) {
  if (value == value_) return;
  value_ = value;
  ValueChanged();
}

QWidget* TBarSpinEdit::CreateField(QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  // The full int32 range replaces QSpinBox's default of 0 to 99, so any value_ shows without being
  // clamped.
  spin->setRange(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  spin->setSingleStep(1);
  spin->setValue(value_);
  connect(spin, &QSpinBox::valueChanged, this, &TBarSpinEdit::SetValue);
  return spin;
}

void TBarSpinEdit::ShowValue(QWidget* field) const {
  static_cast<QSpinBox*>(field)->setValue(value_);
}
