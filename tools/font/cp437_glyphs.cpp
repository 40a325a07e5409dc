/*
 * Builds the 256 text-mode glyphs from a PSF font, looking each code up by its Unicode character.
 * The size check comes before out is reset, so a refused font leaves out as it was. A character
 * that the font lacks gets a hollow box and a flag in stand_in, and the call still succeeds.
 */
#include "tools/font/cp437_glyphs.h"

#include <cstring>

#include "machine/cp437.h"

namespace font {

const uint8_t kStandInGlyph[kCp437GlyphHeight] = {0x00, 0x00, 0xFE, 0x82, 0x82, 0x82, 0x82, 0x82,
                                                  0x82, 0x82, 0x82, 0x82, 0xFE, 0x00, 0x00, 0x00};

bool extract_cp437(const PsfFont& font, Cp437Glyphs& out, std::string& error) {
  if (font.width != 8 || font.height != kCp437GlyphHeight) {
    error = "glyphs are " + std::to_string(font.width) + "x" + std::to_string(font.height) +
            ", text mode needs 8x16";
    return false;
  }
  out = Cp437Glyphs{};
  for (int code = 0; code < 256; ++code) {
    const char32_t unicode = machine::kCp437ToUnicode[code];
    if (unicode == 0) continue;  // the blank character
    const auto found = font.glyph_of_code.find(unicode);
    if (found == font.glyph_of_code.end()) {
      std::memcpy(out.rows[code], kStandInGlyph, kCp437GlyphHeight);
      out.stand_in[code] = true;
      continue;
    }
    // Glyphs lie 16 bytes apart, one byte a row: glyph 3 starts at byte 48.
    std::memcpy(out.rows[code], &font.glyphs[size_t(found->second) * kCp437GlyphHeight],
                kCp437GlyphHeight);
  }
  return true;
}

}  // namespace font
