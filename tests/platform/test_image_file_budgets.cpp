// The loader's budgets: a declared size above the pixel budget, files that
// declare far more than they hold, and structures inside the codecs (scans,
// precincts, pages) that would cost memory or time out of all proportion to
// the file. Each crafted file is refused with its message, in a child process
// whose peak memory must grow by less than 64 MB. docs/BadInput.md lists the
// cases.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
//
#include <jpeglib.h>

#include "CraftedFiles.h"
#include "ImageWriters.h"
#include "PeakMemory.h"
#include "platform/image/ImageFile.h"

namespace {

using platform::LoadImageFile;
using testimage::ReadBytes;
using testimage::TempDir;

// The bytes of a file the libraries write with `write`, then changed by `patch`.
std::vector<uint8_t> Written(const TempDir& dir, const std::string& name,
                             const std::function<void(const std::string&)>& write,
                             const std::function<void(std::vector<uint8_t>&)>& patch = {}) {
  const std::string path = dir.File("source-" + name);
  write(path);
  std::vector<uint8_t> bytes = ReadBytes(path);
  if (patch) patch(bytes);
  return bytes;
}

// A writer of a flat grey JPEG of side x side, changed by `change`.
std::function<void(const std::string&)> GreyJpeg(
    int32_t side, const std::function<void(testimage::JpegImage&)>& change = {}) {
  return [=](const std::string& p) {
    testimage::JpegImage jpeg{.Width = side,
                              .Height = side,
                              .Components = 1,
                              .ColourSpace = JCS_GRAYSCALE,
                              .Samples = std::vector<uint8_t>(size_t(side) * side, 90)};
    if (change) change(jpeg);
    testimage::WriteJpeg(p, jpeg);
  };
}

void Progressive(testimage::JpegImage& j) {
  j.Progressive = true;
}

// An 8 x 8 grey TIFF in one uncompressed strip, declared as side x side in
// that strip: the strip is cut short.
std::vector<uint8_t> TiffCutStrip(const TempDir& dir, uint16_t side) {
  return Written(
      dir, "strip.tif",
      [](const std::string& p) {
        testimage::WriteTiff(
            p,
            {.Width = 8, .Height = 8, .RowsPerStrip = 8, .Samples = std::vector<uint16_t>(64, 9)});
      },
      [side](std::vector<uint8_t>& b) {
        testimage::PatchTiffFields(b, {{TIFFTAG_IMAGEWIDTH, side},
                                       {TIFFTAG_IMAGELENGTH, side},
                                       {TIFFTAG_ROWSPERSTRIP, side}});
      });
}

struct Hostile {
  std::string Name;
  std::string FileName;
  std::function<std::vector<uint8_t>(const TempDir&)> Bytes;
  std::string Expected;  // a part of the message
};

const std::string kOverBudget =
    "слишком велико: 30000 × 30000 пикселей, допустимо не более 80 000 000 пикселей";
const std::string kCut = "повреждён или обрезан: не удалось прочитать ";

std::vector<Hostile> HostileFiles() {
  using testimage::PngHeaderOnly;
  return {
      {"BmpOverBudget", "big.bmp",
       [](const TempDir&) { return testimage::BmpBytes({.Width = 30000, .Height = 30000}); },
       kOverBudget},
      {"PngOverBudget", "big.png",
       [](const TempDir&) { return PngHeaderOnly({.Width = 30000, .Height = 30000}); },
       kOverBudget},
      {"JpegOverBudget", "big.jpg",
       [](const TempDir& d) {
         return Written(d, "big.jpg", GreyJpeg(8),
                        [](auto& b) { testimage::PatchJpegSize(b, 30000, 30000); });
       },
       kOverBudget},
      {"TiffOverBudget", "big.tif", [](const TempDir& d) { return TiffCutStrip(d, 30000); },
       kOverBudget},
      {"Jpeg2000OverBudget", "big.j2k",
       [](const TempDir&) { return testimage::J2kCodestream({.Side = 30000, .PacketBytes = 6}); },
       kOverBudget},
      // Within the budget, but the data of one row in a file declaring 64
      // million pixels: refused before the bitmap is allocated.
      {"PngCutShort", "cut.png",
       [](const TempDir&) { return PngHeaderOnly({.Width = 8000, .Height = 8000}); }, kCut + "PNG"},
      {"PngInterlaced16BitRgbaCutShort", "cut16.png",
       [](const TempDir&) {
         return PngHeaderOnly({.Width = 4000,
                               .Height = 4000,
                               .BitDepth = 16,
                               .ColourType = PNG_COLOR_TYPE_RGB_ALPHA,
                               .Interlaced = true});
       },
       kCut + "PNG"},
      {"JpegCutShort", "cut.jpg",
       [](const TempDir& d) {
         return Written(d, "cut.jpg", GreyJpeg(8),
                        [](auto& b) { testimage::PatchJpegSize(b, 8000, 8000); });
       },
       kCut + "JPEG"},
      {"ProgressiveJpegCutShort", "cutp.jpg",
       [](const TempDir& d) {
         return Written(d, "cutp.jpg", GreyJpeg(8, Progressive),
                        [](auto& b) { testimage::PatchJpegSize(b, 8000, 8000); });
       },
       kCut + "JPEG"},
      {"TiffCutStrip", "cut.tif", [](const TempDir& d) { return TiffCutStrip(d, 8000); },
       kCut + "TIFF"},
      {"JpegArithmetic", "arith.jpg",
       [](const TempDir& d) {
         return Written(d, "arith.jpg", GreyJpeg(16, [](auto& j) { j.Arithmetic = true; }));
       },
       "этот вариант формата JPEG не поддерживается (арифметическое кодирование)"},
      // 127 valid scans: more than the hundred allowed.
      {"JpegTooManyScans", "scans.jpg",
       [](const TempDir& d) {
         return Written(d, "scans.jpg", GreyJpeg(16, [](auto& j) { j.ScanPerCoefficient = true; }));
       },
       "этот вариант формата JPEG не поддерживается (более 100 проходов)"},
      // The last scan of a progressive file repeated 50 times: each repeat
      // refines bits already refined, an inconsistent progression.
      {"JpegRepeatedScan", "repeated.jpg",
       [](const TempDir& d) {
         return Written(d, "repeated.jpg", GreyJpeg(16, Progressive), [](auto& b) {
           const uint8_t sos[] = {0xff, 0xda};
           const auto last = std::find_end(b.begin(), b.end(), std::begin(sos), std::end(sos));
           const std::vector<uint8_t> scan(last, b.end() - 2);  // up to EOI
           for (int i = 0; i < 50; ++i) b.insert(b.end() - 2, scan.begin(), scan.end());
         });
       },
       kCut + "JPEG"},
      // 2 x 2 precincts over 2000 x 2000: a million packets in a few hundred
      // bytes, once some 2 GB inside the codec library.
      {"Jpeg2000TinyPrecincts", "precincts.j2k",
       [](const TempDir&) {
         return testimage::J2kCodestream({.Side = 2000, .Precinct = 1, .PacketBytes = 100});
       },
       kCut + "JPEG 2000"},
      {"Jpeg2000TinyPrecinctsOfATile", "tile.j2k",
       [](const TempDir&) {
         return testimage::J2kCodestream(
             {.Side = 2000, .Precinct = 1, .PacketBytes = 100, .PrecinctsInTilePart = true});
       },
       kCut + "JPEG 2000"},
      // The same precincts where the codec library finds them and a reader
      // skipping unknown segments by their length does not.
      {"Jpeg2000TinyPrecinctsBehindAnUnknownMarker", "hidden.j2k",
       [](const TempDir&) {
         return testimage::J2kCodestream({.Side = 2000,
                                          .Precinct = 1,
                                          .PacketBytes = 100,
                                          .PrecinctsBehindUnknownMarker = true});
       },
       kCut + "JPEG 2000"},
      // A valid codestream but for a segment of the standard's extensions.
      {"Jpeg2000ExtensionMarker", "cap.j2k",
       [](const TempDir&) {
         return testimage::J2kCodestream({.Side = 64, .PacketBytes = 24, .Capabilities = true});
       },
       "этот вариант формата JPEG 2000 не поддерживается (маркер FF50)"},
      // 65535 layers: as many packets per precinct.
      {"Jpeg2000ManyLayers", "layers.j2k",
       [](const TempDir&) {
         return testimage::J2kCodestream({.Side = 2000, .Layers = 65535, .PacketBytes = 100});
       },
       kCut + "JPEG 2000"},
      // A file long enough for the packets of its 2 x 2 precincts, whose
      // code-blocks (one per sample) would cost the library gigabytes.
      {"Jpeg2000TinyCodeBlocks", "blocks.j2k",
       [](const TempDir&) {
         return testimage::J2kCodestream(
             {.Side = 2048, .Levels = 1, .Precinct = 1, .PacketBytes = 512 * 512 + 1024 * 1024});
       },
       "этот вариант формата JPEG 2000 не поддерживается (более 1 048 576 кодовых блоков)"},
  };
}

class ImageFileBudget : public testing::TestWithParam<Hostile> {};

TEST_P(ImageFileBudget, RefusesCheaply) {
  const Hostile& h = GetParam();
  TempDir dir;
  const std::string path = dir.File(h.FileName);
  testimage::WriteBytes(path, h.Bytes(dir));
  testimage::ExpectRefusedBeforeAllocating(path, h.Expected);
}

INSTANTIATE_TEST_SUITE_P(Hostile, ImageFileBudget, testing::ValuesIn(HostileFiles()),
                         [](const auto& info) { return info.param.Name; });

// The empty packets the codestreams above use are valid: structures with the
// bytes they need decode to a flat image, so the counts refuse only what the
// file cannot carry; the same bytes cannot carry the packets of 2 x 2
// precincts.
TEST(ImageFileBudget, EmptyPacketsItCanCarryLoad) {
  TempDir dir;
  const std::string path = dir.File("flat.j2k");
  // 64 x 64, five levels, 16 x 16 precincts: 1 + 1 + 1 + 1 + 4 + 16 packets.
  testimage::WriteBytes(path,
                        testimage::J2kCodestream({.Side = 64, .Precinct = 4, .PacketBytes = 24}));
  const platform::Bitmap image = LoadImageFile(path);
  EXPECT_EQ(image.Width(), 64);
  EXPECT_EQ(image.Pixel(10, 10), image.Pixel(60, 60));
  testimage::WriteBytes(path,
                        testimage::J2kCodestream({.Side = 64, .Precinct = 1, .PacketBytes = 24}));
  EXPECT_TRUE(testimage::Contains(testimage::LoadError(path), kCut + "JPEG 2000"));
}

// Headers are read strictly, but every segment of the core coding system
// still passes: a comment and tile-part lengths in the main header and a
// comment in the tile-part header leave the image as it was.
TEST(ImageFileBudget, OptionalSegmentsOfTheCoreCodingSystemLoad) {
  TempDir dir;
  const std::string path = dir.File("plain.j2k");
  std::vector<int32_t> samples(40 * 30);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int32_t>(i * 7 % 251);
  testimage::WriteJpeg2000(
      path, {.Width = 40, .Height = 30, .Components = {samples}, .RawCodestream = true});
  const platform::Bitmap plain = LoadImageFile(path);
  std::vector<uint8_t> bytes = testimage::ReadBytes(path);
  const uint8_t sot[] = {0xff, 0x90};
  const auto tilePart = static_cast<size_t>(
      std::search(bytes.begin(), bytes.end(), std::begin(sot), std::end(sot)) - bytes.begin());
  ASSERT_LT(tilePart + 12, bytes.size());
  // The tile-part header: a comment after SOT, its length added to Psot.
  const std::vector<uint8_t> comment{0xff, 0x64, 0, 6, 0, 1, 'k', 'v'};
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(tilePart + 12), comment.begin(),
               comment.end());
  uint32_t psot = uint32_t{bytes[tilePart + 6]} << 24 | uint32_t{bytes[tilePart + 7]} << 16 |
                  uint32_t{bytes[tilePart + 8]} << 8 | bytes[tilePart + 9];
  psot += static_cast<uint32_t>(comment.size());
  for (int i = 0; i < 4; ++i) bytes[tilePart + 6 + size_t(i)] = uint8_t(psot >> (24 - 8 * i));
  // The main header: the same comment and a TLM segment of no entries.
  const std::vector<uint8_t> tlm{0xff, 0x55, 0, 4, 0, 0};
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(tilePart), tlm.begin(), tlm.end());
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(tilePart), comment.begin(),
               comment.end());
  const std::string edited = dir.File("segments.j2k");
  testimage::WriteBytes(edited, bytes);
  const platform::Bitmap loaded = LoadImageFile(edited);
  ASSERT_EQ(loaded.Width(), plain.Width());
  ASSERT_EQ(loaded.Height(), plain.Height());
  EXPECT_EQ(0, std::memcmp(loaded.Data(), plain.Data(), plain.ByteCount()));
}

