/*
 * Tests the xls layer: A1 texts parsed into {row, column} addresses, the nearest standard palette
 * colour, and worksheet ranges that merge, address items, set values and formats, and draw
 * borders. Each XlsRange test gets a fresh workbook with one sheet, and reads cells back through
 * At, which throws when the sheet holds no cell at that address. Range corners may be given in any
 * order and are stored as the top-left and bottom-right cells.
 */
#include <gtest/gtest.h>

#include "platform/xls/CellAddress.h"
#include "platform/xls/Errors.h"
#include "platform/xls/Palette.h"
#include "platform/xls/Workbook.h"

using namespace platform::xls;

// Addresses brace row first: "h17" is row 17, column 8, so lower-case letters are accepted.
// Columns count on from Z (26) as AA (27). IV65536 is the last cell the sheet allows.
TEST(XlsCellAddress, ParsesA1Texts) {
  const struct {
    const char* text;
    CellAddress expected;
  } cases[] = {
      {"A1", {1, 1}},  {"B2", {2, 2}},     {"h17", {17, 8}},
      {"Z9", {9, 26}}, {"AA10", {10, 27}}, {"IV65536", {65536, 256}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseA1(c.text), c.expected) << c.text;
}

// IW is column 257 and A65537 is one row past the end. A leading zero, a sign, a space, dollar
// marks, trailing letters and the Cyrillic letter Б are all refused.
TEST(XlsCellAddress, RefusesWhatIsNotACellOfTheSheet) {
  for (const char* text : {"", "A", "7", "A0", "A01", "IW1", "AAAAAAAAAAAAA1", "A65537",
                           "A99999999999", "B2C", " B2", "$B$2", "B-2", "Б2"}) {
    EXPECT_THROW(ParseA1(text), WorkbookError) << text;
  }
}

TEST(XlsPalette, TakesTheNearestStandardColourFirstOfEquals) {
  // Palette indices start at 8, so index 22 is entry 14 of kStandardPalette.
  EXPECT_EQ(NearestPaletteIndex({200, 200, 200}), 22);  // C0C0C0
  EXPECT_EQ(kStandardPalette[22 - 8], (Rgb{192, 192, 192}));
  EXPECT_EQ(NearestPaletteIndex({0, 0, 0}), 8);
  EXPECT_EQ(NearestPaletteIndex({255, 255, 255}), 9);
  // Navy is entries 18 and 32, magenta 14 and 33: the first one is taken.
  EXPECT_EQ(NearestPaletteIndex({0, 0, 128}), 18);
  EXPECT_EQ(NearestPaletteIndex({255, 0, 255}), 14);
  // 64 away from black (8), dark red (16) and olive-brown 333300 (59).
  EXPECT_EQ(NearestPaletteIndex({64, 0, 0}), 8);
  // 150 grey (55) is nearer than 128 grey (23) and C0C0C0.
  EXPECT_EQ(NearestPaletteIndex({152, 152, 152}), 55);
}

// At throws instead of returning null, so a missing cell record fails the test at the read and is
// not mistaken for a blank value.
class XlsRange : public ::testing::Test {
 protected:
  Workbook book;
  Worksheet& sheet = book.AddSheet();
  const Cell& At(int32_t row, int32_t column) {
    const Cell* cell = sheet.Find({row, column});
    if (cell == nullptr) throw std::runtime_error("no cell there");
    return *cell;
  }
};

TEST_F(XlsRange, MergedAreaShowsItsValueInTheFirstCellOnly) {
  // C2 and B3 normalise to B2:C3, which is Area{{2, 2}, {3, 3}}.
  const Range r = sheet.GetRange("C2", "B3");  // corners in any order
  r.SetValue(std::string("before"));
  // Merging keeps the first cell's value and blanks the other cells of the area.
  r.Merge();
  EXPECT_EQ(std::get<std::string>(At(2, 2).Value), "before");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(At(2, 3).Value));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(At(3, 3).Value));

  r.SetValue(7);
  // A value written to a cell hidden by a merge is dropped.
  sheet.Cells().Item(3, 3).SetValue(8.5);  // hidden: keeps no value
  EXPECT_EQ(std::get<int32_t>(At(2, 2).Value), 7);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(At(3, 3).Value));
  ASSERT_EQ(sheet.MergedAreas().size(), 1u);
  EXPECT_EQ(sheet.MergedAreas()[0], (Area{{2, 2}, {3, 3}}));
}

// Merging the same area again adds nothing, and a one-cell range is not recorded. D1:E3 shares D2
// with B2:D2, so it throws and the list stays unchanged.
TEST_F(XlsRange, MergeRefusesOverlapsButNotTheSameAreaAgain) {
  sheet.GetRange("B2", "D2").Merge();
  sheet.GetRange("B2", "D2").Merge();
  sheet.GetRange("E2", "E2").Merge();  // one cell: nothing to merge
  EXPECT_EQ(sheet.MergedAreas().size(), 1u);
  EXPECT_THROW(sheet.GetRange("D1", "E3").Merge(), WorkbookError);
  EXPECT_EQ(sheet.MergedAreas().size(), 1u);
}

