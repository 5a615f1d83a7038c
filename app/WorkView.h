#pragma once
// The window's invisible working view: the working image (24-bit) and its
// selection mask, which is kept at the image's size. Emptying leaves a 1 x 1
// image of the white background. A polygon selection is built point by point
// in image coordinates and filled into the mask when it is ended. Nothing
// here is drawn on screen.
#include <cstdint>
#include <vector>

#include "platform/image/Bitmap.h"
#include "platform/image/Geometry.h"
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
  // Clears the selection mask and drops a polygon not yet ended.
  void RemoveSelection();

  // Adds a corner to the polygon being built.
  void AddPolygonPoint(int32_t x, int32_t y);
  // Closes the polygon (its last point joins the first), selects the pixels
  // inside it by the rule of platform::FillPolygon, adding them to the
  // selection, and starts a new polygon. The work is confined to the
  // polygon's rows and runs.
  void EndPolygon();

  // For every selected pixel (X, Y) inside the selection's bounding box, the
  // pixel (X - box left, Y - box top) of `destination` := the image's pixel
  // (X, Y), all three bytes. Other destination pixels are left alone, and so
  // are positions that fall outside `destination`.
  void CopySelectedPixels(platform::Bitmap& destination) const;

 private:
  platform::Bitmap image_;
  platform::Mask selection_;
  std::vector<platform::Point> polygon_;
};
