// Fuzz target of TraceObjects on arbitrary small masks (FuzzInputs.h), with a
// small MinObjectSize and MaxObjectSize 100000. Findings: any sanitizer
// report or exception, a record that breaks what every accepted object
// satisfies (Checks.h), and progress that falls or leaves 0..100.
#include <cstdint>
#include <span>

#include "Checks.h"
#include "FuzzInputs.h"
#include "measure/KveltTrace2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzzcheck::Check;
  const fuzzinput::MaskInput in = fuzzinput::ReadMaskInput(std::span(data, size));
  KveltTrace2::Traces.clear();
  KveltTrace2::MinObjectSize = in.MinObjectSize;
  KveltTrace2::MaxObjectSize = 100000;
  int32_t last = 0;
  KveltTrace2::OnProgress = [&last](int32_t percent) {
    fuzzcheck::CheckPercent(percent);
    Check(percent >= last, "progress never falls");
    last = percent;
  };
  KveltTrace2::TraceObjects(in.Bitmap, in.Mask);
  fuzzcheck::CheckTraces(in.Bitmap.Width(), in.Bitmap.Height(), in.Mask);
  KveltTrace2::OnProgress = nullptr;
  return 0;
}
