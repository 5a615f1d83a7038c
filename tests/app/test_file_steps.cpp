// The file steps of the processing run without the window: the background
// levelling, the status texts and progress of one file, images too small to
// measure, and a whole synthetic scan measured seed by seed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/BackgroundLevel.h"
#include "app/FileSteps.h"
#include "measure/KveltColors.h"
#include "measure/KveltMean.h"
#include "measure/KveltTrace2.h"
#include "platform/image/ImageFile.h"
#include "synth/ScanFile.h"
#include "synth/SyntheticScan.h"
#include "tests/app/SeedScans.h"
#include "tests/platform/TempFolder.h"

namespace {

std::vector<int32_t> LevelledProgress(platform::Bitmap& image, uint8_t m) {
  std::vector<int32_t> reports;
  LevelBackground(image, m, [&reports](int32_t per) { reports.push_back(per); });
  return reports;
}

// Pixels whose bytes take a few values only, so that the levelling merges
// colours and the counts tie often.
platform::Bitmap FewLevels(int32_t width, int32_t height, uint32_t seed) {
  std::mt19937 rng(seed);
  const uint8_t levels[] = {0, 10, 20, 40};
  platform::Bitmap b(width, height);
  for (size_t i = 0; i < b.ByteCount(); ++i) b.Data()[i] = levels[rng() % 4];
  return b;
}

// The margins' colour of the mean filter after the levelling, taken from the
// colours counted before it, is the one a count of the levelled image gives,
// and so is the filtered image.
TEST(FilterLevelledImage, MarginsFromTheFirstCountAsFromCountingTheLevelledImage) {
  synth::ScanSpec realistic = synth::DozenSeeds();
  realistic.blur = 0.5;
  realistic.sensorNoise = 2.5;
  struct Case {
    const char* what;
    platform::Bitmap image;
  };
  const Case cases[] = {
      {"few levels", FewLevels(5, 4, 1)},
      {"few levels, larger", FewLevels(40, 30, 2)},
      {"noisy seeds", synth::RenderScan(synth::DozenSeeds(6))},
      {"realistic seeds", synth::RenderScan(realistic)},
      {"one colour", platform::Bitmap(3, 3, platform::Bgr{40, 48, 44})},
  };
  for (const Case& c : cases)
    for (const uint8_t m : {0, 10, 20, 35, 255}) {
      SCOPED_TRACE(testing::Message() << c.what << ", m " << int(m));
      platform::Bitmap image = c.image;
      std::array<uint8_t, 3> dominant{};
      KveltColors::TColourCounts counted;
      KveltColors::GetDominantColor(image, dominant, 256, &counted);
      ASSERT_FALSE(counted.Keys.empty());
      LevelBackground(image, m, {});
      const uint32_t counting = KveltColors::GetBackgroundColor(image);
      EXPECT_EQ(KveltColors::MostFrequentMappedColor(
                    counted, [m](uint32_t key) { return LevelledKey(key, m); }),
                counting);
      platform::Bitmap plain = image, uncounted = image;
      KveltMean::MeanFilter(plain, 7);
      FilterLevelledImage(image, m, counted);
      EXPECT_TRUE(image == plain);
      FilterLevelledImage(uncounted, m, {});  // nothing handed on: the filter counts
      EXPECT_TRUE(uncounted == plain);
    }
}

TEST(MaxOf3, TakesTheLargestByteWhateverItsPlace) {
  EXPECT_EQ(MaxOf3(12, 30, 25), 30);
  EXPECT_EQ(MaxOf3(30, 12, 25), 30);
  EXPECT_EQ(MaxOf3(12, 25, 30), 30);
  EXPECT_EQ(MaxOf3(0, 0, 0), 0);
  EXPECT_EQ(MaxOf3(255, 7, 255), 255);
}

TEST(LevelBackground, LowersEveryByteByTheSameAmountDownToZero) {
  // Dominant colour blue 12, green 30, red 25: m = 30.
  platform::Bitmap image(3, 2, platform::Bgr{40, 35, 20});
  image.SetPixel(2, 1, platform::Bgr{255, 30, 29});
  LevelledProgress(image, MaxOf3(12, 30, 25));
  EXPECT_EQ(image.Pixel(0, 0), (platform::Bgr{10, 5, 0}));
  EXPECT_EQ(image.Pixel(1, 1), (platform::Bgr{10, 5, 0}));
  EXPECT_EQ(image.Pixel(2, 1), (platform::Bgr{225, 0, 0}));
}

TEST(LevelBackground, AByteOf255BlackensTheWholeImage) {
  platform::Bitmap image(4, 3, platform::kWhite);
  image.SetPixel(1, 1, platform::Bgr{200, 100, 7});
  LevelledProgress(image, MaxOf3(255, 0, 0));
  EXPECT_EQ(image, platform::Bitmap(4, 3, platform::kBlack));
}

TEST(LevelBackground, ABlackBackgroundLeavesTheImageAloneAndReportsNothing) {
  platform::Bitmap image(5, 4, platform::Bgr{3, 2, 1});
  const platform::Bitmap before = image;
  EXPECT_TRUE(LevelledProgress(image, MaxOf3(0, 0, 0)).empty());
  EXPECT_EQ(image, before);
}

TEST(LevelBackground, BandsOnTheCoresEqualOnePass) {
  // The same bytes and the same row reports, in order, from bands of rows,
  // for heights that are no multiple of the bands and tiny images.
  for (const auto& [width, height] :
       {std::pair{7, 101}, std::pair{3, 64}, std::pair{1, 1}, std::pair{5, 3}, std::pair{2, 9}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    platform::Bitmap one = FewLevels(width, height, 16), banded = one;
    std::vector<int32_t> oneReports, bandReports;
    const auto record = [](std::vector<int32_t>& to) {
      return [&to](int32_t per) { to.push_back(per); };
    };
    LevelBackground(one, 20, record(oneReports), 1);
    LevelBackground(banded, 20, record(bandReports), 8);
    EXPECT_EQ(banded, one);
    EXPECT_EQ(bandReports, oneReports);
  }
}

TEST(LevelBackground, ReportsEveryRowTruncatedSoTenRowsEndAt99) {
  platform::Bitmap tenRows(3, 10, platform::kWhite);
  EXPECT_EQ(LevelledProgress(tenRows, 1),
            (std::vector<int32_t>{0, 11, 22, 33, 44, 55, 66, 77, 88, 99}));
  platform::Bitmap twoRows(3, 2, platform::kWhite);
  EXPECT_EQ(LevelledProgress(twoRows, 1), (std::vector<int32_t>{0, 100}));
  // 100 / 27413 divided in extended precision and stored as a double lies
  // just below the double quotient: the last row reports 99, not 100.
  platform::Bitmap tall(1, 27414, platform::kWhite);
  EXPECT_EQ(LevelledProgress(tall, 1).back(), 99);
}

// Records what the hooks are told, in order: "S text", "P n" and "F".
struct Recorder {
  std::vector<std::string> Events;

  FileStepHooks Hooks() {
    return {[this](const std::string& text) { Events.push_back("S " + text); },
            [this](int32_t per) { Events.push_back("P " + std::to_string(per)); },
            [this] { Events.push_back("F"); },
            {},
            {}};
  }

  std::vector<std::string> Statuses() const {
    std::vector<std::string> statuses;
    for (const std::string& event : Events) {
      if (event.starts_with("S ")) statuses.push_back(event.substr(2));
    }
    return statuses;
  }

  // The progress reports between the status `after` and the next status.
  std::vector<std::string> ProgressAfter(const std::string& after) const {
    std::vector<std::string> reports;
    bool inside = false;
    for (const std::string& event : Events) {
      if (event.starts_with("S ")) {
        if (inside) break;
        inside = event == "S " + after;
      } else if (inside) {
        reports.push_back(event);
      }
    }
    return reports;
  }
};

class FileStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KveltTrace2::Traces.clear();
    SetObjectSizeLimits();
  }
  void TearDown() override { KveltTrace2::Traces.clear(); }

