/*
 * Holds the thumbnails in a vector, one list row each, and serves the caption for Qt::DisplayRole.
 * Every index accessor goes through At, which throws for an out-of-range index. The picture and
 * caption setters emit dataChanged for their row so the view repaints it; the identifier changes
 * silently. DrawnPicture fits the picture to the cell and keeps the resampled copy in the mutable
 * Scaled field; SetPicture and DropScaledPictures empty it.
 */
#include "app/ThumbnailModel.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "app/BitmapImage.h"
#include "app/ThumbnailFit.h"
#include "platform/image/Resample.h"

int TThumbnailModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

QVariant TThumbnailModel::data(const QModelIndex& index, int role) const {
  // Other roles and rows past the end give an empty QVariant.
  if (!index.isValid() || index.row() >= Count() || role != Qt::DisplayRole) return {};
  return At(index.row()).Caption;
}

Qt::ItemFlags TThumbnailModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int TThumbnailModel::Append() {
  const int index = Count();
  // The begin/end pair brackets the insertion so attached views learn of the new row.
  beginInsertRows({}, index, index);
  items_.emplace_back();
  endInsertRows();
  return index;
}

void TThumbnailModel::Clear() {
  beginResetModel();
  items_.clear();
  // Also gives back the vector's memory.
  items_.shrink_to_fit();
  endResetModel();
}

TThumbnailModel::TThumbnail& TThumbnailModel::At(int index) {
  // Delegates to the const overload so the range check lives in one place.
  return const_cast<TThumbnail&>(std::as_const(*this).At(index));
}

const TThumbnailModel::TThumbnail& TThumbnailModel::At(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::runtime_error("Thumbnail index " + std::to_string(index) + " is out of range");
  }
  return items_[static_cast<size_t>(index)];
}

void TThumbnailModel::Changed(int index) {
  const QModelIndex changed = this->index(index);
  emit dataChanged(changed, changed);
}

void TThumbnailModel::SetPicture(int index, QImage picture) {
  TThumbnail& item = At(index);
  item.Picture = std::move(picture);
  // The old scaled copy belongs to the old picture; the next draw makes a new one.
  item.Scaled = QImage();
  Changed(index);
}

const QImage& TThumbnailModel::Picture(int index) const {
  return At(index).Picture;
}

void TThumbnailModel::SetIdentifier(int index, int32_t identifier) {
  // No dataChanged: the identifier is not drawn.
  At(index).Identifier = identifier;
}

int32_t TThumbnailModel::Identifier(int index) const {
  return At(index).Identifier;
}

void TThumbnailModel::SetCaption(int index, const QString& caption) {
  At(index).Caption = caption;
  Changed(index);
}

const QString& TThumbnailModel::Caption(int index) const {
  return At(index).Caption;
}

const QImage& TThumbnailModel::DrawnPicture(int index, QSize cell) const {
  const TThumbnail& item = At(index);
  const QSize size = FitThumbnail(item.Picture.size(), cell);
  // A null picture, or one that fits, is drawn as stored without a copy. E.g. 400 x 300 in a 100 x
  // 120 cell: 100 x 300 <= 120 x 400, so the width scale applies, giving 100 x 75.
  if (item.Picture.isNull() || size == item.Picture.size()) return item.Picture;
  // The copy is remade only when the fitted size differs, e.g. after the cell changes.
  if (item.Scaled.size() != size) {
    // Bicubic, averaging every pixel the smaller picture stands for.
    item.Scaled =
        ToQImage(platform::ResampleBicubic(ToBitmap(item.Picture), size.width(), size.height()));
  }
  return item.Scaled;
}

void TThumbnailModel::DropScaledPictures() {
  // Each copy is remade the next time its thumbnail is drawn.
  for (TThumbnail& item : items_) item.Scaled = QImage();
}
