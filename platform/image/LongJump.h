#pragma once
// Internal to the image file loader: the bridge between the C codec
// libraries, which leave a failing call by longjmp, and our exceptions.
//
// RunGuarded sets the jump target and runs `body`; when the library jumps
// back it returns false and the caller raises the proper ImageError. The jump
// skips only the library's frames and the body's: the body must hold no
// object with a destructor while it is inside a library call (it may call the
// library, touch buffers owned by the caller, and raise exceptions of its own
// between library calls).
#include <csetjmp>

namespace platform::imagefile {

template <typename Body>
[[nodiscard]] bool RunGuarded(std::jmp_buf& jump, Body&& body) {
  if (setjmp(jump) != 0) return false;
  body();
  return true;
}

}  // namespace platform::imagefile
