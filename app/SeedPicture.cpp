#include "app/SeedPicture.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <span>

#include "app/SegmentDirection.h"
#include "platform/ParallelParts.h"
#include "platform/image/CropToContent.h"
#include "platform/image/Flip.h"
#include "platform/image/Mask.h"
#include "platform/image/PolygonRegion.h"
#include "platform/image/Rotate.h"

namespace {

// The crop background: it fills the cut-out, is the background of the turn
// and the colour the crop trims.
constexpr platform::Bgr kCropBackground = platform::kWhite;

void CutOut(const platform::Bitmap& Image, const KveltTrace2::TTraceInfo& Object,
            platform::Bitmap& Crop) {
  const platform::Rect& box = Object.Bounds;
  Crop.Allocate(box.Right - box.Left + 1, box.Bottom - box.Top + 1, kCropBackground);
  if (Image.Width() == 0 || Image.Height() == 0) return;
  // A record whose count and points disagree is read only as far as both go.
  const size_t count =
      std::min(static_cast<size_t>(std::max(Object.PointCount, 0)), Object.Points.size());
  const std::span<const platform::Point> contour(Object.Points.data(), count);
  // The fill leaves out pixels on the polygon's right and lower edges; the
  // contour pixels themselves all belong to the object. The last point
  // repeats the first. Pixels outside the image are no part of a selection.
  const platform::Rect image{0, 0, Image.Width() - 1, Image.Height() - 1};
  const platform::PolygonRegion inside(contour, image);
  const std::span<const platform::Point> outline = contour.first(count > 0 ? count - 1 : 0);
  const auto inImage = [&image](platform::Point p) {
    return p.X >= image.Left && p.X <= image.Right && p.Y >= image.Top && p.Y <= image.Bottom;
  };
  platform::BoundingRect bounds;
  for (int32_t y = inside.Top(); y <= inside.Bottom(); ++y)
    for (const platform::PixelRun& run : inside.Row(y)) {
      bounds.Take(run.Left, y);
      bounds.Take(run.Right, y);
    }
  for (const platform::Point p : outline)
    if (inImage(p)) bounds.Take(p.X, p.Y);
  if (bounds.IsEmpty()) return;
  const platform::Rect& selected = bounds.Get();

  // The selection, within its rectangle.
  platform::Mask mask(selected.Right - selected.Left + 1, selected.Bottom - selected.Top + 1);
  for (int32_t y = inside.Top(); y <= inside.Bottom(); ++y)
    for (const platform::PixelRun& run : inside.Row(y))
      mask.SetRun(y - selected.Top, run.Left - selected.Left, run.Right - selected.Left);
  for (const platform::Point p : outline)
    if (inImage(p)) mask.SetPixel(p.X - selected.Left, p.Y - selected.Top, true);

  // Rows and columns present in the selection and the crop alike.
  const int32_t bottom = std::min(selected.Bottom, selected.Top + Crop.Height() - 1);
  const int32_t right = std::min(selected.Right, selected.Left + Crop.Width() - 1);
  for (int32_t y = selected.Top; y <= bottom; ++y) {
    const uint8_t* chosen = mask.ScanLine(y - selected.Top);
    const uint8_t* source = Image.ScanLine(y);
    uint8_t* target = Crop.ScanLine(y - selected.Top);
    for (int32_t x = selected.Left; x <= right; ++x)
      if (chosen[x - selected.Left] != 0)
        std::copy_n(source + 3 * static_cast<size_t>(x), 3,
                    target + 3 * static_cast<size_t>(x - selected.Left));
  }
}

}  // namespace

void MakeSeedPicture(const platform::Bitmap& Image, const KveltTrace2::TTraceInfo& Object,
                     platform::Bitmap& Crop) {
  CutOut(Image, Object, Crop);
  const double angle =
      ChordTurnAngle(Object.ChordStartX, Object.ChordStartY, Object.ChordEndX, Object.ChordEndY);
  platform::Rotate(Crop, angle, kCropBackground);
  if (Object.Factors[18].Value < 1.0) platform::FlipVertical(Crop);
  platform::CropToContent(Crop, 1, kCropBackground);
}

std::vector<TSeedPicture> MakeSeedPictures(
    const platform::Bitmap& Image, std::span<const KveltTrace2::TTraceInfo* const> Objects,
    int Parts) {
  std::vector<TSeedPicture> pictures(Objects.size());
  // Objects differ in size, so each thread takes the next object left.
  std::atomic<size_t> next{0};
  platform::RunParts(std::clamp(Parts, 1, static_cast<int>(std::max<size_t>(Objects.size(), 1))),
                     [&](int) {
                       for (size_t i; (i = next++) < Objects.size();) {
                         try {
                           MakeSeedPicture(Image, *Objects[i], pictures[i].Picture);
                         } catch (...) {
                           pictures[i].Failure = std::current_exception();
                         }
                       }
                     });
  return pictures;
}

size_t PicturesAtOnce(std::span<const KveltTrace2::TTraceInfo* const> Objects) {
  constexpr int64_t kMostPixels = int64_t{1} << 22;
  int64_t pixels = 0;
  size_t n = 0;
  while (n < std::min(Objects.size(), kMostPicturesAtOnce) && (n == 0 || pixels < kMostPixels)) {
    const platform::Rect& box = Objects[n++]->Bounds;
    pixels += std::max<int64_t>(int64_t{box.Right} - box.Left + 1, 0) *
              std::max<int64_t>(int64_t{box.Bottom} - box.Top + 1, 0);
  }
  return n;
}
