// Times the measuring road of one image file, stage by stage, on a synthetic
// A4 scan at 300 dpi (300 seeds, fixed layout and noise) made in memory, and
// sets every time against one memcpy of the image's bytes measured in the same
// run, so that figures from busy or different machines compare. Prints the
// medians of several runs, the totals of the per-file road and of the
// thumbnail pass (both without decoding), the peak resident memory and
// whether the performance targets hold.
// Run by hand, in a Release build: build/bench/bench_road [runs]
//
// Each stage is one entry of a table, run on the state the stage before it
// left. A stage whose code the project does not have yet is an entry without
// work and is printed as "not available"; plugging it in means giving that
// entry its one-line call.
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
#include "app/RecognitionLevel.h"
#include "app/RejectOutliers.h"
#include "app/SampleView.h"
#include "app/SegmentDirection.h"
#include "measure/KveltColors.h"
#include "measure/KveltImage.h"
#include "measure/KveltMean.h"
#include "measure/KveltTrace2.h"
#include "platform/image/CropToContent.h"
#include "platform/image/Flip.h"
#include "platform/image/Grey.h"
#include "platform/image/Negative.h"
#include "platform/image/PolygonRegion.h"
#include "platform/image/Rotate.h"
#include "synth/SyntheticScan.h"

namespace {

using Clock = std::chrono::steady_clock;
using KveltTrace2::Traces;
using KveltTrace2::TTraceInfo;

constexpr uint32_t kLayoutSeed = 2024;
constexpr int kSeedCount = 300;
// Used by ThresholdToMask while the recognition level finder is not
// available: between the levelled background and the seeds of the scan.
constexpr uint8_t kStandInLevel = 100;

// Targets, as multiples of one memcpy of the image's bytes.
constexpr double kRoadTarget = 25;
constexpr double kStageTarget = 8;
constexpr double kPeakMemoryTargetMb = 200;
// The thumbnail pass is held to the per-file road for this many objects.
constexpr size_t kTargetObjects = 300;

// What the stages hand on to each other: the working image and its mask, as
// the application's working view holds them, and the sample view's pictures.
struct Road {
  platform::Bitmap image;
  platform::Mask mask;
  std::array<uint8_t, 3> dominant{};
  uint8_t level = kStandInLevel;
  // The shown objects and their pictures, taken through the thumbnail
  // stages one step at a time.
  std::vector<const TTraceInfo*> shown;
  std::vector<platform::Bitmap> pictures;
};

struct Stage {
  const char* name;
  std::function<void(Road&)> run;  // empty: not available yet
  bool perObject = false;          // its work grows with the number of shown objects
};

// --- Stand-ins for the application's steps, until its own code exists. ---

// The object's pixels of `page` inside its closed contour, the contour
// included, on a white bitmap of its bounds.
void CutOut(const platform::Bitmap& page, const TTraceInfo& r, platform::Bitmap& crop) {
  const platform::Rect& b = r.Bounds;
  crop.Allocate(b.Right - b.Left + 1, b.Bottom - b.Top + 1, platform::kWhite);
  const std::span<const platform::Point> contour(r.Points.data(), size_t(r.PointCount));
  const platform::PolygonRegion region(contour, b);
  for (int32_t y = region.Top(); y <= region.Bottom(); ++y)
    for (const platform::PixelRun& run : region.Row(y))
      std::memcpy(crop.ScanLine(y - b.Top) + size_t(run.Left - b.Left) * 3,
                  page.ScanLine(y) + size_t(run.Left) * 3, size_t(run.Right - run.Left + 1) * 3);
  for (size_t i = 0; i + 1 < contour.size(); ++i)
    crop.SetPixel(contour[i].X - b.Left, contour[i].Y - b.Top,
                  page.Pixel(contour[i].X, contour[i].Y));
}

// The thumbnail of every shown object in three steps, each over all objects:
// cut out of the prepared page; turned; mirrored when its orientation is below
// 1 and cropped to content.
void CutOutAll(Road& road) {
  road.shown.clear();
  road.pictures.clear();
  for (const TTraceInfo& r : Traces) {
    if (!IsShownObject(r)) continue;
    road.shown.push_back(&r);
    CutOut(road.image, r, road.pictures.emplace_back());
  }
}

void TurnAll(Road& road) {
  for (size_t i = 0; i < road.shown.size(); ++i) {
    const TTraceInfo& r = *road.shown[i];
    platform::Rotate(road.pictures[i],
                     ChordTurnAngle(r.ChordStartX, r.ChordStartY, r.ChordEndX, r.ChordEndY),
                     platform::kWhite);
  }
}

void FlipAndCropAll(Road& road) {
  for (size_t i = 0; i < road.shown.size(); ++i) {
    if (road.shown[i]->Factors[18].Value < 1.0) platform::FlipVertical(road.pictures[i]);
    platform::CropToContent(road.pictures[i], 1, platform::kWhite);
  }
}

// --- The stages, in the application's order. ---

// Steps 5 to 12 of every image file, after it is loaded.
const std::vector<Stage> kPerFileRoad = {
    {"GetDominantColor (256 colours)",
     [](Road& r) { KveltColors::GetDominantColor(r.image, r.dominant, 256); }},
    {"background levelling",
     [](Road& r) {
       LevelBackground(r.image, MaxOf3(r.dominant[0], r.dominant[1], r.dominant[2]), {});
     }},
    {"MeanFilter 7 (with colour count)", [](Road& r) { KveltMean::MeanFilter(r.image, 7); }},
    {"FindRecognitionLevel",
     [](Road& r) {
       const platform::Rect whole{0, 0, r.image.Width() - 1, r.image.Height() - 1};
       r.level = FindRecognitionLevel(r.image, whole, 3, 0, 0, {});
     }},
    {"ThresholdToMask", [](Road& r) { KveltImage::ThresholdToMask(r.image, r.mask, r.level, 3); }},
    {"FilterMask 4, 3 + 3 passes",
     [](Road& r) { KveltImage::FilterMask(r.mask, 4, true, true, 3); }},
    {"TraceObjects", [](Road& r) { KveltTrace2::TraceObjects(r.image, r.mask); }},
};

// Once per batch, over the objects of every file.
const std::vector<Stage> kBatch = {
    {"RejectOutliers", [](Road&) { RejectOutliers(); }},
};

// The sample view, after every file has been loaded again (not timed).
const std::vector<Stage> kThumbnailPass = {
    {"Negative + Grey of the page",
     [](Road& r) {
       platform::Negative(r.image);
       platform::ConvertToGrey(r.image);
     }},
    // Until the sample view's own code exists, in three steps:
    {"cut-out of every shown object", CutOutAll, true},
    {"turn of every shown object", TurnAll, true},
    {"flip, crop to content of every shown object", FlipAndCropAll, true},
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

// Times of every stage of one table over the runs; empty for a stage that is
// not available.
using StageTimes = std::vector<std::vector<double>>;

void RunStages(const std::vector<Stage>& stages, Road& road, StageTimes& times,
               std::vector<double>& totals) {
  times.resize(stages.size());
  double total = 0;
  for (size_t i = 0; i < stages.size(); ++i) {
    if (!stages[i].run) continue;
    const double ms = Milliseconds([&] { stages[i].run(road); });
    times[i].push_back(ms);
    total += ms;
  }
  totals.push_back(total);
}

// The page copied into the working image, as loading hands it over: one
// timed memcpy.
double Restore(const platform::Bitmap& page, Road& road) {
  return Milliseconds([&] { std::memcpy(road.image.Data(), page.Data(), page.ByteCount()); });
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
      if (times[i].empty()) {
        std::printf("  %-44s %18s\n", stages[i].name, "not available");
        continue;
      }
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

bool Available(const std::vector<Stage>& stages, const std::string& name) {
  return std::any_of(stages.begin(), stages.end(),
                     [&](const Stage& s) { return s.name == name && s.run; });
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
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  const synth::ScanSpec scanSpec = synth::A4Scan(kLayoutSeed, kSeedCount);
  platform::Bitmap page;
  const double renderMs = Milliseconds([&] { page = synth::RenderScan(scanSpec); });
  std::printf(
      "Synthetic A4 scan %d x %d at 300 dpi (%.1f MB), %zu seeds, layout %u, made in %.0f ms\n",
      page.Width(), page.Height(), double(page.ByteCount()) / 1e6, scanSpec.seeds.size(),
      kLayoutSeed, renderMs);

  Road road;
  road.image = page;
  road.mask.Allocate(page.Width(), page.Height());
  KveltTrace2::MinObjectSize = 50;
  KveltTrace2::MaxObjectSize = 100000;

  std::vector<double> copies, roadTotals, batchTotals, viewTotals;
  StageTimes roadTimes, batchTimes, viewTimes;
  size_t traced = 0, shown = 0;
  for (int run = 0; run < runs; ++run) {
    copies.push_back(Restore(page, road));
    road.mask.Empty();
    road.level = kStandInLevel;
    Traces.clear();
    RunStages(kPerFileRoad, road, roadTimes, roadTotals);
    RunStages(kBatch, road, batchTimes, batchTotals);
    copies.push_back(Restore(page, road));
    RunStages(kThumbnailPass, road, viewTimes, viewTotals);
    traced = Traces.size();
    shown = road.shown.size();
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
  report.Stages(kBatch, batchTimes);
  report.Stages(kThumbnailPass, viewTimes);
  const double viewMs = Median(viewTotals);
  report.Line("= thumbnail pass without decoding", viewMs);

  const double peakMb = PeakResidentMb();
  std::printf("\nObjects: %zu of %zu seeds traced, %zu shown", traced, scanSpec.seeds.size(),
              shown);
  if (!Available(kPerFileRoad, "FindRecognitionLevel"))
    std::printf("; recognition level %u stood in", unsigned{kStandInLevel});
  std::printf(
      "\nPeak resident memory: %.0f MB (besides the working image, the bench keeps the "
      "pristine scan, %.0f MB)\n\n",
      peakMb, double(page.ByteCount()) / (1 << 20));

  std::printf("Targets (stages not available are left out):\n");
  Target("per-file road <= 25 x memcpy", roadMs <= kRoadTarget * report.memcpyMs,
         Format("%.1f x", roadMs / report.memcpyMs));
  Target("every stage <= 8 x memcpy", report.worstRatio <= kStageTarget,
         Format("largest %.1f x, ", report.worstRatio) + report.worstStage);
  // Seeds shorter than the smallest object size are not traced, so fewer
  // objects than seeds are shown: the per-object work is scaled up to them.
  const double view300Ms = ScaledTotal(kThumbnailPass, viewTimes,
                                       double(kTargetObjects) / double(std::max<size_t>(shown, 1)));
  Target("thumbnail pass for 300 objects <= per-file road", view300Ms <= roadMs,
         Format("%.0f ms (scaled from the shown objects) against %.0f ms", view300Ms, roadMs));
  Target("peak memory <= 200 MB", peakMb <= kPeakMemoryTargetMb, Format("%.0f MB", peakMb));
  return 0;
}
