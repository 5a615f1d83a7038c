// Progress and finish reports of the loader, for every reader.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ImageWriters.h"
#include "platform/image/ImageFile.h"

namespace {

using platform::LoadImageFile;
using testimage::TempDir;

constexpr int kFinished = -1;  // stands for the finish report in a recording

// Loads `path`, recording every progress value and the finish report in order.
std::vector<int> Record(const std::string& path) {
  std::vector<int> events;
  LoadImageFile(
      path, [&](int32_t percent) { events.push_back(percent); },
      [&] { events.push_back(kFinished); });
  return events;
}

TEST(ImageFileProgress, RisesFromZeroToOneHundredThenFinishes) {
  TempDir dir;
  for (const testimage::SampleFile& sample : testimage::WriteOneOfEach(dir, 64, 200)) {
    SCOPED_TRACE(sample.Label);
    const std::vector<int> events = Record(sample.Path);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), 0);
    EXPECT_EQ(events[events.size() - 2], 100);
    EXPECT_EQ(events.back(), kFinished);
    for (size_t i = 1; i + 1 < events.size(); ++i) EXPECT_GT(events[i], events[i - 1]);
    // Reported while the rows are decoded, not only at the ends.
    EXPECT_GE(events.size(), 12u);
  }
}

TEST(ImageFileProgress, ReportsEveryPercentOfATallImage) {
  TempDir dir;
  testimage::BmpImage bmp{.Width = 1, .Height = 300, .BitCount = 24};
  bmp.Rows.assign(4 * 300, 0);
  testimage::WriteBytes(dir.File("tall.bmp"), testimage::BmpBytes(bmp));
  std::vector<int> expected;
  for (int p = 0; p <= 100; ++p) expected.push_back(p);
  expected.push_back(kFinished);
  EXPECT_EQ(Record(dir.File("tall.bmp")), expected);
}

TEST(ImageFileProgress, FinishIsReportedOnceDecodingHasBegunEvenOnFailure) {
  TempDir dir;
  const auto samples = testimage::WriteOneOfEach(dir, 16, 16);
  auto bytes = testimage::ReadBytes(samples.front().Path);
  bytes.resize(bytes.size() / 2);
  testimage::WriteBytes(dir.File("cut.bmp"), bytes);
  int finished = 0;
  EXPECT_THROW(LoadImageFile(dir.File("cut.bmp"), {}, [&] { ++finished; }), platform::ImageError);
  EXPECT_EQ(finished, 1);
  // Nothing was decoded: no progress display to reset.
  EXPECT_THROW(LoadImageFile(dir.File("missing.bmp"), {}, [&] { ++finished; }),
               platform::ImageError);
  EXPECT_EQ(finished, 1);
}

// The application's progress handler may raise; the exception must come out
// of every codec library unchanged (some report progress from inside it).
TEST(ImageFileProgress, AnExceptionOfTheCallbackPassesThroughEveryReader) {
  TempDir dir;
  for (const testimage::SampleFile& sample : testimage::WriteOneOfEach(dir, 64, 64)) {
    SCOPED_TRACE(sample.Label);
    int finished = 0;
    bool thrown = false;  // once only: the final report must not be what raises
    const auto stop = [&](int32_t percent) {
      if (percent > 0 && !thrown) {
        thrown = true;
        throw std::domain_error("stopped");
      }
    };
    try {
      LoadImageFile(sample.Path, stop, [&] { ++finished; });
      ADD_FAILURE() << "no exception";
    } catch (const std::domain_error& e) {
      EXPECT_STREQ(e.what(), "stopped");
    }
    EXPECT_EQ(finished, 1);
    // The reader is left in a state to load again.
    EXPECT_NO_THROW(LoadImageFile(sample.Path));
  }
}

}  // namespace
