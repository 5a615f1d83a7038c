#pragma once
// Internal to the image file loader: a bitmap whose memory grows with the
// rows a reader has decoded, so that a file declaring a large image but
// holding little data is refused having used memory in proportion to what it
// holds, not to what it declares.
//
// Rows first live in bands of about a megabyte, each allocated when a row of
// it is first asked for. Once the bands hold an eighth of the image, the
// data has shown itself to be there: the whole image is allocated, the bands
// are moved into it and the remaining rows are written in place. So the
// memory stays within eight times what the rows decoded so far take, or one
// band, whichever is more (a small image is whole after its first band), and
// only that first eighth is ever copied.
#include <cstdint>
#include <vector>

#include "platform/image/Bitmap.h"

namespace platform::imagefile {

class GrowingBitmap {
 public:
  // width and height must lie within the loader's limits (CheckImageSize).
  GrowingBitmap(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  // Row y (0 at the top), in the bitmap's layout; its content is undefined
  // until the reader writes it. Rows may be asked for in any order.
  uint8_t* ScanLine(int32_t y);
  // The image, every row of which must have been written. Leaves this empty.
  Bitmap Finish();

 private:
  void AllocateWhole();

  int32_t width_;
  int32_t height_;
  size_t rowBytes_;
  int32_t bandRows_;
  int32_t bandsTaken_ = 0;
  std::vector<std::vector<uint8_t>> bands_;
  std::vector<uint8_t> whole_;
};

}  // namespace platform::imagefile