// The largest scan the budget is for, A3 at 600 dpi, loads; so does an image
// of exactly the budget, and one pixel row more is refused. 1-bit BMP files
// keep the test files small.
TEST(ImageFileBudget, AnA3ScanAt600DpiLoads) {
  struct Case {
    int32_t Width, Height;
    bool Loads;
  };
  TempDir dir;
  for (const Case c : {Case{7016, 9921, true}, Case{8000, 10000, true}, Case{8000, 10001, false}}) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    testimage::BmpImage bmp{
        .Width = c.Width, .Height = c.Height, .BitCount = 1, .Palette = {0, 0xffffff}};
    bmp.Rows.assign(size_t(c.Width + 31) / 32 * 4 * size_t(c.Height), 0x55);
    const std::string path = dir.File("a3.bmp");
    testimage::WriteBytes(path, testimage::BmpBytes(bmp));
    if (c.Loads) {
      const platform::Bitmap image = LoadImageFile(path);
      EXPECT_EQ(image.Width(), c.Width);
      EXPECT_EQ(image.Height(), c.Height);
      EXPECT_EQ(image.Pixel(c.Width - 1, c.Height - 1), platform::kWhite);
    } else {
      EXPECT_TRUE(testimage::Contains(testimage::LoadError(path), "допустимо не более 80 000 000"));
    }
  }
}

