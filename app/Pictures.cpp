/*
 * Draws the window's pictures in code on transparent premultiplied ARGB images. Draw makes a
 * square image, turns on antialiasing and passes the painter to a drawing function. ButtonPicture
 * draws at 32 px and adds a 35 %-opacity copy as the icon's Disabled mode. The public functions
 * pair each drawing with its size. The drawings use fixed coordinates in their own pixel grid.
 */
#include "app/Pictures.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <functional>

namespace {

using TDraw = std::function<void(QPainter&)>;

// No transform is set, so a size other than the one a drawing assumes crops the drawing or leaves
// space instead of scaling it.
QImage Draw(int size, const TDraw& draw) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return image;
}

// A large-button picture with its faded copy for a disabled button.
QIcon ButtonPicture(const TDraw& draw) {
  const QImage picture = Draw(32, draw);
  QImage faded(picture.size(), QImage::Format_ARGB32_Premultiplied);
  faded.fill(Qt::transparent);
  {
    QPainter painter(&faded);
    // Opacity scales each pixel's alpha: opaque 255 becomes about 89.
    painter.setOpacity(0.35);
    painter.drawImage(0, 0, picture);
  }
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(picture), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(faded), QIcon::Disabled);
  return icon;
}

// Half-pixel coordinates put 1 px outlines on pixel centres, which keeps them sharp under
// antialiasing.
void DrawOpeningFolder(QPainter& p) {
  const QColor outline(128, 96, 16);
  p.setPen(QPen(outline, 1));
  // The back of the folder with its tab.
  p.setBrush(QColor(222, 178, 66));
  p.drawPolygon(
      QPolygonF{{2.5, 7.5}, {11.5, 7.5}, {14.5, 10.5}, {26.5, 10.5}, {26.5, 27.5}, {2.5, 27.5}});
  // A sheet of paper sticking out.
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(150, 150, 150), 1));
  p.drawRect(QRectF(6.5, 12.5, 17, 12));
  // The front flap, swung open towards the viewer.
  QLinearGradient shade(0, 15, 0, 28);
  shade.setColorAt(0, QColor(255, 220, 110));
  shade.setColorAt(1, QColor(236, 186, 58));
  p.setBrush(shade);
  p.setPen(QPen(outline, 1));
  // The flap is drawn last so that it covers the sheet below y 15.5 and the front of the back.
  p.drawPolygon(QPolygonF{{7.5, 15.5}, {30.5, 15.5}, {25.5, 27.5}, {2.5, 27.5}});
}

void DrawDiskette(QPainter& p) {
  // The body with its cut corner.
  p.setPen(QPen(QColor(20, 40, 90), 1));
  p.setBrush(QColor(52, 92, 170));
  p.drawPolygon(QPolygonF{{3.5, 3.5}, {25.5, 3.5}, {28.5, 6.5}, {28.5, 28.5}, {3.5, 28.5}});
  // The metal shutter with its window.
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.setBrush(QColor(200, 204, 210));
  p.drawRect(QRectF(8.5, 3.5, 14, 9));
  p.setBrush(QColor(52, 92, 170));
  p.setPen(Qt::NoPen);
  // With no pen, whole-pixel coordinates fill the window exactly, x 17 to 20 and y 5 to 11, inside
  // the shutter.
  p.drawRect(QRectF(17, 5, 3, 6));
  // The label with its lines.
  p.setPen(QPen(QColor(120, 120, 120), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(6.5, 16.5, 19, 12));
  p.setPen(QPen(QColor(170, 170, 200), 1));
  // The lines are 3 px apart and run from x 8.5 to 23.5, within the label's edges at 6.5 and 25.5.
  for (const double y : {20.5, 23.5, 26.5}) p.drawLine(QPointF(8.5, y), QPointF(23.5, y));
}

void DrawCalendar(QPainter& p) {
  // Antialiasing is off so that every rectangle of this 16 px picture lands on whole pixels.
  p.setRenderHint(QPainter::Antialiasing, false);
  // The page and its red heading.
  p.setPen(QColor(90, 90, 90));
  p.setBrush(Qt::white);
  p.drawRect(1, 2, 13, 12);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 40, 40));
  p.drawRect(2, 3, 12, 3);
  // The two rings.
  p.setBrush(QColor(60, 60, 60));
  p.drawRect(4, 1, 1, 3);
  p.drawRect(10, 1, 1, 3);
  // The days.
  p.setBrush(QColor(70, 70, 70));
  for (int row = 0; row < 3; ++row) {
    // Three rows of four 2 x 1 marks: x at 3, 6, 9, 12 and y at 7, 9, 11.
    for (int column = 0; column < 4; ++column) p.drawRect(3 + 3 * column, 7 + 2 * row, 2, 1);
  }
}

void DrawDigit(QPainter& p, int digit) {
  p.setPen(QPen(QColor(30, 70, 140), 1));
  p.setBrush(QColor(226, 236, 252));
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  // Qt substitutes another font when this one is missing. The pixel size keeps glyphs 13 px high
  // at any screen density.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(13);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(20, 50, 120));
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(digit));
}

}  // namespace

QIcon FolderPicture() {
  return ButtonPicture(DrawOpeningFolder);
}

QIcon DiskettePicture() {
  return ButtonPicture(DrawDiskette);
}

QPixmap CalendarPicture() {
  return QPixmap::fromImage(Draw(16, DrawCalendar));
}

QIcon DigitPicture(int digit) {
  // digit is captured by value, and Draw runs the lambda before it returns.
  return QIcon(QPixmap::fromImage(Draw(16, [digit](QPainter& p) { DrawDigit(p, digit); })));
}
