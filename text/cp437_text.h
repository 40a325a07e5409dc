// Text in code page 437, the PC's character set, as the content files write it: UTF-8, each
// character of the PC written as its usual Unicode form (text/cp437.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace text {

// Decodes the UTF-8 character at text[at] and moves at past it. False for a malformed sequence:
// a stray or missing continuation byte, an overlong form, a surrogate or a value past U+10FFFF.
bool next_code_point(const std::string& text, size_t& at, char32_t& code_point);

// The code page 437 byte that shows code_point, 01h to FFh; false when none does. Control
// characters (U+0000 to U+001F, U+007F) are not characters of the screen and have none.
bool cp437_byte_of(char32_t code_point, uint8_t& byte);

// "U+2022", as a message names a character.
std::string code_point_name(char32_t code_point);

}  // namespace text
