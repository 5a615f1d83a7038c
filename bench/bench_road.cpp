// Times the measuring road of one image file, stage by stage, on a synthetic
// A4 scan at 300 dpi (300 seeds, fixed layout and noise) made in memory, and
// sets every time against one memcpy of the image's bytes measured in the same
// run, so that figures from busy or different machines compare. Prints the
// medians of several runs, the totals of the per-file road and of the
// thumbnail pass (both without decoding), the peak resident memory and
// whether the performance targets hold.
// Run by hand, in a Release build: build/bench/bench_road [--clean] [runs]
// The page is the realistic scan (sensor noise, blur, about 200,000 distinct
// colours); --clean takes the clean one (about 48,000).
// build/bench/bench_road [--clean] --write-scan FILE writes the page to FILE
// instead (BMP, PNG, JPEG, JPEG 2000 or TIFF by the extension), for the
// command-line driver.
//
// Each stage is one entry of a table, run on the state the stage before it
// left: the application's own calls, on a working view as the window holds
// it. The per-file road is also timed as the one call the application makes,
// MeasureWorkImage, as a check on the sum of its stages.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/BackgroundLevel.h"
#include "app/FileSteps.h"
#include "app/RecognitionLevel.h"
#include "app/RejectOutliers.h"
#include "app/SampleView.h"
#include "app/SeedPicture.h"
#include "app/WorkView.h"
#include "measure/KveltColors.h"
#include "measure/KveltImage.h"
#include "measure/KveltMean.h"
#include "measure/KveltTrace2.h"
#include "platform/ParallelParts.h"
#include "platform/image/Grey.h"
#include "platform/image/Negative.h"
#include "synth/ScanFile.h"
#include "synth/SyntheticScan.h"

