// Workbooks written by the BIFF8 writer, read back with xlrd through xls_dump.py.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <string>

#include "TempFolder.h"
#include "XlsDump.h"
#include "platform/xls/Errors.h"
#include "platform/xls/Workbook.h"

using namespace platform::xls;

namespace {

std::string Repeat(const std::string& piece, int count) {
  std::string s;
  for (int k = 0; k < count; ++k) s += piece;
  return s;
}

// Saves the workbook and expects the dump to hold exactly the expected lines (shown
// shortened when they differ).
void ExpectReadBack(const Workbook& book, const std::set<std::string>& expected) {
  TempFolder folder;
  const std::string file = folder.File("book.xls");
  book.SaveAs(file);
  const std::set<std::string> actual = DumpXls(file);
  for (const std::string& line : expected) {
    EXPECT_TRUE(actual.count(line)) << "missing: " << line.substr(0, 120);
  }
  for (const std::string& line : actual) {
    EXPECT_TRUE(expected.count(line)) << "unexpected: " << line.substr(0, 120);
  }
}

}  // namespace

TEST(XlsBiff8, TextsNumbersAndBlanksReadBackWithTheirRecords) {
  Workbook book;
  Worksheet& first = book.AddSheet();
  first.SetName("Лист с данными");
  std::set<std::string> expected = {"sheet 0 Лист с данными", "sheet 1 Второй", "extsst ok"};
  const auto cell = [&](int sheet, int row, int column, const std::string& rest) {
    expected.insert("cell " + std::to_string(sheet) + " " + std::to_string(row) + " " +
                    std::to_string(column) + " " + rest);
  };

  // A text of 10006 bytes, longer than one record holds.
  const std::string longText = Repeat("Ж", 5000) + "end";
  first.Cells().Item(1, 1).SetValue(longText);
  cell(0, 0, 0, "LABELSST " + longText);
  // 300 short texts: many EXTSST buckets.
  for (int k = 1; k <= 300; ++k) {
    const std::string text = "строка " + std::to_string(k);
    first.Cells().Item(k + 1, 1).SetValue(text);
    cell(0, k, 0, "LABELSST " + text);
  }
  // Integers within the 30 bits of an RK value, and beyond them.
  const struct {
    int32_t value;
    const char* rest;
  } integers[] = {
      {536870911, "RK 536870911.0"},
      {-536870912, "RK -536870912.0"},
      {536870912, "NUMBER 536870912.0"},
      {std::numeric_limits<int32_t>::min(), "NUMBER -2147483648.0"},
  };
  for (int k = 0; k < 4; ++k) {
    first.Cells().Item(k + 1, 2).SetValue(integers[k].value);
    cell(0, k, 1, integers[k].rest);
  }
  // Floats stay 64-bit floats, also when they are whole.
  const struct {
    double value;
    const char* rest;
  } floats[] = {
      {0.1, "NUMBER 0.1"}, {-3.7, "NUMBER -3.7"}, {1e300, "NUMBER 1e+300"}, {5.0, "NUMBER 5.0"}};
  for (int k = 0; k < 4; ++k) {
    first.Cells().Item(k + 1, 3).SetValue(floats[k].value);
    cell(0, k, 2, floats[k].rest);
  }
  // Formatted blanks: one alone, three side by side; an unformatted empty cell is not stored.
  first.GetRange("D1", "D1").SetBold(true);
  first.GetRange("D2", "F2").SetBorders(BorderSides::Bottom, LineStyle::Thin);
  first.GetRange("H1", "H1").SetValue(std::string());
  cell(0, 0, 3, "BLANK ");
  for (int column = 3; column <= 5; ++column) cell(0, 1, column, "MULBLANK ");

  // A second sheet: a shared text, and three texts that fill several CONTINUE records.
  Worksheet& second = book.AddSheet();
  second.SetName("Второй");
  second.Cells().Item(1, 1).SetValue(std::string("строка 1"));
  cell(1, 0, 0, "LABELSST строка 1");
  for (int k = 1; k <= 3; ++k) {
    const std::string text = std::to_string(k) + Repeat("щ", 4500);
    second.Cells().Item(2, k).SetValue(text);
    cell(1, 1, k - 1, "LABELSST " + text);
  }

  ExpectReadBack(book, expected);
}

TEST(XlsBiff8, ManyMergedAreasSpreadOverSeveralRecords) {
  Workbook book;
  Worksheet& sheet = book.AddSheet();
  std::set<std::string> expected = {"sheet 0 Sheet1", "extsst ok"};
  for (int row = 1; row <= 1100; ++row) {
    const std::string r = std::to_string(row);
    sheet.GetRange("A" + r, "B" + r).Merge();
    expected.insert("merged 0 " + std::to_string(row - 1) + " " + std::to_string(row - 1) + " 0 1");
  }
  ExpectReadBack(book, expected);
}

TEST(XlsBiff8, SavingTwiceGivesTheSameBytes) {
  Workbook book;
  Worksheet& sheet = book.AddSheet();
  sheet.GetRange("B2", "C3").Merge();
  sheet.GetRange("B2", "C3").SetValue(std::string("Проба"));
  sheet.GetRange("B2", "D5").SetFillColour({200, 200, 200});
  TempFolder folder;
  book.SaveAs(folder.File("1.xls"));
  book.SaveAs(folder.File("2.xls"));
  EXPECT_EQ(ReadWholeFile(folder.File("1.xls")), ReadWholeFile(folder.File("2.xls")));
}

TEST(XlsBiff8, RefusesWorkbooksTheFormatCannotHoldBeforeTouchingTheFile) {
  TempFolder folder;
  const std::string file = folder.File("a.xls");
  WriteWholeFile(file, "old");
  Workbook empty;
  EXPECT_THROW(empty.SaveAs(file), WorkbookError);
  Workbook twins;
  twins.AddSheet().SetName("Лист");
  twins.AddSheet().SetName("Лист");
  EXPECT_THROW(twins.SaveAs(file), WorkbookError);
  EXPECT_EQ(ReadWholeFile(file), "old");
}
