#pragma once
// Progress reporting shared by the platform layers and the library: a bound
// callback that receives a percentage. Long loops call it, when set, as they
// advance; the window's handler clamps the value and pumps the event queue.
#include <cstdint>
#include <functional>

namespace platform {

using ProgressEvent = std::function<void(int32_t percent)>;
using FinishEvent = std::function<void()>;

// Steps that run a long while between progress reports (a palette's median
// cut, say) call KeepAnswering() every few milliseconds, so that the window's
// hook can pump its event queue. The hook belongs to the thread that sets it:
// work on any other thread calls nothing.
inline thread_local std::function<void()> KeepAnsweringHook;
inline void KeepAnswering() {
  if (KeepAnsweringHook) KeepAnsweringHook();
}

}  // namespace platform