  TempFolder folder_;
  TWorkView image1_;
};

TEST_F(FileStepsTest, OneFileShowsEveryStatusAndTheLevellingAndRecognitionRows) {
  const std::string name = folder_.File("ten rows.bmp");
  seedscan::WriteBmp(name, platform::Bitmap(20, 10, platform::Bgr{40, 48, 44}));
  Recorder recorder;
  int32_t first = 0;
  ProcessImageFile(name, image1_, first, recorder.Hooks());

  EXPECT_EQ(recorder.Statuses(), (std::vector<std::string>{
                                     "Открытие изображения " + name,
                                     "Выравнивание фона изображения...",
                                     "Фильтрация изображения...",
                                     "Определение уровня распознавания...",
                                     "Распознавание объектов на изображении...",
                                     "Фильтрация изображения...",
                                     "Распознавание объектов на изображении...",
                                 }));
  const std::vector<std::string> loading = recorder.ProgressAfter("Открытие изображения " + name);
  ASSERT_FALSE(loading.empty());
  EXPECT_EQ(loading.front(), "P 0");
  EXPECT_EQ(loading.back(), "F");
  EXPECT_EQ(recorder.ProgressAfter("Выравнивание фона изображения..."),
            (std::vector<std::string>{"P 0", "P 11", "P 22", "P 33", "P 44", "P 55", "P 66", "P 77",
                                      "P 88", "P 99"}));
  EXPECT_EQ(recorder.ProgressAfter("Определение уровня распознавания..."),
            (std::vector<std::string>{"P 0", "P 10", "P 20", "P 30", "P 40", "P 50", "P 60", "P 70",
                                      "P 80", "P 90"}));
  EXPECT_TRUE(KveltTrace2::Traces.empty());
  EXPECT_EQ(first, 0);
}

