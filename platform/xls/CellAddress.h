#pragma once
// Cell addresses of a sheet in the Excel 97-2003 format: rows 1 to 65536, columns
// 1 to 256 (A to IV), and their A1 texts such as "B2" or "H17".
#include <cstdint>
#include <string_view>

namespace platform::xls {

inline constexpr int32_t kMaxRows = 65536;
inline constexpr int32_t kMaxColumns = 256;

// A cell by row and column, both counted from 1.
struct CellAddress {
  int32_t Row = 1;
  int32_t Column = 1;

  // Row by row, left to right within a row: the order cells are stored in.
  friend auto operator<=>(const CellAddress&, const CellAddress&) = default;
};

// Parses an A1 text: column letters (either case) followed by the row number.
// Throws WorkbookError for anything else or for a cell outside the sheet.
CellAddress ParseA1(std::string_view text);

}  // namespace platform::xls
