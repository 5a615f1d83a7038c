/*
 * A read-only table view over its own TResultGridModel. The constructor fixes the look: hidden row
 * header, fixed row height, and set widths for the three columns. Cell access passes through to
 * the model, and the float accessors convert through the user-text functions. Row height follows
 * the font and is refitted on each font change. Tooltips appear only for cells whose text is wider
 * than its room.
 */
#include "app/ResultGrid.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

#include "app/DecimalText.h"
#include "app/ResultGridModel.h"

// The model has the grid as its parent and is deleted with it.
TResultGrid::TResultGrid(QWidget* parent) : QTableView(parent), model_(new TResultGridModel(this)) {
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setShowGrid(true);
  setFrameShape(QFrame::NoFrame);
  setTabKeyNavigation(false);
  setFocusPolicy(Qt::StrongFocus);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The hidden vertical header still sets the row heights. Fixed mode stops them from being
  // resized.
  FitRowHeight();
  horizontalHeader()->setSectionsMovable(false);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setSortIndicatorShown(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setColumnWidth(0, 50);
  setColumnWidth(1, 65);
  setColumnWidth(2, 80);
}

int TResultGrid::RowCount() const {
  return model_->RowCount();
}
int TResultGrid::AddRow() {
  return model_->AddRow();
}
void TResultGrid::ClearRows() {
  model_->Clear();
}
QString TResultGrid::Cell(int column, int row) const {
  return model_->Cell(column, row);
}

void TResultGrid::SetCell(int column, int row, const QString& text) {
  model_->SetCell(column, row, text);
}

void TResultGrid::SetCellFloat(int column, int row, double value) {
  SetCell(column, row, FloatToUserText(value));
}

double TResultGrid::CellFloat(int column, int row) const {
  return UserTextToFloat(Cell(column, row));
}

void TResultGrid::FitRowHeight() {
  // One line of text with a little air, as compact as a grid of figures wants.
  const int height = fontMetrics().height() + 5;
  verticalHeader()->setMinimumSectionSize(height);
  verticalHeader()->setDefaultSectionSize(height);
}

void TResultGrid::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) FitRowHeight();
  QTableView::changeEvent(event);
}

bool TResultGrid::IsCutOff(const QModelIndex& index) const {
  // Column 0 holds only the row number, so it never gets a tooltip.
  if (index.column() == 0) return false;
  // The item delegate keeps this margin on each side of a cell's text.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const int room = visualRect(index).width() - 2 * margin;
  return fontMetrics().horizontalAdvance(index.data().toString()) > room;
}

bool TResultGrid::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  if (index.isValid() && IsCutOff(index)) {
    QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), visualRect(index));
  } else {
    QToolTip::hideText();
  }
  // Every tooltip event is handled here, and the base view sees only other events.
  return true;
}
