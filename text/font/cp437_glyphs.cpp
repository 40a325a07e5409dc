#include "text/font/cp437_glyphs.h"

#include <cstring>

#include "text/cp437.h"

namespace font {

const uint8_t kStandInGlyph[kCp437GlyphHeight] = {0x00, 0x00, 0xFE, 0x82, 0x82, 0x82, 0x82, 0x82,
                                                  0x82, 0x82, 0x82, 0x82, 0xFE, 0x00, 0x00, 0x00};

namespace {

// Block elements are pure geometry: when the font lacks one, it is drawn exactly.
struct DrawnBlock {
  char32_t code;
  uint8_t even_rows, odd_rows;  // the dots of every even and every odd line
  int first_row, end_row;       // the lines it covers
};
constexpr DrawnBlock kDrawnBlocks[] = {
    {0x2580, 0xFF, 0xFF, 0, 8},   // upper half
    {0x2584, 0xFF, 0xFF, 8, 16},  // lower half
    {0x2588, 0xFF, 0xFF, 0, 16},  // full
    {0x258C, 0xF0, 0xF0, 0, 16},  // left half
    {0x2590, 0x0F, 0x0F, 0, 16},  // right half
    {0x2591, 0x22, 0x88, 0, 16},  // light shade
    {0x2592, 0x55, 0xAA, 0, 16},  // medium shade
    {0x2593, 0x77, 0xDD, 0, 16},  // dark shade
};

// Shapes that a font may hold under a neighbouring code point only.
struct Alternative {
  char32_t code, alternative;
};
constexpr Alternative kAlternatives[] = {
    {0x25BA, 0x25B6},  // black right-pointing pointer: triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer: triangle
};

bool find_glyph(const PsfFont& font, char32_t code, uint8_t rows[kCp437GlyphHeight]) {
  auto found = font.glyph_of_code.find(code);
  for (const Alternative& a : kAlternatives) {
    if (found == font.glyph_of_code.end() && a.code == code) {
      found = font.glyph_of_code.find(a.alternative);
    }
  }
  if (found != font.glyph_of_code.end()) {
    std::memcpy(rows, &font.glyphs[size_t(found->second) * kCp437GlyphHeight], kCp437GlyphHeight);
    return true;
  }
  for (const DrawnBlock& block : kDrawnBlocks) {
    if (block.code != code) continue;
    for (int y = 0; y < kCp437GlyphHeight; ++y) {
      const bool covered = y >= block.first_row && y < block.end_row;
      rows[y] = covered ? (y % 2 == 0 ? block.even_rows : block.odd_rows) : 0x00;
    }
    return true;
  }
  return false;
}

}  // namespace

bool extract_cp437(const PsfFont& font, Cp437Glyphs& out, std::string& error) {
  if (font.width != 8 || font.height != kCp437GlyphHeight) {
    error = "glyphs are " + std::to_string(font.width) + "x" + std::to_string(font.height) +
            ", text mode needs 8x16";
    return false;
  }
  out = Cp437Glyphs{};
  for (int code = 0; code < 256; ++code) {
    const char32_t unicode = text::kCp437ToUnicode[code];
    if (unicode == 0) continue;  // the blank character
    if (!find_glyph(font, unicode, out.rows[code])) {
      std::memcpy(out.rows[code], kStandInGlyph, kCp437GlyphHeight);
      out.stand_in[code] = true;
    }
  }
  return true;
}

}  // namespace font
