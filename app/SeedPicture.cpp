#include "app/SeedPicture.h"

#include <algorithm>
#include <cstddef>

#include "app/SegmentDirection.h"
#include "platform/image/CropToContent.h"
#include "platform/image/Flip.h"
#include "platform/image/Rotate.h"

namespace {

// The crop background: it fills the cut-out, is the background of the turn
// and the colour the crop trims.
constexpr platform::Bgr kCropBackground = platform::kWhite;

void CutOut(TWorkView& Image1, const KveltTrace2::TTraceInfo& Object, platform::Bitmap& Crop) {
  const platform::Rect& box = Object.Bounds;
  Crop.Allocate(box.Right - box.Left + 1, box.Bottom - box.Top + 1, kCropBackground);
  Image1.RemoveSelection();
  // A record whose count and points disagree is read only as far as both go.
  const size_t count =
      std::min(static_cast<size_t>(std::max(Object.PointCount, 0)), Object.Points.size());
  for (size_t i = 0; i < count; ++i) Image1.AddPolygonPoint(Object.Points[i].X, Object.Points[i].Y);
  Image1.EndPolygon();
  // The fill leaves out pixels on the polygon's right and lower edges; the
  // contour pixels themselves all belong to the object. The last point
  // repeats the first.
  platform::Mask& selection = Image1.Selection();
  for (size_t i = 0; i + 1 < count; ++i) {
    selection.SetPixel(Object.Points[i].X, Object.Points[i].Y, true);
  }
  Image1.CopySelectedPixels(Crop);
}

}  // namespace

void MakeSeedPicture(TWorkView& Image1, const KveltTrace2::TTraceInfo& Object,
                     platform::Bitmap& Crop) {
  CutOut(Image1, Object, Crop);
  const double angle =
      ChordTurnAngle(Object.ChordStartX, Object.ChordStartY, Object.ChordEndX, Object.ChordEndY);
  platform::Rotate(Crop, angle, kCropBackground);
  if (Object.Factors[18].Value < 1.0) platform::FlipVertical(Crop);
  platform::CropToContent(Crop, 1, kCropBackground);
}
