#pragma once
// The size at which the thumbnail view draws a picture in its cell. A picture
// that fits (width at most the cell width and height at most the cell
// height) keeps its own size: small pictures are never enlarged, so all the
// pictures that fit show at one common scale. A larger one is reduced with
// its proportions kept: scale = the smaller of cellWidth / width and
// cellHeight / height, each side Trunc(side x scale) and at least 1.
#include <QSize>

QSize FitThumbnail(QSize picture, QSize cell);
