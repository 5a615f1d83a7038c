#include "measure/KveltTrace2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "measure/KveltGeo.h"
#include "platform/image/PolygonRegion.h"

namespace KveltTrace2 {

TTraces Traces;
int32_t MinObjectSize = 0;
int32_t MaxObjectSize = 0;
int32_t ImageWidth = 0;
int32_t ImageHeight = 0;
platform::ProgressEvent OnProgress;

namespace {

// pi and 4 pi in extended precision, as the shape parameters use them.
constexpr long double kPi = KveltGeo::kPi;
constexpr long double kFourPi = 12.566370614359172954L;

int64_t Cross(TPoint o, TPoint a, TPoint b) {
  return (int64_t{a.X} - o.X) * (int64_t{b.Y} - o.Y) - (int64_t{a.Y} - o.Y) * (int64_t{b.X} - o.X);
}

// A quotient that is 0 where its divisor is: only degenerate traces (no
// chord, no contour length, no area) meet a zero divisor, and a record must
// never hold an infinite or undefined value.
long double Ratio(long double numerator, long double divisor) {
  return divisor == 0 ? 0.0L : numerator / divisor;
}

}  // namespace

// --- The trace and its longest chord ---------------------------------------

TTrace::TTrace(int32_t X, int32_t Y) : Points{TPoint{X, Y}}, Count(1), hull_{{TPoint{X, Y}, 0}} {}

bool TTrace::InsideBorder(int32_t X, int32_t Y) {
  return 1 < X && X < ImageWidth - 2 && 1 < Y && Y < ImageHeight - 2;
}

void TTrace::AddPoint(int32_t X, int32_t Y) {
  const TPoint p{X, Y};
  Points.push_back(p);
  if (!Rejected) {
    if (!InsideBorder(X, Y)) {
      Rejected = true;
    } else {
      int64_t d = 0;
      int32_t i = 0;
      FarthestEarlier(p, d, i);
      // A chord too long for 32 bits (only in images beyond 32,767 pixels)
      // rejects the object like an over-long chord and is not recorded.
      if (d > int64_t{MaxObjectSize} * MaxObjectSize || d > std::numeric_limits<int32_t>::max()) {
        Rejected = true;
      }
      if (d > MaxChord2 && d <= std::numeric_limits<int32_t>::max()) {
        MaxChord2 = static_cast<int32_t>(d);
        ChordEndX = X;
        ChordEndY = Y;
        ChordEndIndex = Count;
        ChordStartX = Points[static_cast<size_t>(i)].X;
        ChordStartY = Points[static_cast<size_t>(i)].Y;
        ChordStartIndex = i;
      }
      if (!Rejected) AddToHull(p, Count);
    }
  }
  ++Count;
}

void TTrace::FarthestEarlier(TPoint p, int64_t& distance, int32_t& index) const {
  distance = -1;
  index = 0;
  for (const HullCorner& c : hull_) {
    const int64_t d = InclusiveDistance2(p, c.At);
    if (d > distance || (d == distance && c.Index > index)) {
      distance = d;
      index = c.Index;
    }
  }
}

void TTrace::AddToHull(TPoint p, int32_t index) {
  for (HullCorner& c : hull_) {
    if (c.At == p) {
      c.Index = index;  // later points at a corner win ties
      return;
    }
  }
  if (hull_.size() < 3) {
    hull_.push_back({p, index});
    BuildHull();
    return;
  }
  // The edges that p lies strictly outside of form one chain around the
  // hull; the corners inside that chain give way to p. A point that sees no
  // edge lies inside or on the hull and is never the farthest.
  auto sees = [this, p](size_t k) {
    return Cross(hull_[k].At, hull_[(k + 1) % hull_.size()].At, p) < 0;
  };
  const size_t n = hull_.size();
  size_t first = n;
  for (size_t k = 0; k < n && first == n; ++k) {
    if (sees(k) && !sees((k + n - 1) % n)) first = k;
  }
  if (first == n) return;
  // Turn the list so that the chain starts at corner 0 and does not wrap.
  std::rotate(hull_.begin(), hull_.begin() + static_cast<ptrdiff_t>(first), hull_.end());
  size_t last = 0;
  while (sees(last + 1)) ++last;
  hull_.erase(hull_.begin() + 1, hull_.begin() + 1 + static_cast<ptrdiff_t>(last));
  hull_.insert(hull_.begin() + 1, HullCorner{p, index});
  // A neighbour of p left on a straight line through p is no corner any more.
  size_t at = 1;
  if (hull_.size() >= 4 && Cross(hull_.back().At, hull_[0].At, p) == 0) {
    hull_.erase(hull_.begin());
    at = 0;
  }
  if (hull_.size() >= 4 && Cross(p, hull_[at + 1].At, hull_[(at + 2) % hull_.size()].At) == 0) {
    hull_.erase(hull_.begin() + static_cast<ptrdiff_t>(at + 1));
  }
}

void TTrace::BuildHull() {
  // Monotone chain over distinct places, keeping strict corners only.
  std::sort(hull_.begin(), hull_.end(), [](const HullCorner& a, const HullCorner& b) {
    return a.At.X != b.At.X ? a.At.X < b.At.X : a.At.Y < b.At.Y;
  });
  std::vector<HullCorner> chain(2 * hull_.size());
  size_t k = 0;
  auto push = [&](const HullCorner& c, size_t floor) {
    while (k >= floor && Cross(chain[k - 2].At, chain[k - 1].At, c.At) <= 0) --k;
    chain[k++] = c;
  };
  for (const HullCorner& c : hull_) push(c, 2);
  const size_t lower = k + 1;
  for (size_t j = hull_.size() - 1; j-- > 0;) push(hull_[j], lower);
  chain.resize(k - 1);
  hull_ = std::move(chain);
}

bool TTrace::IsValid() const {
  if (Rejected) return false;
  const long long length = llroundl(sqrtl(static_cast<long double>(MaxChord2)));
  return MinObjectSize <= length && length <= MaxObjectSize;
}

// --- Measures of the finished contour --------------------------------------

double TTrace::Length() const {
  return static_cast<double>(sqrtl(static_cast<long double>(MaxChord2)));
}

double TTrace::LineDistance2(int32_t i) const {
  if (MaxChord2 == 0 || i < 0 || i >= Count) return 0.0;
  const TPoint p = Points[static_cast<size_t>(i)];
  const int64_t dA = InclusiveDistance2(TPoint{ChordStartX, ChordStartY}, p);
  const int64_t dB = InclusiveDistance2(TPoint{ChordEndX, ChordEndY}, p);
  // Pythagoras with inclusive squared distances: t is the foot's distance
  // along the chord from its start.
  const long double t = static_cast<long double>(dA + MaxChord2 - dB) /
                        (2 * sqrtl(static_cast<long double>(MaxChord2)));
  return static_cast<double>(dA - t * t);
}

double TTrace::Width() const {
  if (MaxChord2 == 0) return 0.0;
  // The largest value over first..last, replaced only by a strictly greater one.
  auto farthest = [this](int32_t first, int32_t last) {
    double m = 0.0;
    for (int32_t i = first; i <= last; ++i) m = std::max(m, LineDistance2(i));
    return m;
  };
  const double m1 = farthest(0, ChordStartIndex);
  const double m2 = farthest(ChordStartIndex, ChordEndIndex);
  const double m3 = farthest(ChordEndIndex, Count - 1);
  const long double side = m3 > m1 ? m3 : m1;
  return static_cast<double>(sqrtl(side) + sqrtl(static_cast<long double>(m2)));
}

uint32_t TTrace::StepPerimeter() const {
  bool horizontal = false;  // the run state starts vertical
  uint32_t steps = 0;
  for (size_t i = 0; i + 1 < Points.size(); ++i) {
    const TPoint a = Points[i], b = Points[i + 1];
    if (a.X == b.X && horizontal) {
      horizontal = false;
      ++steps;
    }
    if (a.Y == b.Y && !horizontal) {
      horizontal = true;
      ++steps;
    }
    ++steps;
  }
  return steps;
}

double TTrace::ContourLength() const {
  const size_t n = Points.size();
  if (n < 3) return 0.0;
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const TPoint previous = Points[i == 0 ? n - 1 : i - 1];
    sum = static_cast<double>(KveltGeo::PointDistance(Points[i], previous) +
                              static_cast<long double>(sum));
  }
  return sum;
}

