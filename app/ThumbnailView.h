#pragma once
// A thumbnail view: a white, flat list of pictures in cells of ThumbWidth x
// ThumbHeight with 10 px between the cells and around them, as many columns
// as fit in the visible width (ColumnCount), a caption below each picture, one selected thumbnail at a time
// marked by a 1 px highlight frame. Pictures are stored once at full size
// and drawn never enlarged, scaled down to fit when larger than the cell
// (FitThumbnail). Thumbnails are numbered from 0 in the order of appending.
//
// Index arguments that name no thumbnail raise std::runtime_error.
#include <QListView>
#include <cstdint>

#include "platform/image/Bitmap.h"

class TThumbnailModel;
class TThumbnailDelegate;

class TThumbnailView : public QListView {
  Q_OBJECT

 public:
  enum class TScrollBars { None, Both };

  explicit TThumbnailView(QWidget* parent = nullptr);

  int ThumbWidth() const;
  int ThumbHeight() const;
  void SetThumbWidth(int width);
  void SetThumbHeight(int height);

  // Whether the selected thumbnail is marked; it stays selected either way.
  bool VisibleSelection() const;
  void SetVisibleSelection(bool visible);

  // None: no scroll bars (the view still scrolls itself, e.g. to centre the
  // selection); Both: each bar shown when the pictures need it. No room is
  // kept for a bar that is not shown.
  TScrollBars ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollBars bars);

  // The columns of cells in a visible area `width` pixels wide:
  // max(1, (width - 10) div (10 + ThumbWidth)).
  int ColumnCount(int width) const;

  // The captions' font size (points) and colour, for every thumbnail; the
  // face is the view's font. At first the view's font size, black.
  void SetCaptionFont(int pointSize, const QColor& color);
  int CaptionFontSize() const;
  QColor CaptionColor() const;

  int ImageCount() const;
  // Appends an empty thumbnail, makes it the selected one (without
  // scrolling to it) and returns its index.
  int AppendImage();
  // Stores the view's own full-size copy of `picture`.
  void SetPicture(int index, const platform::Bitmap& picture);
  QImage Picture(int index) const;
  void SetIdentifier(int index, int32_t identifier);
  int32_t Identifier(int index) const;
  void SetCaption(int index, const QString& caption);
  QString Caption(int index) const;

  // The selected thumbnail, -1 when none.
  int SelectedIndex() const;
  // Scrolls so that the selected thumbnail lies in the middle of the view.
  void CenterSelected();
  // Removes every thumbnail.
  void Clear();

 protected:
  // The selection frame lies 1 px outside the cell: repaint that ring too.
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  // Shows or hides the vertical scroll bar as the pictures need it, before
  // the cells are laid out in the width that is left.
  void updateGeometries() override;

 private:
  void CellChanged();
  // Always on when the cells, laid out in the whole width, are taller than
  // the view; always off otherwise or with TScrollBars::None.
  Qt::ScrollBarPolicy VerticalBarPolicy() const;

  TThumbnailModel* model_;
  TThumbnailDelegate* delegate_;
  TScrollBars scrollBars_ = TScrollBars::Both;
};
