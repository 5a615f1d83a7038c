#pragma once
// Turns the platform's 24-bit bitmap into a Qt image for drawing on screen.
#include <QImage>

#include "platform/image/Bitmap.h"

// A deep copy of `bitmap` in Qt's fastest format for drawing (32-bit RGB);
// a null image when the bitmap has no pixels.
QImage ToQImage(const platform::Bitmap& bitmap);
