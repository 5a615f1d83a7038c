#include "platform/image/ColorQuantizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <memory>
#include <optional>
#include <queue>
#include <type_traits>

#include "platform/HugePageAllocator.h"
#include "platform/ParallelParts.h"
#include "platform/Progress.h"
#include "platform/RowBands.h"

namespace platform {

namespace {

uint8_t Channel(uint32_t key, int channel) {
  return static_cast<uint8_t>(key >> (8 * channel));
}

int32_t SquaredDistance(Bgr a, Bgr b) {
  const int db = a.Blue - b.Blue, dg = a.Green - b.Green, dr = a.Red - b.Red;
  return db * db + dg * dg + dr * dr;
}

// ---- Median cut -------------------------------------------------------------

// A colour, or a cell of colours sharing their high bits, with its pixel
// count and channel sums. `coord` is each channel shifted right by the cell
// bits. `square` is sum^2 / weight per channel, the item's share of the
// squared error sums, worked out once rather than in every box it lands in.
struct Item {
  uint8_t coord[3] = {};
  uint64_t weight = 0;
  uint64_t sum[3] = {};
  long double square[3] = {};
};
// Up to 2^18 items of 96 bytes, written once and passed over by every level
// of the cut.
using Items = std::vector<Item, HugePageAllocator<Item>>;

// One exact colour and its pixels, for the median cut in whole numbers.
struct ColourCount {
  uint32_t key = 0;
  uint32_t count = 0;
};

// Up to this many distinct colours the median cut works on the colours
// themselves; beyond, on cells of 4 x 4 x 4 levels (2^18 cells at most).
constexpr size_t kMaxExactItems = size_t{1} << 18;
// From this many distinct colours on, they are mapped to their entries on
// several threads.
constexpr size_t kParallelMapping = size_t{1} << 15;
constexpr int kCellShift = 2;

// Below this many pixels a colour's sum, count x value, stays below 2^32, so
// its square and its share of the squared sums, count x value^2, are whole
// numbers that extended precision holds exactly, and so are their sums
// (below 2^64).
constexpr uint32_t kMaxWholeCount = uint32_t{1} << 24;

// The cell of 4 x 4 x 4 levels of a colour: the item that holds it when
// there are too many colours for an item each.
uint32_t CellOf(uint32_t key) {
  return (key >> 18 & 63) << 12 | (key >> 10 & 63) << 6 | (key >> 2 & 63);
}

// The squared sums over the weight that a box's error is made of.
void SetSquares(Item& item) {
  for (int c = 0; c < 3 && item.weight > 0; ++c) {
    const long double s = static_cast<long double>(item.sum[c]);
    item.square[c] = s * s / item.weight;
  }
}

Items CollectItems(ColorTable& counts, size_t distinct) {
  Items items;
  const bool exact = distinct <= kMaxExactItems;
  const int shift = exact ? 0 : kCellShift;
  items.reserve(exact ? distinct : kMaxExactItems);
  if (!exact) items.resize(kMaxExactItems);
  counts.ForEach([&](uint32_t key, uint32_t count) {
    const uint8_t v[3] = {Channel(key, 0), Channel(key, 1), Channel(key, 2)};
    if (exact) items.emplace_back();
    Item& item = exact ? items.back() : items[CellOf(key)];
    item.weight += count;
    for (int c = 0; c < 3; ++c) {
      item.coord[c] = static_cast<uint8_t>(v[c] >> shift);
      item.sum[c] += uint64_t{count} * v[c];
    }
  });
  if (!exact) std::erase_if(items, [](const Item& i) { return i.weight == 0; });
  for (Item& item : items) SetSquares(item);
  return items;
}

// The colours in ascending key order when each counts fewer than
// kMaxWholeCount pixels and there are at most kMaxExactItems of them; else
// nothing.
std::vector<ColourCount> CollectWholeItems(ColorTable& counts, size_t distinct) {
  std::vector<ColourCount> items;
  if (distinct > kMaxExactItems) return items;
  items.reserve(distinct);
  bool whole = true;
  counts.ForEach([&](uint32_t key, uint32_t count) {
    items.push_back(ColourCount{key, count});
    whole = whole && count < kMaxWholeCount;
  });
  if (!whole) items.clear();
  return items;
}

// A box of the colour space: a range of the item list with its statistics.
struct Box {
  size_t begin = 0, end = 0;
  uint64_t weight = 0;
  uint64_t sum[3] = {};
  uint8_t lo[3] = {255, 255, 255}, hi[3] = {};
  long double error = 0;  // the squared error that splitting items apart can remove
  int axis = 0;           // the channel of the largest error among those not flat
  // Of a box of exact colours: the pixels at every level of each channel.
  std::shared_ptr<const std::array<std::array<uint64_t, 256>, 3>> levels;