// Item is 1-based from the range's first cell. From C7, Item(1, 6) is row 7, column 3 + 6 - 1 = 8
// (H8), and Item(1, 255) reaches column 257.
TEST_F(XlsRange, ItemCountsFromTheRangesFirstCellAndStaysOnTheSheet) {
  const Range r = sheet.GetRange("C7", "H7");
  EXPECT_EQ(r.Item(1, 6).Bounds(), (Area{{7, 8}, {7, 8}}));
  EXPECT_EQ(r.Item(2, 1).Bounds(), (Area{{8, 3}, {8, 3}}));  // outside the range is fine
  EXPECT_EQ(sheet.Cells().Item(65536, 256).Bounds().First, (CellAddress{65536, 256}));
  EXPECT_THROW(sheet.Cells().Item(0, 1), WorkbookError);
  EXPECT_THROW(sheet.Cells().Item(65537, 1), WorkbookError);
  EXPECT_THROW(r.Item(1, 255), WorkbookError);  // column 257
}

TEST_F(XlsRange, EmptyTextIsABlankAndBadTextsAreRefused) {
  const Range a1 = sheet.GetRange("A1", "A1");
  a1.SetValue(std::string("x"));
  a1.SetValue(std::string());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(At(1, 1).Value));
  // 32767 characters is the longest text accepted. "\xD0" opens a two-byte UTF-8 sequence with
  // nothing after it.
  a1.SetValue(std::string(32767, 'a'));
  EXPECT_THROW(a1.SetValue(std::string(32768, 'a')), WorkbookError);
  EXPECT_THROW(a1.SetValue(std::string("\xD0")), WorkbookError);  // cut UTF-8
  EXPECT_THROW(a1.SetFontName(""), WorkbookError);
}

TEST_F(XlsRange, SheetNamesFollowTheFormatsRules) {
  EXPECT_EQ(sheet.Name(), "Sheet1");
  // This name has 20 characters but 39 UTF-8 bytes and is still accepted, so the 31 limit counts
  // characters, not bytes.
  sheet.SetName("Результаты измерений");
  EXPECT_EQ(sheet.Name(), "Результаты измерений");
  sheet.SetName(std::string(31, 'x'));
  for (const std::string& bad : {std::string(), std::string(32, 'x'), std::string("a/b"),
                                 std::string("a[1]"), std::string("q?")}) {
    EXPECT_THROW(sheet.SetName(bad), WorkbookError) << bad;
  }
}

// Each setter changes only its own property: the font changes twice while bold, italic and
// alignment survive. The vertical alignment stays at its default, Bottom. The fill colour is
// stored as the nearest palette index, 22, as NearestPaletteIndex gives.
TEST_F(XlsRange, SettersChangeOnePropertyAndKeepTheOthers) {
  const Range r = sheet.GetRange("B2", "C2");
  r.SetFontName("Times New Roman");
  r.SetBold(true);
  r.SetItalic(true);
  r.SetHorizontalAlignment(HorizontalAlignment::Left);
  r.SetFontName("Tahoma");
  r.SetFillColour({200, 200, 200});
  const CellFormat& f = At(2, 3).Format;
  EXPECT_EQ(f.FontName, "Tahoma");
  EXPECT_TRUE(f.Bold);
  EXPECT_TRUE(f.Italic);
  EXPECT_EQ(f.Horizontal, HorizontalAlignment::Left);
  EXPECT_EQ(f.Vertical, VerticalAlignment::Bottom);
  EXPECT_EQ(f.FillColourIndex, std::optional<uint8_t>(22));
}

TEST_F(XlsRange, BordersDrawTheChosenSidesOfTheRange) {
  // B2:D4: inner lines thin, then the outline thick; F2:G3: the bottom edge only.
  const Range block = sheet.GetRange("B2", "D4");
  // Inside draws only the lines between the range's cells. Outline then makes the outer edges
  // thick, so a corner such as B2 ends up thick on its left and top and thin on its right and
  // bottom.
  block.SetBorders(BorderSides::Inside, LineStyle::Thin);
  block.SetBorders(BorderSides::Outline, LineStyle::Thick);
  // Bottom touches only row 3 of F2:G3, so row 2 keeps no border.
  sheet.GetRange("F2", "G3").SetBorders(BorderSides::Bottom, LineStyle::Thin);

  const LineStyle N = LineStyle::None, T = LineStyle::Thin, K = LineStyle::Thick;
  const struct {
    int32_t row, column;
    LineStyle left, right, top, bottom;
  } cases[] = {
      {2, 2, K, T, K, T}, {2, 3, T, T, K, T}, {2, 4, T, K, K, T},  // top row
      {3, 2, K, T, T, T}, {3, 3, T, T, T, T}, {3, 4, T, K, T, T},  // middle row
      {4, 2, K, T, T, K}, {4, 3, T, T, T, K}, {4, 4, T, K, T, K},  // bottom row
      {2, 6, N, N, N, N}, {3, 6, N, N, N, T}, {3, 7, N, N, N, T},  // bottom edge only
  };
  for (const auto& c : cases) {
    const CellFormat& f = At(c.row, c.column).Format;
    EXPECT_EQ(f.Left, c.left) << c.row << "," << c.column;
    EXPECT_EQ(f.Right, c.right) << c.row << "," << c.column;
    EXPECT_EQ(f.Top, c.top) << c.row << "," << c.column;
    EXPECT_EQ(f.Bottom, c.bottom) << c.row << "," << c.column;
  }
}
