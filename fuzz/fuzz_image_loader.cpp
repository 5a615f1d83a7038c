// Fuzz target of the image file loader: every format through LoadImageFile.
// The loader reads files only, so each input is written to a file in a folder
// of this process's own; the input's first byte picks the file name's
// extension (FuzzInputs.h). Findings: any exception other than ImageError, any
// sanitizer report, an image outside the loader's limits, and progress that
// does not run from 0 upward, each value once, to 100, with one finish report.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Checks.h"
#include "FuzzInputs.h"
#include "platform/image/ImageFile.h"

namespace {

// A fresh folder under the temporary folder, removed at exit.
class ProcessFolder {
 public:
  ProcessFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvelt-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~ProcessFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ProcessFolder(const ProcessFolder&) = delete;
  ProcessFolder& operator=(const ProcessFolder&) = delete;

  std::string File(std::string_view extension) const {
    return (path_ / ("input" + std::string(extension))).string();
  }

 private:
  std::filesystem::path path_;
};

// The reports of one load.
struct Reports {
  std::vector<int32_t> Progress;
  int Finished = 0;

  bool GrowingFromZero() const {
    for (size_t i = 1; i < Progress.size(); ++i) {
      if (Progress[i] <= Progress[i - 1]) return false;
    }
    return !Progress.empty() && Progress.front() == 0 && Progress.back() <= 100;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzzcheck::Check;
  if (size == 0) return 0;
  static const ProcessFolder folder;
  const std::string path = folder.File(fuzzinput::LoaderExtension(data[0]));
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  Reports reports;
  try {
    const platform::Bitmap image = platform::LoadImageFile(
        path, [&](int32_t percent) { reports.Progress.push_back(percent); },
        [&] { ++reports.Finished; });
    Check(image.Width() >= 1 && image.Width() <= platform::kMaxImageSide, "width in range");
    Check(image.Height() >= 1 && image.Height() <= platform::kMaxImageSide, "height in range");
    Check(image.ByteCount() == image.RowBytes() * static_cast<size_t>(image.Height()),
          "pixel bytes match the size");
    Check(reports.GrowingFromZero() && reports.Progress.back() == 100, "progress 0 .. 100");
    Check(reports.Finished == 1, "one finish report");
  } catch (const platform::ImageError&) {
    Check(reports.Finished <= 1, "at most one finish report");
    Check(reports.Progress.empty() || reports.GrowingFromZero(), "progress from 0, growing");
  }
  return 0;
}
