/*
 * A flat list model whose rows each hold two texts, length and width. Column 0 is not stored but
 * made from the row index. The Qt overrides answer only at the top level and for the display role.
 * AddRow, Clear and SetCell send the begin/end and change signals that attached views need.
 */
#include "app/ResultGridModel.h"

#include <stdexcept>
#include <string>

namespace {

const std::array<QString, TResultGridModel::kColumnCount> kHeaders = {
    QStringLiteral("№ п.п."), QStringLiteral("Длина, мм"), QStringLiteral("Ширина, мм")};

}  // namespace

int TResultGridModel::rowCount(const QModelIndex& parent) const {
  // A valid parent would be an item, and items have no children.
  return parent.isValid() ? 0 : RowCount();
}

int TResultGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TResultGridModel::data(const QModelIndex& index, int role) const {
  // Bad rows return an empty variant before reaching Cell, which would throw.
  if (!index.isValid() || index.row() >= RowCount() || role != Qt::DisplayRole) return {};
  return Cell(index.column(), index.row());
}

QVariant TResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumnCount) {
    return {};
  }
  return kHeaders[static_cast<size_t>(section)];
}

Qt::ItemFlags TResultGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int TResultGridModel::AddRow() {
  const int row = RowCount();
  // The new row's index is the old count, so three rows give index 3.
  beginInsertRows({}, row, row);
  rows_.emplace_back();
  endInsertRows();
  return row;
}

void TResultGridModel::Clear() {
  beginResetModel();
  rows_.clear();
  rows_.shrink_to_fit();
  endResetModel();
}

void TResultGridModel::CheckRow(int row) const {
  if (row < 0 || row >= RowCount()) {
    throw std::runtime_error("Grid row " + std::to_string(row) + " is out of range");
  }
}

QString TResultGridModel::Cell(int column, int row) const {
  CheckRow(row);
  // Numbers are 1-based: row 0 shows 1.
  if (column == 0) return QString::number(row + 1);
  // Stored columns are shifted down by one: length at 0, width at 1.
  if (column == 1 || column == 2) return rows_[static_cast<size_t>(row)][column - 1];
  throw std::runtime_error("Grid column " + std::to_string(column) + " is out of range");
}

void TResultGridModel::SetCell(int column, int row, const QString& text) {
  CheckRow(row);
  if (column != 1 && column != 2) {
    throw std::runtime_error("Grid column " + std::to_string(column) + " holds no text");
  }
  rows_[static_cast<size_t>(row)][column - 1] = text;
  const QModelIndex changed = index(row, column);
  // Only the changed cell is signalled, so views repaint just that cell.
  emit dataChanged(changed, changed);
}
