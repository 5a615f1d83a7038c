// Fuzz target of the measurement of one image on arbitrary small images
// (FuzzInputs.h): exactly the application's file steps after loading
// (MeasureWorkImage: levelling, mean filter, recognition level, thresholding,
// clean-up, tracing). Findings: any sanitizer report, an exception other than
// the refusal of an image too small to measure, a record that breaks what
// every accepted object satisfies (Checks.h, held against the cleaned mask),
// and progress outside 0..100.
#include <cstdint>
#include <span>

#include "Checks.h"
#include "FuzzInputs.h"
#include "app/FileSteps.h"
#include "measure/KveltColors.h"
#include "measure/KveltImage.h"
#include "measure/KveltMean.h"
#include "measure/KveltTrace2.h"
#include "platform/image/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::ImageInput in = fuzzinput::ReadImageInput(std::span(data, size));
  KveltColors::OnProgress = fuzzcheck::CheckPercent;
  KveltMean::OnProgress = fuzzcheck::CheckPercent;
  KveltImage::OnProgress = fuzzcheck::CheckPercent;
  KveltTrace2::OnProgress = fuzzcheck::CheckPercent;
  KveltTrace2::Traces.clear();
  SetObjectSizeLimits();

  const int32_t width = in.Image.Width(), height = in.Image.Height();
  TWorkView image1;
  image1.SetImage(std::move(in.Image));
  FileStepHooks hooks;
  hooks.Progress = fuzzcheck::CheckPercent;
  int32_t first = 0;
  try {
    MeasureWorkImage("fuzz", image1, first, hooks);
  } catch (const platform::ImageError&) {
    if (width >= 2 && height >= 2) throw;  // only a too-small image may be refused
    return 0;
  }
  fuzzcheck::CheckTraces(width, height, image1.Selection());
  return 0;
}