  bool Splittable() const { return end - begin >= 2; }
  Bgr Mean() const {
    uint8_t m[3];
    for (int c = 0; c < 3; ++c) m[c] = static_cast<uint8_t>((sum[c] + weight / 2) / weight);
    return Bgr{m[0], m[1], m[2]};
  }

  // The error and the axis, from the sums of the items' squares.
  void Finish(const long double squares[3]) {
    long double axisError = -std::numeric_limits<long double>::infinity();
    for (int c = 2; c >= 0; --c) {  // red, green, blue: the first wins a tie
      const long double s = static_cast<long double>(sum[c]);
      const long double e = squares[c] - s * s / weight;
      error += e;
      if (lo[c] < hi[c] && e > axisError) {
        axisError = e;
        axis = c;
      }
    }
  }
};

Box MakeBox(const Items& items, size_t begin, size_t end) {
  Box box;
  box.begin = begin;
  box.end = end;
  long double squares[3] = {};
  for (size_t i = begin; i < end; ++i) {
    const Item& item = items[i];
    box.weight += item.weight;
    for (int c = 0; c < 3; ++c) {
      box.sum[c] += item.sum[c];
      squares[c] += item.square[c];
      box.lo[c] = std::min(box.lo[c], item.coord[c]);
      box.hi[c] = std::max(box.hi[c], item.coord[c]);
    }
  }
  box.Finish(squares);
  return box;
}

// The pixels of a box of exact colours at every level of each channel, added
// up as the items pass. The box's statistics follow from them in whole
// numbers, the same whatever the order of the items, and so does the
// weighted median of any axis, without another pass over the items.
class WholeLevels {
 public:
  WholeLevels() : levels_(std::make_shared<Levels>()) {}
  void Add(const ColourCount& item) {
    for (int c = 0; c < 3; ++c) (*levels_)[size_t(c)][Channel(item.key, c)] += item.count;
  }
  Box Finish(size_t begin, size_t end) {
    Box box;
    box.begin = begin;
    box.end = end;
    uint64_t squares[3] = {};
    for (size_t c = 0; c < 3; ++c) {
      for (uint32_t v = 0; v < 256; ++v) {
        const uint64_t w = (*levels_)[c][v];
        if (w == 0) continue;
        if (box.lo[c] > v) box.lo[c] = static_cast<uint8_t>(v);
        box.hi[c] = static_cast<uint8_t>(v);
        if (c == 0) box.weight += w;
        box.sum[c] += w * v;
        squares[c] += w * v * v;
      }
    }
    const long double exact[3] = {static_cast<long double>(squares[0]),
                                  static_cast<long double>(squares[1]),
                                  static_cast<long double>(squares[2])};
    box.Finish(exact);
    box.levels = levels_;
    return box;
  }

