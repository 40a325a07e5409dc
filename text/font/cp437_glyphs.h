// The 256 code page 437 glyphs taken out of a Unicode-indexed 8 x 16 console font.
#pragma once

#include <cstdint>
#include <string>

#include "text/font/psf_font.h"

namespace font {

constexpr int kCp437GlyphHeight = 16;

struct Cp437Glyphs {
  uint8_t rows[256][kCp437GlyphHeight] = {};
  bool stand_in[256] = {};  // the font lacked the character: a box is shown instead
};

// The box that stands in for a character the font lacks: visible, and unlike any letter.
extern const uint8_t kStandInGlyph[kCp437GlyphHeight];

// Each code takes the font's glyph for its Unicode code point (or for a look-alike neighbour);
// block elements the font lacks are drawn; anything else missing gets the stand-in box.
// Fails (with a message) unless the font's glyphs are 8 dots wide and 16 lines high.
bool extract_cp437(const PsfFont& font, Cp437Glyphs& out, std::string& error);

}  // namespace font
