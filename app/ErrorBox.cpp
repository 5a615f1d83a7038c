#include "app/ErrorBox.h"

#include <QDebug>
#include <new>

#include "app/Dialogs.h"

QString MessageWithFullStop(const QString& message) {
  if (!message.isEmpty() && message.back() > QChar(u'.')) return message + u'.';
  return message;
}

void ShowErrorBox(const QString& message) {
  Dialogs().ShowError(MessageWithFullStop(message));
}

void ShowCurrentException() noexcept {
  try {
    try {
      throw;
    } catch (const std::bad_alloc&) {
      // The library's own text ("std::bad_alloc") tells the operator nothing.
      ShowErrorBox(QStringLiteral("Недостаточно памяти"));
    } catch (const std::exception& error) {
      ShowErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
      ShowErrorBox(QStringLiteral("Неизвестная ошибка"));
    }
  } catch (...) {
    // The box itself failed (memory exhausted): there is nobody left to tell
    // but the log of the session.
    qCritical("An error could not be shown");
  }
}
