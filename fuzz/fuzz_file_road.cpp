// Fuzz target of the measurement of one image on arbitrary small images
// (FuzzInputs.h): exactly the application's file steps after loading
// (MeasureWorkImage: levelling, mean filter, recognition level, thresholding,
// clean-up, tracing), then the sample view's picture of every object found.
// Findings: any sanitizer report, an exception other than the refusal of an
// image too small to measure, a record that breaks what every accepted object
// satisfies (Checks.h, held against the cleaned mask), progress outside
// 0..100, and a picture that cannot be made.
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

#include "Checks.h"
#include "FuzzInputs.h"
#include "app/FileSteps.h"
#include "app/SeedPicture.h"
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
  std::vector<const KveltTrace2::TTraceInfo*> objects;
  for (const KveltTrace2::TTraceInfo& object : KveltTrace2::Traces) objects.push_back(&object);
  for (const TSeedPicture& picture : MakeSeedPictures(image1.Image(), objects, 1))
    if (picture.Failure) std::rethrow_exception(picture.Failure);
  return 0;
}