TEST_F(FileStepsTest, ABlackBackgroundIsNotLevelled) {
  const std::string name = folder_.File("black.bmp");
  platform::Bitmap scan(30, 10, platform::kBlack);
  scan.SetPixel(4, 4, platform::Bgr{90, 90, 90});
  seedscan::WriteBmp(name, scan);
  Recorder recorder;
  int32_t first = 0;
  ProcessImageFile(name, image1_, first, recorder.Hooks());
  EXPECT_TRUE(recorder.ProgressAfter("Выравнивание фона изображения...").empty());
}

TEST_F(FileStepsTest, AnImageOfOneRowOrColumnIsRefusedNamingTheFile) {
  const struct {
    int32_t Width, Height;
    const char* Size;
  } cases[] = {{1, 5, "1 × 5"}, {5, 1, "5 × 1"}, {1, 1, "1 × 1"}};
  for (const auto& c : cases) {
    const std::string name = folder_.File(std::string("small ") + c.Size + ".bmp");
    seedscan::WriteBmp(name, platform::Bitmap(c.Width, c.Height, platform::Bgr{150, 185, 205}));
    Recorder recorder;
    int32_t first = 0;
    try {
      ProcessImageFile(name, image1_, first, recorder.Hooks());
      ADD_FAILURE() << c.Size << " was measured";
    } catch (const platform::ImageError& error) {
      EXPECT_EQ(std::string(error.what()), "Изображение в файле «" + name + "» слишком мало: " +
                                               c.Size + " пикселей, нужно не менее 2 × 2");
    }
    // Nothing after the loading was reached.
    EXPECT_EQ(recorder.Statuses().size(), 1u) << c.Size;
  }
}

TEST_F(FileStepsTest, AFileTheLoaderRefusesRaisesItsMessage) {
  const std::string name = folder_.File("missing.bmp");
  int32_t first = 0;
  try {
    ProcessImageFile(name, image1_, first, {});
    ADD_FAILURE() << "a missing file was measured";
  } catch (const platform::ImageError& error) {
    EXPECT_NE(std::string(error.what()).find(name), std::string::npos);
  }
}

// Every record of Traces as text, each number exact.
std::vector<std::string> RecordTexts() {
  std::vector<std::string> texts;
  for (const KveltTrace2::TTraceInfo& t : KveltTrace2::Traces) {
    char numbers[512];
    std::snprintf(numbers, sizeof numbers, " %d %a %a [%d %d %d %d] %d %d %d %d %d %d %d %d %d",
                  t.PointCount, t.CenterX, t.CenterY, t.Bounds.Left, t.Bounds.Top, t.Bounds.Right,
                  t.Bounds.Bottom, t.ChordStartX, t.ChordStartY, t.ChordStartIndex, t.ChordEndX,
                  t.ChordEndY, t.ChordEndIndex, t.NearestX, t.NearestY, t.NearestIndex);
    std::string text = t.FileName + numbers;
    for (const KveltTrace2::TFactor& factor : t.Factors) {
      std::snprintf(numbers, sizeof numbers, " %a", factor.Value);
      text += numbers;
    }
    for (const KveltTrace2::TPoint& point : t.Points) {
      text += " " + std::to_string(point.X) + "," + std::to_string(point.Y);
    }
    texts.push_back(text);
  }
  return texts;
}

