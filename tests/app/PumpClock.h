#pragma once
// Clocks for BatchPump in tests, installed for the object's lifetime; the
// steady clock is back when it goes.
// - TEveryReportPumps: the clock moves on by the pump's interval at every
//   reading, so every progress report and status text pumps the queue, as
//   tests of what happens during a batch need.
// - TManualPumpClock: the clock stands still until the test moves it.
#include "app/EventPump.h"

class TManualPumpClock {
 public:
  TManualPumpClock() {
    BatchPump().SetClock([this] { return now_; });
  }
  ~TManualPumpClock() { BatchPump().SetClock({}); }
  TManualPumpClock(const TManualPumpClock&) = delete;
  TManualPumpClock& operator=(const TManualPumpClock&) = delete;

  void Advance(TEventPump::Clock::duration by) { now_ += by; }

 private:
  TEventPump::Clock::time_point now_{};
};

class TEveryReportPumps {
 public:
  TEveryReportPumps() {
    BatchPump().SetClock([this] { return now_ += TEventPump::kInterval; });
  }
  ~TEveryReportPumps() { BatchPump().SetClock({}); }
  TEveryReportPumps(const TEveryReportPumps&) = delete;
  TEveryReportPumps& operator=(const TEveryReportPumps&) = delete;

 private:
  TEventPump::Clock::time_point now_{};
};
