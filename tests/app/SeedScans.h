#pragma once
// Test scans of seeds for the processing run: synthetic scans (synth/) of
// light seeds on a dark, slightly noisy background, written as 24-bit BMP
// files, which the loader reads like any scan.
#include <string>

#include "platform/image/Bitmap.h"
#include "synth/ScanFile.h"
#include "synth/SyntheticScan.h"

namespace seedscan {

// Writes `image` as an uncompressed bottom-up 24-bit BMP file.
inline void WriteBmp(const std::string& path, const platform::Bitmap& image) {
  synth::WriteBmp(image, path);
}

// A 400 x 120 scan with `count` seeds (at most 4) in a row, 60 x 28 pixels,
// turned by 20 degrees more each.
inline platform::Bitmap SeedsInARow(int count) {
  synth::ScanSpec scanSpec{400, 120, platform::Bgr{40, 48, 44}, 0, 4, 1, {}};
  for (int i = 0; i < count; ++i) {
    scanSpec.seeds.push_back({50 + 90.0 * i, 60, 60, 28, 20.0 * i, platform::Bgr{150, 185, 205}});
  }
  return synth::RenderScan(scanSpec);
}

}  // namespace seedscan
