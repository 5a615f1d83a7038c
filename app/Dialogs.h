#pragma once
// The window's dialogs behind one small interface, so that tests can read the
// message boxes and hand in file names without a person at the screen.
//
// Dialogs() is the implementation in use: the Qt dialogs unless a test has
// installed its own with TDialogsOverride. Every box is headed by the
// application title.
#include <QString>
#include <QStringList>

class TDialogs {
 public:
  virtual ~TDialogs() = default;

  // An error box: error icon and an OK button.
  virtual void ShowError(const QString& text) = 0;
  // A plain message box: no icon and an OK button.
  virtual void ShowMessage(const QString& text) = 0;
  // The open dialog: multiple selection, no filter. The chosen files as full
  // path names in the dialog's order; empty when cancelled.
  virtual QStringList OpenFiles() = 0;
  // The save dialog of the results workbook: "Microsoft Excel (*.xls)",
  // suffix "xls" added to a name without one, asks before replacing a file,
  // offers the name chosen last time. Empty when cancelled.
  virtual QString SaveFileName() = 0;
};

TDialogs& Dialogs();

// Installs `dialogs` as Dialogs() for its own lifetime, then puts back what
// was there before.
class TDialogsOverride {
 public:
  explicit TDialogsOverride(TDialogs& dialogs);
  ~TDialogsOverride();
  TDialogsOverride(const TDialogsOverride&) = delete;
  TDialogsOverride& operator=(const TDialogsOverride&) = delete;

 private:
  TDialogs* previous_;
};
