#pragma once
// Test helpers for files that must be refused cheaply: the message a load
// raises, and a check, in a child process, that the refusal comes before the
// peak resident memory has grown by more than a bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/image/ImageFile.h"

namespace testimage {

// The message of the ImageError that loading `path` raises; empty when it loads.
inline std::string LoadError(const std::string& path) {
  try {
    platform::LoadImageFile(path);
  } catch (const platform::ImageError& e) {
    return e.what();
  }
  return {};
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A value of the form "VmHWM:   1234 kB" from /proc/self/status, in kilobytes.
inline long StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long value = -1;
  while (status >> name) {
    if (name == key + ":") {
      status >> value;
      return value;
    }
    status.ignore(4096, '\n');
  }
  return -1;
}

// How far the peak resident memory of this process rises above what is
// resident now while `work` runs, in kilobytes. Meant for a child process:
// the peak is reset for the whole process first.
inline long PeakGrowthKb(const std::function<void()>& work) {
  {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";  // resets the peak to the current resident size
  }
  const long before = StatusKb("VmRSS");
  work();
  return StatusKb("VmHWM") - before;
}

// Loads `path` in a child process and expects an ImageError whose message
// holds `part`, raised while the peak resident memory grows by less than
// 64 MB: the file is refused before anything of the declared image's size is
// allocated. The child keeps the reset of the peak from touching the tests.
inline void ExpectRefusedBeforeAllocating(const std::string& path, const std::string& part) {
  SCOPED_TRACE(path);
  if (!std::ofstream("/proc/self/clear_refs")) GTEST_SKIP() << "the peak memory cannot be reset";
  EXPECT_EXIT(
      {
        std::string message;
        const long growth = PeakGrowthKb([&] { message = LoadError(path); });
        std::fprintf(stderr, "%s; peak grew by %ld kB\n", message.c_str(), growth);
        std::_Exit(Contains(message, part) && growth >= 0 && growth < 64 * 1024 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace testimage
