#include "measure/KveltMean.h"

namespace KveltMean {

platform::ProgressEvent OnProgress;

}  // namespace KveltMean
