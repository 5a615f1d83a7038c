#pragma once
// Contour tracing and object records: turns a cleaned 1-bit mask into
// measured objects appended to Traces.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Progress.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Geometry.h"
#include "platform/image/Mask.h"

namespace KveltTrace2 {

using TPoint = platform::Point;
using TPoints = std::vector<TPoint>;

// One shape parameter of an object.
struct TFactor {
  std::string Name;
  std::string Units;
  double Value = 0.0;
  bool Excluded = false;  // set by the outlier rejection
};

inline constexpr int kFactorCount = 19;
using TFactors = std::array<TFactor, kFactorCount>;

// One accepted object.
struct TTraceInfo {
  std::string FileName;  // full path of the image; written by the application
  TFactors Factors;
  int32_t PointCount = 0;
  TPoints Points;  // closed contour in tracing order; the start point is also the last
  int32_t ChordStartX = 0, ChordStartY = 0, ChordStartIndex = 0;
  int32_t ChordEndX = 0, ChordEndY = 0, ChordEndIndex = 0;
  platform::Rect Bounds;  // inclusive bounds of the contour
  double CenterX = 0.0, CenterY = 0.0;
  int32_t NearestX = 0, NearestY = 0, NearestIndex = 0;
};

using TTraces = std::vector<TTraceInfo>;

// The current sample's objects, in the order found.
extern TTraces Traces;
// Accepted range of an object's rounded length in pixels (set before each sample).
extern int32_t MinObjectSize;
extern int32_t MaxObjectSize;
// Size of the image being traced; used only inside this unit.
extern int32_t ImageWidth;
extern int32_t ImageHeight;
// Called after every accepted object with the share of rows passed.
extern platform::ProgressEvent OnProgress;

}  // namespace KveltTrace2
