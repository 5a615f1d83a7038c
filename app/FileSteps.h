#pragma once
// The first pass of a sample's processing run: every image file is loaded
// into the working view, its background levelled, smoothed, thresholded at
// its recognition level into the selection mask, the mask cleaned, and the
// objects on it traced and measured into KveltTrace2::Traces, each record
// carrying its file's name.
//
// Free of the window: the window runs these steps with hooks that write its
// status bar and progress bar and pump its event queue; tools and tests run
// the very same steps with their own hooks or none. Any error (a file the
// loader refuses, an image too small to measure) is raised and ends the pass;
// the records appended up to then stay in Traces.
//
// Files are decoded on a worker thread (app/LoaderThread.h); every hook is
// called on the calling thread, which runs all the other steps.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/WorkView.h"
#include "measure/KveltColors.h"
#include "platform/Progress.h"
#include "platform/image/ImageErrors.h"

// The channel the image is thresholded on: 3, the mean of the three bytes.
inline constexpr uint8_t RecognitionChannel = 3;

// What the steps tell the world. Every hook may be left empty.
struct FileStepHooks {
  // Shows a status text (UTF-8), then processes pending events.
  std::function<void(const std::string& text)> ShowStatus;
  // Sets the progress bar to a percentage, then processes pending events:
  // the loader's reports, the levelling's and the recognition level's rows.
  platform::ProgressEvent Progress;
  // The loader has finished: the progress bar goes back to 0.
  platform::FinishEvent FinishWork;
  // A step of the file `name` has ended: "load", then "GetDominantColor",
  // "levelling", "MeanFilter", "FindRecognitionLevel", "ThresholdToMask",
  // "FilterMask" and "TraceObjects". For drivers that time the steps.
  std::function<void(const std::string& name, const char* step)> StepDone;
  // A file's image as loaded, before it is measured: the window keeps a copy
  // of the last file's for its sample view.
  std::function<void(const std::string& name, const platform::Bitmap& image)> Loaded;
};

// The object size limits of every batch: MinObjectSize 50, MaxObjectSize
// 100000 pixels.
void SetObjectSizeLimits();

// The steps of one file, `name` being its path as the open dialog returned
// it (UTF-8): the working view emptied, the file loaded into it (decoded on
// a worker thread), then MeasureWorkImage.
void ProcessImageFile(const std::string& name, TWorkView& image1, int32_t& first,
                      const FileStepHooks& hooks);

// The steps after the loading, on the image the working view holds: the
// levelling, the mean filter, the recognition level, the mask, its clean-up
// and the tracing. Records in Traces from index `first` on get `name` as
// their FileName, and `first` becomes the length of Traces. An image
// narrower or lower than 2 pixels is refused with an error naming the file.
void MeasureWorkImage(const std::string& name, TWorkView& image1, int32_t& first,
                      const FileStepHooks& hooks);

// The mean filter of the steps (window 7) on an image levelled by m, whose
// colours before the levelling are `counted`: the margins' colour comes from
// that count; when it is empty (too many colours were counted to hand on),
// the filter counts the levelled image's colours itself.
void FilterLevelledImage(platform::Bitmap& image, uint8_t m,
                         const KveltColors::TColourCounts& counted);

// Runs `steps`, which work on the file `name`: memory that runs out meanwhile
// raises the loader's out-of-memory error naming the file, never the
// library's "std::bad_alloc".
template <class Steps>
void NamingShortageOfMemory(const std::string& name, Steps&& steps) {
  try {
    std::forward<Steps>(steps)();
  } catch (const std::bad_alloc&) {
    throw platform::imagefile::OutOfMemory(name);
  }
}

// ProcessImageFile for every name, the last of the list first. Traces is
// expected empty (the batch's reset); its records end up grouped by file in
// the order processed. The next `decodeAhead` files are decoded, each on its
// own worker thread, while the current one is measured (the window: one, for
// the memory). The records, the status texts and the loader's progress
// values reach the hooks exactly as with none (those of a file decoded ahead
// in one go when its turn comes), and an error of a file decoded ahead is
// raised at its turn, after the files before it.
void ProcessImageFiles(const std::vector<std::string>& names, TWorkView& image1,
                       const FileStepHooks& hooks, size_t decodeAhead = 1);