void TTrace::AreaAndCentroid(double& Area, double& CenterX, double& CenterY) const {
  CenterX = 0.0;
  CenterY = 0.0;
  double s = 0.0;
  const size_t n = Points.size();
  for (size_t i = 0; i < n; ++i) {
    const TPoint a = Points[i], b = Points[(i + 1) % n];
    const double c = static_cast<double>(int64_t{a.X} * b.Y - int64_t{b.X} * a.Y);
    s = static_cast<double>(static_cast<long double>(s) + c);
    CenterX = static_cast<double>(CenterX + static_cast<long double>(int64_t{a.X} + b.X) * c);
    CenterY = static_cast<double>(CenterY + static_cast<long double>(int64_t{a.Y} + b.Y) * c);
  }
  Area = static_cast<double>(static_cast<long double>(s) / 2);
  if (Area != 0) {
    CenterX = static_cast<double>(CenterX / (6 * static_cast<long double>(Area)));
    CenterY = static_cast<double>(CenterY / (6 * static_cast<long double>(Area)));
    return;
  }
  // No area (a line followed out and back): the polygon has no centroid, so
  // take the mean of the contour's points, each pass counted, the closing
  // repeat of the start left out.
  size_t m = n;
  if (m > 1 && Points[m - 1] == Points[0]) --m;
  long double sumX = 0, sumY = 0;
  for (size_t i = 0; i < m; ++i) {
    sumX += Points[i].X;
    sumY += Points[i].Y;
  }
  CenterX = static_cast<double>(Ratio(sumX, static_cast<long double>(m)));
  CenterY = static_cast<double>(Ratio(sumY, static_cast<long double>(m)));
}

