#pragma once
// The window's event queue pumped during a batch, at most once every few
// milliseconds. A batch reports its progress after every row, tens of
// thousands of times per image; processing the queue at each report would
// cost more than the measuring itself (each pump repaints the progress bar,
// about a millisecond), while once every 10 ms still lets the window answer
// the operator at once. What a report changes (the progress bar's value, the
// status text) is set at every report; only the pump waits.
#include <chrono>
#include <functional>

class TEventPump {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kInterval{10};

  // Processes the application's pending events when kInterval or more has
  // passed since this pump last did, or when it never did. True when it did.
  bool Pump();

  // Tests: the clock the interval is measured with; empty for the steady
  // clock. Also forgets the last pump.
  void SetClock(std::function<Clock::time_point()> now);

 private:
  Clock::time_point Now() const { return now_ ? now_() : Clock::now(); }

  std::function<Clock::time_point()> now_;
  bool pumped_ = false;
  Clock::time_point last_{};
};

// The pump behind the window's progress bar and status text.
TEventPump& BatchPump();
