// A synthetic scan written as BMP reads back through the loader unchanged.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/image/ImageFile.h"
#include "synth/ScanFile.h"
#include "synth/SyntheticScan.h"
#include "tests/platform/TempFolder.h"

TEST(ScanFile, BmpReadsBackByteForByte) {
  // Widths of 1 to 4 pixels need 1 to 3 bytes of padding per row, or none.
  const TempFolder folder;
  synth::ScanSpec scanSpec = synth::DozenSeeds(6);
  for (const int32_t width : {1, 2, 3, 4, 600}) {
    scanSpec.width = width;
    const platform::Bitmap image = synth::RenderScan(scanSpec);
    const std::string path = folder.File("scan.bmp");
    synth::WriteBmp(image, path);
    EXPECT_EQ(platform::LoadImageFile(path), image) << width;
  }
  EXPECT_THROW(synth::WriteBmp(synth::RenderScan(scanSpec), folder.File("missing/scan.bmp")),
               std::runtime_error);
}
