/*
 * Holds the workbook model in memory and carries out its edits. A Range keeps a pointer to its
 * sheet and a rectangle. Every format setter goes through Worksheet::ChangeFormats, which creates
 * a map entry for each cell of the rectangle and changes one property in it. Values are checked
 * and normalised once before any cell is touched, and merged areas decide which cells may hold a
 * value. SaveAs builds the whole BIFF8 stream first, wraps it in a compound file under the stream
 * name "Workbook", and only then hands the bytes to the file writer.
 */
#include "platform/xls/Workbook.h"

#include <algorithm>
#include <utility>

#include "platform/xls/Biff8Writer.h"
#include "platform/xls/CompoundFile.h"
#include "platform/xls/Errors.h"
#include "platform/xls/ReplaceFile.h"
#include "platform/xls/Utf16.h"

namespace platform::xls {

namespace {

// The longest text a cell of the format holds, in UTF-16 code units.
constexpr size_t kMaxTextLength = 32767;
constexpr size_t kMaxSheetNameLength = 31;
constexpr size_t kMaxFontNameLength = 255;

bool Overlap(const Area& a, const Area& b) {
  return a.First.Row <= b.Last.Row && b.First.Row <= a.Last.Row &&
         a.First.Column <= b.Last.Column && b.First.Column <= a.Last.Column;
}

bool OnSheet(CellAddress cell) {
  return cell.Row >= 1 && cell.Row <= kMaxRows && cell.Column >= 1 && cell.Column <= kMaxColumns;
}

// An empty text is stored as no value, and a text is checked once here so that saving
// cannot fail on it later.
CellValue Normalised(const CellValue& value) {
  // Only texts need checking; blanks, integers and floats pass through unchanged.
  const auto* text = std::get_if<std::string>(&value);
  if (text == nullptr) return value;
  if (text->empty()) return std::monostate{};
  // The limit is counted in UTF-16 units, as the format stores them. Invalid UTF-8 throws here as
  // well, from ToUtf16.
  if (ToUtf16(*text).size() > kMaxTextLength) {
    throw WorkbookError("Текст длиннее 32767 знаков не помещается в ячейку");
  }
  return value;
}

}  // namespace

// ---- Range ----

Range Range::Item(int32_t row, int32_t column) const {
  // The offsets count from 1 at the range's first cell. For a range starting at B2 (2,2),
  // Item(1,1) is B2 and Item(0,1) is B1, which lies outside the range but is accepted. Item(0,0)
  // on a range starting at A1 gives (0,0) and throws.
  const CellAddress cell{area_.First.Row + row - 1, area_.First.Column + column - 1};
  if (!OnSheet(cell)) {
    throw WorkbookError("Ячейка (" + std::to_string(row) + ", " + std::to_string(column) +
                        ") лежит за пределами листа");
  }
  return Range(*sheet_, Area{cell, cell});
}

void Range::Merge() const {
  if (area_.First == area_.Last) return;
  auto& merged = sheet_->merged_;
  // Merging the same area again is a no-op, so an area is never compared against itself in the
  // overlap check below.
  if (std::find(merged.begin(), merged.end(), area_) != merged.end()) return;
  for (const Area& other : merged) {
    if (Overlap(other, area_)) throw WorkbookError("Объединяемые области ячеек пересекаются");
  }
  merged.push_back(area_);
  // Only the first cell of a merged area shows a value.
  for (auto& [address, cell] : sheet_->cells_) {
    if (area_.Contains(address) && address != area_.First) cell.Value = std::monostate{};
  }
}

void Range::SetValue(const CellValue& value) const {
  // Normalising before the loops means a text that is too long throws before any cell has changed.
  const CellValue stored = Normalised(value);
  for (int32_t row = area_.First.Row; row <= area_.Last.Row; ++row) {
    for (int32_t column = area_.First.Column; column <= area_.Last.Column; ++column) {
      const CellAddress address{row, column};
      // operator[] creates the cell if it is missing, so even a blank value leaves an entry in
      // UsedCells.
      if (!sheet_->IsHiddenByMerge(address)) sheet_->cells_[address].Value = stored;
    }
  }
}

void Range::SetHorizontalAlignment(HorizontalAlignment alignment) const {
  sheet_->ChangeFormats(area_, [&](CellFormat& f, CellAddress) { f.Horizontal = alignment; });
}

void Range::SetVerticalAlignment(VerticalAlignment alignment) const {
  sheet_->ChangeFormats(area_, [&](CellFormat& f, CellAddress) { f.Vertical = alignment; });
}

void Range::SetFontName(std::string_view name) const {
  if (name.empty() || ToUtf16(name).size() > kMaxFontNameLength) {
    throw WorkbookError("Недопустимое имя шрифта \"" + std::string(name) + "\"");
  }
  sheet_->ChangeFormats(area_, [&](CellFormat& f, CellAddress) { f.FontName = name; });
}

void Range::SetBold(bool bold) const {
  sheet_->ChangeFormats(area_, [&](CellFormat& f, CellAddress) { f.Bold = bold; });
}

void Range::SetItalic(bool italic) const {
  sheet_->ChangeFormats(area_, [&](CellFormat& f, CellAddress) { f.Italic = italic; });
}

void Range::SetFillColour(Rgb colour) const {
  // The nearest palette index is found once for the whole range rather than once per cell.
  const uint8_t index = NearestPaletteIndex(colour);
  sheet_->ChangeFormats(area_, [&](CellFormat& f, CellAddress) { f.FillColourIndex = index; });
}

void Range::SetBorders(BorderSides sides, LineStyle style) const {
  // A copy of the area is captured, so the lambda compares every cell with fixed edges.
  const Area a = area_;
  sheet_->ChangeFormats(a, [&](CellFormat& f, CellAddress c) {
    switch (sides) {
      case BorderSides::Bottom:
        // Only the last row gets a bottom line; the other rows keep what they had.
        if (c.Row == a.Last.Row) f.Bottom = style;
        break;
      case BorderSides::Outline:
        if (c.Row == a.First.Row) f.Top = style;
        if (c.Row == a.Last.Row) f.Bottom = style;
        if (c.Column == a.First.Column) f.Left = style;
        if (c.Column == a.Last.Column) f.Right = style;
        break;
      case BorderSides::Inside:
        // Both cells along an inner line carry it, as the line belongs to either.
        if (c.Row != a.First.Row) f.Top = style;
        if (c.Row != a.Last.Row) f.Bottom = style;
        if (c.Column != a.First.Column) f.Left = style;
        if (c.Column != a.Last.Column) f.Right = style;
        break;
    }
  });
}

// ---- Worksheet ----

void Worksheet::SetName(std::string name) {
  const std::u16string wide = ToUtf16(name);
  // The length is counted in UTF-16 units, so 31 Cyrillic letters (62 bytes of UTF-8) are
  // accepted. Malformed UTF-8 already throws inside ToUtf16.
  const bool badLength = wide.empty() || wide.size() > kMaxSheetNameLength;
  if (badLength || name.find_first_of(":\\/?*[]") != std::string::npos) {
    throw WorkbookError("Недопустимое имя листа \"" + name + "\"");
  }
  name_ = std::move(name);
}

Range Worksheet::GetRange(std::string_view first, std::string_view last) {
  const CellAddress a = ParseA1(first);
  const CellAddress b = ParseA1(last);
  // The corners may come in either order: "C3" and "A1" give rows 1 to 3 and columns 1 to 3.
  return Range(*this, Area{{std::min(a.Row, b.Row), std::min(a.Column, b.Column)},
                           {std::max(a.Row, b.Row), std::max(a.Column, b.Column)}});
}

Range Worksheet::Cells() {
  // ChangeFormats on this range visits and creates an entry for every cell of the sheet.
  return Range(*this, Area{{1, 1}, {kMaxRows, kMaxColumns}});
}

const Cell* Worksheet::Find(CellAddress address) const {
  const auto it = cells_.find(address);
  return it == cells_.end() ? nullptr : &it->second;
}

bool Worksheet::IsHiddenByMerge(CellAddress cell) const {
  return std::any_of(merged_.begin(), merged_.end(),
                     [&](const Area& area) { return area.Contains(cell) && cell != area.First; });
}

template <typename Change>
void Worksheet::ChangeFormats(const Area& area, Change change) {
  for (int32_t row = area.First.Row; row <= area.Last.Row; ++row) {
    for (int32_t column = area.First.Column; column <= area.Last.Column; ++column) {
      const CellAddress address{row, column};
      change(cells_[address].Format, address);
    }
  }
}

// ---- Workbook ----

Worksheet& Workbook::AddSheet() {
  // The number is taken before the append, so the first sheet is "Sheet1". A deque keeps
  // references to earlier sheets valid when a new one is added.
  return sheets_.emplace_back("Sheet" + std::to_string(sheets_.size() + 1));
}

Worksheet& Workbook::Sheet(int32_t number) {
  // The non-const overload delegates to the const one, so the range check lives in one place.
  return const_cast<Worksheet&>(std::as_const(*this).Sheet(number));
}

const Worksheet& Workbook::Sheet(int32_t number) const {
  if (number < 1 || number > SheetCount()) {
    throw WorkbookError("В книге нет листа номер " + std::to_string(number));
  }
  return sheets_[static_cast<size_t>(number - 1)];
}

void Workbook::SaveAs(const std::string& fileName) const {
  // The stream is built completely before the file is touched, so a failure while building it
  // leaves any existing file as it was.
  const std::vector<uint8_t> stream = WriteBiff8Stream(*this);
  WriteFileReplacing(fileName, BuildCompoundFile("Workbook", stream));
}

}  // namespace platform::xls
