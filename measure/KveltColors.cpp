#include "measure/KveltColors.h"

namespace KveltColors {

platform::ProgressEvent OnProgress;

}  // namespace KveltColors
