#pragma once
// One image file at a time loaded on a worker thread, so that the thread that
// asked for it goes on answering: a window keeps pumping its event queue
// while a file is decoded, and a batch can measure one file while the next
// one is decoded.
//
// The loader's reports (progress, finish) are queued by the worker and handed
// to the caller's hooks on the caller's thread when it takes the file, in the
// order the loader made them: a file taken while it is still being decoded
// shows its progress as it advances, a file decoded ahead shows the same
// values at once. What the loader raises (ImageError, bad_alloc) is raised by
// Take, the very exception object.
//
// An image kept from an earlier load can be handed in instead (Give), so
// that a file needed again is not decoded again.
//
// Destroying the object while a decode runs stops the decode at the loader's
// next report and waits for the worker: no thread outlives the object.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Progress.h"
#include "platform/image/Bitmap.h"

// A file's image as the loader gave it, kept to be given to a loader again.
struct TLoadedImage {
  std::string Path;
  platform::Bitmap Image;
};

class TLoaderThread {
 public:
  TLoaderThread() = default;
  ~TLoaderThread();
  TLoaderThread(const TLoaderThread&) = delete;
  TLoaderThread& operator=(const TLoaderThread&) = delete;

  // Starts loading `path` (UTF-8) on a worker thread. A file started earlier
  // must have been taken.
  void Start(const std::string& path);
  // Takes `image` as the loaded image of `path`, a file loaded earlier:
  // Take returns it at once, reporting 100 and the finish.
  void Give(const std::string& path, platform::Bitmap image);
  // The file started or given last, or empty when it has been taken.
  const std::string& Path() const { return path_; }

  // Waits for the file started last and returns its image, or raises what
  // the loader raised. While it waits, the loader's reports go to
  // onProgress and onFinish as they arrive, and platform::KeepAnswering() is
  // called at least every kAnswerInterval. An exception from a hook stops the decode
  // and passes out unchanged, after the loader's finish report, as when the
  // loader calls the hook itself.
  platform::Bitmap Take(const platform::ProgressEvent& onProgress,
                        const platform::FinishEvent& onFinish);

  // Stops the decode under way, if any, at the loader's next report, calling
  // platform::KeepAnswering() at least every kAnswerInterval until its worker
  // has ended; its image or error is dropped. For a batch that ends early.
  void Abandon();

  static constexpr std::chrono::milliseconds kAnswerInterval{5};

 private:
  // A loader report: a percentage, or kFinished.
  static constexpr int32_t kFinished = -1;

  // The worker's work.
  void Decode(const std::string& path);
  // Queues a loader report; raises TStopped in a decode being stopped.
  void Report(int32_t event);
  // Stops the decode under way at its next report and waits for the worker.
  void Stop();
  // Ready for the next Start, once the worker has ended.
  void Reset();

  std::string path_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_:
  std::vector<int32_t> reports_;
  bool done_ = false;
  bool stop_ = false;
  platform::Bitmap image_;
  std::exception_ptr error_;
};