namespace {

using Clock = std::chrono::steady_clock;
using KveltTrace2::Traces;
using KveltTrace2::TTraceInfo;

constexpr uint32_t kLayoutSeed = 2024;
constexpr int kSeedCount = 300;

// Targets, as multiples of one memcpy of the image's bytes.
constexpr double kRoadTarget = 20;
constexpr double kStageTarget = 6;
constexpr double kPeakMemoryTargetMb = 200;
// The thumbnail pass is held to the per-file road for this many objects.
constexpr size_t kTargetObjects = 300;

// What the stages hand on to each other: the working view (image and
// selection mask) as the window holds it, the dominant colour and the
// recognition level.
struct Road {
  TWorkView view;
  std::array<uint8_t, 3> dominant{};
  KveltColors::TColourCounts counted;
  uint8_t level = 0;
  size_t shown = 0;
};

struct Stage {
  const char* name;
  std::function<void(Road&)> run;
  bool perObject = false;  // its work grows with the number of shown objects
};

// The sample view's picture of every shown object, made on the cores a
// batch at a time as the view's pass makes them.
void PictureAll(Road& road) {
  std::vector<const TTraceInfo*> shown;
  for (const TTraceInfo& r : Traces)
    if (IsShownObject(r)) shown.push_back(&r);
  road.shown = shown.size();
  for (std::span<const TTraceInfo* const> left(shown); !left.empty();) {
    const size_t n = PicturesAtOnce(left);
    MakeSeedPictures(road.view.Image(), left.first(n), platform::Cores());
    left = left.subspan(n);
  }
}

// --- The stages, in the application's order. ---

// The steps of MeasureWorkImage, after the file is loaded.
const std::vector<Stage> kPerFileRoad = {
    {"GetDominantColor (256 colours)",
     [](Road& r) { KveltColors::GetDominantColor(r.view.Image(), r.dominant, 256, &r.counted); }},
    {"background levelling",
     [](Road& r) {
       LevelBackground(r.view.Image(), MaxOf3(r.dominant[0], r.dominant[1], r.dominant[2]), {});
     }},
    {"MeanFilter 7 (margins from the first count)",
     [](Road& r) {
       FilterLevelledImage(r.view.Image(), MaxOf3(r.dominant[0], r.dominant[1], r.dominant[2]),
                           r.counted);
     }},
    {"FindRecognitionLevel",
     [](Road& r) {
       const platform::Bitmap& image = r.view.Image();
       const platform::Rect whole{0, 0, image.Width() - 1, image.Height() - 1};
       r.level = FindRecognitionLevel(image, whole, 3, 0, 0, {});
     }},
    {"ThresholdToMask",
     [](Road& r) {
       KveltImage::ThresholdToMask(r.view.Image(), r.view.Selection(), r.level, RecognitionChannel);
     }},
    {"FilterMask 4, 3 + 3 passes",
     [](Road& r) { KveltImage::FilterMask(r.view.Selection(), 4, true, true, 3); }},
    {"TraceObjects",
     [](Road& r) { KveltTrace2::TraceObjects(r.view.Image(), r.view.Selection()); }},
};

// Once per batch, over the objects of every file.
const std::vector<Stage> kBatch = {
    {"RejectOutliers", [](Road&) { RejectOutliers(); }},
};

// The sample view, after every file has been loaded again (not timed).
const std::vector<Stage> kThumbnailPass = {
    {"Negative + Grey of the page",
     [](Road& r) {
       platform::Negative(r.view.Image());
       platform::ConvertToGrey(r.view.Image());
     }},
    {"MakeSeedPictures of every shown object", PictureAll, true},
};

// --- Timing. ---

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <class Work>
double Milliseconds(Work&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times of every stage of one table over the runs.
using StageTimes = std::vector<std::vector<double>>;

void RunStages(const std::vector<Stage>& stages, Road& road, StageTimes& times,
               std::vector<double>& totals) {
  times.resize(stages.size());
  double total = 0;
  for (size_t i = 0; i < stages.size(); ++i) {
    const double ms = Milliseconds([&] { stages[i].run(road); });
    times[i].push_back(ms);
    total += ms;
  }
  totals.push_back(total);
}

// The page copied into the working image, as loading hands it over (one
// timed memcpy), with an empty selection and no records.
double Restore(const platform::Bitmap& page, Road& road) {
  road.view.RemoveSelection();
  Traces.clear();
  return Milliseconds(
      [&] { std::memcpy(road.view.Image().Data(), page.Data(), page.ByteCount()); });
}

struct Report {
  double memcpyMs = 0;
  double worstRatio = 0;
  std::string worstStage;

  void Line(const char* name, double ms) const {
    std::printf("  %-44s %9.1f %8.2f\n", name, ms, ms / memcpyMs);
  }
  void Stages(const std::vector<Stage>& stages, const StageTimes& times) {
    for (size_t i = 0; i < stages.size(); ++i) {
      const double ms = Median(times[i]);
      Line(stages[i].name, ms);
      if (ms / memcpyMs > worstRatio) worstRatio = ms / memcpyMs, worstStage = stages[i].name;
    }
  }
};

// The sum of the stages' medians, the per-object stages scaled by `scale`.
double ScaledTotal(const std::vector<Stage>& stages, const StageTimes& times, double scale) {
  double total = 0;
  for (size_t i = 0; i < stages.size(); ++i)
    total += Median(times[i]) * (stages[i].perObject ? scale : 1);
  return total;
}

double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024;  // kilobytes on Linux
}

void Target(const char* what, bool holds, const std::string& figure) {
  std::printf("  %-50s %-5s %s\n", what, holds ? "holds" : "FAILS", figure.c_str());
}

std::string Format(const char* format, double a, double b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  bool clean = false;
  const char* scanFile = nullptr;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--clean") == 0) {
      clean = true;
    } else if (std::strcmp(argv[i], "--write-scan") == 0 && i + 1 < argc) {
      scanFile = argv[++i];
    } else {
      runs = std::max(1, std::atoi(argv[i]));
    }
  }
  const synth::ScanSpec scanSpec = clean ? synth::A4Scan(kLayoutSeed, kSeedCount)
                                         : synth::RealisticA4Scan(kLayoutSeed, kSeedCount);
  if (scanFile != nullptr) {
    synth::WriteScan(synth::RenderScan(scanSpec), scanFile);
    return 0;
  }

  platform::Bitmap page;
  const double renderMs = Milliseconds([&] { page = synth::RenderScan(scanSpec); });
  std::printf(
      "Synthetic A4 scan (%s) %d x %d at 300 dpi (%.1f MB), %zu seeds, layout %u, made in %.0f "
      "ms\n",
      clean ? "clean" : "realistic", page.Width(), page.Height(), double(page.ByteCount()) / 1e6,
      scanSpec.seeds.size(), kLayoutSeed, renderMs);

  Road road;
  road.view.SetImage(page);
  SetObjectSizeLimits();

  std::vector<double> copies, roadTotals, batchTotals, viewTotals, oneCall;
  StageTimes roadTimes, batchTimes, viewTimes;
  size_t traced = 0;
  for (int run = 0; run < runs; ++run) {
    copies.push_back(Restore(page, road));
    RunStages(kPerFileRoad, road, roadTimes, roadTotals);
    traced = Traces.size();
    copies.push_back(Restore(page, road));
    int32_t first = 0;
    oneCall.push_back(Milliseconds([&] { MeasureWorkImage("A4", road.view, first, {}); }));
    RunStages(kBatch, road, batchTimes, batchTotals);
    copies.push_back(Milliseconds(
        [&] { std::memcpy(road.view.Image().Data(), page.Data(), page.ByteCount()); }));
    RunStages(kThumbnailPass, road, viewTimes, viewTotals);
  }

  Report report;
  report.memcpyMs = Median(copies);
  std::printf("Medians of %d runs, %s build; ratio = time / one memcpy of the image's bytes\n\n",
              runs, KVELT_BUILD_TYPE);
  std::printf("  %-44s %9s %8s\n", "stage", "ms", "ratio");
  report.Line("memcpy of the image", report.memcpyMs);
  report.Stages(kPerFileRoad, roadTimes);
  const double roadMs = Median(roadTotals);
  report.Line("= per-file road without decoding", roadMs);
  report.Line("  (MeasureWorkImage, the same in one call)", Median(oneCall));
  report.Stages(kBatch, batchTimes);
  report.Stages(kThumbnailPass, viewTimes);
  const double viewMs = Median(viewTotals);
  report.Line("= thumbnail pass without decoding", viewMs);

  const double peakMb = PeakResidentMb();
  std::printf("\nObjects: %zu of %zu seeds traced, %zu shown\n", traced, scanSpec.seeds.size(),
              road.shown);
  std::printf(
      "Peak resident memory: %.0f MB (besides the working image, the bench keeps the "
      "pristine scan, %.0f MB)\n\n",
      peakMb, double(page.ByteCount()) / (1 << 20));

  std::printf("Targets:\n");
  Target("per-file road <= 20 x memcpy", roadMs <= kRoadTarget * report.memcpyMs,
         Format("%.1f x", roadMs / report.memcpyMs));
  Target("every stage <= 6 x memcpy", report.worstRatio <= kStageTarget,
         Format("largest %.1f x, ", report.worstRatio) + report.worstStage);
  // Seeds shorter than the smallest object size are not traced, so fewer
  // objects than seeds are shown: the per-object work is scaled up to them.
  const double view300Ms = ScaledTotal(
      kThumbnailPass, viewTimes, double(kTargetObjects) / double(std::max<size_t>(road.shown, 1)));
  Target("thumbnail pass for 300 objects <= per-file road", view300Ms <= roadMs,
         Format("%.0f ms (scaled from the shown objects) against %.0f ms", view300Ms, roadMs));
  Target("peak memory <= 200 MB", peakMb <= kPeakMemoryTargetMb, Format("%.0f MB", peakMb));
  return 0;
}