// A batch run with and without the next file decoded ahead: what the hooks
// were told, the records, and the error that ended it ("" when none).
struct BatchRun {
  std::vector<std::string> Events;
  std::vector<std::string> Records;
  std::string Error;
};

BatchRun RunBatch(const std::vector<std::string>& names, size_t decodeAhead) {
  KveltTrace2::Traces.clear();
  BatchRun run;
  Recorder recorder;
  TWorkView image1;
  try {
    ProcessImageFiles(names, image1, recorder.Hooks(), decodeAhead);
  } catch (const platform::ImageError& error) {
    run.Error = error.what();
  }
  run.Events = recorder.Events;
  run.Records = RecordTexts();
  return run;
}

TEST_F(FileStepsTest, DecodingAheadChangesNeitherTheRecordsNorWhatTheHooksAreTold) {
  ASSERT_EQ(synth::kScanExtensions.size(), 5u);
  // One file of every format, so that different decoders run side by side.
  std::vector<std::string> names;
  for (size_t i = 0; i < synth::kScanExtensions.size(); ++i) {
    names.push_back(
        folder_.File("scan " + std::to_string(i) + std::string(synth::kScanExtensions[i])));
    synth::WriteScan(seedscan::SeedsInARow(1 + i % 4), names.back());
  }
  const BatchRun plain = RunBatch(names, 0);
  EXPECT_EQ(plain.Error, "");
  for (const size_t decodeAhead : {1u, 3u, 9u}) {
    const BatchRun ahead = RunBatch(names, decodeAhead);
    EXPECT_EQ(ahead.Events, plain.Events) << decodeAhead;
    EXPECT_EQ(ahead.Records, plain.Records) << decodeAhead;
  }
  // The last name first, the records grouped by file.
  std::vector<std::string> files;
  for (const KveltTrace2::TTraceInfo& trace : KveltTrace2::Traces) {
    if (files.empty() || files.back() != trace.FileName) files.push_back(trace.FileName);
  }
  EXPECT_EQ(files, std::vector<std::string>(names.rbegin(), names.rend()));
  EXPECT_EQ(KveltTrace2::Traces.size(), 1u + 2 + 3 + 4 + 1);
}

// The files are processed from the last: "later" before "bad", "earlier"
// after it. A bad file decoded ahead ends the batch at its turn, after the
// file before it was measured, and a file that fails while the next one is
// decoded ahead ends it at once; either way as without decoding ahead.
TEST_F(FileStepsTest, AnErrorEndsTheBatchAtTheBadFilesTurnAsWithoutDecodingAhead) {
  const std::string earlier = folder_.File("earlier.bmp");
  const std::string later = folder_.File("later.bmp");
  seedscan::WriteBmp(earlier, synth::RenderScan(synth::DozenSeeds(6)));
  seedscan::WriteBmp(later, seedscan::SeedsInARow(3));
  const std::string small = folder_.File("small.bmp");
  seedscan::WriteBmp(small, platform::Bitmap(1, 5, platform::Bgr{40, 48, 44}));
  const std::string corrupt = folder_.File("corrupt.bmp");
  WriteWholeFile(corrupt, "BM and nothing of a bitmap");

  for (const std::string& bad : {folder_.File("missing.bmp"), corrupt, small}) {
    SCOPED_TRACE(bad);
    const BatchRun plain = RunBatch({earlier, bad, later}, 0);
    EXPECT_NE(plain.Error.find(bad), std::string::npos) << plain.Error;
    for (const size_t decodeAhead : {1u, 2u}) {
      const BatchRun ahead = RunBatch({earlier, bad, later}, decodeAhead);
      EXPECT_EQ(ahead.Error, plain.Error) << decodeAhead;
      EXPECT_EQ(ahead.Events, plain.Events) << decodeAhead;
      EXPECT_EQ(ahead.Records, plain.Records) << decodeAhead;
    }
    EXPECT_EQ(plain.Records.size(), 3u);
    EXPECT_TRUE(plain.Records.back().starts_with(later + " "));
  }
}

