#pragma once
// Colour statistics: the most frequent exact colour and the dominant palette colour of an image.
#include "platform/Progress.h"

namespace KveltColors {

// Called once per image row as the unit's long loops advance.
extern platform::ProgressEvent OnProgress;

}  // namespace KveltColors