 private:
  using Levels = std::array<std::array<uint64_t, 256>, 3>;
  std::shared_ptr<Levels> levels_;
};

Box MakeBox(const std::vector<ColourCount>& items, size_t begin, size_t end) {
  WholeLevels levels;
  for (size_t i = begin; i < end; ++i) levels.Add(items[i]);
  return levels.Finish(begin, end);
}

// The weighted median of the box's axis, given the pixels at every level of
// it: the first level at which the items at or below it hold at least half
// the weight, short of the top level.
int AxisMedian(const std::array<uint64_t, 256>& weights, const Box& box) {
  const int a = box.axis;
  int median = box.lo[a];
  for (uint64_t below = 0; median < box.hi[a]; ++median) {
    below += weights[size_t(median)];
    if (2 * below >= box.weight) break;
  }
  if (median >= box.hi[a]) {
    median = box.hi[a] - 1;
    while (weights[size_t(median)] == 0) --median;
  }
  return median;
}

// Splits a box of at least two items at the weighted median of its axis;
// both halves keep at least one item. The extended-precision sums of the
// halves follow the order std::partition leaves the items in.
std::pair<Box, Box> SplitBox(Items& items, const Box& box) {
  const int a = box.axis;
  std::array<uint64_t, 256> weights{};
  for (size_t i = box.begin; i < box.end; ++i) weights[items[i].coord[a]] += items[i].weight;
  const int median = AxisMedian(weights, box);
  const auto first = items.begin() + static_cast<std::ptrdiff_t>(box.begin);
  const auto last = items.begin() + static_cast<std::ptrdiff_t>(box.end);
  const auto mid =
      std::partition(first, last, [&](const Item& item) { return item.coord[a] <= median; });
  const size_t split = static_cast<size_t>(mid - items.begin());
  return {MakeBox(items, box.begin, split), MakeBox(items, split, box.end)};
}

// The same for exact colours, whose order does not matter: the median comes
// from the box's levels, and each half is measured as the partition passes
// over its items, in one pass.
std::pair<Box, Box> SplitBox(std::vector<ColourCount>& items, const Box& box) {
  const int a = box.axis, median = AxisMedian((*box.levels)[size_t(a)], box);
  const auto below = [&](size_t i) { return Channel(items[i].key, a) <= median; };
  WholeLevels low, high;
  size_t i = box.begin, j = box.end;
  for (;;) {
    while (i < j && below(i)) low.Add(items[i++]);
    while (i < j && !below(j - 1)) high.Add(items[--j]);
    if (i == j) break;
    std::swap(items[i], items[j - 1]);
    low.Add(items[i++]);
    high.Add(items[--j]);
  }
  return {low.Finish(box.begin, i), high.Finish(i, box.end)};
}

// Below this many items in the boxes to split next, they are split one at a
// time.
constexpr size_t kMinItemsAhead = size_t{1} << 15;
// Boxes of exact colours split in a few milliseconds, which threads do not
// shorten; boxes of extended-precision items take many times longer.
template <class ItemType>
constexpr bool kSplitAhead = std::is_same_v<ItemType, Item>;

// Splits, up to n - 1 times, the box with the largest error (the older one on
// a tie). Returns the final boxes, whose rounded weighted means are the
// entries, in the palette's order; each holds its range of the items.
// A box's halves depend on nothing but its own range of the items, so while
// boxes of extended-precision items are large, the next few boxes in line are
// split at once on several threads, ahead of their turn; a box split ahead that never gets
// its turn stays a leaf as it was (only the order of its items changes).
template <class ItemList>
std::vector<Box> MedianCut(ItemList& items, int32_t n) {
  using ItemType = typename ItemList::value_type;
  std::vector<Box> boxes{MakeBox(items, 0, items.size())};
  std::vector<bool> split{false};
  std::vector<std::optional<std::pair<Box, Box>>> halves(1);
  const auto lessUrgent = [&boxes](size_t a, size_t b) {
    if (boxes[a].error != boxes[b].error) return boxes[a].error < boxes[b].error;
    return a > b;
  };
  using Queue = std::priority_queue<size_t, std::vector<size_t>, decltype(lessUrgent)>;
  Queue queue(lessUrgent);
  if (boxes[0].Splittable()) queue.push(0);
  for (int32_t leaves = 1; leaves < n && !queue.empty(); ++leaves) {
    const size_t i = queue.top();
    if (!halves[i]) {
      std::vector<size_t> next{i};
      if constexpr (kSplitAhead<ItemType>) {
        next.clear();
        size_t size = 0;
        const int most = std::min(Cores(), n - leaves);
        for (Queue ahead = queue; !ahead.empty() && int(next.size()) < most; ahead.pop())
          if (!halves[ahead.top()]) {
            next.push_back(ahead.top());
            size += boxes[ahead.top()].end - boxes[ahead.top()].begin;
          }
        if (size < kMinItemsAhead) next.resize(1);
      }
      RunParts(int(next.size()),
               [&](int b) { halves[next[size_t(b)]] = SplitBox(items, boxes[next[size_t(b)]]); });
    }
    queue.pop();
    KeepAnswering();
    const std::pair<Box, Box> pair = std::move(*halves[i]);
    halves[i].reset();
    split[i] = true;
    boxes[i].levels.reset();
    for (const Box* half : {&pair.first, &pair.second}) {
      boxes.push_back(*half);
      split.push_back(false);
      halves.emplace_back();
      if (half->Splittable()) queue.push(boxes.size() - 1);
    }
  }
  std::vector<Box> leaves;
  for (size_t i = 0; i < boxes.size(); ++i)
    if (!split[i]) leaves.push_back(boxes[i]);
  return leaves;
}

std::vector<Bgr> Means(const std::vector<Box>& leaves) {
  std::vector<Bgr> palette;
  for (const Box& box : leaves) palette.push_back(box.Mean());
  return palette;
}

}  // namespace

std::vector<Bgr> MedianCutPalette(ColorTable& counts, size_t distinct, int32_t n) {
  std::vector<ColourCount> whole = CollectWholeItems(counts, distinct);
  if (!whole.empty()) return Means(MedianCut(whole, n));
  return PlainMedianCutPalette(counts, distinct, n);
}

std::vector<Bgr> PlainMedianCutPalette(ColorTable& counts, size_t distinct, int32_t n) {
  Items items = CollectItems(counts, distinct);
  return Means(MedianCut(items, n));
}

namespace {

// ---- Nearest entries ----------------------------------------------------------

// Finds the nearest entry of a colour (the lower index on a tie) by cells of
// 8 x 8 x 8 levels. Each cell's candidates are found once: the entries whose
// least distance to the cell is not above the smallest greatest distance of
// any entry, sorted by that least distance, so a search stops at the first
// candidate that cannot come nearer than the best found.
class NearestFinder {
 public:
  struct Candidate {
    int32_t least;
    int32_t index;
  };

  explicit NearestFinder(const std::vector<Bgr>& palette)
      : palette_(palette), start_(kCellCount + 1, kUnknown), end_(kCellCount, 0) {
    for (size_t i = 0; i < palette.size(); ++i) all_.push_back(Candidate{0, int32_t(i)});
  }