// A dozen seeds of different sizes and directions on a dark, slightly noisy
// background: each is found once, where it was drawn, and nothing else is.
// The seeds share one colour, as the seeds of one sample do: with a
// different flat colour for each, the fewest pixels between the background's
// peak and the seeds' can lie between two seeds' levels, and the valley
// found there drops the darker seeds.
TEST_F(FileStepsTest, EverySeedOfASyntheticScanIsFoundOnce) {
  synth::ScanSpec scanSpec = synth::DozenSeeds(6);
  for (synth::SeedSpec& seed : scanSpec.seeds) seed.colour = scanSpec.seeds[0].colour;
  const std::string name = folder_.File("dozen.bmp");
  seedscan::WriteBmp(name, synth::RenderScan(scanSpec));

  ProcessImageFiles({name}, image1_, {});

  ASSERT_EQ(KveltTrace2::Traces.size(), scanSpec.seeds.size());
  std::vector<int> found(scanSpec.seeds.size(), 0);
  for (const KveltTrace2::TTraceInfo& trace : KveltTrace2::Traces) {
    EXPECT_EQ(trace.FileName, name);
    size_t nearest = 0;
    for (size_t s = 1; s < scanSpec.seeds.size(); ++s) {
      const auto distance = [&trace](const synth::SeedSpec& seed) {
        return std::hypot(trace.CenterX - seed.cx, trace.CenterY - seed.cy);
      };
      if (distance(scanSpec.seeds[s]) < distance(scanSpec.seeds[nearest])) nearest = s;
    }
    const synth::SeedSpec& seed = scanSpec.seeds[nearest];
    SCOPED_TRACE(testing::Message() << "seed at " << seed.cx << ", " << seed.cy);
    EXPECT_LT(std::hypot(trace.CenterX - seed.cx, trace.CenterY - seed.cy), 1.5);
    ++found[nearest];
    // The longest chord spans the seed: where its soft edge is cut depends
    // on the level, and the mean filter spreads the edge by 3 pixels.
    EXPECT_NEAR(trace.Factors[0].Value, seed.lengthPx, 8);
  }
  EXPECT_EQ(found, std::vector<int>(scanSpec.seeds.size(), 1));
}

// A one-pixel checkerboard of black and white is not rejected: black wins the
// dominant colour's tie, and the mean filter turns the pattern into an even
// grey (24 or 25 white pixels of 49) far above it, so the whole image less a
// band at the border is one object.
TEST_F(FileStepsTest, AOnePixelCheckerboardIsOneObjectAsLargeAsTheImage) {
  platform::Bitmap board(400, 300);
  for (int32_t y = 0; y < board.Height(); ++y)
    for (int32_t x = 0; x < board.Width(); ++x)
      board.SetPixel(x, y, (x + y) % 2 ? platform::kWhite : platform::kBlack);
  const std::string name = folder_.File("checkerboard.bmp");
  seedscan::WriteBmp(name, board);

  ProcessImageFiles({name}, image1_, {});

  ASSERT_EQ(KveltTrace2::Traces.size(), 1u);
  EXPECT_EQ(KveltTrace2::Traces[0].Bounds, (platform::Rect{6, 6, 393, 293}));
}

// Memory that runs out in a step after the loading is told as the loader
// tells it, naming the file, and the records of the files before it stay.
TEST_F(FileStepsTest, MemoryRunningOutWhileAFileIsMeasuredNamesTheFile) {
  const std::string first = folder_.File("first.bmp");
  const std::string second = folder_.File("second.bmp");
  seedscan::WriteBmp(first, seedscan::SeedsInARow(2));
  seedscan::WriteBmp(second, seedscan::SeedsInARow(1));
  FileStepHooks hooks;
  hooks.StepDone = [&](const std::string& name, const char* step) {
    if (name == first && std::string(step) == "MeanFilter") throw std::bad_alloc();
  };

  try {
    ProcessImageFiles({first, second}, image1_, hooks);
    ADD_FAILURE() << "the shortage of memory was not raised";
  } catch (const platform::ImageError& error) {
    EXPECT_EQ(std::string(error.what()), "Недостаточно памяти, чтобы загрузить файл «" + first + "»");
  }
  EXPECT_EQ(KveltTrace2::Traces.size(), 1u);
}

}  // namespace
