#pragma once
// Dialogs for tests: every box is recorded instead of shown, and the open and
// save dialogs answer with what the test queued (cancelled when nothing is).
// Installs itself as Dialogs() for its lifetime.
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "app/Dialogs.h"

class TRecordingDialogs : public TDialogs {
 public:
  TRecordingDialogs() : override_(*this) {}

  void ShowError(const QString& text) override { Errors.push_back(text); }
  void ShowMessage(const QString& text) override { Messages.push_back(text); }

  QStringList OpenFiles() override { return Next(FilesToOpen); }
  QString SaveFileName() override { return Next(NamesToSave); }

  std::vector<QString> Errors;
  std::vector<QString> Messages;
  std::deque<QStringList> FilesToOpen;
  std::deque<QString> NamesToSave;

 private:
  template <class T>
  static T Next(std::deque<T>& queue) {
    if (queue.empty()) return {};
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
  }

  TDialogsOverride override_;
};
