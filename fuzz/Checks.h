#pragma once
// What the fuzz targets hold every result to. A broken invariant is reported
// on the standard error stream and aborts, which libFuzzer records as a crash
// together with the input.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "measure/KveltTrace2.h"
#include "platform/image/Geometry.h"
#include "platform/image/Mask.h"

namespace fuzzcheck {

inline void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// A progress callback that holds the reports of one long loop to 0..100.
inline void CheckPercent(int32_t percent) {
  Check(percent >= 0 && percent <= 100, "progress within 0..100");
}

inline bool IsPointAt(const KveltTrace2::TTraceInfo& r, int32_t index, int32_t x, int32_t y) {
  return index >= 0 && index < r.PointCount &&
         r.Points[static_cast<size_t>(index)] == KveltTrace2::TPoint{x, y};
}

// What every accepted object of a width x height image satisfies: finite
// values, PointCount equal to the points held, a closed contour of
// neighbouring set pixels of `mask` off the border band, bounds that are those
// of the points, chord and nearest-point ends that are contour points, and a
// rounded length within the limits.
inline void CheckRecord(const KveltTrace2::TTraceInfo& r, int32_t width, int32_t height,
                        const platform::Mask& mask) {
  using KveltTrace2::TPoint;
  for (const KveltTrace2::TFactor& f : r.Factors) Check(std::isfinite(f.Value), "finite factor");
  Check(std::isfinite(r.CenterX) && std::isfinite(r.CenterY), "finite centre");
  Check(r.PointCount >= 2 && static_cast<size_t>(r.PointCount) == r.Points.size(),
        "PointCount is the number of points");
  Check(r.Points.front() == r.Points.back(), "closed contour");
  platform::Rect box{r.Points[0].X, r.Points[0].Y, r.Points[0].X, r.Points[0].Y};
  for (size_t i = 0; i < r.Points.size(); ++i) {
    const TPoint p = r.Points[i];
    Check(p.X >= 2 && p.X <= width - 3 && p.Y >= 2 && p.Y <= height - 3,
          "contour off the border band");
    Check(mask.GetPixel(p.X, p.Y), "contour on set pixels");
    if (i > 0) {
      const TPoint q = r.Points[i - 1];
      Check(std::abs(p.X - q.X) <= 1 && std::abs(p.Y - q.Y) <= 1 && !(p == q),
            "consecutive points are neighbours");
    }
    box = {std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X),
           std::max(box.Bottom, p.Y)};
  }
  Check(r.Bounds == box, "bounds are those of the points");
  Check(IsPointAt(r, r.ChordStartIndex, r.ChordStartX, r.ChordStartY), "chord start on contour");
  Check(IsPointAt(r, r.ChordEndIndex, r.ChordEndX, r.ChordEndY), "chord end on contour");
  Check(r.ChordStartIndex < r.ChordEndIndex, "chord start before its end");
  Check(IsPointAt(r, r.NearestIndex, r.NearestX, r.NearestY), "nearest point on contour");
  const double length = r.Factors[0].Value;
  Check(std::lround(length) >= KveltTrace2::MinObjectSize &&
            std::lround(length) <= KveltTrace2::MaxObjectSize,
        "length within the limits");
}

// Every record of Traces, and their order: that of their start pixels.
inline void CheckTraces(int32_t width, int32_t height, const platform::Mask& mask) {
  const KveltTrace2::TTraces& traces = KveltTrace2::Traces;
  for (size_t i = 0; i < traces.size(); ++i) {
    CheckRecord(traces[i], width, height, mask);
    if (i > 0) {
      const KveltTrace2::TPoint a = traces[i - 1].Points[0], b = traces[i].Points[0];
      Check(a.Y < b.Y || (a.Y == b.Y && a.X < b.X), "records in the order of their start pixels");
    }
  }
}

}  // namespace fuzzcheck
