#pragma once
// Contour tracing and object records: turns a cleaned 1-bit mask into
// measured objects appended to Traces.
//
// TraceObjects finds every 8-connected group of set mask pixels, follows its
// outer contour clockwise, rejects it when the contour touches the two-pixel
// border band or its rounded length lies outside MinObjectSize..MaxObjectSize,
// and appends one TTraceInfo with the contour, longest chord, bounds,
// centroid, nearest contour point and nineteen shape parameters per accepted
// object, in the order of the objects' topmost-leftmost pixels.
//
// Lengths between contour points are inclusive squared distances,
// (|x1 - x2| + 1)^2 + (|y1 - y2| + 1)^2: the pixels spanned in each direction.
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

// The inclusive squared distance of two pixels. Within images up to 32,767
// pixels it fits 32 bits; it is computed in 64 so that no input overflows.
inline int64_t InclusiveDistance2(TPoint a, TPoint b) {
  const int64_t dx = (a.X > b.X ? int64_t{a.X} - b.X : int64_t{b.X} - a.X) + 1;
  const int64_t dy = (a.Y > b.Y ? int64_t{a.Y} - b.Y : int64_t{b.Y} - a.Y) + 1;
  return dx * dx + dy * dy;
}

// The contour of the object being traced, its longest chord kept up to date
// as points are appended, and the measures of the finished contour.
class TTrace {
 public:
  // A trace whose only point is (X, Y); the start point is not tested
  // against the border band.
  TTrace(int32_t X, int32_t Y);

  // Whether (X, Y) lies off the border band: X in 2..ImageWidth - 3 and Y in
  // 2..ImageHeight - 3.
  static bool InsideBorder(int32_t X, int32_t Y);
  // Appends a contour point. Rejects the trace when the point lies in the
  // border band or makes a chord longer than MaxObjectSize; otherwise raises
  // the longest chord when a strictly longer one ends here (among equally far
  // earlier points the one with the highest index). A rejected trace only
  // collects its further points.
  void AddPoint(int32_t X, int32_t Y);
  // Not rejected, and MinObjectSize <= round(sqrt(MaxChord2)) <= MaxObjectSize.
  bool IsValid() const;

  // The measures of the finished (closed) contour.
  // Length of the longest chord: sqrt(MaxChord2).
  double Length() const;
  // The farthest inclusive distance from the chord line on one side plus that
  // on the other; 0 for a trace without a chord.
  double Width() const;
  // Squared inclusive distance of point i from the chord line; 0 without a chord.
  double LineDistance2(int32_t i) const;
  // Steps along the contour plus switches between horizontal and vertical runs.
  uint32_t StepPerimeter() const;
  // Sum of the Euclidean lengths of the contour's steps; 0 below 3 points.
  double ContourLength() const;
  // Signed area (positive for a clockwise contour) and centroid of the
  // polygon through the points. A contour enclosing no area gets the area 0
  // and, as centroid, the mean of its points (the closing repeat of the
  // start left out); no points give zeros.
  void AreaAndCentroid(double& Area, double& CenterX, double& CenterY) const;

  TPoints Points;
  int32_t ChordStartX = 0, ChordStartY = 0, ChordStartIndex = 0;
  int32_t ChordEndX = 0, ChordEndY = 0, ChordEndIndex = 0;
  int32_t MaxChord2 = 0;
  int32_t Count = 0;
  bool Rejected = false;

 private:
  // The farthest earlier point from p and its index, the highest index among
  // equally far ones: what a test against every earlier point, highest index
  // first, finds. Only the corners of the convex hull of the points need a
  // test, because the inclusive squared distance is strictly convex: the
  // farthest points always stand on corners.
  void FarthestEarlier(TPoint p, int64_t& distance, int32_t& index) const;

  // A corner of the convex hull of Points, with the highest index of a point
  // standing there.
  struct HullCorner {
    TPoint At;
    int32_t Index;
  };
  void AddToHull(TPoint p, int32_t index);
  void BuildHull();

  std::vector<HullCorner> hull_;  // strict corners, each turn to the same side
};

// Traces the objects of `Mask` in an image of `Bitmap`'s size (only its width
// and height are read) and appends one record per accepted object to Traces.
// Mask positions outside the mask count as not set; set pixels in the
// outermost rows and columns never belong to an object. Calls OnProgress, when
// set, after every accepted object with the share of rows above its start.
void TraceObjects(const platform::Bitmap& Bitmap, const platform::Mask& Mask);

namespace detail {
// TraceObjects that hands back its working grid as it stands at the end, row
// by row (ImageWidth cells per row): 0 background or erased, 1 object pixel
// never reached, 3 contour of an accepted object, 5 inside its outline. For
// tests.
std::vector<uint8_t> TraceObjectsGrid(const platform::Bitmap& Bitmap, const platform::Mask& Mask);
}  // namespace detail

}  // namespace KveltTrace2
