#pragma once
// The rows of a result grid: column 0 is the row number (row index + 1),
// computed and never stored; columns 1 and 2 hold the seed's length and
// width in millimetres as text. Nothing can be edited through the view.
#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <vector>

class TResultGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 3;

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Appends an empty row and returns its index.
  int AddRow();
  void Clear();
  // The text of a cell; column 0 gives the row number. Raises
  // std::runtime_error for a cell outside the grid.
  QString Cell(int column, int row) const;
  // Sets the text of a cell of column 1 or 2; raises std::runtime_error for
  // any other cell.
  void SetCell(int column, int row, const QString& text);

 private:
  void CheckRow(int row) const;

  std::vector<std::array<QString, 2>> rows_;
};
