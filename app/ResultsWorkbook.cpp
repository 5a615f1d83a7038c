#include "app/ResultsWorkbook.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using platform::xls::BorderSides;
using platform::xls::HorizontalAlignment;
using platform::xls::LineStyle;
using platform::xls::Range;
using platform::xls::VerticalAlignment;
using platform::xls::Workbook;
using platform::xls::Worksheet;

namespace {

constexpr int32_t kFirstDataRow = 8;

// "Образец №" followed at once by the number truncated toward zero.
std::string SpecimenLabel(double number) {
  const double whole = std::trunc(number);
  if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
    throw std::runtime_error("Номер образца " + std::to_string(number) +
                             " не помещается в 32-разрядное целое число");
  }
  return "Образец №" + std::to_string(static_cast<int32_t>(whole));
}

// Layout steps 1 and 2: a right-aligned Tahoma label across two cells.
void WriteCaption(Worksheet& sheet, const char* first, const char* last, const char* text) {
  const Range r = sheet.GetRange(first, last);
  r.Merge();
  r.SetValue(std::string(text));
  r.SetHorizontalAlignment(HorizontalAlignment::Right);
  r.SetFontName("Tahoma");
}

// Layout steps 3 and 4: the entered text, left-aligned in bold italic Times New Roman
// above a thin line; an empty text leaves the merged cell blank.
void WriteEntry(Worksheet& sheet, const char* first, const char* last, const std::string& text) {
  const Range r = sheet.GetRange(first, last);
  r.Merge();
  r.SetValue(text);
  r.SetHorizontalAlignment(HorizontalAlignment::Left);
  r.SetBorders(BorderSides::Bottom, LineStyle::Thin);
  r.SetFontName("Times New Roman");
  r.SetBold(true);
  r.SetItalic(true);
}

void WriteMergedLabel(Worksheet& sheet, const char* first, const char* last,
                      const std::string& text) {
  const Range r = sheet.GetRange(first, last);
  r.Merge();
  r.SetValue(text);
}

// Layout steps 1 to 10: the captions, the entries and the grey header block B5:H7.
void WriteHeader(Worksheet& sheet, const ResultsSheetInput& in) {
  WriteCaption(sheet, "B2", "C2", "Поставщик: ");
  WriteCaption(sheet, "B3", "C3", "Дата: ");
  WriteEntry(sheet, "D2", "H2", in.Supplier);
  WriteEntry(sheet, "D3", "H3", in.DateText);
  WriteMergedLabel(sheet, "C5", "H5", SpecimenLabel(in.SpecimenNumber));

  const Range number = sheet.GetRange("B5", "B7");
  number.Merge();
  number.SetVerticalAlignment(VerticalAlignment::Centre);
  number.SetValue(std::string("№ п.п."));

  WriteMergedLabel(sheet, "C6", "E6", "Длина, мм");
  WriteMergedLabel(sheet, "F6", "H6", "Ширина, мм");

  const Range samples = sheet.GetRange("C7", "H7");
  samples.SetFontName("Tahoma");
  const char* const labels[] = {"№1", "№2", "№3", "№1", "№2", "№3"};
  for (int32_t k = 0; k < 6; ++k) samples.Item(1, k + 1).SetValue(std::string(labels[k]));

  const Range block = sheet.GetRange("B5", "H7");
  block.SetFillColour({200, 200, 200});
  block.SetHorizontalAlignment(HorizontalAlignment::Centre);
}

}  // namespace

Workbook BuildResultsWorkbook(const ResultsSheetInput& in) {
  Workbook book;
  Worksheet& sheet = book.AddSheet();
  sheet.SetName("Результаты измерений");
  WriteHeader(sheet, in);

  int32_t n = 0;
  for (const auto& sample : in.Samples) n = std::max(n, static_cast<int32_t>(sample.size()));

  // Step 11: the framed table, header and data rows.
  // Appended rather than "H" + text: GCC 12 at -O3 misreads the latter as an
  // overlapping copy (a false -Wrestrict).
  std::string bottomRight = "H";
  bottomRight += std::to_string(n + 7);
  const Range table = sheet.GetRange("B5", bottomRight);
  table.SetBorders(BorderSides::Inside, LineStyle::Thin);
  table.SetBorders(BorderSides::Outline, LineStyle::Thick);
  table.SetFontName("Tahoma");

  // Steps 12 and 13: the row numbers in B, then per sample k its lengths in column 2 + k
  // and its widths in column 5 + k.
  const Range cells = sheet.Cells();
  for (int32_t r = 1; r <= n; ++r) cells.Item(kFirstDataRow - 1 + r, 2).SetValue(r);
  for (int32_t k = 1; k <= 3; ++k) {
    const auto& rows = in.Samples[static_cast<size_t>(k - 1)];
    for (size_t i = 0; i < rows.size(); ++i) {
      const int32_t row = kFirstDataRow + static_cast<int32_t>(i);
      cells.Item(row, 2 + k).SetValue(rows[i].first);
      cells.Item(row, 5 + k).SetValue(rows[i].second);
    }
  }
  return book;
}

void SaveResultsWorkbook(const ResultsSheetInput& in, const std::string& fileName) {
  BuildResultsWorkbook(in).SaveAs(fileName);
}
