/*
 * Registers Tahoma from Wine's font folder when the font database lacks that family, and builds
 * the window's 8 pt font from it.
 */
#include "app/WindowFont.h"

#include <QFontDatabase>
#include <QString>

namespace {

const QString kFamily = QStringLiteral("Tahoma");

}  // namespace

void LoadWindowFont() {
  if (QFontDatabase::hasFamily(kFamily)) return;
  for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") +
                                      QLatin1String(file));
  }
}

QFont WindowFont() {
  return QFont(kFamily, 8);
}
