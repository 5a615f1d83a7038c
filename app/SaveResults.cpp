// The save button's handler: asks for a file name and writes what the three result
// grids show, with the specimen number, the supplier and the date of the toolbar, as
// the results workbook. Every grid text is parsed before the file is touched, so a text
// that is not a number leaves any existing file as it was.
#include <QFile>
#include <QString>
#include <utility>
#include <vector>

#include "app/BarDateCombo.h"
#include "app/BarEditItem.h"
#include "app/BarSpinEdit.h"
#include "app/Dialogs.h"
#include "app/ResultGrid.h"
#include "app/ResultsWorkbook.h"
#include "app/Unit1.h"

namespace {

constexpr int kLengthColumn = 1;
constexpr int kWidthColumn = 2;

// (length, width) of every row, top to bottom, read with the user's decimal separator;
// the length of a row is parsed before its width, so the first text that fails is the
// one reported.
std::vector<std::pair<double, double>> ReadGrid(const TResultGrid& grid) {
  std::vector<std::pair<double, double>> rows;
  for (int row = 0; row < grid.RowCount(); ++row) {
    const double length = grid.CellFloat(kLengthColumn, row);
    const double width = grid.CellFloat(kWidthColumn, row);
    rows.emplace_back(length, width);
  }
  return rows;
}

}  // namespace

void TForm1::BitBtn2Click() {
  const QString fileName = Dialogs().SaveFileName();
  if (fileName.isEmpty()) return;

  ResultsSheetInput in;
  in.Supplier = BtnPost->EditValue().toStdString();
  in.DateText = BtnDate->Text().toStdString();
  in.SpecimenNumber = BtnNum->Value();
  const TResultGrid* const grids[] = {Grid1, Grid2, Grid3};
  for (size_t k = 0; k < in.Samples.size(); ++k) in.Samples[k] = ReadGrid(*grids[k]);

  SaveResultsWorkbook(in, QFile::encodeName(fileName).toStdString());
}
