#pragma once
// A workbook of the Excel 97-2003 format held in memory, standing in for the component
// pack's workbook: sheets of cells, each cell with a value (text, integer, 64-bit float or
// none) and a format (font, alignment, fill, border lines); merged areas; ranges that set
// values and formats over rectangles of cells. Rows and columns count from 1.
// SaveAs writes the whole workbook as an .xls file, replacing any file of that name only
// once the new file is complete.
#include <compare>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/xls/CellAddress.h"
#include "platform/xls/Palette.h"

namespace platform::xls {

// The format's own codes, as stored in the cell formats.
enum class HorizontalAlignment : uint8_t { General = 0, Left = 1, Centre = 2, Right = 3 };
enum class VerticalAlignment : uint8_t { Top = 0, Centre = 1, Bottom = 2 };
enum class LineStyle : uint8_t { None = 0, Thin = 1, Thick = 5 };

// Which lines of a range a border setting draws.
enum class BorderSides {
  Bottom,   // the bottom edge of the range
  Outline,  // its four outer edges
  Inside,   // every line between two cells of the range, across and down
};

// The workbook's default font; every font of the workbook has its 10-point size.
inline constexpr std::string_view kDefaultFontName = "Arial";

struct CellFormat {
  std::string FontName{kDefaultFontName};
  bool Bold = false;
  bool Italic = false;
  HorizontalAlignment Horizontal = HorizontalAlignment::General;
  VerticalAlignment Vertical = VerticalAlignment::Bottom;
  std::optional<uint8_t> FillColourIndex;  // a solid fill of this palette colour index
  LineStyle Left = LineStyle::None;
  LineStyle Right = LineStyle::None;
  LineStyle Top = LineStyle::None;
  LineStyle Bottom = LineStyle::None;

  friend auto operator<=>(const CellFormat&, const CellFormat&) = default;
};

// No value (a blank cell), a text in UTF-8, an integer or a 64-bit float.
using CellValue = std::variant<std::monostate, std::string, int32_t, double>;

struct Cell {
  CellValue Value;
  CellFormat Format;
};

// A rectangle of cells, inclusive.
struct Area {
  CellAddress First;
  CellAddress Last;

  bool Contains(CellAddress cell) const {
    return cell.Row >= First.Row && cell.Row <= Last.Row && cell.Column >= First.Column &&
           cell.Column <= Last.Column;
  }
  friend bool operator==(const Area&, const Area&) = default;
};

class Worksheet;

// A rectangle of one sheet's cells. Each setter changes that one property in every cell
// of the rectangle and keeps the others. The range refers to its sheet, which must
// outlive it.
class Range {
 public:
  const Area& Bounds() const { return area_; }

  // The one cell at (row, column) counted from 1 from the range's first cell; it may lie
  // outside the range but must lie on the sheet.
  Range Item(int32_t row, int32_t column) const;

  // Makes the whole range one merged cell. A range of one cell stays as it is; a range
  // that overlaps another merged area (other than being that very area) is refused.
  void Merge() const;

  // Every cell of the range except the hidden cells of merged areas takes the value;
  // an empty text makes a blank cell like no value does.
  void SetValue(const CellValue& value) const;

  void SetHorizontalAlignment(HorizontalAlignment alignment) const;
  void SetVerticalAlignment(VerticalAlignment alignment) const;
  void SetFontName(std::string_view name) const;
  void SetBold(bool bold) const;
  void SetItalic(bool italic) const;
  // A solid fill of the standard palette colour nearest to colour.
  void SetFillColour(Rgb colour) const;
  void SetBorders(BorderSides sides, LineStyle style) const;

 private:
  friend class Worksheet;
  Range(Worksheet& sheet, Area area) : sheet_(&sheet), area_(area) {}

  Worksheet* sheet_;
  Area area_;
};

class Worksheet {
 public:
  explicit Worksheet(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  // At most 31 characters, not empty, none of : \ / ? * [ ].
  void SetName(std::string name);

  // The rectangle from the first to the last cell, both as A1 texts ("B2", "C2").
  Range GetRange(std::string_view first, std::string_view last);
  // The whole sheet.
  Range Cells();

  // The cells that were given a value or a format, row by row.
  const std::map<CellAddress, Cell>& UsedCells() const { return cells_; }
  // The cell at that address, or null when nothing was ever set there.
  const Cell* Find(CellAddress address) const;
  const std::vector<Area>& MergedAreas() const { return merged_; }

 private:
  friend class Range;

  bool IsHiddenByMerge(CellAddress cell) const;
  template <typename Change>
  void ChangeFormats(const Area& area, Change change);

  std::string name_;
  std::map<CellAddress, Cell> cells_;
  std::vector<Area> merged_;
};

class Workbook {
 public:
  // Appends a new empty sheet named "Sheet" and its number.
  Worksheet& AddSheet();
  int32_t SheetCount() const { return static_cast<int32_t>(sheets_.size()); }
  // Sheet number 1 to SheetCount().
  Worksheet& Sheet(int32_t number);
  const Worksheet& Sheet(int32_t number) const;

  // Writes the workbook as an Excel 97-2003 file. The file appears, or replaces an
  // existing one, only when it has been written whole; otherwise SaveError is thrown and
  // any existing file is left as it was.
  void SaveAs(const std::string& fileName) const;

 private:
  std::deque<Worksheet> sheets_;
};

}  // namespace platform::xls