  // `guess`, when not negative, is an entry that is probably nearest (the
  // colour's own box): starting from it ends the search sooner, with the
  // same answer.
  int32_t operator()(uint32_t key, int32_t guess = -1) {
    const int cell = CellOf(key);
    if (start_[cell] == kUnknown) {
      start_[cell] = static_cast<uint32_t>(pool_.size());
      AppendCandidates(Corner(cell, 3, 5), 8, all_.data(), all_.data() + all_.size(), pool_);
      end_[cell] = static_cast<uint32_t>(pool_.size());
    }
    return Search(pool_.data() + start_[cell], pool_.data() + end_[cell], key, guess);
  }

  // For every cube of 4 levels (numbered red, green, blue with 6 bits each),
  // found at once on `parts` threads: the entry nearest to all its colours
  // where one entry is nearer to all of them than any other, else ~ the
  // start of its candidates in `lists`, each list ended by a candidate that
  // no colour reaches; then Listed() finds the nearest entry of such a
  // colour, from any thread. The candidates of cubes of 16 levels are found
  // among all entries, those of each cube of 8 among its cube of 16's, those
  // of each cube of 4 among its cube of 8's: each list holds every entry a
  // colour of its cube can be nearest to.
  void FindAll(int parts, std::vector<int32_t>& code, std::vector<Candidate>& lists) const {
    const Lists large = BuildLists(1 << 12, parts, [this](int cube, std::vector<Candidate>& pool) {
      AppendCandidates(Corner(cube, 4, 4), 16, all_.data(), all_.data() + all_.size(), pool);
    });
    const Lists middle = BuildLists(1 << 15, parts, [&](int cube, std::vector<Candidate>& pool) {
      const int parent = ((cube >> 11) & 15) << 8 | ((cube >> 6) & 15) << 4 | ((cube >> 1) & 15);
      AppendCandidates(Corner(cube, 3, 5), 8, large.First(parent), large.Last(parent), pool);
    });
    code.assign(size_t{1} << 18, 0);
    std::vector<std::vector<Candidate>> pools(static_cast<size_t>(parts));
    const auto first = [parts](int part) { return int(PartStart(int64_t{1} << 18, part, parts)); };
    RunParts(parts, [&](int part) {
      std::vector<Candidate>& pool = pools[size_t(part)];
      for (int cube = first(part); cube < first(part + 1); ++cube) {
        const int parent = ((cube >> 13) & 31) << 10 | ((cube >> 7) & 31) << 5 | ((cube >> 1) & 31);
        const Candidate *from = middle.First(parent), *to = middle.Last(parent);
        if (to - from == 1) {
          code[size_t(cube)] = from->index;
          continue;
        }
        const size_t start = pool.size();
        AppendCandidates(Corner(cube, 2, 6), 4, from, to, pool);
        if (pool.size() - start == 1) {
          code[size_t(cube)] = pool.back().index;
          pool.pop_back();
          continue;
        }
        code[size_t(cube)] = ~static_cast<int32_t>(start);
        pool.push_back(Candidate{std::numeric_limits<int32_t>::max(), 0});
      }
    });
    for (int part = 0; part < parts; ++part) {
      const auto offset = static_cast<int32_t>(lists.size());
      for (int cube = first(part); cube < first(part + 1); ++cube)
        if (code[size_t(cube)] < 0) code[size_t(cube)] -= offset;
      lists.insert(lists.end(), pools[size_t(part)].begin(), pools[size_t(part)].end());
    }
  }
  // The nearest entry of `key` among the candidates from `first` on, ended
  // as FindAll() ends them (the lower index on a tie).
  int32_t Listed(const Candidate* first, uint32_t key) const {
    const Bgr color = KeyToBgr(key);
    int32_t best = first->index, bestD = SquaredDistance(color, palette_[size_t(best)]);
    for (const Candidate* c = first + 1; c->least <= bestD; ++c) {
      const int32_t d = SquaredDistance(color, palette_[static_cast<size_t>(c->index)]);
      if (d < bestD || (d == bestD && c->index < best)) {
        bestD = d;
        best = c->index;
      }
    }
    return best;
  }

 private:
  // Candidate lists of numbered cubes, one after another in one pool.
  struct Lists {
    std::vector<Candidate> pool;
    std::vector<uint32_t> start, end;
    const Candidate* First(int cube) const { return pool.data() + start[size_t(cube)]; }
    const Candidate* Last(int cube) const { return pool.data() + end[size_t(cube)]; }
  };
  static constexpr int kCellCount = 1 << 15;
  static constexpr uint32_t kUnknown = std::numeric_limits<uint32_t>::max();

