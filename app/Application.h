#pragma once
// The application object. Besides QApplication's work it is the last stop
// for exceptions: one that an event handler let through is shown by the
// default error handler instead of unwinding into Qt's event loop.
#include <QApplication>

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};
