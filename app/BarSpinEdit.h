#pragma once
// A whole-number toolbar item (the specimen number): step 1, no bounds within
// the signed 32-bit range, one value shared by every toolbar it is in.
#include <cstdint>

#include "app/BarFieldItem.h"

class TBarSpinEdit : public TBarFieldItem {
  Q_OBJECT

 public:
  TBarSpinEdit(const QString& caption, const QString& hint, int width, QObject* parent);

  int32_t Value() const { return value_; }
  void SetValue(int32_t value);

 protected:
  QWidget* CreateField(QWidget* parent) override;
  void ShowValue(QWidget* field) const override;

 private:
  int32_t value_ = 0;
};
