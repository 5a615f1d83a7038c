#pragma once
// The window's invisible working view: the working image (24-bit) and its
// selection mask, which is kept at the image's size. Emptying leaves a 1 x 1
// image of the white background. Nothing here is drawn on screen.
#include "platform/image/Bitmap.h"
#include "platform/image/Mask.h"

class TWorkView {
 public:
  TWorkView();

  // The working image. Change its pixels in place; replace it with SetImage.
  platform::Bitmap& Image() { return image_; }
  const platform::Bitmap& Image() const { return image_; }
  // Replaces the image; the selection becomes empty, at the new size.
  void SetImage(platform::Bitmap image);

  // The selection mask, at the image's size.
  platform::Mask& Selection();
  const platform::Mask& Selection() const { return selection_; }

  // The image becomes 1 x 1 white; the selection is emptied.
  void Empty();
  // True when the image's width and height are both below 2.
  bool IsEmpty() const { return image_.IsEmpty(); }
  // Clears the selection mask.
  void RemoveSelection();

  // For every selected pixel (X, Y) inside the selection's bounding box, the
  // pixel (X - box left, Y - box top) of `destination` := the image's pixel
  // (X, Y), all three bytes. Other destination pixels are left alone, and so
  // are positions that fall outside `destination`.
  void CopySelectedPixels(platform::Bitmap& destination) const;

 private:
  platform::Bitmap image_;
  platform::Mask selection_;
};
