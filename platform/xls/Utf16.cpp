/*
 * Converts UTF-8 text to UTF-16 by decoding one code point at a time and splitting those above
 * U+FFFF into surrogate pairs. Any malformed sequence throws WorkbookError, so a caller never gets
 * a partial result.
 */
#include "platform/xls/Utf16.h"

#include <cstdint>

#include "platform/xls/Errors.h"

namespace platform::xls {

namespace {

[[noreturn]] void ThrowMalformed() {
  throw WorkbookError("Текст не в кодировке UTF-8");
}

// Decodes the code point that starts at text[i] and advances i past it.
char32_t DecodeOne(std::string_view text, size_t& i) {
  const auto lead = static_cast<uint8_t>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  // The lead byte's high bits give the count of continuation bytes (one to three), and its low
  // bits start the value.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07, minimum = 0x10000;
  } else {
    ThrowMalformed();
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size()) ThrowMalformed();
    const auto next = static_cast<uint8_t>(text[i++]);
    if ((next & 0xC0) != 0x80) ThrowMalformed();
    value = (value << 6) | (next & 0x3F);
  }
  // Rejects overlong forms, such as C0 80 decoding to 0 (below 0x80), as well as surrogates and
  // values past U+10FFFF.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ThrowMalformed();
  }
  return value;
}

}  // namespace

std::u16string ToUtf16(std::string_view text) {
  std::u16string result;
  // Each UTF-8 sequence yields no more UTF-16 units than it has bytes (four bytes give two units),
  // so this reserve is always enough.
  result.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t c = DecodeOne(text, i);
    if (c < 0x10000) {
      result.push_back(static_cast<char16_t>(c));
    } else {
      // Example: U+1F600 gives v = 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and the low
      // unit is 0xDC00 + 0x200 = 0xDE00.
      const char32_t v = c - 0x10000;
      result.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      result.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return result;
}

}  // namespace platform::xls
