// measure_files [--timings] IMAGE...
//
// A measuring driver for tests, benchmarks and checks, not part of the
// product: it measures the image files named on the command line with the
// very steps of the window's processing run (the last name first), flags the
// outliers, and prints one JSON object per line for every record of Traces,
// in order:
//
//   index      the record's index in Traces
//   file       the image file, as named on the command line
//   shown      whether the sample view shows it: at most 10 of its
//              parameters 0 to 17 flagged
//   length_mm, width_mm   parameters 0 and 1 in millimetres at 300 dpi,
//              rounded to one decimal as the grids show them
//   center     [x, y]
//   bounds     [left, top, right, bottom], inclusive
//   chord      [start x, start y, end x, end y] of the longest chord
//   points     the number of contour points
//   params     the 19 parameter values
//   excluded   the 19 outlier flags
//
// Numbers carry 17 significant digits, so every double reads back exactly; a
// value that is not finite is written as null, which JSON can carry. No
// window is made and no display is needed. A file that cannot be measured:
// its message on standard error and exit status 1.
//
// With --timings, each file also gets one JSON object on standard error once
// its steps are done: "file", then the milliseconds of each step,
// "load_ms", "GetDominantColor_ms", "levelling_ms", "MeanFilter_ms",
// "FindRecognitionLevel_ms", "ThresholdToMask_ms", "FilterMask_ms",
// "TraceObjects_ms", and their sum "total_ms". "load_ms" is the wait for the
// file's image from when the file before it is done (the first file: from
// when the run starts); the next two files are decoded on worker threads
// while a file is measured, so a file decoded ahead shows little or none.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/FileSteps.h"
#include "app/RejectOutliers.h"
#include "app/SampleView.h"
#include "app/WorkView.h"
#include "measure/KveltTrace2.h"

namespace {

using KveltTrace2::TTraceInfo;

// Files decoded while the current one is measured. Decoding a realistic A4
// PNG takes longer than measuring it: with one file ahead a batch waits for
// the decoder, with two it keeps the measuring busy (ten A4 PNGs: 0.66 and
// 0.47 of ten single runs). Each file ahead holds one more image.
constexpr size_t kDecodeAhead = 2;

void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  out += text;
}

void AppendString(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendArray(std::string& out, const std::vector<double>& values) {
  out += '[';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    AppendNumber(out, values[i]);
  }
  out += ']';
}

std::string JsonLine(size_t index, const TTraceInfo& trace) {
  std::vector<double> params;
  std::string excluded = "[";
  for (size_t p = 0; p < trace.Factors.size(); ++p) {
    params.push_back(trace.Factors[p].Value);
    if (p > 0) excluded += ',';
    excluded += trace.Factors[p].Excluded ? "true" : "false";
  }
  excluded += ']';

  std::string out = "{\"index\":" + std::to_string(index) + ",\"file\":";
  AppendString(out, trace.FileName);
  out += ",\"shown\":";
  out += IsShownObject(trace) ? "true" : "false";
  out += ",\"length_mm\":";
  AppendNumber(out, SeedMillimetres(trace.Factors[0].Value));
  out += ",\"width_mm\":";
  AppendNumber(out, SeedMillimetres(trace.Factors[1].Value));
  out += ",\"center\":";
  AppendArray(out, {trace.CenterX, trace.CenterY});
  out += ",\"bounds\":";
  const platform::Rect& b = trace.Bounds;
  AppendArray(out, {double(b.Left), double(b.Top), double(b.Right), double(b.Bottom)});
  out += ",\"chord\":";
  AppendArray(out, {double(trace.ChordStartX), double(trace.ChordStartY), double(trace.ChordEndX),
                    double(trace.ChordEndY)});
  out += ",\"points\":" + std::to_string(trace.PointCount);
  out += ",\"params\":";
  AppendArray(out, params);
  out += ",\"excluded\":" + excluded + "}\n";
  return out;
}

// The times of the steps of each file, written as one JSON line per file to
// standard error when its last step is done.
class StepTimer {
 public:
  void Done(const std::string& name, const char* step) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    if (line_.empty()) {
      line_ = "{\"file\":";
      AppendString(line_, name);
      total_ = 0;
    }
    AppendTime(step, ms);
    total_ += ms;
    if (std::string(step) != "TraceObjects") return;
    AppendTime("total", total_);
    line_ += "}\n";
    std::fputs(line_.c_str(), stderr);
    line_.clear();
  }

 private:
  // ,"<what>_ms":<milliseconds to the microsecond>
  void AppendTime(const char* what, double ms) {
    char text[64];
    std::snprintf(text, sizeof text, ",\"%s_ms\":%.3f", what, ms);
    line_ += text;
  }

  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  std::string line_;
  double total_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const bool timings = argc > 1 && std::string(argv[1]) == "--timings";
  const int first = timings ? 2 : 1;
  if (argc <= first) {
    std::fputs("usage: measure_files [--timings] IMAGE...\n", stderr);
    return 2;
  }
  const std::vector<std::string> names(argv + first, argv + argc);
  try {
    SetObjectSizeLimits();
    KveltTrace2::Traces.clear();
    TWorkView image1;
    StepTimer timer;
    FileStepHooks hooks;
    if (timings)
      hooks.StepDone = [&timer](const std::string& name, const char* step) {
        timer.Done(name, step);
      };
    ProcessImageFiles(names, image1, hooks, kDecodeAhead);
    RejectOutliers();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }

  const KveltTrace2::TTraces& traces = KveltTrace2::Traces;
  for (size_t i = 0; i < traces.size(); ++i) std::fputs(JsonLine(i, traces[i]).c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("measure_files: the results could not be written\n", stderr);
    return 1;
  }
  return 0;
}
