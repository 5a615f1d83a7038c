#pragma once
// Turn: turns the image about its centre, counter-clockwise on the screen by
// a positive angle in degrees and clockwise by a negative one, into a bitmap
// just large enough for the whole turned picture; the area the picture does
// not cover gets `background`.
// - Angles that are whole multiples of 90 (any sign, any size, 0 included)
//   are exact quarter turns: pixels are moved, not resampled; 0 leaves the
//   image unchanged.
// - Other angles: the new size is the bounding box of the turned rectangle,
//   |w cos a| + |h sin a| by |w sin a| + |h cos a|, each rounded up (a size
//   within 1e-6 of a whole number is taken as that number, so rounding noise
//   adds no column), at least 1. The centres of the two images coincide.
//   Each new pixel is the bicubic (Catmull-Rom) interpolation of the old
//   image, extended by `background` beyond its edges, at the point the pixel's
//   centre turns back to. Edge pixels thus blend with the background by how
//   much of the picture reaches them: the border of a turned object is
//   antialiased.
// - An image without pixels stays without pixels; quarter turns swap its
//   sides.
// A non-finite angle raises std::runtime_error.
#include "platform/image/Bitmap.h"

namespace platform {

void Rotate(Bitmap& image, double angleDegrees, Bgr background);

}  // namespace platform
