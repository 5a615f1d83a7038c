// Writes the seed corpora of the fuzz targets: a few tiny inputs each, made at
// run time so that no binary needs committing.
//   fuzz_seeds <folder>   fills <folder>/fuzz_image_loader, .../fuzz_trace_objects
//                         and .../fuzz_file_road
// Loader seeds: one small file of every format and storage variant, written
// with the codec libraries by the tests' own writers. Mask seeds: a block, a
// ring, a speckled field and an object on the border. Image seeds: small
// synthetic scans.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzInputs.h"
#include "ImageWriters.h"
#include "synth/SyntheticScan.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void WriteLoaderSeeds(const fs::path& folder) {
  const testimage::TempDir dir;
  for (const testimage::SampleFile& sample : testimage::WriteOneOfEach(dir, 5, 4)) {
    const std::string extension = fs::path(sample.Path).extension().string();
    const auto* at = std::find(fuzzinput::kLoaderExtensions.begin(),
                               fuzzinput::kLoaderExtensions.end(), extension);
    std::vector<uint8_t> bytes{static_cast<uint8_t>(at - fuzzinput::kLoaderExtensions.begin())};
    const std::vector<uint8_t> content = testimage::ReadBytes(sample.Path);
    bytes.insert(bytes.end(), content.begin(), content.end());
    Write(folder / sample.Label, bytes);
  }
}

// The shapes of the mask seeds.
std::vector<std::pair<std::string, platform::Mask>> Shapes() {
  std::vector<std::pair<std::string, platform::Mask>> shapes;
  const auto rectangle = [](platform::Mask& m, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, bool value) {
    for (int32_t y = top; y <= bottom; ++y)
      for (int32_t x = left; x <= right; ++x) m.SetPixel(x, y, value);
  };
  platform::Mask block(16, 12);
  rectangle(block, 4, 3, 11, 8, true);
  shapes.emplace_back("block", block);
  platform::Mask ring(20, 20);
  rectangle(ring, 3, 3, 16, 16, true);
  rectangle(ring, 7, 7, 12, 12, false);
  ring.SetPixel(9, 9, true);
  shapes.emplace_back("ring", ring);
  platform::Mask specks(24, 16);
  for (int32_t y = 0; y < 16; y += 2)
    for (int32_t x = (y / 2) % 2; x < 24; x += 3) specks.SetPixel(x, y, true);
  shapes.emplace_back("specks", specks);
  platform::Mask border(12, 10);
  rectangle(border, 0, 2, 6, 7, true);
  shapes.emplace_back("border", border);
  return shapes;
}

void WriteMaskSeeds(const fs::path& folder) {
  for (const auto& [name, mask] : Shapes())
    Write(folder / name, fuzzinput::WriteMaskInput(mask, 3));
}

// Small scans of grain-coloured seeds on a dark, noisy background: two seeds
// long enough for the size limits and clear of the border, and one cut by
// it. The recognition level lies between the levelled background and the
// seeds.
void WriteImageSeeds(const fs::path& folder) {
  const platform::Bgr grain{150, 190, 215};
  synth::ScanSpec two{
      .width = 64,
      .height = 48,
      .background = {32, 30, 28},
      .noise = 4,
      .seed = 1,
      .seeds = {
          {.cx = 32, .cy = 13, .lengthPx = 54, .widthPx = 14, .colour = grain},
          {.cx = 32, .cy = 34, .lengthPx = 52, .widthPx = 12, .angleDeg = 8, .colour = grain}}};
  Write(folder / "two-seeds", fuzzinput::WriteImageInput(synth::RenderScan(two), 60));
  synth::ScanSpec border = two;
  border.seeds = {{.cx = 2, .cy = 24, .lengthPx = 30, .widthPx = 14, .colour = grain}};
  Write(folder / "seed-on-border", fuzzinput::WriteImageInput(synth::RenderScan(border), 60));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path loader = root / "fuzz_image_loader", masks = root / "fuzz_trace_objects",
                 images = root / "fuzz_file_road";
  for (const fs::path& p : {loader, masks, images}) fs::create_directories(p);
  WriteLoaderSeeds(loader);
  WriteMaskSeeds(masks);
  WriteImageSeeds(images);
  return 0;
}
