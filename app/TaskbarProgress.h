#pragma once
// Mirrors a percentage on the window's taskbar or dock entry, where the
// desktop offers it: the launcher-entry progress that Linux docks and
// taskbars read from the session bus. Without a session bus it does nothing,
// silently. A message goes out only when the value changes.
#include <QObject>

class TTaskbarProgress : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Shows `percent` (0 to 100); 0 hides the progress.
  void SetProgress(int percent);

 private:
  int shown_ = 0;
};
