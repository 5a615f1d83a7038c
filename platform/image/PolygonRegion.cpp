#include "platform/image/PolygonRegion.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// Keeps every product of the crossing arithmetic inside 64 bits.
constexpr int32_t kCoordinateLimit = int32_t{1} << 30;

constexpr Rect kNoClip{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
                       std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};

// Where an edge passes a row: the first column counted inside by it, and +1
// for an edge running down, -1 for one running up.
struct Crossing {
  int32_t X;
  int32_t Winding;
};

void CheckVertices(std::span<const Point> vertices) {
  for (const Point& v : vertices) {
    if (v.X < -kCoordinateLimit || v.X > kCoordinateLimit || v.Y < -kCoordinateLimit ||
        v.Y > kCoordinateLimit) {
      throw std::range_error("Polygon point (" + std::to_string(v.X) + ", " + std::to_string(v.Y) +
                             ") lies too far outside the image");
    }
  }
}

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Calls emit(row, column) for every row of the edge from `upper` down to
// `lower` within first..last, with the column of its crossing: the smallest
// X at or right of the edge's position on that row, in exact integers.
template <class Emit>
void WalkEdge(Point upper, Point lower, int32_t first, int32_t last, Emit emit) {
  const int64_t dy = int64_t{lower.Y} - upper.Y;  // > 0
  const int64_t dx = int64_t{lower.X} - upper.X;
  const int32_t from = std::max(upper.Y, first);
  const int32_t to = std::min(lower.Y - 1, last);
  if (from > to) return;
  // x(row) = upper.X + (row - upper.Y) * dx / dy, kept as quotient q and
  // remainder r in 0..dy-1 and stepped row by row without dividing.
  const int64_t start = (int64_t{from} - upper.Y) * dx;
  int64_t q = FloorDiv(start, dy);
  int64_t r = start - q * dy;
  const int64_t stepQ = FloorDiv(dx, dy);
  const int64_t stepR = dx - stepQ * dy;
  for (int32_t y = from;; ++y) {
    emit(y, static_cast<int32_t>(upper.X + q + (r > 0 ? 1 : 0)));
    if (y == to) break;
    q += stepQ;
    r += stepR;
    if (r >= dy) {
      r -= dy;
      ++q;
    }
  }
}

}  // namespace

PolygonRegion::PolygonRegion(std::span<const Point> vertices) {
  Build(vertices, kNoClip);
}

PolygonRegion::PolygonRegion(std::span<const Point> vertices, const Rect& clip) {
  Build(vertices, clip);
}

void PolygonRegion::Build(std::span<const Point> vertices, const Rect& clip) {
  CheckVertices(vertices);
  if (vertices.size() < 2) return;
  int32_t minY = vertices[0].Y, maxY = vertices[0].Y;
  for (const Point& v : vertices) {
    minY = std::min(minY, v.Y);
    maxY = std::max(maxY, v.Y);
  }
  // The lowest vertex row holds nothing: every edge ends above it.
  const int32_t first = std::max(minY, clip.Top);
  const int32_t last = std::min(maxY - 1, clip.Bottom);
  if (first > last || clip.Left > clip.Right) return;
  top_ = first;
  bottom_ = last;
  const size_t rows = static_cast<size_t>(int64_t{last} - first + 1);

  auto forEachEdge = [&](auto visit) {
    for (size_t i = 0; i < vertices.size(); ++i) {
      const Point a = vertices[i];
      const Point b = vertices[(i + 1) % vertices.size()];
      if (a.Y < b.Y) visit(a, b, +1);
      if (a.Y > b.Y) visit(b, a, -1);
    }
  };

  // Crossing lists per row, laid out one after another: count the edges over
  // each row (as changes at the rows where edges begin and end), then place.
  std::vector<int64_t> change(rows + 1, 0);
  forEachEdge([&](Point upper, Point lower, int32_t) {
    const int32_t from = std::max(upper.Y, first);
    const int32_t to = std::min(lower.Y - 1, last);
    if (from > to) return;
    ++change[static_cast<size_t>(from - first)];
    --change[static_cast<size_t>(to - first) + 1];
  });
  std::vector<size_t> start(rows + 1, 0);
  int64_t over = 0;
  for (size_t i = 0; i < rows; ++i) {
    over += change[i];
    start[i + 1] = start[i] + static_cast<size_t>(over);
  }
  const size_t offset = start[rows];
  std::vector<Crossing> crossings(offset);
  std::vector<size_t> fill(start.begin(), start.end() - 1);
  forEachEdge([&](Point upper, Point lower, int32_t winding) {
    WalkEdge(upper, lower, first, last, [&](int32_t y, int32_t x) {
      crossings[fill[static_cast<size_t>(y - first)]++] = Crossing{x, winding};
    });
  });

  // Sweep every row left to right: the pixels where the running winding sum
  // is not zero are inside.
  rowStart_.assign(rows + 1, 0);
  for (size_t i = 0; i < rows; ++i) {
    rowStart_[i] = runs_.size();
    auto begin = crossings.begin() + static_cast<ptrdiff_t>(start[i]);
    auto end = crossings.begin() + static_cast<ptrdiff_t>(start[i + 1]);
    std::sort(begin, end, [](const Crossing& a, const Crossing& b) { return a.X < b.X; });
    int64_t winding = 0;
    int32_t runLeft = 0;
    for (auto c = begin; c != end;) {
      const int32_t x = c->X;
      const int64_t before = winding;
      for (; c != end && c->X == x; ++c) winding += c->Winding;
      if (before == 0 && winding != 0) runLeft = x;
      if (before != 0 && winding == 0) {
        const int32_t left = std::max(runLeft, clip.Left);
        const int32_t right = std::min(x - 1, clip.Right);
        if (left <= right) runs_.push_back(PixelRun{left, right});
      }
    }
  }
  rowStart_[rows] = runs_.size();
}

std::span<const PixelRun> PolygonRegion::Row(int32_t y) const {
  if (y < top_ || y > Bottom()) return {};
  const size_t i = static_cast<size_t>(y - top_);
  return std::span<const PixelRun>(runs_.data() + rowStart_[i], rowStart_[i + 1] - rowStart_[i]);
}

bool PolygonRegion::Contains(int32_t x, int32_t y) const {
  const std::span<const PixelRun> row = Row(y);
  // The last run that starts at or before x.
  auto it = std::upper_bound(row.begin(), row.end(), x,
                             [](int32_t value, const PixelRun& run) { return value < run.Left; });
  return it != row.begin() && x <= std::prev(it)->Right;
}

void FillPolygon(Mask& mask, std::span<const Point> vertices) {
  if (mask.Width() == 0 || mask.Height() == 0) return;
  const PolygonRegion region(vertices, Rect{0, 0, mask.Width() - 1, mask.Height() - 1});
  for (int32_t y = region.Top(); y <= region.Bottom(); ++y) {
    for (const PixelRun& run : region.Row(y)) mask.SetRun(y, run.Left, run.Right);
  }
}

}  // namespace platform
