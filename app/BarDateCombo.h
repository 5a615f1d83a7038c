#pragma once
// A date toolbar item with a drop-down calendar, shown in the user's short
// date format without the day's name, with a 16 x 16 calendar picture before
// its caption; one date shared by every toolbar it is in. Starts at today.
#include <QDate>
#include <QString>

#include "app/BarFieldItem.h"

class TBarDateCombo : public TBarFieldItem {
  Q_OBJECT

 public:
  TBarDateCombo(const QString& caption, const QString& hint, int width, QObject* parent);

  QDate Date() const { return date_; }
  // An invalid date is ignored.
  void SetDate(QDate date);
  // The date as the item shows it.
  QString Text() const;

 protected:
  QWidget* CreateField(QWidget* parent) override;
  void ShowValue(QWidget* field) const override;
  // The given width, or wider when the user's date format needs it.
  int FieldWidth(const QWidget* field) const override;
  QPixmap Picture() const override;

 private:
  QDate date_;
};