// A TIFF of more than one full-size page is refused, naming how many, so that
// no page is left out unseen; reduced-resolution copies and masks are not
// pages and are ignored.
TEST(ImageFileBudget, TiffPages) {
  struct Case {
    std::vector<uint32_t> FurtherPages;
    std::string Expected;  // empty: loads
  };
  TempDir dir;
  for (const Case& c : {Case{{FILETYPE_PAGE}, "не поддерживается (несколько страниц: 2)"},
                        Case{{0, FILETYPE_REDUCEDIMAGE, 0}, "(несколько страниц: 3)"},
                        Case{{FILETYPE_REDUCEDIMAGE, FILETYPE_MASK}, ""}}) {
    const std::string path = dir.File("pages.tif");
    testimage::WriteTiff(path, {.Width = 4,
                                .Height = 3,
                                .Samples = std::vector<uint16_t>(12, 200),
                                .FurtherPages = c.FurtherPages});
    if (c.Expected.empty()) {
      EXPECT_EQ(LoadImageFile(path).Pixel(3, 2), (platform::Bgr{200, 200, 200}));
    } else {
      EXPECT_TRUE(testimage::Contains(testimage::LoadError(path), c.Expected))
          << testimage::LoadError(path);
    }
  }
}

// A PNG of 40 x 30 padded with a hole to 4 GB (it takes no disk space) loads,
// while the peak memory grows by less than 64 MB: the file is mapped, and
// only the pages the reader looks at are read.
TEST(ImageFileBudget, AFileFarLargerThanItsImageIsNotCopied) {
  if (!std::ofstream("/proc/self/clear_refs")) GTEST_SKIP() << "the peak memory cannot be reset";
  TempDir dir;
  const std::string path = dir.File("padded.png");
  testimage::WritePng(path, {40, 30, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint16_t>(1200, 77)});
  std::filesystem::resize_file(path, uint64_t{4} << 30);
  EXPECT_EXIT(
      {
        int32_t width = 0;
        const long growth = testimage::PeakGrowthKb([&] { width = LoadImageFile(path).Width(); });
        std::fprintf(stderr, "width %d; peak grew by %ld kB\n", width, growth);
        std::_Exit(width == 40 && growth >= 0 && growth < 64 * 1024 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// In a child process: loads `path` with an address space of `spare` bytes
// beyond what the process holds, and exits with 0 when the image loads or the
// loader reports that memory ran out.
[[noreturn]] void LoadWithSpareMemory(const std::string& path, rlim_t spare) {
  const rlim_t held = static_cast<rlim_t>(testimage::StatusKb("VmSize")) * 1024;
  const rlimit limit{held + spare, held + spare};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  const std::string message = testimage::LoadError(path);
  std::fprintf(stderr, "%s\n", message.c_str());
  const bool fine =
      message.empty() || message == "Недостаточно памяти, чтобы загрузить файл «" + path + "»";
  std::_Exit(fine ? 0 : 1);
}

// Memory running out anywhere in a reader, in our code or inside a codec
// library, gives the loader's own message naming the file, never a
// library's text or "damaged". The address space left to each load grows in
// steps, so that the allocations fail one after another, the libraries'
// among them.
TEST(ImageFileBudget, OutOfMemoryInEveryReaderGivesTheLoadersMessage) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves address space of its own";
  TempDir dir;
  constexpr int32_t kSide = 1000;
  const std::vector<uint16_t> grey(size_t{kSide} * kSide, 120);
  const std::vector<std::pair<std::string, std::function<void(const std::string&)> > > files{
      {"interlaced.png",
       [&](const std::string& p) {
         testimage::WritePng(p, {kSide, kSide, PNG_COLOR_TYPE_GRAY, 8, grey, {}, {}, {}, true});
       }},
      {"progressive.jpg", GreyJpeg(kSide, Progressive)},
      {"lossless.j2k",
       [&](const std::string& p) {
         testimage::WriteJpeg2000(p, {.Width = kSide,
                                      .Height = kSide,
                                      .Components = {std::vector<int32_t>(grey.size(), 120)},
                                      .RawCodestream = true});
       }},
      {"strip.tif",
       [&](const std::string& p) {
         testimage::WriteTiff(
             p, {.Width = kSide, .Height = kSide, .RowsPerStrip = kSide, .Samples = grey});
       }},
  };
  for (const auto& [name, write] : files) {
    const std::string path = dir.File(name);
    write(path);
    SCOPED_TRACE(name);
    for (rlim_t spare = 64 << 10; spare <= (rlim_t{64} << 20); spare *= 2) {
      SCOPED_TRACE(spare);
      EXPECT_EXIT(LoadWithSpareMemory(path, spare), testing::ExitedWithCode(0), "");
    }
  }
}

}  // namespace
