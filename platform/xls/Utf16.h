#pragma once
// UTF-8 to UTF-16 conversion for the texts the workbook stores.
#include <string>
#include <string_view>

namespace platform::xls {

// Converts UTF-8 text to UTF-16 code units. Throws WorkbookError for bytes that
// are not well-formed UTF-8 (overlong forms, surrogates and values past U+10FFFF too).
std::u16string ToUtf16(std::string_view text);

}  // namespace platform::xls
