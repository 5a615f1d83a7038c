#pragma once
// Internal to the image file loader: a bitmap whose memory grows with the
// rows a reader has decoded, so that a file declaring a large image but
// holding little data is refused having used memory in proportion to what it
// holds, not to what it declares. Rows live in bands of about a megabyte,
// each allocated when a row of it is first asked for; Finish joins them into
// one Bitmap, freeing each band as soon as it is copied, so the peak stays
// near the size of the image.
#include <cstdint>
#include <vector>

#include "platform/image/Bitmap.h"

namespace platform::imagefile {

class GrowingBitmap {
 public:
  // width and height must lie within the loader's limits (CheckImageSize).
  GrowingBitmap(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Row y (0 at the top), in the bitmap's layout; its content is undefined
  // until the reader writes it. Rows may be asked for in any order.
  uint8_t* ScanLine(int32_t y);
  // The image, every row of which must have been written. Leaves this empty.
  Bitmap Finish();

 private:
  int32_t width_;
  int32_t height_;
  int32_t bandRows_;
  std::vector<std::vector<uint8_t>> bands_;
};

}  // namespace platform::imagefile
