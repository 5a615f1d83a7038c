#include "platform/image/CropToContent.h"

#include <cstdlib>
#include <cstring>

#include "platform/image/Geometry.h"

namespace platform {
namespace {

class ContentTest {
 public:
  ContentTest(int tolerance, Bgr colour) : tolerance_(tolerance), colour_(colour) {}

  bool operator()(const uint8_t* p) const {
    return std::abs(p[0] - colour_.Blue) > tolerance_ ||
           std::abs(p[1] - colour_.Green) > tolerance_ || std::abs(p[2] - colour_.Red) > tolerance_;
  }

 private:
  int tolerance_;
  Bgr colour_;
};

// The first column of row y below `limit` holding content, or `limit`.
int32_t FirstContent(const Bitmap& image, int32_t y, int32_t limit, const ContentTest& isContent) {
  const uint8_t* row = image.ScanLine(y);
  for (int32_t x = 0; x < limit; ++x) {
    if (isContent(row + static_cast<size_t>(x) * 3)) return x;
  }
  return limit;
}

// The last column of row y above `limit` holding content, or `limit`.
int32_t LastContent(const Bitmap& image, int32_t y, int32_t limit, const ContentTest& isContent) {
  const uint8_t* row = image.ScanLine(y);
  for (int32_t x = image.Width() - 1; x > limit; --x) {
    if (isContent(row + static_cast<size_t>(x) * 3)) return x;
  }
  return limit;
}

bool RowHasContent(const Bitmap& image, int32_t y, const ContentTest& isContent) {
  return FirstContent(image, y, image.Width(), isContent) < image.Width();
}

Bitmap CopyRect(const Bitmap& image, const Rect& r) {
  Bitmap result(r.Right - r.Left + 1, r.Bottom - r.Top + 1);
  for (int32_t y = r.Top; y <= r.Bottom; ++y) {
    std::memcpy(result.ScanLine(y - r.Top), image.ScanLine(y) + static_cast<size_t>(r.Left) * 3,
                result.RowBytes());
  }
  return result;
}

}  // namespace

void CropToContent(Bitmap& image, int tolerance, Bgr colour) {
  const ContentTest isContent(tolerance, colour);
  Rect r{image.Width(), 0, -1, image.Height() - 1};
  while (r.Top < image.Height() && !RowHasContent(image, r.Top, isContent)) ++r.Top;
  if (r.Top == image.Height()) return;
  while (!RowHasContent(image, r.Bottom, isContent)) --r.Bottom;
  // Each row is searched only outside the columns already known to hold
  // content, so the whole image is read about once.
  for (int32_t y = r.Top; y <= r.Bottom; ++y) {
    r.Left = FirstContent(image, y, r.Left, isContent);
    r.Right = LastContent(image, y, r.Right, isContent);
  }
  if (r == Rect{0, 0, image.Width() - 1, image.Height() - 1}) return;
  image = CopyRect(image, r);
}

}  // namespace platform
