#pragma once
// Box mean filter.
#include "platform/Progress.h"

namespace KveltMean {

// Called once per image row as the unit's long loops advance.
extern platform::ProgressEvent OnProgress;

}  // namespace KveltMean
