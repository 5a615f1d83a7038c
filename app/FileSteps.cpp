#include "app/FileSteps.h"

#include <algorithm>
#include <array>
#include <deque>

#include "app/BackgroundLevel.h"
#include "app/LoaderThread.h"
#include "app/RecognitionLevel.h"
#include "measure/KveltColors.h"
#include "measure/KveltImage.h"
#include "measure/KveltMean.h"
#include "measure/KveltTrace2.h"
#include "platform/image/ImageFile.h"

namespace {

void Status(const FileStepHooks& hooks, const std::string& text) {
  if (hooks.ShowStatus) hooks.ShowStatus(text);
}

void Done(const FileStepHooks& hooks, const std::string& name, const char* step) {
  if (hooks.StepDone) hooks.StepDone(name, step);
}

// The steps below need two rows and two columns: the levelling's and the
// library's per-row progress divide by the height less one, and a rectangle
// of one row or column has no recognition level.
void CheckMeasurable(const std::string& name, const platform::Bitmap& image) {
  if (image.Width() >= 2 && image.Height() >= 2) return;
  throw platform::ImageError("Изображение в файле «" + name +
                             "» слишком мало: " + std::to_string(image.Width()) + " × " +
                             std::to_string(image.Height()) + " пикселей, нужно не менее 2 × 2");
}

// The working view emptied, then filled with the image of `name`, which
// `loader` is loading.
void TakeImage(TLoaderThread& loader, const std::string& name, TWorkView& image1,
               const FileStepHooks& hooks) {
  image1.RemoveSelection();
  image1.Empty();
  Status(hooks, "Открытие изображения " + name);
  image1.SetImage(loader.Take(hooks.Progress, hooks.FinishWork));
  if (hooks.Loaded) hooks.Loaded(name, image1.Image());
  Done(hooks, name, "load");
}

}  // namespace

void FilterLevelledImage(platform::Bitmap& image, uint8_t m,
                         const KveltColors::TColourCounts& counted) {
  if (counted.Keys.empty()) return KveltMean::MeanFilter(image, 7);
  // The levelling maps every colour counted before it to exactly one colour,
  // so the levelled image's most frequent colour, the filter's margins,
  // follows from that count without a pass over the pixels.
  KveltMean::MeanFilter(
      image, 7,
      KveltColors::MostFrequentMappedColor(counted, [m](uint32_t key) { return LevelledKey(key, m); }));
}

void SetObjectSizeLimits() {
  KveltTrace2::MaxObjectSize = 100000;
  KveltTrace2::MinObjectSize = 50;
}

void ProcessImageFile(const std::string& name, TWorkView& image1, int32_t& first,
                      const FileStepHooks& hooks) {
  NamingShortageOfMemory(name, [&] {
    TLoaderThread loader;
    loader.Start(name);
    TakeImage(loader, name, image1, hooks);
    MeasureWorkImage(name, image1, first, hooks);
  });
}

void MeasureWorkImage(const std::string& name, TWorkView& image1, int32_t& first,
                      const FileStepHooks& hooks) {
  platform::Bitmap& image = image1.Image();
  CheckMeasurable(name, image);

  Status(hooks, "Выравнивание фона изображения...");
  std::array<uint8_t, 3> ColorBytes{};
  KveltColors::TColourCounts counted;
  KveltColors::GetDominantColor(image, ColorBytes, 256, &counted);
  Done(hooks, name, "GetDominantColor");
  const uint8_t m = MaxOf3(ColorBytes[0], ColorBytes[1], ColorBytes[2]);
  LevelBackground(image, m, hooks.Progress);
  Done(hooks, name, "levelling");

  Status(hooks, "Фильтрация изображения...");
  FilterLevelledImage(image, m, counted);
  Done(hooks, name, "MeanFilter");

  Status(hooks, "Определение уровня распознавания...");
  const platform::Rect whole{0, 0, image.Width() - 1, image.Height() - 1};
  const uint8_t level = FindRecognitionLevel(image, whole, 3, 0, 0, hooks.Progress);
  Done(hooks, name, "FindRecognitionLevel");

  Status(hooks, "Распознавание объектов на изображении...");
  platform::Mask& mask = image1.Selection();
  KveltImage::ThresholdToMask(image, mask, level, RecognitionChannel);
  Done(hooks, name, "ThresholdToMask");

  Status(hooks, "Фильтрация изображения...");
  KveltImage::FilterMask(mask, 4, true, true, 3);
  Done(hooks, name, "FilterMask");

  Status(hooks, "Распознавание объектов на изображении...");
  KveltTrace2::TraceObjects(image, mask);
  Done(hooks, name, "TraceObjects");

  KveltTrace2::TTraces& traces = KveltTrace2::Traces;
  for (size_t i = static_cast<size_t>(first); i < traces.size(); ++i) traces[i].FileName = name;
  first = static_cast<int32_t>(traces.size());
}

void ProcessImageFiles(const std::vector<std::string>& names, TWorkView& image1,
                       const FileStepHooks& hooks, size_t decodeAhead) {
  int32_t first = 0;
  // The files being loaded, in the order they are taken; names[next - 1] is
  // the next one to start. A deque never moves its elements.
  std::deque<TLoaderThread> loaders;
  size_t next = names.size();
  const auto startDownTo = [&](size_t last) {
    for (; next > last; --next) loaders.emplace_back().Start(names[next - 1]);
  };
  try {
    for (size_t k = names.size(); k-- > 0;) {
      NamingShortageOfMemory(names[k], [&] {
        startDownTo(k);
        TakeImage(loaders.front(), names[k], image1, hooks);
        loaders.pop_front();
        // The next files are decoded while this one is measured.
        startDownTo(k - std::min(k, decodeAhead));
        MeasureWorkImage(names[k], image1, first, hooks);
      });
    }
  } catch (...) {
    // A decoder may take a while to reach its next report and stop: the
    // window goes on answering meanwhile.
    for (TLoaderThread& loader : loaders) loader.Abandon();
    throw;
  }
}
