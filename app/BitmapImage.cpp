#include "app/BitmapImage.h"

QImage ToQImage(const platform::Bitmap& bitmap) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return {};
  // The bitmap's bytes are blue, green, red: Qt's BGR888 reads them in place,
  // and the conversion makes the copy.
  const QImage view(bitmap.Data(), bitmap.Width(), bitmap.Height(),
                    static_cast<qsizetype>(bitmap.RowBytes()), QImage::Format_BGR888);
  return view.convertToFormat(QImage::Format_RGB32);
}
