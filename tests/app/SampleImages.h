#pragma once
// Sample images for the application's tests: seeds drawn bright on a black
// background, written to image files, and traced into KveltTrace2::Traces by
// the library's own steps (threshold of the channel mean, then tracing), the
// records carrying the file's name as the processing run writes it.
#include <QColor>
#include <QImage>
#include <QString>
#include <string>

// A black w x h picture for seeds.
QImage BlackPicture(int width, int height);

// Draws a filled ellipse of semi-axes a (along the major axis) and b centred
// at (cx, cy), the major axis turned counter-clockwise on the screen by
// `degrees`; without antialiasing, so its outline is a clean mask edge.
void DrawSeed(QImage& picture, double cx, double cy, double a, double b, double degrees,
              QColor colour = QColor(200, 200, 200));

// Writes `picture` as a PNG file; fails the test when it cannot.
void WritePicture(const QImage& picture, const QString& path);

// Appends the objects of the image file at `path` to Traces: every pixel
// whose channel mean exceeds 60 is an object pixel; objects of 10 to 100000
// pixels in length are kept.
void TraceFile(const QString& path);