  static int CellOf(uint32_t key) {
    return static_cast<int>(((key >> 19) & 31) << 10 | ((key >> 11) & 31) << 5 | ((key >> 3) & 31));
  }
  // The lowest blue, green and red of cube `cube` of cubes of 2^shift
  // levels, numbered red, green, blue with `bits` bits each.
  static std::array<int, 3> Corner(int cube, int shift, int bits) {
    const int mask = (1 << bits) - 1;
    return {(cube & mask) << shift, ((cube >> bits) & mask) << shift,
            ((cube >> 2 * bits) & mask) << shift};
  }

  // The lists of `count` cubes, found by list(cube, pool) on `parts` threads.
  template <class ListOf>
  static Lists BuildLists(int count, int parts, ListOf&& list) {
    std::vector<Lists> part(static_cast<size_t>(parts));
    const auto first = [count, parts](int p) { return int(PartStart(count, p, parts)); };
    RunParts(parts, [&](int p) {
      Lists& own = part[size_t(p)];
      for (int cube = first(p); cube < first(p + 1); ++cube) {
        own.start.push_back(static_cast<uint32_t>(own.pool.size()));
        list(cube, own.pool);
        own.end.push_back(static_cast<uint32_t>(own.pool.size()));
      }
    });
    Lists all;
    for (const Lists& own : part) {
      const auto offset = static_cast<uint32_t>(all.pool.size());
      for (size_t i = 0; i < own.start.size(); ++i) {
        all.start.push_back(own.start[i] + offset);
        all.end.push_back(own.end[i] + offset);
      }
      all.pool.insert(all.pool.end(), own.pool.begin(), own.pool.end());
    }
    return all;
  }

  // The nearest of the candidates from `first` to `last` (the lower index on a
  // tie), which hold every entry that can be nearest.
  int32_t Search(const Candidate* first, const Candidate* last, uint32_t key, int32_t guess) const {
    const Bgr color = KeyToBgr(key);
    int32_t best = 0, bestD = std::numeric_limits<int32_t>::max();
    if (guess >= 0) best = guess, bestD = SquaredDistance(color, palette_[size_t(guess)]);
    for (const Candidate* k = first; k != last; ++k) {
      const Candidate& c = *k;
      if (c.least > bestD) break;
      const int32_t d = SquaredDistance(color, palette_[static_cast<size_t>(c.index)]);
      if (d < bestD || (d == bestD && c.index < best)) {
        bestD = d;
        best = c.index;
      }
    }
    return best;
  }

  // Appends to `pool` those of the entries from `first` to `last` that can be
  // nearest to a colour of the cube of `side` levels from `lo`: whose least
  // distance to the cube is not above the smallest greatest distance of any
  // of them, sorted by that least distance (the lower index first).
  void AppendCandidates(const std::array<int, 3>& lo, int side, const Candidate* first,
                        const Candidate* last, std::vector<Candidate>& pool) const {
    const size_t from = pool.size();
    int32_t bound = std::numeric_limits<int32_t>::max();
    for (const Candidate* i = first; i != last; ++i) {
      const Bgr entry = palette_[size_t(i->index)];
      const int e[3] = {entry.Blue, entry.Green, entry.Red};
      int32_t least = 0, most = 0;
      for (int c = 0; c < 3; ++c) {
        const int hi = lo[size_t(c)] + side - 1;
        const int outside =
            e[c] < lo[size_t(c)] ? lo[size_t(c)] - e[c] : (e[c] > hi ? e[c] - hi : 0);
        const int far = std::max(e[c] - lo[size_t(c)], hi - e[c]);
        least += outside * outside;
        most += far * far;
      }
      bound = std::min(bound, most);
      pool.push_back(Candidate{least, i->index});
    }
    const auto begin = pool.begin() + static_cast<std::ptrdiff_t>(from);
    pool.erase(
        std::remove_if(begin, pool.end(), [&](const Candidate& c) { return c.least > bound; }),
        pool.end());
    std::sort(begin, pool.end(), [](const Candidate& a, const Candidate& b) {
      return a.least != b.least ? a.least < b.least : a.index < b.index;
    });
  }