// --- Tracing the objects of a mask -----------------------------------------

namespace {

// Direction codes 1..8 are N, NE, E, SE, S, SW, W, NW: increasing is clockwise
// on the screen.
constexpr int32_t kStepX[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kStepY[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
// The first neighbour probed after a move: 45 degrees counter-clockwise of
// an orthogonal move, 90 of a diagonal one, so the probes start on background.
constexpr int kFirstProbe[9] = {0, 8, 8, 2, 2, 4, 4, 6, 6};

// Codes of the working grid.
constexpr uint8_t kBackground = 0;  // also an erased pixel of a rejected object
constexpr uint8_t kObject = 1;      // object pixel not yet processed
constexpr uint8_t kContour = 3;     // contour pixel of an accepted object
constexpr uint8_t kInside = 5;      // inside an accepted object's outline

struct TFactorLabel {
  const char* Name;
  const char* Units;
};

constexpr TFactorLabel kFactorLabels[kFactorCount] = {
    {"Высота расчётная", "пкс."},
    {"Толщина расчётная", "пкс."},
    {"Количество пикселей", "шт."},
    {"Периметр", "пкс."},
    {"Длина контура расчётная", "пкс."},
    {"Площадь расчётная", "пкс."},
    {"Отношение длины и ширины", ""},
    {"Вертикальное отклонение центра масс", "град."},
    {"Горизонтальное положение центра масс", ""},
    {"Общий фактор формы", ""},
    {"Фактор формы круга", ""},
    {"Фактор формы эллипса", ""},
    {"Длина линии", ""},
    {"Ширина линии", ""},
    {"Средний габарит", "пкс."},
    {"Диаметр эквивалентного круга", "пкс."},
    {"Длина ленты", ""},
    {"Ширина ленты", ""},
    {"Ориентация", ""},
};

// The working state of one TraceObjects call: the grid, the cursor (the
// resume position of the start search and the current pixel of the
// following), the current trace and the fill count.
class TObjectTracer {
 public:
  TObjectTracer(const platform::Bitmap& bitmap, const platform::Mask& mask);
  void Run();
  std::vector<uint8_t>& Grid() { return grid_; }

 private:
  uint8_t& Cell(int32_t x, int32_t y) {
    return grid_[static_cast<size_t>(y) * static_cast<size_t>(ImageWidth) + static_cast<size_t>(x)];
  }
  bool FindStart();
  void FollowContour();
  bool FillObject();
  platform::Rect GetBounds() const;
  void NearestPoint(double CenterX, double CenterY, int32_t& X, int32_t& Y, int32_t& Index) const;
  void StoreTrace(TTraceInfo& R) const;

  std::vector<uint8_t> grid_;
  int32_t x_ = 1, y_ = 1;
  std::optional<TTrace> trace_;
  uint32_t fillCount_ = 0;
};

TObjectTracer::TObjectTracer(const platform::Bitmap& bitmap, const platform::Mask& mask) {
  ImageWidth = bitmap.Width();
  ImageHeight = bitmap.Height();
  grid_.assign(static_cast<size_t>(ImageWidth) * static_cast<size_t>(ImageHeight), kBackground);
  // Set pixels of the outermost rows and columns never become object pixels,
  // which keeps every neighbour probe and erasing run inside the grid.
  const int32_t lastRow = std::min(ImageHeight - 2, mask.Height() - 1);
  const int32_t lastColumn = std::min(ImageWidth - 2, mask.Width() - 1);
  // Mask bytes are 0 or 1, the very codes of background and object pixels,
  // so rows are copied whole.
  static_assert(kBackground == 0 && kObject == 1);
  for (int32_t y = 1; y <= lastRow && lastColumn >= 1; ++y)
    std::memcpy(&Cell(1, y), mask.ScanLine(y) + 1, static_cast<size_t>(lastColumn));
}

void TObjectTracer::Run() {
  while (FindStart()) {
    FollowContour();
    fillCount_ = 0;
    if (!FillObject()) continue;
    // The record is filled before it is appended, so a failure on the way
    // leaves no half-filled record behind.
    TTraceInfo record;
    StoreTrace(record);
    Traces.push_back(std::move(record));
    trace_.reset();
    if (OnProgress) {
      OnProgress(static_cast<int32_t>(static_cast<long double>(y_) / ImageHeight * 100));
    }
  }
}

bool TObjectTracer::FindStart() {
  // One raster pass per call: no cell before the cursor is 1 any more.
  for (; y_ <= ImageHeight - 2; ++y_, x_ = 1) {
    if (x_ > ImageWidth - 2) continue;
    const uint8_t* row = &Cell(0, y_);
    const void* hit = std::memchr(row + x_, kObject, static_cast<size_t>(ImageWidth - 1 - x_));
    if (hit != nullptr) {
      x_ = static_cast<int32_t>(static_cast<const uint8_t*>(hit) - row);
      trace_.emplace(x_, y_);
      return true;
    }
  }
  return false;
}

void TObjectTracer::FollowContour() {
  const int32_t startX = x_, startY = y_;
  int lastMove = 1;  // the start counts as reached by a move north
  for (;;) {
    int move = 0;
    for (int k = 0, probe = kFirstProbe[lastMove]; k < 8; ++k, probe = probe % 8 + 1) {
      if (Cell(x_ + kStepX[probe], y_ + kStepY[probe]) == kObject) {
        move = probe;
        break;
      }
    }
    if (move == 0) return;  // a single pixel
    x_ += kStepX[move];
    y_ += kStepY[move];
    trace_->AddPoint(x_, y_);
    lastMove = move;
    if (x_ == startX && y_ == startY) return;  // the first return ends the trace
  }
}

bool TObjectTracer::FillObject() {
  const bool ok = trace_->IsValid();
  const TPoints& points = trace_->Points;
  if (ok) {
    // Everything inside the outline (holes and what lies in them included)
    // becomes 5 and is counted; the contour itself then becomes 3.
    const platform::PolygonRegion region(points);
    for (int32_t y = region.Top(); y <= region.Bottom(); ++y) {
      for (const platform::PixelRun& run : region.Row(y)) {
        std::memset(&Cell(run.Left, y), kInside, static_cast<size_t>(run.Right - run.Left + 1));
        fillCount_ += static_cast<uint32_t>(run.Right - run.Left + 1);
      }
    }
    for (auto p = points.rbegin(); p != points.rend(); ++p) Cell(p->X, p->Y) = kContour;
    return true;
  }
  // Erase the contour, then the runs of object pixels on either side of each
  // contour pixel: the whole object unless it has parts cut off from every
  // contour pixel of their row, which are found and judged later on their own.
  for (const TPoint& p : points) Cell(p.X, p.Y) = kBackground;
  for (const TPoint& p : points) {
    for (int32_t x = p.X + 1; Cell(x, p.Y) == kObject; ++x) Cell(x, p.Y) = kBackground;
    for (int32_t x = p.X - 1; Cell(x, p.Y) == kObject; --x) Cell(x, p.Y) = kBackground;
  }
  trace_.reset();
  return false;
}

platform::Rect TObjectTracer::GetBounds() const {
  const TPoints& points = trace_->Points;
  platform::Rect r{points[0].X, points[0].Y, points[0].X, points[0].Y};
  for (const TPoint& p : points) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return r;
}

void TObjectTracer::NearestPoint(double CenterX, double CenterY, int32_t& X, int32_t& Y,
                                 int32_t& Index) const {
  double best = trace_->MaxChord2;
  X = 0;
  Y = 0;
  Index = 0;
  const TPoints& points = trace_->Points;
  for (size_t i = 0; i < points.size(); ++i) {
    const long double dx = fabsl(static_cast<long double>(CenterX) - points[i].X) + 1;
    const long double dy = fabsl(static_cast<long double>(CenterY) - points[i].Y) + 1;
    const double d = static_cast<double>(dx * dx + dy * dy);
    if (d < best) {  // the lowest index wins among equally near points
      best = d;
      X = points[i].X;
      Y = points[i].Y;
      Index = static_cast<int32_t>(i);
    }
  }
}

void TObjectTracer::StoreTrace(TTraceInfo& R) const {
  const TTrace& t = *trace_;
  R.PointCount = t.Count;
  R.Points = t.Points;
  R.ChordStartX = t.ChordStartX;
  R.ChordStartY = t.ChordStartY;
  R.ChordStartIndex = t.ChordStartIndex;
  R.ChordEndX = t.ChordEndX;
  R.ChordEndY = t.ChordEndY;
  R.ChordEndIndex = t.ChordEndIndex;
  R.Bounds = GetBounds();
  for (int k = 0; k < kFactorCount; ++k) {
    R.Factors[static_cast<size_t>(k)].Name = kFactorLabels[k].Name;
    R.Factors[static_cast<size_t>(k)].Units = kFactorLabels[k].Units;
  }
  // Each formula runs in extended precision on the values already stored and
  // is rounded once, when its value is stored.
  auto value = [&R](int k) -> double& { return R.Factors[static_cast<size_t>(k)].Value; };
  value(0) = t.Length();
  value(1) = t.Width();
  value(2) = fillCount_;
  value(3) = t.StepPerimeter();
  value(4) = t.ContourLength();
  t.AreaAndCentroid(value(5), R.CenterX, R.CenterY);
  const long double L = value(0), W = value(1), P = value(4), A = value(5);
  const double x1 = R.ChordStartX, y1 = R.ChordStartY, x3 = R.ChordEndX, y3 = R.ChordEndY;
  value(6) = static_cast<double>(Ratio(W, L));
  value(7) = KveltGeo::CenterDeviation(x1, y1, R.CenterX, R.CenterY, x3, y3);
  value(8) = KveltGeo::CenterBalance(x1, y1, R.CenterX, R.CenterY, x3, y3);
  value(9) = static_cast<double>(Ratio(sqrtl(kPi * A) * 2, P));
  value(10) = static_cast<double>(Ratio(kFourPi * A, P * P));
  value(11) = static_cast<double>(Ratio(A, kPi * L * W));
  value(12) = static_cast<double>(Ratio(2 * A, P));
  value(13) = static_cast<double>(Ratio(A, value(12)));  // 0 for a contour without area
  value(14) = static_cast<double>((L + W) / 2);
  value(15) = static_cast<double>(sqrtl((4 * A) / kPi));
  // A compact object (P^2 < 16 A) gets P / 4 for both ribbon measures.
  auto ribbon = [&] {
    double d = static_cast<double>(P * P - 16 * A);
    return d >= 0 ? d : 0.0;
  };
  value(16) = static_cast<double>((sqrtl(ribbon()) + P) / 4);
  value(17) = static_cast<double>((P - sqrtl(ribbon())) / 4);
  value(18) = KveltGeo::CenterOrientation(x1, y1, R.CenterX, R.CenterY, x3, y3);
  NearestPoint(R.CenterX, R.CenterY, R.NearestX, R.NearestY, R.NearestIndex);
}

}  // namespace

void TraceObjects(const platform::Bitmap& Bitmap, const platform::Mask& Mask) {
  TObjectTracer(Bitmap, Mask).Run();
}

namespace detail {

std::vector<uint8_t> TraceObjectsGrid(const platform::Bitmap& Bitmap, const platform::Mask& Mask) {
  TObjectTracer tracer(Bitmap, Mask);
  tracer.Run();
  return std::move(tracer.Grid());
}

}  // namespace detail

}  // namespace KveltTrace2
