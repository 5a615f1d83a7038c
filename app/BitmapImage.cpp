#include "app/BitmapImage.h"

#include <cstring>

QImage ToQImage(const platform::Bitmap& bitmap) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return {};
  // The bitmap's bytes are blue, green, red: Qt's BGR888 reads them in place,
  // and the conversion makes the copy.
  const QImage view(bitmap.Data(), bitmap.Width(), bitmap.Height(),
                    static_cast<qsizetype>(bitmap.RowBytes()), QImage::Format_BGR888);
  return view.convertToFormat(QImage::Format_RGB32);
}

platform::Bitmap ToBitmap(const QImage& image) {
  if (image.isNull()) return platform::Bitmap(0, 0);
  const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
  platform::Bitmap bitmap(bgr.width(), bgr.height());
  // Qt pads its rows to four bytes; the bitmap's rows are packed.
  for (int y = 0; y < bgr.height(); ++y) {
    std::memcpy(bitmap.ScanLine(y), bgr.constScanLine(y), bitmap.RowBytes());
  }
  return bitmap;
}
