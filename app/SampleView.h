#pragma once
// The sample view: one thumbnail and one grid row for every measured object
// of the sample that is an outlier in at most 10 of its parameters 0 to 17,
// in the order of Traces. The pass itself is TForm1::BuildSampleView
// (declared in Unit1.h, defined in SampleView.cpp); the rules it applies to
// each object are here, free of the window, for the pass and its tests.
#include <cstdint>

#include "measure/KveltTrace2.h"

// The scan resolution the millimetre values assume.
inline constexpr int32_t kSampleDpi = 300;

// Whether the object gets a thumbnail and a row: at most 10 of the Excluded
// flags of parameters 0 to 17 set (parameter 18 never counts).
bool IsShownObject(const KveltTrace2::TTraceInfo& Object);

// A length in pixels as the view shows it: PixelsToMm at 300 dpi of the
// length as a single, widened to a double and rounded to one decimal by
// platform::rtl::RoundTo (a value halfway between two tenths goes down:
// 10.75 gives 10.7). 50 px give 4.2, 100 px 8.5, 118.11 px 10.
double SeedMillimetres(double Pixels);

// The size of every thumbnail cell: the largest length (parameter 0) and the
// largest width (parameter 1), each rounded to the nearest integer with ties
// to even, over the objects whose parameter 0 is not flagged, hidden ones
// included. 0 x 0 when there is no such object.
struct TThumbnailCell {
  int32_t Width = 0;
  int32_t Height = 0;
};
TThumbnailCell ThumbnailCell(const KveltTrace2::TTraces& Objects);
