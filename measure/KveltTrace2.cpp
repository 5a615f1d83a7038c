#include "measure/KveltTrace2.h"

namespace KveltTrace2 {

TTraces Traces;
int32_t MinObjectSize = 0;
int32_t MaxObjectSize = 0;
int32_t ImageWidth = 0;
int32_t ImageHeight = 0;
platform::ProgressEvent OnProgress;

}  // namespace KveltTrace2
