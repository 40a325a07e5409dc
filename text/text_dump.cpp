/*
 * Turns the screen's character and attribute bytes into UTF-8 lines. Both dumps go row by row,
 * first finding where the visible part ends and then sending each character before that through
 * append_cp437. The ANSI dump also writes a colour sequence wherever the attribute changes.
 */
#include "text/text_dump.h"

#include "text/cp437.h"

namespace text {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// FFh, the no-break space, does not count as blank, so it survives at the end of a line.
bool is_blank(uint8_t character) {
  return character == 0x00 || character == 0x20;
}

uint8_t character_at(const TextScreen& screen, int row, int column) {
  return screen.cells[(row * kColumns + column) * 2];
}

uint8_t attribute_at(const TextScreen& screen, int row, int column) {
  return screen.cells[(row * kColumns + column) * 2 + 1];
}

// The VGA's colour bits are blue, green, red from bit 0; ANSI numbers them red, green, blue.
int ansi_colour(int vga_colour) {
  // Bits 0 and 2 trade places and green stays: blue 1 becomes 4, and 6 (red and green) becomes 3.
  return ((vga_colour & 1) << 2) | (vga_colour & 2) | ((vga_colour & 4) >> 2);
}

void append_sgr(std::string& out, uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  // The leading 0 clears what the previous attribute set; without it blinking would carry over to
  // cells that do not blink.
  out += "\x1b[0;";
  if (attribute & 0x80) out += "5;";
  out += std::to_string((foreground & 8 ? 90 : 30) + ansi_colour(foreground & 7));
  out += ';';
  out += std::to_string(40 + ansi_colour(background));
  out += 'm';
}

}  // namespace

void append_cp437(std::string& out, uint8_t byte) {
  // Code 0 is the blank character: a terminal shows it as a space.
  const char32_t code = byte == 0 ? U' ' : kCp437ToUnicode[byte];
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // Three bytes are the longest form needed, as the code page's characters all lie below 10000h:
    // 2588h becomes E2 96 88.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string text_screen_plain(const TextScreen& screen) {
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    int end = kColumns;
    while (end > 0 && is_blank(character_at(screen, row, end - 1))) --end;
    for (int column = 0; column < end; ++column)
      append_cp437(out, character_at(screen, row, column));
    out += '\n';
  }
  return out;
}

std::string text_screen_ansi(const TextScreen& screen) {
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    // A blank on a coloured background is visible; only blanks on black may go.
    int end = kColumns;
    // The mask takes the background bits alone, so a blinking blank on black is trimmed too.
    while (end > 0 && is_blank(character_at(screen, row, end - 1)) &&
           (attribute_at(screen, row, end - 1) & 0x70) == 0) {
      --end;
    }
    // No attribute byte equals -1, so the first cell of each line writes its colours, which the
    // reset before it requires.
    int current = -1;
    for (int column = 0; column < end; ++column) {
      const uint8_t attribute = attribute_at(screen, row, column);
      if (attribute != current) {
        append_sgr(out, attribute);
        current = attribute;
      }
      append_cp437(out, character_at(screen, row, column));
    }
    if (current >= 0) out += "\x1b[0m";
    out += '\n';
  }
  return out;
}

}  // namespace text
