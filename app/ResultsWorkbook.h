#pragma once
// The results workbook of one specimen: a single sheet, "Результаты измерений", with the
// supplier, the date and the specimen number from the toolbar, and one numbered row per
// seed holding the lengths and widths of the three samples side by side (B to H, from
// row 8), under a grey Tahoma header block with thin inner lines and a thick frame.
// Qt-free: the window reads its toolbar items and grids into ResultsSheetInput (the grid
// texts already parsed to numbers, so a text that does not parse fails before any file
// is touched).
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/xls/Workbook.h"

struct ResultsSheetInput {
  std::string Supplier;       // as typed; empty leaves D2 blank
  std::string DateText;       // as the date item shows it; empty leaves D3 blank
  double SpecimenNumber = 0;  // truncated toward zero to a signed 32-bit integer
  // Per sample 1 to 3: (length, width) in millimetres of each grid row, in grid order.
  std::array<std::vector<std::pair<double, double>>, 3> Samples;
};

// Lays the sheet out. Throws std::runtime_error when the specimen number, truncated, lies
// outside the signed 32-bit range, or a text does not fit a cell.
platform::xls::Workbook BuildResultsWorkbook(const ResultsSheetInput& in);

// Builds the workbook and saves it under fileName, replacing any file of that name once
// the new one is complete; throws platform::xls::SaveError when it cannot be written.
void SaveResultsWorkbook(const ResultsSheetInput& in, const std::string& fileName);
