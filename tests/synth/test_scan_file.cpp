// A synthetic scan written in each format reads back through the loader:
// unchanged from the lossless formats, nearly so from JPEG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/image/ImageFile.h"
#include "synth/ScanFile.h"
#include "synth/SyntheticScan.h"
#include "tests/platform/TempFolder.h"

namespace {

// Reads a.ByteCount() bytes from both bitmaps, so b must be at least as large.
// EveryFormatReadsBack asserts equal sizes before calling. Identical images give 0.
int LargestDifference(const platform::Bitmap& a, const platform::Bitmap& b) {
  int largest = 0;
  for (size_t i = 0; i < a.ByteCount(); ++i)
    largest = std::max(largest, std::abs(int(a.Data()[i]) - int(b.Data()[i])));
  return largest;
}

TEST(ScanFile, BmpReadsBackByteForByte) {
  // Widths of 1 to 4 pixels need 1 to 3 bytes of padding per row, or none.
  const TempFolder folder;
  synth::ScanSpec scanSpec = synth::DozenSeeds(6);
  // At 3 bytes per pixel, width 1 is 3 bytes padded to 4, widths 2 and 3 take 2 and 3 padding
  // bytes, and widths 4 and 600 need none.
  for (const int32_t width : {1, 2, 3, 4, 600}) {
    scanSpec.width = width;
    const platform::Bitmap image = synth::RenderScan(scanSpec);
    // The same path is reused for every width, so each write replaces the previous file.
    const std::string path = folder.File("scan.bmp");
    synth::WriteBmp(image, path);
    EXPECT_EQ(platform::LoadImageFile(path), image) << width;
  }
  // The folder "missing" is never created, so the write must fail.
  EXPECT_THROW(synth::WriteBmp(synth::RenderScan(scanSpec), folder.File("missing/scan.bmp")),
               std::runtime_error);
}

TEST(ScanFile, EveryFormatReadsBack) {
  const TempFolder folder;
  synth::ScanSpec scanSpec = synth::DozenSeeds();
  scanSpec.blur = 0.5;
  scanSpec.sensorNoise = 2.5;
  const platform::Bitmap image = synth::RenderScan(scanSpec);
  for (const std::string extension : {".bmp", ".png", ".jpg", ".jpeg", ".jp2", ".j2k", ".tif",
                                      ".tiff", ".PNG"}) {
    SCOPED_TRACE(extension);
    const std::string path = folder.File("scan" + extension);
    synth::WriteScan(image, path);
    const platform::Bitmap back = platform::LoadImageFile(path);
    ASSERT_EQ(back.Width(), image.Width());
    ASSERT_EQ(back.Height(), image.Height());
    // Only .jpg and .jpeg are lossy. .jp2 and .j2k are expected back unchanged, and .PNG checks
    // that the extension is matched regardless of case.
    const bool lossy = extension.starts_with(".jp") && !extension.starts_with(".jp2");
    EXPECT_LE(LargestDifference(back, image), lossy ? 4 : 0);
  }
  // GIF is not a format WriteScan writes.
  EXPECT_THROW(synth::WriteScan(image, folder.File("scan.gif")), std::runtime_error);
  EXPECT_THROW(synth::WriteScan(image, folder.File("missing/scan.png")), std::runtime_error);
}

}  // namespace
