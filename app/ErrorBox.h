#pragma once
// The application's default error handler: an exception that no routine
// handles ends up here and is shown in an error box headed by the
// application title, after which the operator goes on working.
//
// Qt must never see an exception leave an event handler, so every handler
// runs its body through RunGuarded.
#include <QString>
#include <exception>
#include <utility>

// The message as the box shows it: a full stop is appended when the last
// character comes after "." in character order (compared as UTF-16 code
// units), so "...", "!", "," or a trailing blank leave it unchanged.
QString MessageWithFullStop(const QString& message);

// Shows `message` (with the full-stop rule) in the error box.
void ShowErrorBox(const QString& message);

// Shows the exception being handled: "Недостаточно памяти" for memory
// exhausted, its message for any other std::exception, a fixed text for
// anything else. Call only inside a catch block.
void ShowCurrentException() noexcept;

// Runs `body`; an exception it throws is shown in the error box and goes no
// further.
template <class Body>
void RunGuarded(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    ShowCurrentException();
  }
}
