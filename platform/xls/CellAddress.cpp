/*
 * Turns an A1 text into a row and column, and rejects it at the first character that breaks that
 * form or leaves the sheet.
 */
#include "platform/xls/CellAddress.h"

#include <string>

#include "platform/xls/Errors.h"

namespace platform::xls {

namespace {

[[noreturn]] void ThrowBadAddress(std::string_view text) {
  throw WorkbookError("Неверный адрес ячейки: \"" + std::string(text) + "\"");
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

CellAddress ParseA1(std::string_view text) {
  size_t i = 0;
  int32_t column = 0;
  // Letters are checked against the limit as they come, so a long run cannot overflow.
  for (; i < text.size() && IsLetter(text[i]); ++i) {
    // Clearing bit 0x20 upper-cases an ASCII letter. Columns count in base 26 from 1, so "IV"
    // gives 9 * 26 + 22 = 256 and "IW" gives 257, which throws.
    const char upper = static_cast<char>(text[i] & ~0x20);
    column = column * 26 + (upper - 'A' + 1);
    if (column > kMaxColumns) ThrowBadAddress(text);
  }
  if (column == 0) ThrowBadAddress(text);
  const size_t digitsStart = i;
  int32_t row = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // A leading zero is refused, so "A0" and "A01" both fail.
    if (i == digitsStart && text[i] == '0') ThrowBadAddress(text);
    row = row * 10 + (text[i] - '0');
    if (row > kMaxRows) ThrowBadAddress(text);
  }
  if (i == digitsStart || i != text.size()) ThrowBadAddress(text);
  return CellAddress{row, column};
}

}  // namespace platform::xls