  const std::vector<Bgr>& palette_;
  std::vector<Candidate> all_;
  std::vector<uint32_t> start_, end_;
  std::vector<Candidate> pool_;
};

// ---- Images of many colours, pixel by pixel -----------------------------------

constexpr uint32_t kCellTotal = uint32_t{1} << 18;

// A band of at most this many pixels keeps its cells' sums in 32 bits.
constexpr uint64_t kMaxBandPixels = (uint64_t{1} << 24) - 32768;
// Pixels ahead whose table entries are fetched while a pixel is worked on:
// noise reaches every part of tables of megabytes at random.
constexpr int32_t kAhead = 8;

// Calls take(key, x) for the pixels of `row`, left to right, with
// fetch(key) called kAhead pixels earlier.
template <class Fetch, class Take>
void ForEachPixelFetched(const uint8_t* row, int32_t width, Fetch&& fetch, Take&& take) {
  for (int32_t x = 0; x < std::min(width, kAhead); ++x) fetch(ColorKey(row + 3 * x));
  for (int32_t x = 0; x < width; ++x) {
    if (x + kAhead < width) fetch(ColorKey(row + 3 * (x + kAhead)));
    take(ColorKey(row + 3 * x), x);
  }
}

// What one band of rows holds: pixels and channel sums (blue, green, red) per
// cell, and every colour it has seen, one bit each.
struct BandCells {
  std::vector<std::array<uint32_t, 4>, HugePageAllocator<std::array<uint32_t, 4>>> cells;
  std::vector<uint64_t, HugePageAllocator<uint64_t>> seen;
};

void CountBand(const Bitmap& image, int32_t from, int32_t to, BandCells& band,
               const std::function<void(int32_t)>* afterRow) {
  band.cells.assign(kCellTotal, {});
  band.seen.assign(size_t{1} << 18, 0);
  const auto fetch = [&band](uint32_t key) {
    __builtin_prefetch(&band.seen[key >> 6], 1);
    __builtin_prefetch(&band.cells[CellOf(key)], 1);
  };
  const auto take = [&band](uint32_t key, int32_t) {
    band.seen[key >> 6] |= uint64_t{1} << (key & 63);
    std::array<uint32_t, 4>& cell = band.cells[CellOf(key)];
    ++cell[0];
    cell[1] += key & 255;
    cell[2] += key >> 8 & 255;
    cell[3] += key >> 16;
  };
  for (int32_t y = from; y < to; ++y) {
    ForEachPixelFetched(image.ScanLine(y), image.Width(), fetch, take);
    if (afterRow != nullptr && *afterRow) (*afterRow)(y);
  }
}

// Items of the cells with pixels, in cell order, as CollectItems gives them
// beyond kMaxExactItems colours, and the number of distinct colours; in
// parallel over ranges of cells and of colours.
Items MergeBands(const std::vector<BandCells>& bands, int parts, size_t& distinct) {
  Items items(kCellTotal);
  std::vector<size_t> seen(static_cast<size_t>(parts), 0);
  RunParts(parts, [&](int part) {
    const auto first = [parts](int p, uint32_t total) {
      return static_cast<uint32_t>(PartStart(total, p, parts));
    };
    for (uint32_t w = first(part, 1 << 18); w < first(part + 1, 1 << 18); ++w) {
      uint64_t bits = 0;
      for (const BandCells& band : bands) bits |= band.seen[w];
      seen[size_t(part)] += static_cast<size_t>(std::popcount(bits));
    }
    for (uint32_t c = first(part, kCellTotal); c < first(part + 1, kCellTotal); ++c) {
      Item& item = items[c];
      for (const BandCells& band : bands) {
        item.weight += band.cells[c][0];
        for (int ch = 0; ch < 3; ++ch) item.sum[ch] += band.cells[c][size_t(ch) + 1];
      }
      item.coord[0] = static_cast<uint8_t>(c & 63);
      item.coord[1] = static_cast<uint8_t>(c >> 6 & 63);
      item.coord[2] = static_cast<uint8_t>(c >> 12);
      SetSquares(item);
    }
  });
  distinct = 0;
  for (const size_t n : seen) distinct += n;
  std::erase_if(items, [](const Item& i) { return i.weight == 0; });
  return items;
}

// Whether every band keeps its sums in 32 bits (rows of at most 32,767
// pixels, as the loader reads them) and every pixel's index fits 32 bits.
bool FitsBands(const Bitmap& image) {
  return image.Width() <= 32767 &&
         static_cast<uint64_t>(image.Width()) * image.Height() < ColorQuantizer::kNoPixel;
}

}  // namespace

bool ColorQuantizer::LooksManyColoured(const Bitmap& image) {
  const uint64_t pixels = static_cast<uint64_t>(image.Width()) * image.Height();
  if (pixels <= kManyColours || !FitsBands(image)) return false;
  // 16 rows, each colour hashed to one of 2^20 bits: noise sets nearly a bit
  // per pixel, a scan of a few hundred thousand colours far fewer.
  constexpr int32_t kRows = 16;
  std::vector<uint64_t> bits(size_t{1} << 14, 0);
  uint64_t sampled = 0, distinct = 0;
  for (int32_t y = 0; y < image.Height(); y += std::max(1, image.Height() / kRows)) {
    const uint8_t* p = image.ScanLine(y);
    for (int32_t x = 0; x < image.Width(); ++x, p += 3, ++sampled) {
      const uint32_t bit = ColorKey(p) * 0x9E3779B1u >> 12;
      const uint64_t mask = uint64_t{1} << (bit & 63);
      distinct += (bits[bit >> 6] & mask) == 0;
      bits[bit >> 6] |= mask;
    }
  }
  return 4 * distinct >= 3 * sampled;
}

std::optional<ColorQuantizer> ColorQuantizer::OfManyColours(
    const Bitmap& image, int32_t nColors, const std::function<void(int32_t)>& afterRow, int parts,
    size_t minColours) {
  if (!FitsBands(image)) return std::nullopt;
  const int32_t height = image.Height();
  const uint64_t pixels = static_cast<uint64_t>(image.Width()) * height;
  // Counting needs bands short enough for 32-bit sums: FitsBands keeps the
  // pixels below 2^32, so a few hundred bands at most. The other passes run
  // on `parts` threads.
  const int threads = std::max(parts, 1);
  const RowBands countBands(
      height, std::max(threads, static_cast<int>((pixels + kMaxBandPixels - 1) / kMaxBandPixels)));
  // The pixels' cells and colours; rows are reported on this thread as its
  // band passes them, the others' once all are counted.
  size_t distinct = 0;
  Items items;
  {
    std::vector<BandCells> counted(static_cast<size_t>(countBands.Count()));
    countBands.Run(
        [&](int band, int32_t from, int32_t to) {
          CountBand(image, from, to, counted[size_t(band)], band == 0 ? &afterRow : nullptr);
        },
        [&afterRow](int32_t y) {
          if (afterRow) afterRow(y);
        });
    items = MergeBands(counted, threads, distinct);
  }
  ColorQuantizer quantizer(nColors);
  if (distinct <= std::max({minColours, kMaxExactItems, size_t(quantizer.nColors_)}))
    return std::nullopt;

  KeepAnswering();
  const std::vector<Box> leaves = MedianCut(items, quantizer.nColors_);
  quantizer.palette_ = Means(leaves);
  items.clear();
  KeepAnswering();
  // The entry of each cell where one entry is nearest to all its colours,
  // else its candidates.
  const NearestFinder nearest(quantizer.palette_);
  std::vector<int32_t> cellEntry;
  std::vector<NearestFinder::Candidate> lists;
  nearest.FindAll(threads, cellEntry, lists);
  KeepAnswering();
  // Every pixel's entry, band by band: the pixels and the first pixel of
  // each entry.
  const size_t entries = quantizer.palette_.size();
  const RowBands mapBands(height, threads);
  const int bands = mapBands.Count();
  std::vector<std::vector<uint64_t>> entryPixels(static_cast<size_t>(bands));
  std::vector<std::vector<uint32_t>> entryFirst(static_cast<size_t>(bands));
  mapBands.Run(
      [&](int band, int32_t from, int32_t to) {
        std::vector<uint64_t>& pixelsOf = entryPixels[size_t(band)];
        std::vector<uint32_t>& firstOf = entryFirst[size_t(band)];
        pixelsOf.assign(entries, 0);
        firstOf.assign(entries, kNoPixel);
        for (int32_t y = from; y < to; ++y) {
          const uint32_t row = static_cast<uint32_t>(y) * static_cast<uint32_t>(image.Width());
          ForEachPixelFetched(
              image.ScanLine(y), image.Width(),
              [&](uint32_t key) {
                // The cell's code, and for a cell of several candidates their
                // list, ahead of the pixel.
                const int32_t code = cellEntry[CellOf(key)];
                if (code < 0) __builtin_prefetch(lists.data() + ~code);
              },
              [&](uint32_t key, int32_t x) {
                const int32_t code = cellEntry[CellOf(key)];
                const auto entry = static_cast<size_t>(
                    code >= 0 ? code : nearest.Listed(lists.data() + ~code, key));
                ++pixelsOf[entry];
                if (firstOf[entry] == kNoPixel) firstOf[entry] = row + static_cast<uint32_t>(x);
              });
        }
      },
      [](int32_t) {});  // the count above reported every row
  quantizer.entryPixels_.assign(entries, 0);
  quantizer.entryFirst_.assign(entries, kNoPixel);
  for (int band = 0; band < bands; ++band)
    for (size_t e = 0; e < entries; ++e) {
      quantizer.entryPixels_[e] += entryPixels[size_t(band)][e];
      quantizer.entryFirst_[e] = std::min(quantizer.entryFirst_[e], entryFirst[size_t(band)][e]);
    }
  return quantizer;
}

uint32_t ColorQuantizer::EntryFirstPixel(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= entryFirst_.size()) return kNoPixel;
  return entryFirst_[static_cast<size_t>(index)];
}

