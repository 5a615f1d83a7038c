#pragma once
// Mask thresholding and clean-up.
#include "platform/Progress.h"

namespace KveltImage {

// Called once per image row as the unit's long loops advance.
extern platform::ProgressEvent OnProgress;

}  // namespace KveltImage
