// Bad input: every failure raises ImageError with a Russian message naming
// the file and what is wrong, and the codec libraries print nothing.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
//
#include <jpeglib.h>

#include "ImageWriters.h"
#include "platform/image/ImageFile.h"

namespace {

using platform::ImageError;
using platform::LoadImageFile;
using testimage::TempDir;

// The message of the ImageError that loading `path` raises, with what the
// libraries printed on the standard error stream meanwhile.
struct Failure {
  // Set to e.what() of the ImageError, or to a fixed marker when the load succeeds, so the
  // substring check still fails with a readable message instead of passing by accident.
  std::string Message;
  // Everything written to the standard error stream while loading; the tests expect it to be
  // empty, so any warning a codec library prints fails the case.
  std::string Printed;
};

// Capture starts before the load and is collected after the try block, so the printed text is
// gathered whether the load throws or not; only ImageError is caught, and any other exception type
// leaves this function.
Failure LoadFailure(const std::string& path) {
  testing::internal::CaptureStderr();
  Failure f;
  try {
    LoadImageFile(path);
    f.Message = "(loaded without error)";
  } catch (const ImageError& e) {
    f.Message = e.what();
  }
  f.Printed = testing::internal::GetCapturedStderr();
  return f;
}

// Wraps the path in the guillemets that the loader's messages put around file names, e.g.
// /tmp/d/a.png becomes «/tmp/d/a.png», so the expected text can be matched exactly.
std::string Quoted(const std::string& path) {
  return "«" + path + "»";
}

// A valid 1×1 24-bit BMP: Rows holds three colour bytes plus one padding byte, because each BMP
// row is padded to a multiple of four bytes; each error case changes one field of it, so only that
// field is wrong.
testimage::BmpImage SmallBmp() {
  return {.Width = 1, .Height = 1, .BitCount = 24, .Rows = {1, 2, 3, 0}};
}

// One parameter of the suite; Name becomes the test-name suffix through the generator passed to
// INSTANTIATE_TEST_SUITE_P, so it must be unique and made only of letters and digits.
struct ErrorCase {
  std::string Name;
  std::string FileName;
  std::function<void(const std::string& path)> Write;  // none: the file does not exist
  std::string Expected;  // a part of the message; "%" stands for the quoted path
};

void WriteBmp(const std::string& path, testimage::BmpImage bmp) {
  testimage::WriteBytes(path, testimage::BmpBytes(bmp));
}

std::vector<ErrorCase> ErrorCases() {
  using namespace testimage;
  // Returns a writer that starts from a fresh SmallBmp on every call, applies the one change and
  // writes it, so no case sees another case's edits.
  const auto bmp = [](std::function<void(BmpImage&)> change) {
    return [change](const std::string& p) {
      BmpImage b = SmallBmp();
      change(b);
      WriteBmp(p, b);
    };
  };
  // Writes a 1-bit grey PNG of w×h with every sample 1; the sample count is computed as size_t, so
  // w*h cannot overflow int32_t for tall images.
  const auto greyPng = [](int32_t w, int32_t h) {
    return [w, h](const std::string& p) {
      WritePng(p, {w, h, PNG_COLOR_TYPE_GRAY, 1, std::vector<uint16_t>(size_t(w) * h, 1)});
    };
  };
  return {
      {"Missing", "нет такого.png", nullptr, "Не удалось открыть файл %: файл не найден"},
      {"Empty", "empty.png", [](const std::string& p) { WriteBytes(p, {}); }, "Файл % пуст"},
      {"UnknownFormat", "notes.txt",
       [](const std::string& p) {
         // Four bytes of text that match no image signature, so the refusal must come from the
         // content alone.
         WriteBytes(p, {'h', 'i', '!', '\n'});
       },
       "Неизвестный формат файла %: ожидается BMP, PNG, JPEG, JPEG 2000 или TIFF"},
      {"UnknownContentTiffName", "scan.tif",
       [](const std::string& p) {
         // The same bytes as the previous case under a .tif name; the expected TIFF read failure
         // shows that the name's extension picks the reader when no signature matches.
         WriteBytes(p, {'h', 'i', '!', '\n'});
       },
       "Файл % повреждён или обрезан: не удалось прочитать TIFF"},
      {"BmpWithoutPixels", "empty.bmp", bmp([](BmpImage& b) { b.Width = 0; }),
       "Изображение в файле % не содержит ни одного пикселя"},
      {"BmpTooWide", "wide.bmp", bmp([](BmpImage& b) { b.Width = 32768; }),
       "Изображение в файле % слишком велико: 32768 × 1 пикселей, допустимо не более 32767 по "
       "ширине и по высоте"},
      {"BmpTooHighTopDown", "high.bmp", bmp([](BmpImage& b) { b.Height = -40000; }),
       "слишком велико: 1 × 40000 пикселей"},
      {"BmpNegativeWidth", "negative.bmp", bmp([](BmpImage& b) { b.Width = -1; }),
       "Файл % повреждён или обрезан: не удалось прочитать BMP"},
      {"BmpTwoPlanes", "planes.bmp", bmp([](BmpImage& b) { b.Planes = 2; }),
       "не удалось прочитать BMP"},
      {"BmpOverlappingMasks", "masks.bmp", bmp([](BmpImage& b) {
         // Compression 3 means bit-field masks; the green mask 0x1ff00 shares bit 16 with the red
         // mask 0xff0000.
         b.BitCount = 32, b.Compression = 3, b.Masks = {0xff0000, 0x1ff00, 0xff};
       }),
       "не удалось прочитать BMP"},
      {"BmpPaletteLargerThanBits", "palette.bmp", bmp([](BmpImage& b) {
         // One bit per pixel allows only two palette entries, but ColoursUsed claims three.
         b.BitCount = 1, b.ColoursUsed = 3, b.Palette = {0, 0, 0};
       }),
       "не удалось прочитать BMP"},
      // 256 entries implied, one stored: the table would run into the pixels.
      {"BmpPaletteOverlapsPixels", "overlap.bmp",
       bmp([](BmpImage& b) { b.BitCount = 8, b.Palette = {0}, b.Rows.assign(2048, 0); }),
       "не удалось прочитать BMP"},
      {"BmpRle", "rle.bmp",
       bmp([](BmpImage& b) { b.BitCount = 8, b.Compression = 1, b.Palette = {0}; }),
       "Файл %: этот вариант формата BMP не поддерживается (сжатие RLE)"},
      {"Bmp16Bits", "16.bmp", bmp([](BmpImage& b) { b.BitCount = 16; }),
       "этот вариант формата BMP не поддерживается (16 бит на пиксель)"},
      {"BmpCoreHeader", "os2.bmp", bmp([](BmpImage& b) { b.HeaderSize = 12; }),
       "этот вариант формата BMP не поддерживается (заголовок 12 байт)"},
      {"PngTooHigh", "high.png", greyPng(1, 32768), "слишком велико: 1 × 32768 пикселей"},
      {"PngBadChecksum", "crc.png",
       [](const std::string& p) {
         // A valid 4×4 8-bit grey PNG with every sample 9, which is then damaged.
         WritePng(p, {4, 4, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint16_t>(16, 9)});
         auto bytes = ReadBytes(p);
         // The last 12 bytes are the IEND chunk and the 4 before them are the IDAT checksum, so
         // size-20 falls in the compressed data and makes the CRC check fail.
         bytes[bytes.size() - 20] ^= 0x40;  // inside the image data
         WriteBytes(p, bytes);
       },
       "Файл % повреждён или обрезан: не удалось прочитать PNG"},
      {"JpegTooWide", "wide.jpg",
       [](const std::string& p) {
         // 40000 is within what a JPEG header can store, so the size limit being tested is the
         // loader's own.
         WriteJpeg(p, {40000, 1, 1, JCS_GRAYSCALE, std::vector<uint8_t>(40000, 7)});
       },
       "слишком велико: 40000 × 1 пикселей"},
      {"Jpeg2000TooWide", "wide.jp2",
       [](const std::string& p) {
         // 32768 is one more than the largest side that AcceptsTheLargestSide loads successfully.
         WriteJpeg2000(
             p, {.Width = 32768, .Height = 4, .Components = {std::vector<int32_t>(4 * 32768, 3)}});
       },
       "слишком велико: 32768 × 4 пикселей"},
      {"TiffTooHigh", "high.tif",
       [](const std::string& p) {
         WriteTiff(p, {.Width = 1, .Height = 32768, .Samples = std::vector<uint16_t>(32768, 5)});
       },
       "слишком велико: 1 × 32768 пикселей"},
      {"TiffCmyk", "cmyk.tif",
       [](const std::string& p) {
         // Four samples per pixel with the separated photometric tag is CMYK in TIFF; 2 pixels × 4
         // samples gives the 8 samples.
         WriteTiff(p, {.Width = 2,
                       .Height = 1,
                       .SamplesPerPixel = 4,
                       .Photometric = PHOTOMETRIC_SEPARATED,
                       .Samples = std::vector<uint16_t>(8, 0)});
       },
       "этот вариант формата TIFF не поддерживается (цвета CMYK)"},
      {"Tiff32Bits", "32.tif",
       [](const std::string& p) {
         WriteTiff(p, {.Width = 1, .Height = 1, .BitsPerSample = 32, .Samples = {0, 0}});
       },
       "этот вариант формата TIFF не поддерживается (32 бит на компонент)"},
  };
}

// Empty fixture; it exists only so TEST_P can take an ErrorCase parameter.
class ImageFileRefuses : public testing::TestWithParam<ErrorCase> {};

TEST_P(ImageFileRefuses, WithItsMessage) {
  const ErrorCase& c = GetParam();
  TempDir dir;
  // Each case gets its own TempDir, so the Missing case's path really does not exist.
  const std::string path = dir.File(c.FileName);
  // A null Write leaves no file at the path.
  if (c.Write) c.Write(path);
  std::string expected = c.Expected;
  // Only the first "%" is replaced, and every Expected string has at most one; the path is
  // substituted before the load, so the message must quote exactly this path.
  if (const size_t at = expected.find('%'); at != std::string::npos) {
    expected.replace(at, 1, Quoted(path));
  }
  const Failure f = LoadFailure(path);
  // A substring check, so a case can give just the distinctive part of the message.
  EXPECT_NE(f.Message.find(expected), std::string::npos) << f.Message;
  EXPECT_EQ(f.Printed, "");
}

// Produces names such as BadInput/ImageFileRefuses.WithItsMessage/BmpTooWide.
INSTANTIATE_TEST_SUITE_P(BadInput, ImageFileRefuses, testing::ValuesIn(ErrorCases()),
                         [](const auto& info) { return info.param.Name; });

TEST(ImageFile, RefusesAFolder) {
  TempDir dir;
  // The directory carries a .png name, so the refusal has to come from the kind of file, not its
  // name.
  const std::string folder = dir.File("images.png");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(LoadFailure(folder).Message,
            "Не удалось открыть файл " + Quoted(folder) + ": это папка");
}

TEST(ImageFile, RefusesANamedPipeWithoutWaiting) {
  TempDir dir;
  const std::string pipe = dir.File("pipe.bmp");
  // Opening a named pipe for reading blocks until a writer appears, so the test would hang if the
  // loader opened it before checking what kind of file it is.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(LoadFailure(pipe).Message,
            "Не удалось открыть файл " + Quoted(pipe) + ": это не обычный файл");
}

