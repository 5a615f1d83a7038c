// Fuzz target of the measurement of one image file on arbitrary small images
// (FuzzInputs.h): the background levelled by the largest byte of the dominant
// colour, the mean filter of window 7, thresholding on the mean of the three
// channels at the recognition level, the clean-up (level 4, three erosion and
// three dilation passes) and the tracing with the application's size limits.
// The recognition level comes with the input. Findings: any sanitizer report
// or exception, a record that breaks what every accepted object satisfies
// (Checks.h, held against the cleaned mask), and progress outside 0..100.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "Checks.h"
#include "FuzzInputs.h"
#include "measure/KveltColors.h"
#include "measure/KveltImage.h"
#include "measure/KveltMean.h"
#include "measure/KveltTrace2.h"

namespace {

void LevelBackground(platform::Bitmap& image) {
  std::array<uint8_t, 3> dominant{};
  KveltColors::GetDominantColor(image, dominant, 256);
  const int m = *std::max_element(dominant.begin(), dominant.end());
  for (size_t i = 0; i < image.ByteCount(); ++i) {
    image.Data()[i] = static_cast<uint8_t>(std::max(0, image.Data()[i] - m));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::ImageInput in = fuzzinput::ReadImageInput(std::span(data, size));
  platform::Bitmap& image = in.Image;
  KveltColors::OnProgress = fuzzcheck::CheckPercent;
  KveltMean::OnProgress = fuzzcheck::CheckPercent;
  KveltImage::OnProgress = fuzzcheck::CheckPercent;
  KveltTrace2::OnProgress = fuzzcheck::CheckPercent;
  KveltTrace2::Traces.clear();
  KveltTrace2::MinObjectSize = 50;
  KveltTrace2::MaxObjectSize = 100000;

  LevelBackground(image);
  KveltMean::MeanFilter(image, 7);
  platform::Mask mask(image.Width(), image.Height());
  KveltImage::ThresholdToMask(image, mask, in.RecognitionLevel, 3);
  KveltImage::FilterMask(mask, 4, true, true, 3);
  KveltTrace2::TraceObjects(image, mask);
  fuzzcheck::CheckTraces(image.Width(), image.Height(), mask);
  return 0;
}
