#pragma once
// A closed polygon on the pixel grid, filled by the non-zero winding rule with
// the half-open pixel rule of polygon regions. Vertices are pixel positions;
// the last vertex joins the first. Pixel (X, Y) is inside when this sum is not
// zero: over every edge that spans the band from row Y (included) towards its
// lower end (excluded) and whose position on row Y lies in column X or to its
// left, +1 for an edge running down and -1 for one running up; edges along a
// row add nothing. So outline pixels on left and top stretches are inside and
// those on right and bottom stretches are not: the outline of a solid w x h
// block of pixels encloses (w - 1) x (h - 1) of them.
//
// The region is built once as sorted crossing lists per row, turned into
// runs of inside pixels, at a cost in the order of its rows plus its edges.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/image/Geometry.h"
#include "platform/image/Mask.h"

namespace platform {

// Inside pixels Left..Right (inclusive) of one row.
struct PixelRun {
  int32_t Left = 0;
  int32_t Right = 0;

  friend bool operator==(const PixelRun&, const PixelRun&) = default;
};

class PolygonRegion {
 public:
  // Vertex coordinates must lie within +-2^30; a vertex beyond raises
  // std::range_error. The region keeps one entry per row between the
  // vertices' top and bottom rows.
  explicit PolygonRegion(std::span<const Point> vertices);
  // The same region cut to `clip` (inclusive); only the clipped rows are kept.
  PolygonRegion(std::span<const Point> vertices, const Rect& clip);

  bool IsEmpty() const { return runs_.empty(); }
  // The rows that may hold inside pixels; Top() > Bottom() when there are none.
  int32_t Top() const { return top_; }
  int32_t Bottom() const { return bottom_; }
  // The runs of row y, left to right, apart from each other; none outside.
  std::span<const PixelRun> Row(int32_t y) const;
  bool Contains(int32_t x, int32_t y) const;

 private:
  void Build(std::span<const Point> vertices, const Rect& clip);

  int32_t top_ = 0;
  int32_t bottom_ = -1;
  std::vector<size_t> rowStart_;  // runs of row top_ + i: rowStart_[i] .. rowStart_[i + 1] - 1
  std::vector<PixelRun> runs_;
};

// Sets every pixel of `mask` that lies inside the polygon; the rest of the
// mask is left as it was. Parts of the polygon outside the mask are ignored.
void FillPolygon(Mask& mask, std::span<const Point> vertices);

}  // namespace platform
