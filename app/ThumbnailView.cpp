#include "app/ThumbnailView.h"

#include <QScrollBar>
#include <algorithm>

#include "app/BitmapImage.h"
#include "app/ThumbnailDelegate.h"
#include "app/ThumbnailModel.h"

namespace {

// The gap between cells and between the cells and the view's edges.
constexpr int kBorder = 10;

}  // namespace

TThumbnailView::TThumbnailView(QWidget* parent)
    : QListView(parent),
      model_(new TThumbnailModel(this)),
      delegate_(new TThumbnailDelegate(this)) {
  setModel(model_);
  setItemDelegate(delegate_);
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  // With a spacing of 10 each row holds (width - 10) div (10 + ThumbWidth)
  // cells, 10 px apart and 10 px from the edges, the width being that of the
  // visible area (see updateGeometries).
  setSpacing(kBorder);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  // QListView starts a new row once a cell and the gap after it would reach
  // the last pixel column, one pixel before the rule does. A viewport one
  // pixel wider, the extra column hidden beyond the right edge (or under the
  // scroll bar) in the gap after the last cell, makes the two agree.
  setViewportMargins(0, 0, -1, 0);
  verticalScrollBar()->parentWidget()->raise();
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  setPalette(colours);
}

int TThumbnailView::ThumbWidth() const {
  return delegate_->Cell().width();
}
int TThumbnailView::ThumbHeight() const {
  return delegate_->Cell().height();
}

void TThumbnailView::SetThumbWidth(int width) {
  delegate_->SetCell({width, ThumbHeight()});
  CellChanged();
}

void TThumbnailView::SetThumbHeight(int height) {
  delegate_->SetCell({ThumbWidth(), height});
  CellChanged();
}

void TThumbnailView::CellChanged() {
  model_->DropScaledPictures();
  scheduleDelayedItemsLayout();
  viewport()->update();
}

bool TThumbnailView::VisibleSelection() const {
  return delegate_->VisibleSelection();
}

void TThumbnailView::SetVisibleSelection(bool visible) {
  delegate_->SetVisibleSelection(visible);
  viewport()->update();
}

void TThumbnailView::SetScrollBars(TScrollBars bars) {
  scrollBars_ = bars;
  setHorizontalScrollBarPolicy(bars == TScrollBars::Both ? Qt::ScrollBarAsNeeded
                                                         : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(VerticalBarPolicy());
}

int TThumbnailView::ColumnCount(int width) const {
  return std::max(1, (width - kBorder) / (kBorder + ThumbWidth()));
}

Qt::ScrollBarPolicy TThumbnailView::VerticalBarPolicy() const {
  if (scrollBars_ == TScrollBars::None) return Qt::ScrollBarAlwaysOff;
  const QSize room = contentsRect().size();
  const int columns = ColumnCount(room.width());
  const int rows = (ImageCount() + columns - 1) / columns;
  const int height = kBorder + rows * (delegate_->ItemSize(font()).height() + kBorder);
  return height > room.height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
}

void TThumbnailView::updateGeometries() {
  // QListView keeps room for a vertical scroll bar shown as needed whether it
  // is shown or not. The view decides itself whether the bar is needed and
  // shows it always or never, so the cells fill the width that is visible.
  const Qt::ScrollBarPolicy policy = VerticalBarPolicy();
  if (verticalScrollBarPolicy() != policy) {
    setVerticalScrollBarPolicy(policy);
    scheduleDelayedItemsLayout();
  }
  QListView::updateGeometries();
}

void TThumbnailView::SetCaptionFont(int pointSize, const QColor& color) {
  delegate_->SetCaptionPointSize(pointSize);
  delegate_->SetCaptionColor(color);
  CellChanged();
}

int TThumbnailView::CaptionFontSize() const {
  return delegate_->CaptionFont(font()).pointSize();
}
QColor TThumbnailView::CaptionColor() const {
  return delegate_->CaptionColor();
}

int TThumbnailView::ImageCount() const {
  return model_->Count();
}

int TThumbnailView::AppendImage() {
  const int index = model_->Append();
  // Selecting must not scroll: the view moves only when asked to centre.
  const bool follow = hasAutoScroll();
  setAutoScroll(false);
  setCurrentIndex(model_->index(index));
  setAutoScroll(follow);
  return index;
}

void TThumbnailView::SetPicture(int index, const platform::Bitmap& picture) {
  model_->SetPicture(index, ToQImage(picture));
}

QImage TThumbnailView::Picture(int index) const {
  return model_->Picture(index);
}

void TThumbnailView::SetIdentifier(int index, int32_t identifier) {
  model_->SetIdentifier(index, identifier);
}

int32_t TThumbnailView::Identifier(int index) const {
  return model_->Identifier(index);
}

void TThumbnailView::SetCaption(int index, const QString& caption) {
  model_->SetCaption(index, caption);
}

QString TThumbnailView::Caption(int index) const {
  return model_->Caption(index);
}

int TThumbnailView::SelectedIndex() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void TThumbnailView::CenterSelected() {
  const int selected = SelectedIndex();
  if (selected >= 0) scrollTo(model_->index(selected), QAbstractItemView::PositionAtCenter);
}

QRegion TThumbnailView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  for (const QModelIndex& index : selection.indexes()) {
    region += visualRect(index).adjusted(-1, -1, 1, 1);
  }
  return region;
}

void TThumbnailView::Clear() {
  model_->Clear();
}
