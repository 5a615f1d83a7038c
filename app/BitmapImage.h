#pragma once
// Conversions between the platform's 24-bit bitmap and Qt's image, for
// drawing on screen and for scaling pictures with the platform's filters.
#include <QImage>

#include "platform/image/Bitmap.h"

// A deep copy of `bitmap` in Qt's fastest format for drawing (32-bit RGB);
// a null image when the bitmap has no pixels.
QImage ToQImage(const platform::Bitmap& bitmap);

// A 24-bit copy of `image`, any alpha dropped; a bitmap without pixels
// (0 x 0) for a null image.
platform::Bitmap ToBitmap(const QImage& image);
