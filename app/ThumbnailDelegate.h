#pragma once
// Draws one cell of a thumbnail view: the picture centred in a ThumbWidth x
// ThumbHeight area (never enlarged, scaled down to fit when larger), the
// caption in a band below it, and, when the selection is visible, a 1 px
// frame in the highlight colour around the selected cell, just outside it.
#include <QColor>
#include <QFont>
#include <QSize>
#include <QStyledItemDelegate>

class TThumbnailDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TThumbnailDelegate(QObject* parent = nullptr);

  QSize Cell() const { return cell_; }
  void SetCell(QSize cell) { cell_ = cell; }
  // The captions' font size in points; 0: the view's own.
  int CaptionPointSize() const { return captionPointSize_; }
  void SetCaptionPointSize(int points) { captionPointSize_ = points; }
  QColor CaptionColor() const { return captionColor_; }
  void SetCaptionColor(const QColor& color) { captionColor_ = color; }
  bool VisibleSelection() const { return visibleSelection_; }
  void SetVisibleSelection(bool visible) { visibleSelection_ = visible; }

  // The view's font at the captions' size.
  QFont CaptionFont(const QFont& viewFont) const;
  // The whole item: the picture area and the caption band below it.
  QSize ItemSize(const QFont& viewFont) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int CaptionHeight(const QFont& viewFont) const;

  QSize cell_{100, 120};
  int captionPointSize_ = 0;
  QColor captionColor_{Qt::black};
  bool visibleSelection_ = true;
};
