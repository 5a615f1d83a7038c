#pragma once
// Outlier rejection over the objects of the current sample (KveltTrace2::Traces).
//
// For each parameter 0 to 17, in up to 11 passes: the values of the objects
// not yet flagged for that parameter give a mean and a sample standard
// deviation (extended precision); the bounds mean -/+ 3 deviations are rounded
// to doubles, and every unflagged object whose value is not strictly between
// them gets that parameter's Excluded flag. When the deviation is 0 (the
// values are all equal) the bounds count as inside, so a sample of identical
// seeds keeps every seed. A pass that flags nothing, or that
// finds no unflagged object, ends the parameter's passes. Parameter 18 is
// never examined. Flags are only ever set, never cleared.
//
// Values that are not finite (NaN, infinities) are always flagged, and they
// are left out of the mean and deviation so that one such value cannot
// flag every other object of its parameter.
void RejectOutliers();
