#pragma once
// Numbers as the operator reads them: the run-time library's number-to-text
// and text-to-number (platform::rtl) with the user's decimal separator, taken
// from Qt's system locale at every call rather than kept from start-up. Where
// the platform reports a change of the regional settings, Qt renews that
// locale before it sends QEvent::LocaleChange, and the next number written or
// read uses the new separator; texts already shown keep the one they were
// written with. On Linux Qt reads the locale variables once, at start-up, so
// there a change shows once the program is started again. The grid cells and
// the thumbnail captions both use FloatToUserText, so a seed's caption and
// its grid row read the same.
#include <QString>

// The system locale's decimal separator; '.' when the locale's separator is
// not a single ASCII character (the number routines take one byte).
char UserDecimalSeparator();

// General format, at most 15 significant digits: 8.5 -> "8,5" and 10 -> "10"
// under a comma.
QString FloatToUserText(double value);

// The inverse; a text that is not a number raises platform::rtl::EConvertError
// "'<text>' is not a valid floating point value".
double UserTextToFloat(const QString& text);
