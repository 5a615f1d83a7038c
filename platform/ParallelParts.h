#pragma once
// Runs part(0) ... part(parts - 1) at once, part 0 on the calling thread (so
// it may report progress) and each other part on a thread of its own, and
// returns when all are done. An exception of any part is raised again here,
// once every part has ended; the lowest part's wins.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

namespace platform {

// The cores to run work on at once: at most eight.
inline int Cores() {
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
}

// The threads worth running work of `items` items on: one below about a
// million, else Cores().
inline int PartsFor(uint64_t items) {
  return items < (uint64_t{1} << 20) ? 1 : Cores();
}

// The threads worth running work over the pixels of a width x height image.
inline int PartsFor(int32_t width, int32_t height) {
  return PartsFor(uint64_t{static_cast<uint32_t>(std::max(width, 0))} *
                  static_cast<uint32_t>(std::max(height, 0)));
}

// Where part `part` of `parts` nearly equal runs of `count` items, in order,
// starts; PartStart(count, parts, parts) is count.
inline int64_t PartStart(int64_t count, int part, int parts) {
  return count * part / parts;
}

template <class Part>
void RunParts(int parts, Part&& part) {
  std::vector<std::exception_ptr> failures(static_cast<size_t>(std::max(parts, 1)));
  {
    // Joined when this block ends, also when part 0 throws.
    std::vector<std::jthread> threads;
    for (int p = 1; p < parts; ++p)
      threads.emplace_back([&part, &failures, p] {
        try {
          part(p);
        } catch (...) {
          failures[static_cast<size_t>(p)] = std::current_exception();
        }
      });
    try {
      part(0);
    } catch (...) {
      failures[0] = std::current_exception();
    }
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace platform
