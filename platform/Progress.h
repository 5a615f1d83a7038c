#pragma once
// Progress reporting shared by the platform layers and the library: a bound
// callback that receives a percentage. Long loops call it, when set, as they
// advance; the window's handler clamps the value and pumps the event queue.
#include <cstdint>
#include <functional>

namespace platform {

using ProgressEvent = std::function<void(int32_t percent)>;
using FinishEvent = std::function<void()>;

}  // namespace platform
