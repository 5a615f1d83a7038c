/*
 * Paints thumbnail cells from the model's fitted pictures and captions and gives the view their
 * size. ItemSize, used by both sizeHint and paint, stacks the cell over a caption band one font
 * line plus 2 px tall, so layout and drawing agree on one rectangle. The picture comes from
 * TThumbnailModel::DrawnPicture, which keeps the scaled copy for the current cell.
 */
#include "app/ThumbnailDelegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "app/ThumbnailModel.h"

TThumbnailDelegate::TThumbnailDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QFont TThumbnailDelegate::CaptionFont(const QFont& viewFont) const {
  QFont font = viewFont;
  // A size of 0 or below keeps the view's own point size.
  if (captionPointSize_ > 0) font.setPointSize(captionPointSize_);
  return font;
}

int TThumbnailDelegate::CaptionHeight(const QFont& viewFont) const {
  return QFontMetrics(CaptionFont(viewFont)).height() + 2;
}

QSize TThumbnailDelegate::ItemSize(const QFont& viewFont) const {
  // A degenerate cell still gives a usable item: a cell of 0 x -5 with a 15 px band becomes 1 x
  // 15.
  return {std::max(cell_.width(), 1), std::max(cell_.height(), 0) + CaptionHeight(viewFont)};
}

QSize TThumbnailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return ItemSize(option.font);
}

void TThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const auto* model = qobject_cast<const TThumbnailModel*>(index.model());
  // Items of any other model are not drawn at all.
  if (model == nullptr) return;
  const QRect item(option.rect.topLeft(), ItemSize(option.font));
  const QRect pictureArea(item.topLeft(), cell_);

  const QImage& picture = model->DrawnPicture(index.row(), cell_);
  if (!picture.isNull()) {
    // Centred in the picture area; a picture larger than a degenerate cell
    // starts at the area's corner.
    const int x = pictureArea.left() + std::max(0, (pictureArea.width() - picture.width()) / 2);
    // E.g. an 80 x 60 picture in a 100 x 120 area starts 10 px right and 30 px down.
    const int y = pictureArea.top() + std::max(0, (pictureArea.height() - picture.height()) / 2);
    painter->drawImage(QPoint(x, y), picture);
  }

  // The band starts below the cell height clamped at 0, as in ItemSize.
  const QRect band(item.left(), item.top() + std::max(cell_.height(), 0), item.width(),
                   CaptionHeight(option.font));
  const QString caption = index.data(Qt::DisplayRole).toString();
  if (!caption.isEmpty()) {
    const QFont font = CaptionFont(option.font);
    painter->save();
    painter->setFont(font);
    painter->setPen(captionColor_);
    // A caption wider than the band ends in an ellipsis instead of being clipped.
    const QString shown = QFontMetrics(font).elidedText(caption, Qt::ElideRight, band.width());
    painter->drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, shown);
    painter->restore();
  }

  // Drawn last, so the frame lies over the picture and the caption.
  if (visibleSelection_ && option.state.testFlag(QStyle::State_Selected)) {
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1));
    painter->setBrush(Qt::NoBrush);
    // Just outside the cell, in the gap, so that it never hides a picture's edge.
    painter->drawRect(item.adjusted(-1, -1, 0, 0));
    painter->restore();
  }
}
