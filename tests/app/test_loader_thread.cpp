// Files loaded on the worker thread: the caller's hooks get what the loader
// reports, on the caller's thread and in the loader's order; what the loader
// or a hook raises reaches the caller unchanged; and no worker outlives its
// object, whether its file was taken or not.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/LoaderThread.h"
#include "platform/Progress.h"
#include "platform/image/ImageFile.h"
#include "tests/app/SeedScans.h"
#include "tests/platform/TempFolder.h"

namespace {

// The loader's reports as "P n" and "F", each checked to come on `thread`.
struct Reports {
  std::thread::id Thread = std::this_thread::get_id();
  std::vector<std::string> Events;
  int WrongThread = 0;
  // Throws after this many progress reports (-1: never).
  int FailAfter = -1;

  platform::ProgressEvent Progress() {
    return [this](int32_t per) {
      Seen();
      Events.push_back("P " + std::to_string(per));
      if (FailAfter >= 0 && static_cast<int>(Events.size()) > FailAfter) {
        throw std::runtime_error("hook failed");
      }
    };
  }
  platform::FinishEvent Finish() {
    return [this] {
      Seen();
      Events.push_back("F");
    };
  }
  void Seen() { WrongThread += std::this_thread::get_id() == Thread ? 0 : 1; }
};

class LoaderThreadTest : public ::testing::Test {
 protected:
  // A scan of `height` rows, so that the loader reports once per row.
  std::string WriteScan(const std::string& name, int32_t height) {
    const std::string path = folder_.File(name);
    seedscan::WriteBmp(path, platform::Bitmap(300, height, platform::Bgr{40, 48, 44}));
    return path;
  }

  TempFolder folder_;
};

TEST_F(LoaderThreadTest, HandsTheLoadersReportsOnInOrderOnTheCallersThread) {
  const std::string path = WriteScan("scan.bmp", 400);
  Reports direct;
  const platform::Bitmap expected =
      platform::LoadImageFile(path, direct.Progress(), direct.Finish());

  // Taken at once, and taken after the decode has ended.
  for (const bool waitFirst : {false, true}) {
    Reports taken;
    int answers = 0;
    TLoaderThread loader;
    loader.Start(path);
    EXPECT_EQ(loader.Path(), path);
    if (waitFirst) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    platform::KeepAnsweringHook = [&answers] { ++answers; };
    EXPECT_EQ(loader.Take(taken.Progress(), taken.Finish()), expected);
    platform::KeepAnsweringHook = nullptr;
    EXPECT_EQ(taken.Events, direct.Events) << waitFirst;
    EXPECT_EQ(taken.WrongThread, 0);
    EXPECT_GT(answers, 0);
    EXPECT_TRUE(loader.Path().empty());
  }
}

TEST_F(LoaderThreadTest, RaisesTheLoadersErrorAndLoadsTheNextFileAfterIt) {
  const std::string missing = folder_.File("missing.bmp");
  const std::string path = WriteScan("scan.bmp", 20);
  std::string expected;
  try {
    platform::LoadImageFile(missing);
  } catch (const platform::ImageError& error) {
    expected = error.what();
  }
  ASSERT_FALSE(expected.empty());

  TLoaderThread loader;
  loader.Start(missing);
  try {
    loader.Take({}, {});
    ADD_FAILURE() << "a missing file was loaded";
  } catch (const platform::ImageError& error) {
    EXPECT_EQ(error.what(), expected);
  }
  loader.Start(path);
  EXPECT_EQ(loader.Take({}, {}).Height(), 20);
}

// A hook that fails ends the loading as when the loader calls it itself: its
// exception passes out, after the loader's finish report.
TEST_F(LoaderThreadTest, AHookThatFailsEndsTheLoadingAsInTheCallersThread) {
  const std::string path = WriteScan("scan.bmp", 400);
  for (const int failAfter : {0, 3, 60}) {
    Reports direct;
    direct.FailAfter = failAfter;
    EXPECT_THROW(platform::LoadImageFile(path, direct.Progress(), direct.Finish()),
                 std::runtime_error);
    Reports taken;
    taken.FailAfter = failAfter;
    TLoaderThread loader;
    loader.Start(path);
    EXPECT_THROW(loader.Take(taken.Progress(), taken.Finish()), std::runtime_error);
    EXPECT_EQ(taken.Events, direct.Events) << failAfter;
    EXPECT_TRUE(loader.Path().empty());
    // The loader serves again.
    loader.Start(path);
    EXPECT_EQ(loader.Take({}, {}).Height(), 400);
  }
}

TEST_F(LoaderThreadTest, AGivenImageIsTakenAsDoneWithoutReadingTheFile) {
  const platform::Bitmap image(7, 5, platform::Bgr{1, 2, 3});
  Reports taken;
  TLoaderThread loader;
  loader.Give(folder_.File("gone.bmp"), image);
  EXPECT_EQ(loader.Path(), folder_.File("gone.bmp"));
  EXPECT_EQ(loader.Take(taken.Progress(), taken.Finish()), image);
  EXPECT_EQ(taken.Events, (std::vector<std::string>{"P 100", "F"}));
}

TEST_F(LoaderThreadTest, AFileNeverTakenIsStoppedAndItsWorkerEnds) {
  const std::string path = WriteScan("tall.bmp", 4000);
  for (const int wait : {0, 1, 20}) {
    TLoaderThread loader;
    loader.Start(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
  // Abandoned while the caller goes on answering, and ready for the next.
  TLoaderThread loader;
  loader.Start(path);
  loader.Abandon();
  EXPECT_TRUE(loader.Path().empty());
  loader.Start(path);
  EXPECT_EQ(loader.Take({}, {}).Height(), 4000);
  // A worker still running when its object goes would end the program
  // (std::thread), and a report to the destroyed object would show under
  // the sanitizers.
}

}  // namespace
