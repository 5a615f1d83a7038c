// Times a batch through the real window, on Qt's offscreen platform, against
// the command-line driver's work on the same files, and how long the window
// goes without answering during the batch. Prints medians of several runs.
// Run by hand, in a Release build:
//   build/bench/bench_window [runs] [IMAGE...]
// Without image files it writes three realistic synthetic A4 scans at 300 dpi
// in every format the loader reads (BMP, PNG, JPEG, JPEG 2000, TIFF) to a
// temporary folder and measures each format's three files.
//
// Three figures for the same files:
// - the driver: the file steps without hooks, then the outliers, as
//   tools/measure_files does, with the window's one file decoded ahead;
// - the window's measuring pass: the very same steps with the window's hooks
//   (status bar, progress bar, event pumps) and its progress events, as the
//   open button runs them before the sample view;
// - the whole batch of the open button, sample view included.
// The window answers at every pump of its event queue; the longest time
// between two pumps is the longest the operator could wait for it.
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/Dialogs.h"
#include "app/FileSteps.h"
#include "app/RejectOutliers.h"
#include "app/StatusTextPanel.h"
#include "app/Unit1.h"
#include "app/WorkView.h"
#include "measure/KveltColors.h"
#include "measure/KveltImage.h"
#include "measure/KveltMean.h"
#include "measure/KveltTrace2.h"
#include "synth/ScanFile.h"
#include "synth/SyntheticScan.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kOverheadTarget = 0.20;  // the window's pass against the driver
constexpr double kAnswerTargetMs = 50;

// The open dialog answers with the files, every other dialog with nothing.
class FilesDialogs : public TDialogs {
 public:
  explicit FilesDialogs(QStringList files) : files_(std::move(files)), override_(*this) {}
  void ShowError(const QString& text) override {
    std::fprintf(stderr, "error box: %s\n", text.toStdString().c_str());
  }
  void ShowMessage(const QString& text) override {
    std::fprintf(stderr, "message box: %s\n", text.toStdString().c_str());
  }
  QStringList OpenFiles() override { return files_; }
  QString SaveFileName() override { return {}; }

 private:
  QStringList files_;
  TDialogsOverride override_;
};

// The longest time between two turns of the event queue while it watches:
// a zero timer fires at every pump.
class AnswerWatch {
 public:
  AnswerWatch() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const auto now = Clock::now();
      Note(now);
      last_ = now;
      ++pumps_;
    });
  }
  void Start() {
    longest_ = 0;
    during_.clear();
    pumps_ = 0;
    last_ = Clock::now();
    timer_.start();
  }
  void Stop() {
    Note(Clock::now());
    timer_.stop();
  }
  double LongestMs() const { return longest_; }
  // The status text shown when the longest wait ended.
  const std::string& LongestDuring() const { return during_; }
  int Pumps() const { return pumps_; }

 private:
  static double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  }

  void Note(Clock::time_point now) {
    if (Ms(now - last_) <= longest_) return;
    longest_ = Ms(now - last_);
    during_ = Form1 == nullptr ? std::string() : Form1->StatusBar1Panel1->Text().toStdString();
  }

  QTimer timer_;
  Clock::time_point last_;
  double longest_ = 0;
  std::string during_;
  int pumps_ = 0;
};