TEST(ImageFile, RefusesAFileItMayNotRead) {
  // The superuser bypasses permission bits, so chmod 0 would not stop the read.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may read any file";
  TempDir dir;
  const std::string path = dir.File("locked.bmp");
  testimage::WriteBytes(path, testimage::BmpBytes(SmallBmp()));
  chmod(path.c_str(), 0);
  EXPECT_EQ(LoadFailure(path).Message, "Не удалось открыть файл " + Quoted(path) + ": нет доступа");
}

TEST(ImageFile, AcceptsTheLargestSide) {
  TempDir dir;
  testimage::BmpImage bmp{
      .Width = 32767, .Height = 1, .BitCount = 8, .ColoursUsed = 1, .Palette = {0x00010203}};
  // One 8-bit row of 32767 bytes is padded to 32768, the next multiple of four.
  bmp.Rows.assign(32768, 0);
  WriteBmp(dir.File("edge.bmp"), bmp);
  const platform::Bitmap image = LoadImageFile(dir.File("edge.bmp"));
  EXPECT_EQ(image.Width(), 32767);
  // Every index is 0, so the last column shows palette entry 0.
  EXPECT_EQ(image.Pixel(32766, 0), (platform::Bgr{3, 2, 1}));
}

// Every reader, every storage variant, cut at several places, from just after
// the signature to one byte short of the end.
TEST(ImageFile, RefusesEveryTruncatedFile) {
  TempDir dir;
  for (const testimage::SampleFile& sample : testimage::WriteOneOfEach(dir, 40, 30)) {
    const std::vector<uint8_t> whole = testimage::ReadBytes(sample.Path);
    // The intact sample must load, so any failure below comes from the cutting.
    ASSERT_NO_THROW(LoadImageFile(sample.Path)) << sample.Label;
    for (size_t keep :
         {size_t{16}, whole.size() / 4, whole.size() / 2, whole.size() * 3 / 4, whole.size() - 1}) {
      SCOPED_TRACE(sample.Label + " cut to " + std::to_string(keep) + " of " +
                   std::to_string(whole.size()) + " bytes");
      // The copy keeps the sample's file name and extension and is overwritten at each cut.
      const std::string cut =
          dir.File("cut-" + std::filesystem::path(sample.Path).filename().string());
      testimage::WriteBytes(cut,
                            {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)});
      const Failure f = LoadFailure(cut);
      // Every cut must be reported as corrupted or truncated and name the cut file, never as an
      // unknown format or any other error.
      EXPECT_NE(f.Message.find("Файл " + Quoted(cut) + " повреждён или обрезан"), std::string::npos)
          << f.Message;
      EXPECT_EQ(f.Printed, "");
    }
  }
}

}  // namespace
