#pragma once
// The picture of one measured object for its thumbnail: the object's pixels
// cut out of the working view's image along its contour, on white, turned so
// that its longest chord lies horizontal, mirrored top to bottom when its
// orientation (parameter 18) is below 1, and cropped to its content
// (tolerance 1 against white).
//
// The cut-out selects the pixels inside the closed contour polygon (holes
// included) plus every contour pixel, then copies them into `Crop`, which is
// made the size of the object's bounds. All the work is confined to the
// bounds: the selection is removed first (costing the previous selection's
// box) and the polygon is filled over its own rows only.
#include "app/WorkView.h"
#include "measure/KveltTrace2.h"
#include "platform/image/Bitmap.h"

// Makes `Crop` the picture of `Object`, whose contour and bounds are pixel
// positions in `Image1`'s image. `Crop` is reused from object to object so
// that its storage is not reallocated for every one.
void MakeSeedPicture(TWorkView& Image1, const KveltTrace2::TTraceInfo& Object,
                     platform::Bitmap& Crop);
