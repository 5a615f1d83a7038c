/*
 * Loads one image on a worker thread and passes its reports back to the caller's thread. Start
 * runs Decode on the worker. Decode calls the loader with hooks into Report, which queues each
 * report under mutex_ and signals changed_. Take empties that queue on the caller's thread, passes
 * each report to the hooks and calls KeepAnswering between waits, then returns the image or raises
 * the error. Stop and Abandon set stop_, and Reset clears all state for the next Start.
 */
#include "app/LoaderThread.h"

#include <utility>

#include "platform/Progress.h"
#include "platform/image/ImageFile.h"

namespace {

// Thrown by the worker's progress report to end a decode nobody will take.
struct TStopped {};

}  // namespace

// Stop returns at once when no worker runs or it was already joined, so destroying an idle loader
// does not wait.
TLoaderThread::~TLoaderThread() {
  Stop();
}

void TLoaderThread::Start(const std::string& path) {
  // The worker has its own copy of the name: the loader reads it to the end.
  worker_ = std::thread([this, path] { Decode(path); });
  // The worker never reads path_, only its own captured copy.
  path_ = path;
}

void TLoaderThread::Give(const std::string& path, platform::Bitmap image) {
  path_ = path;
  image_ = std::move(image);
  // These are the reports a finished decode leaves, 100 then the finish. No worker is started, so
  // Take skips the join.
  reports_ = {100, kFinished};
  done_ = true;
}

void TLoaderThread::Decode(const std::string& path) {
  platform::Bitmap image;
  std::exception_ptr error;
  try {
    // Once stop_ is set, Report throws TStopped out of the loader for any progress. The finish
    // report is always queued.
    image = platform::LoadImageFile(
        path, [this](int32_t per) { Report(per); }, [this] { Report(kFinished); });
  } catch (const TStopped&) {
  } catch (...) {
    error = std::current_exception();
  }
  // done_ is set last under the lock, so a waiter that sees it also finds image_ and error_. A
  // stopped decode leaves both empty.
  const std::lock_guard lock(mutex_);
  image_ = std::move(image);
  error_ = std::move(error);
  done_ = true;
  changed_.notify_one();
}

void TLoaderThread::Report(int32_t event) {
  const std::lock_guard lock(mutex_);
  if (stop_ && event != kFinished) throw TStopped{};
  reports_.push_back(event);
  changed_.notify_one();
}

platform::Bitmap TLoaderThread::Take(const platform::ProgressEvent& onProgress,
                                     const platform::FinishEvent& onFinish) {
  std::vector<int32_t> reports;
  size_t next = 0;  // the report handed on next
  const auto handOn = [&](int32_t event) {
    if (event == kFinished) {
      if (onFinish) onFinish();
    } else if (onProgress) {
      onProgress(event);
    }
  };
  try {
    for (bool done = false; !done;) {
      {
        std::unique_lock lock(mutex_);
        // The wait ends at kAnswerInterval at most, even when the loader is silent. The swap
        // leaves reports_ empty, because reports was cleared.
        changed_.wait_for(lock, kAnswerInterval, [this] { return done_ || !reports_.empty(); });
        reports.swap(reports_);
        done = done_;
      }
      // next is advanced before each hook runs, so after a throw it already counts the report
      // whose hook failed.
      for (next = 0; next < reports.size();) handOn(reports[next++]);
      reports.clear();
      next = 0;
      platform::KeepAnswering();
    }
  } catch (...) {
    // Stop joins the worker, so reports_ can be read here without the lock. Example: the batch is
    // [40, 60, finish] and the hook throws on 40. Then next is 1, and [60, finish] gives one
    // onFinish call.
    Stop();
    // The loader finishes after a hook that failed; its finish report still
    // reaches the caller, the progress after it does not.
    reports.erase(reports.begin(), reports.begin() + static_cast<std::ptrdiff_t>(next));
    reports.insert(reports.end(), reports_.begin(), reports_.end());
    Reset();
    for (const int32_t event : reports) {
      if (event == kFinished && onFinish) onFinish();
    }
    throw;
  }
  if (worker_.joinable()) worker_.join();
  platform::Bitmap image = std::move(image_);
  // Reset clears error_, so it is copied first.
  const std::exception_ptr error = error_;
  Reset();
  if (error) std::rethrow_exception(error);
  return image;
}

void TLoaderThread::Abandon() {
  if (worker_.joinable()) {
    std::unique_lock lock(mutex_);
    stop_ = true;
    // Waits in short steps with KeepAnswering between them. The worker only stops at the loader's
    // next report.
    while (!changed_.wait_for(lock, kAnswerInterval, [this] { return done_; })) {
      lock.unlock();
      platform::KeepAnswering();
      lock.lock();
    }
    lock.unlock();
    worker_.join();
  }
  Reset();
}

void TLoaderThread::Stop() {
  if (!worker_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  worker_.join();
}

void TLoaderThread::Reset() {
  path_.clear();
  reports_.clear();
  done_ = false;
  stop_ = false;
  image_ = platform::Bitmap();
  error_ = nullptr;
}
