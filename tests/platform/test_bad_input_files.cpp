// Bad input files that the loader's own tests (test_image_file_*.cpp) leave
// out: an image that declares 60,000 x 60,000 pixels in a file of a few
// bytes, the files the loader's fuzz target found, a file without read
// permission when the tests run as the superuser, files with a bit flipped
// anywhere, and the smallest images of every format. docs/BadInput.md lists
// every case with what it gives.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CraftedFiles.h"
#include "ImageWriters.h"
#include "PeakMemory.h"
#include "platform/image/ImageFile.h"

namespace {

using platform::ImageError;
using platform::LoadImageFile;
using testimage::Contains;
using testimage::ExpectRefusedBeforeAllocating;
using testimage::LoadError;

// A declared size beyond the limit is refused from the header alone (a
// bitmap of that size would take 10.8 GB).
TEST(BadInputFiles, DeclaredSixtyThousandSquareIsRefusedBeforeAllocating) {
  testimage::TempDir dir;
  const std::string bmp = dir.File("huge.bmp"), png = dir.File("huge.png");
  testimage::WriteBytes(bmp, testimage::BmpBytes({.Width = 60000, .Height = 60000}));
  testimage::WriteBytes(png, testimage::PngHeaderOnly({.Width = 60000, .Height = 60000}));
  for (const std::string& path : {bmp, png}) {
    ExpectRefusedBeforeAllocating(path, "слишком велико: 60000 × 60000 пикселей");
  }
}

// Found by fuzzing: a JPEG 2000 file of a few hundred bytes that declares a
// tall image in tiles of 5 x 4 pixels made the codec library allocate and
// fill several kilobytes per tile while reading the header: 60,000 tiles
// here, some 600 MB. A file too small to hold a tile-part per tile is now
// refused as damaged before the library reads it, in a JP2 file as in a raw
// codestream.
TEST(BadInputFiles, TilesTheFileCannotHoldAreRefusedBeforeAllocating) {
  testimage::TempDir dir;
  for (const bool raw : {true, false}) {
    const std::string path = dir.File(raw ? "tiles.j2k" : "tiles.jp2");
    testimage::WriteJpeg2000(path, {.Width = 40,
                                    .Height = 32,
                                    .Components = {std::vector<int32_t>(40 * 32, 7)},
                                    .RawCodestream = raw});
    std::vector<uint8_t> bytes = testimage::ReadBytes(path);
    const uint8_t codestream[] = {0xff, 0x4f, 0xff, 0x51};  // SOC, then SIZ
    const auto start =
        std::search(bytes.begin(), bytes.end(), std::begin(codestream), std::end(codestream));
    ASSERT_NE(start, bytes.end());
    const auto put32 = [&](ptrdiff_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) start[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put32(12, 30000);  // Ysiz
    put32(24, 5);      // XTsiz
    put32(28, 4);      // YTsiz
    testimage::WriteBytes(path, bytes);
    ExpectRefusedBeforeAllocating(path, "повреждён или обрезан: не удалось прочитать JPEG 2000");
  }
}

// Found by fuzzing: a TIFF file of 184 bytes that declares 40,402 samples per
// pixel, each in a plane of its own, made the loader allocate a block of
// every plane, 4 GB in all, before finding the data missing. A pixel of more
// than eight samples is now refused as a variant not read; eight still load.
TEST(BadInputFiles, TiffPixelsOfMoreThanEightSamplesAreRefused) {
  testimage::TempDir dir;
  for (const uint16_t samples : {8, 9}) {
    SCOPED_TRACE(samples);
    const std::string path = dir.File("samples" + std::to_string(samples) + ".tif");
    testimage::WriteTiff(path, {.Width = 2,
                                .Height = 2,
                                .SamplesPerPixel = samples,
                                .Photometric = PHOTOMETRIC_RGB,
                                .SeparatePlanes = true,
                                .ExtraSamples = std::vector<uint16_t>(samples - 3u, 0),
                                .Samples = std::vector<uint16_t>(4u * samples, 70)});
    if (samples == 8) {
      EXPECT_EQ(LoadImageFile(path).Pixel(1, 1), (platform::Bgr{70, 70, 70}));
    } else {
      EXPECT_TRUE(Contains(LoadError(path), "не поддерживается (9 компонентов в пикселе)"));
    }
  }
}

// The superuser reads every file, so the load runs in a child process that
// has first given up its rights for those of the unprivileged user "nobody".
// As an ordinary user, ImageFile.RefusesAFileItMayNotRead covers the case.
TEST(BadInputFiles, FileWithoutReadPermissionAsTheSuperuser) {
  if (geteuid() != 0) GTEST_SKIP() << "covered by ImageFile.RefusesAFileItMayNotRead";
  testimage::TempDir dir;
  const std::string folder = std::filesystem::path(dir.File("x")).parent_path().string();
  const std::string path = dir.File("locked.bmp");
  testimage::WriteBytes(path, testimage::BmpBytes({.Width = 1, .Height = 1, .Rows = {1, 2, 3, 0}}));
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);  // the folder open to all: the file's mode decides
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  constexpr uid_t kNobody = 65534;
  EXPECT_EXIT(
      {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
          std::_Exit(2);
        }
        const std::string message = LoadError(path);
        std::fprintf(stderr, "%s\n", message.c_str());
        std::_Exit(message == "Не удалось открыть файл «" + path + "»: нет доступа" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Every byte of a small file of each format and storage variant gets one of
// its bits flipped (every bit of the first 64 bytes, where the headers lie):
// each damaged file either loads as an image within the limits or raises
// ImageError, and the codec libraries print nothing.
TEST(BadInputFiles, BitFlippedFilesLoadOrRaiseImageError) {
  testimage::TempDir dir;
  for (const testimage::SampleFile& sample : testimage::WriteOneOfEach(dir, 8, 6)) {
    const std::vector<uint8_t> whole = testimage::ReadBytes(sample.Path);
    const std::string damaged =
        dir.File("flipped" + std::filesystem::path(sample.Path).extension().string());
    testing::internal::CaptureStderr();
    for (size_t at = 0; at < whole.size(); ++at) {
      for (int bit = 0; bit < 8; ++bit) {
        if (at >= 64 && bit != static_cast<int>(at % 8)) continue;
        std::vector<uint8_t> bytes = whole;
        bytes[at] ^= static_cast<uint8_t>(1 << bit);
        testimage::WriteBytes(damaged, bytes);
        try {
          const platform::Bitmap image = LoadImageFile(damaged);
          EXPECT_TRUE(image.Width() >= 1 && image.Width() <= platform::kMaxImageSide &&
                      image.Height() >= 1 && image.Height() <= platform::kMaxImageSide)
              << sample.Label << " byte " << at << " bit " << bit;
        } catch (const ImageError&) {
        }
      }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << sample.Label;
  }
}

// The smallest images load in every format, with their own size.
TEST(BadInputFiles, OnePixelTwoByTwoAndOneRowImagesLoadInEveryFormat) {
  struct Size {
    int32_t Width, Height;
  };
  for (const Size size : {Size{1, 1}, Size{2, 2}, Size{40, 1}}) {
    testimage::TempDir dir;
    for (const testimage::SampleFile& sample :
         testimage::WriteOneOfEach(dir, size.Width, size.Height)) {
      SCOPED_TRACE(sample.Label + " " + std::to_string(size.Width) + " x " +
                   std::to_string(size.Height));
      const platform::Bitmap image = LoadImageFile(sample.Path);
      EXPECT_EQ(image.Width(), size.Width);
      EXPECT_EQ(image.Height(), size.Height);
    }
  }
}

}  // namespace
