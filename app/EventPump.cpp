#include "app/EventPump.h"

#include <QCoreApplication>

bool TEventPump::Pump() {
  const Clock::time_point now = Now();
  if (pumped_ && now - last_ < kInterval) return false;
  QCoreApplication::processEvents();
  // The time after the pump: the events themselves may take a while.
  last_ = Now();
  pumped_ = true;
  return true;
}

void TEventPump::SetClock(std::function<Clock::time_point()> now) {
  now_ = std::move(now);
  pumped_ = false;
}

TEventPump& BatchPump() {
  static TEventPump pump;
  return pump;
}
