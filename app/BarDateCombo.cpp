/*
 * Keeps one date for every toolbar copy of the item. Each copy's QDateEdit feeds SetDate, which
 * ignores repeats and invalid dates and otherwise signals, so the other fields show the date
 * again.
 */
#include "app/BarDateCombo.h"

#include <QDateEdit>
#include <QLocale>
#include <algorithm>

#include "app/Pictures.h"

namespace {

QString ShortDateFormat() {
  return QLocale::system().dateFormat(QLocale::ShortFormat);
}

}  // namespace

TBarDateCombo::TBarDateCombo(const QString& caption, const QString& hint, int width,
                             QObject* parent)
    : TBarFieldItem(caption, hint, width, parent), date_(QDate::currentDate()) {}

void TBarDateCombo::SetDate(QDate date) {
  // The equality check ends the echo when ShowValue's setDate on the other fields fires
  // dateChanged back into SetDate.
  if (date == date_ || !date.isValid()) return;
  date_ = date;
  ValueChanged();
}

QString TBarDateCombo::Text() const {
  return QLocale::system().toString(date_, ShortDateFormat());
}

QWidget* TBarDateCombo::CreateField(QWidget* parent) {
  auto* edit = new QDateEdit(date_, parent);
  edit->setDisplayFormat(ShortDateFormat());
  edit->setCalendarPopup(true);
  connect(edit, &QDateEdit::dateChanged, this, &TBarDateCombo::SetDate);
  return edit;
}

void TBarDateCombo::ShowValue(QWidget* field) const {
  static_cast<QDateEdit*>(field)->setDate(date_);
}

int TBarDateCombo::FieldWidth(const QWidget* field) const {
  // The size hint follows the display format, so a long locale format widens the field beyond the
  // given width.
  return std::max(TBarFieldItem::FieldWidth(field), field->sizeHint().width());
}

QPixmap TBarDateCombo::Picture() const {
  return CalendarPicture();
}
