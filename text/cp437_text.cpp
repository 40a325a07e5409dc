/*
 * Decodes UTF-8 one character at a time and finds a code point's byte by searching the code page
 * table. No state is kept between calls; the caller carries the position in at.
 */
#include "text/cp437_text.h"

#include <cstdio>

#include "text/cp437.h"

namespace text {

// Needs at < text.size(). On failure at stays put, but code_point may already hold a partial
// value.
bool next_code_point(const std::string& text, size_t& at, char32_t& code_point) {
  const auto lead = static_cast<uint8_t>(text[at]);
  int extra = 0;
  char32_t smallest = 0;  // below this the sequence is an overlong form
  if (lead < 0x80) {
    code_point = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    code_point = lead & 0x1F, extra = 1, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    code_point = lead & 0x0F, extra = 2, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    code_point = lead & 0x07, extra = 3, smallest = 0x10000;
  } else {
    return false;
  }
  size_t i = at + 1;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) return false;
    code_point = code_point << 6 | (static_cast<uint8_t>(text[i]) & 0x3F);
  }
  // C0 A0 decodes to 20h, below smallest (80h), so it is refused.
  if (code_point < smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return false;
  }
  at = i;
  return true;
}

// The search starts at 1, so byte 0 is never returned; byte is written only on a match.
bool cp437_byte_of(char32_t code_point, uint8_t& byte) {
  for (int b = 1; b < 256; ++b) {
    if (text::kCp437ToUnicode[b] == code_point) {
      byte = static_cast<uint8_t>(b);
      return true;
    }
  }
  return false;
}

std::string code_point_name(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

}  // namespace text