ColorQuantizer::ColorQuantizer(const Bitmap& image, int32_t nColors)
    : nColors_(std::max<int32_t>(nColors, 1)) {
  ColorHistogram histogram;
  for (int32_t y = 0; y < image.Height(); ++y) histogram.AddRow(image.ScanLine(y), image.Width());
  Build(histogram);
}

ColorQuantizer::ColorQuantizer(ColorHistogram& histogram, int32_t nColors)
    : nColors_(std::max<int32_t>(nColors, 1)) {
  Build(histogram);
}

// index_ holds the count of every colour until the palette is built, then
// index + 1 of the colour's entry.
void ColorQuantizer::Build(ColorHistogram& histogram) {
  const std::vector<uint32_t>& keys = histogram.Keys();
  grey_ = histogram.IsGrey();
  index_ = histogram.TakeCounts();
  if (grey_) {
    BuildGrey(keys, index_);
  } else if (keys.size() <= static_cast<size_t>(nColors_)) {
    BuildExact(keys);
  } else {
    BuildMedianCut(keys.size());
  }
}

void ColorQuantizer::BuildGrey(const std::vector<uint32_t>& keys, const ColorTable& counts) {
  for (int v = 0; v < 256; ++v) {
    levelIndex_[v] = static_cast<int32_t>(static_cast<int64_t>(v) * nColors_ / 256);
    levelEntry_[v] = Entry(levelIndex_[v]);
  }
  for (const uint32_t key : keys) levelPixels_[key & 0xFF] += counts.Get(key);
  index_ = ColorTable();
}

