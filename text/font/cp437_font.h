// The text-mode font: 256 code page 437 glyphs of 8 x 16 dots, top line first, bit 7 the
// leftmost dot. Generated at build time from a free console font (cp437_font_gen).
#pragma once

#include <cstdint>

namespace text {

constexpr int kGlyphHeight = 16;

extern const uint8_t kCp437Font[256][kGlyphHeight];
// Codes the console font had no glyph for; they show a stand-in box.
extern const bool kCp437FontStandIn[256];

}  // namespace text
