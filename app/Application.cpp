/*
 * Names the application after its title, loads the window font, and delivers every event inside
 * RunGuarded.
 */
#include "app/Application.h"

#include "app/AppTitle.h"
#include "app/ErrorBox.h"
#include "app/WindowFont.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(kAppTitle);
  setApplicationDisplayName(kAppTitle);
  LoadWindowFont();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  // An exception leaves handled false, and that is what is returned.
  RunGuarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}