void ColorQuantizer::BuildExact(const std::vector<uint32_t>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    palette_.push_back(KeyToBgr(keys[i]));
    uint32_t& value = index_.At(keys[i]);
    entryPixels_.push_back(value);
    value = static_cast<uint32_t>(i) + 1;
  }
}

void ColorQuantizer::BuildMedianCut(size_t distinct) {
  std::vector<ColourCount> whole = CollectWholeItems(index_, distinct);
  if (whole.empty()) {
    palette_ = PlainMedianCutPalette(index_, distinct, nColors_);
    MapToNearest();
    return;
  }
  const std::vector<Box> leaves = MedianCut(whole, nColors_);
  palette_ = Means(leaves);
  // Colour by colour, box by box: a colour's own box is the likely nearest.
  // Runs of boxes of about equal numbers of colours go to the cores, each
  // with a finder and pixel counts of its own; the counted colours' pages of
  // the index exist already, so the threads only write their own colours.
  const int parts = distinct >= kParallelMapping ? Cores() : 1;
  std::vector<size_t> firstLeaf{0};
  for (size_t own = 0, part = 1, done = 0; own < leaves.size(); ++own) {
    done += leaves[own].end - leaves[own].begin;
    if (done * static_cast<size_t>(parts) >= whole.size() * part) {
      firstLeaf.push_back(own + 1);
      ++part;
    }
  }
  firstLeaf.resize(static_cast<size_t>(parts) + 1, leaves.size());
  std::vector<std::vector<uint64_t>> pixels(static_cast<size_t>(parts),
                                            std::vector<uint64_t>(palette_.size()));
  RunParts(parts, [&](int part) {
    NearestFinder nearest(palette_);
    std::vector<uint64_t>& own = pixels[size_t(part)];
    for (size_t leaf = firstLeaf[size_t(part)]; leaf < firstLeaf[size_t(part) + 1]; ++leaf) {
      KeepAnswering();
      for (size_t i = leaves[leaf].begin; i < leaves[leaf].end; ++i) {
        const int32_t entry = nearest(whole[i].key, static_cast<int32_t>(leaf));
        own[static_cast<size_t>(entry)] += whole[i].count;
        index_.At(whole[i].key) = static_cast<uint32_t>(entry) + 1;
      }
    }
  });
  entryPixels_.assign(palette_.size(), 0);
  for (const std::vector<uint64_t>& own : pixels)
    for (size_t e = 0; e < own.size(); ++e) entryPixels_[e] += own[e];
}

void ColorQuantizer::MapToNearest() {
  entryPixels_.assign(palette_.size(), 0);
  NearestFinder nearest(palette_);
  uint32_t mapped = 0;
  index_.ForEach([&](uint32_t key, uint32_t& value) {
    if (++mapped % 65536 == 0) KeepAnswering();
    const int32_t entry = nearest(key);
    entryPixels_[static_cast<size_t>(entry)] += value;
    value = static_cast<uint32_t>(entry) + 1;
  });
}

Bgr ColorQuantizer::Entry(int32_t index) const {
  if (index < 0 || index >= EntryCount()) return kBlack;
  if (!grey_) return palette_[static_cast<size_t>(index)];
  const auto level = static_cast<uint8_t>(static_cast<int32_t>(256.0L / nColors_ * index));
  return Bgr{level, level, level};
}

uint64_t ColorQuantizer::EntryPixels(int32_t index) const {
  if (index < 0 || index >= EntryCount()) return 0;
  if (!grey_) return entryPixels_[static_cast<size_t>(index)];
  uint64_t pixels = 0;
  for (int v = 0; v < 256; ++v) pixels += levelIndex_[v] == index ? levelPixels_[v] : 0;
  return pixels;
}

int32_t ColorQuantizer::Nearest(Bgr color) const {
  int32_t best = 0, bestD = std::numeric_limits<int32_t>::max();
  for (size_t i = 0; i < palette_.size(); ++i) {
    const int32_t d = SquaredDistance(color, palette_[i]);
    if (d < bestD) {
      bestD = d;
      best = static_cast<int32_t>(i);
    }
  }
  return best;
}

}  // namespace platform
