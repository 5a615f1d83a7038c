/*
 * Formats and parses numbers with the system locale's decimal separator, which is read again on
 * every call.
 */
#include "app/DecimalText.h"

#include <QLocale>

#include "platform/rtl/NumberText.h"

char UserDecimalSeparator() {
  const QString separator = QLocale::system().decimalPoint();
  // A separator longer than one character or outside ASCII cannot be passed as one char, so '.' is
  // used instead.
  if (separator.size() != 1 || separator.front().unicode() >= 0x80) return '.';
  return static_cast<char>(separator.front().unicode());
}

QString FloatToUserText(double value) {
  return QString::fromStdString(platform::rtl::FloatToText(value, UserDecimalSeparator()));
}

double UserTextToFloat(const QString& text) {
  return platform::rtl::TextToFloat(text.toStdString(), UserDecimalSeparator());
}
