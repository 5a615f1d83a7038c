#pragma once
// The direction of a segment on the screen and the turn that lays a chord
// flat, for the thumbnails of the sample view.
//
// SegmentDirection gives the direction of the vector from (X1, Y1) to
// (X2, Y2) in radians, 0 up to but not including 2 pi, counted
// counter-clockwise on the screen (Y grows downward) from the direction of
// growing X: right 0, up pi/2, left pi, down 3 pi/2. Two equal points give 0.
// Slanted directions come from the arc cosine of |dx| / length in extended
// precision; the axis directions are the doubles nearest to 0, pi/2, pi and
// 3 pi/2.
#include <cstdint>

double SegmentDirection(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);

// The angle in degrees (counter-clockwise positive, as platform::Rotate takes
// it) that turns the chord from (StartX, StartY) to (EndX, EndY) horizontal,
// the chord being seen from its upper end: 0 for a chord on one row whose
// start lies left of its end, 180 when the start lies right of the end, -90
// for a vertical chord, a for a chord falling to the right at a degrees below
// the horizontal and -b for one falling to the left at b degrees.
double ChordTurnAngle(int32_t StartX, int32_t StartY, int32_t EndX, int32_t EndY);
