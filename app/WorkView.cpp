/*
 * Keeps the working image and its selection mask at the same size. SetImage and Empty reallocate
 * the mask at once, and Selection() resizes it lazily after the image has been replaced through
 * Image(). Polygon corners gather in polygon_ until EndPolygon fills them into the mask through
 * Selection(). CopySelectedPixels reads the stored mask directly and copies each run of selected
 * pixels, clamped, to box-relative positions.
 */
#include "app/WorkView.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/image/PolygonRegion.h"

TWorkView::TWorkView() {
  selection_.Allocate(image_.Width(), image_.Height());
}

void TWorkView::SetImage(platform::Bitmap image) {
  image_ = std::move(image);
  selection_.Allocate(image_.Width(), image_.Height());
  polygon_.clear();
}

platform::Mask& TWorkView::Selection() {
  // The image may have been replaced through Image(): bring the mask to its size.
  if (selection_.Width() != image_.Width() || selection_.Height() != image_.Height()) {
    selection_.Allocate(image_.Width(), image_.Height());
  }
  return selection_;
}

void TWorkView::Empty() {
  image_.Clear(platform::kWhite);
  selection_.Allocate(image_.Width(), image_.Height());
  polygon_.clear();
}

void TWorkView::RemoveSelection() {
  // Goes through Selection() rather than selection_ so that a mask left at an old size is resized
  // before it is emptied.
  Selection().Empty();
  polygon_.clear();
}

void TWorkView::AddPolygonPoint(int32_t x, int32_t y) {
  polygon_.push_back({x, y});
}

void TWorkView::EndPolygon() {
  // Fills through Selection() so the polygon lands in a mask the size of the current image; the
  // corners are dropped afterwards in every case.
  platform::FillPolygon(Selection(), polygon_);
  polygon_.clear();
}

void TWorkView::CopySelectedPixels(platform::Bitmap& destination) const {
  // A const method cannot resize the mask, so the bounds below also clamp to the stored mask's own
  // size.
  if (selection_.IsEmpty()) return;
  const platform::Rect box = selection_.Bounds();
  // Rows and columns present in the mask, the image and the destination alike.
  const int32_t top = std::max(box.Top, 0);
  const int32_t left = std::max(box.Left, 0);
  // Example: box columns 10..50 and a destination 30 wide give right = min(50, …, 10 + 29) = 39,
  // so columns 10..39 go to destination columns 0..29.
  const int32_t bottom = std::min({box.Bottom, selection_.Height() - 1, image_.Height() - 1,
                                   box.Top + destination.Height() - 1});
  const int32_t right = std::min(
      {box.Right, selection_.Width() - 1, image_.Width() - 1, box.Left + destination.Width() - 1});
  // Mask bytes are 0 or 1: each run of selected pixels, found with memchr,
  // is copied whole.
  for (int32_t y = top; y <= bottom && left <= right; ++y) {
    const uint8_t* selected = selection_.ScanLine(y);
    const uint8_t* const end = selected + right + 1;
    const uint8_t* source = image_.ScanLine(y);
    uint8_t* target = destination.ScanLine(y - box.Top);
    for (const uint8_t* p = selected + left; p < end;) {
      // The first memchr finds the next selected byte; the second finds where the run ends, or end
      // if it reaches the right limit.
      const auto* first = static_cast<const uint8_t*>(std::memchr(p, 1, end - p));
      if (first == nullptr) break;
      const auto* stop = static_cast<const uint8_t*>(std::memchr(first, 0, end - first));
      if (stop == nullptr) stop = end;
      const auto x = static_cast<size_t>(first - selected);
      // x - box.Left is the destination column; both bitmaps use 3 bytes per pixel.
      std::memcpy(target + (x - static_cast<size_t>(box.Left)) * 3, source + x * 3,
                  static_cast<size_t>(stop - first) * 3);
      p = stop;
    }
  }
}
