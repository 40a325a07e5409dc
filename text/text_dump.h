// The final 80 x 25 text screen as a terminal shows it: code page 437 turned into UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "text/text_screen.h"

namespace text {

// Appends the UTF-8 form of the character that code page 437 shows for byte.
void append_cp437(std::string& out, uint8_t byte);

// Exactly 25 lines, each with its trailing spaces removed.
std::string text_screen_plain(const TextScreen& screen);

// 25 lines with ANSI colours from the attributes (foreground, background, bright, blink); each
// line ends with the colours reset, and trailing blanks on black are left out.
std::string text_screen_ansi(const TextScreen& screen);

}  // namespace text
