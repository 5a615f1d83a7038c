#pragma once
// A plain-text toolbar item (the supplier), one text shared by every toolbar
// it is in.
#include <QString>

#include "app/BarFieldItem.h"

class TBarEditItem : public TBarFieldItem {
  Q_OBJECT

 public:
  TBarEditItem(const QString& caption, const QString& hint, int width, QObject* parent);

  QString EditValue() const { return value_; }
  void SetEditValue(const QString& value);

 protected:
  QWidget* CreateField(QWidget* parent) override;
  void ShowValue(QWidget* field) const override;

 private:
  QString value_;
};
