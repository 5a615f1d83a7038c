/*
 * Builds sample scans for the application tests: BlackPicture gives a black canvas, DrawSeed
 * paints solid ellipses on it and WritePicture saves it as PNG; TraceFile then reads the file back
 * through the platform loader, thresholds and traces it, and appends the objects to the shared
 * KveltTrace2::Traces.
 */
#include "SampleImages.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "measure/KveltImage.h"
#include "measure/KveltTrace2.h"
#include "platform/image/ImageFile.h"

QImage BlackPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::black);
  return picture;
}

void DrawSeed(QImage& picture, double cx, double cy, double a, double b, double degrees,
              QColor colour) {
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.translate(cx, cy);
  painter.rotate(-degrees);  // Qt turns clockwise on the screen for a positive angle
  painter.drawEllipse(QPointF(0, 0), a, b);
}

void WritePicture(const QImage& picture, const QString& path) {
  ASSERT_TRUE(picture.save(path, "PNG")) << path.toStdString();
}

void TraceFile(const QString& path) {
  const std::string name = path.toStdString();
  const platform::Bitmap image = platform::LoadImageFile(name);
  platform::Mask mask(image.Width(), image.Height());
  KveltImage::ThresholdToMask(image, mask, 60, 3);
  KveltTrace2::MinObjectSize = 10;
  KveltTrace2::MaxObjectSize = 100000;
  // Traces keeps what earlier calls found; only the records from index first on, the ones this
  // call appended, get the file name.
  const size_t first = KveltTrace2::Traces.size();
  KveltTrace2::TraceObjects(image, mask);
  for (size_t i = first; i < KveltTrace2::Traces.size(); ++i) {
    KveltTrace2::Traces[i].FileName = name;
  }
}