template <class Work>
double Milliseconds(Work&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Without the progress events the window binds to the library's units.
void DriverPass(const std::vector<std::string>& names) {
  const platform::ProgressEvent bound[] = {KveltColors::OnProgress, KveltMean::OnProgress,
                                           KveltImage::OnProgress, KveltTrace2::OnProgress};
  KveltColors::OnProgress = KveltMean::OnProgress = KveltImage::OnProgress =
      KveltTrace2::OnProgress = nullptr;
  SetObjectSizeLimits();
  KveltTrace2::Traces.clear();
  TWorkView view;
  ProcessImageFiles(names, view, {});
  RejectOutliers();
  KveltColors::OnProgress = bound[0];
  KveltMean::OnProgress = bound[1];
  KveltImage::OnProgress = bound[2];
  KveltTrace2::OnProgress = bound[3];
}

// The measuring pass of the open button with the window's hooks.
void WindowPass(TForm1& form, const std::vector<std::string>& names) {
  SetObjectSizeLimits();
  KveltTrace2::Traces.clear();
  ProcessImageFiles(names, form.Image1, form.BatchHooks());
  QCoreApplication::processEvents();
  RejectOutliers();
  form.Image1.Empty();
}

// The three figures for `names`, printed with their targets.
void MeasureFiles(const std::vector<std::string>& names, int runs) {
  QStringList files;
  for (const std::string& name : names) files.push_back(QString::fromStdString(name));
  FilesDialogs dialogs(files);

  TForm1 form;
  form.show();
  QCoreApplication::processEvents();
  AnswerWatch watch;

  std::vector<double> driver, window, batch, windowAnswer, batchAnswer;
  int windowPumps = 0, batchPumps = 0;
  std::string windowWhere, batchWhere;
  for (int run = 0; run < runs; ++run) {
    driver.push_back(Milliseconds([&] { DriverPass(names); }));
    watch.Start();
    window.push_back(Milliseconds([&] { WindowPass(form, names); }));
    watch.Stop();
    windowAnswer.push_back(watch.LongestMs());
    windowPumps = watch.Pumps();
    windowWhere = watch.LongestDuring();
    watch.Start();
    batch.push_back(Milliseconds([&] { form.Button7Click(); }));
    watch.Stop();
    batchAnswer.push_back(watch.LongestMs());
    batchPumps = watch.Pumps();
    batchWhere = watch.LongestDuring();
  }

  const double driverMs = Median(driver), windowMs = Median(window);
  // Each run's window pass against the driver pass just before it: the
  // median of these ratios is steadier on a busy machine than a ratio of
  // medians.
  std::vector<double> ratios;
  for (size_t i = 0; i < driver.size(); ++i) ratios.push_back(window[i] / driver[i]);
  std::printf("%zu files (%s...), medians of %d runs, %s build, offscreen\n\n", names.size(),
              std::filesystem::path(names.front()).filename().c_str(), runs, KVELT_BUILD_TYPE);
  std::printf("  %-46s %9s %12s %7s\n", "", "ms", "longest wait", "pumps");
  std::printf("  %-46s %9.1f\n", "driver: file steps and outliers", driverMs);
  std::printf("  %-46s %9.1f %9.1f ms %7d  (last run's longest: %s)\n",
              "window: the same steps with its hooks", windowMs, Median(windowAnswer), windowPumps,
              windowWhere.c_str());
  std::printf("  %-46s %9.1f %9.1f ms %7d  (last run's longest: %s)\n",
              "window: the open button's batch, sample view", Median(batch), Median(batchAnswer),
              batchPumps, batchWhere.c_str());
  const double overhead = Median(ratios) - 1;
  std::printf("\nTargets:\n");
  std::printf("  %-50s %-5s %+.0f %%\n", "window's pass <= driver + 20 %",
              overhead <= kOverheadTarget ? "holds" : "FAILS", overhead * 100);
  const double longest = std::max(Median(windowAnswer), Median(batchAnswer));
  std::printf("  %-50s %-5s %.1f ms\n\n", "window answers within 50 ms",
              longest <= kAnswerTargetMs ? "holds" : "FAILS", longest);
  std::fflush(stdout);
}

// A fresh folder of its own under the temporary folder: runs at the same
// time must not remove each other's files.
std::filesystem::path MakeFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "kvelt-bench-window-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp: " + pattern);
  return pattern;
}

// The same three pages in every format the loader reads.
void MeasureEveryFormat(int runs) {
  const std::filesystem::path folder = MakeFolder();
  std::vector<platform::Bitmap> pages;
  for (const uint32_t layout : {2024u, 7u, 11u}) {
    pages.push_back(synth::RenderScan(synth::RealisticA4Scan(layout, 300)));
  }
  for (const std::string_view extension : synth::kScanExtensions) {
    std::vector<std::string> written;
    for (size_t i = 0; i < pages.size(); ++i) {
      written.push_back((folder / ("a4-" + std::to_string(i) + std::string(extension))).string());
      synth::WriteScan(pages[i], written.back());
    }
    MeasureFiles(written, runs);
    for (const std::string& name : written) std::filesystem::remove(name);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::vector<std::string> names(argv + std::min(argc, 2), argv + argc);
  try {
    if (names.empty()) {
      MeasureEveryFormat(runs);
    } else {
      MeasureFiles(names, runs);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_window: %s\n", error.what());
    return 1;
  }
  return 0;
}
