#pragma once
// A result grid: the columns "№ п.п." (the row number, drawn by the grid),
// "Длина, мм" and "Ширина, мм", 50, 65 and 80 px wide, with grid lines and a
// header row. No editing, no sorting, one cell selected at a time. A text
// cut off by its column shows whole in a tooltip. The length and width cells
// hold text only; their float setter and getter convert with the user's
// decimal separator (FloatToUserText, UserTextToFloat).
#include <QTableView>

class TResultGridModel;

class TResultGrid : public QTableView {
  Q_OBJECT

 public:
  explicit TResultGrid(QWidget* parent = nullptr);

  int RowCount() const;
  // Appends an empty row and returns its index.
  int AddRow();
  // Removes every row.
  void ClearRows();
  // Cell texts; see TResultGridModel for the columns and the errors.
  QString Cell(int column, int row) const;
  void SetCell(int column, int row, const QString& text);
  // The cell's text := the number-to-text form of `value`.
  void SetCellFloat(int column, int row, double value);
  // The cell's text read back as a number; a text that is not one raises
  // platform::rtl::EConvertError.
  double CellFloat(int column, int row) const;

 protected:
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool IsCutOff(const QModelIndex& index) const;
  void FitRowHeight();

  TResultGridModel* model_;
};
