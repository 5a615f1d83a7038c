#include "measure/KveltImage.h"

namespace KveltImage {

platform::ProgressEvent OnProgress;

}  // namespace KveltImage
