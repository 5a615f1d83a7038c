#pragma once
// The pictures of a thumbnail view, one list row each: the picture stored
// once at its own size, an identifier and a caption. A picture larger than
// the cell is also kept once scaled down (bicubic, platform::ResampleBicubic),
// made when it is first drawn, so that scrolling through thousands of
// thumbnails only copies pixels.
#include <QAbstractListModel>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

class TThumbnailModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  // Qt::DisplayRole: the caption.
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  int Count() const { return static_cast<int>(items_.size()); }
  // Appends an empty thumbnail and returns its index.
  int Append();
  void Clear();

  // The index functions below raise std::runtime_error for an index that is
  // not a thumbnail of the view.
  void SetPicture(int index, QImage picture);
  const QImage& Picture(int index) const;
  void SetIdentifier(int index, int32_t identifier);
  int32_t Identifier(int index) const;
  void SetCaption(int index, const QString& caption);
  const QString& Caption(int index) const;

  // The picture as drawn in a cell of size `cell` (see FitThumbnail).
  const QImage& DrawnPicture(int index, QSize cell) const;
  // Forgets the scaled pictures; called when the cell size changes.
  void DropScaledPictures();

 private:
  struct TThumbnail {
    QImage Picture;
    int32_t Identifier = 0;
    QString Caption;
    mutable QImage Scaled;  // Picture fitted to the cell, when it had to shrink
  };

  TThumbnail& At(int index);
  const TThumbnail& At(int index) const;
  void Changed(int index);

  std::vector<TThumbnail> items_;
};
