// The build-time font converter: PSF parsing with its Unicode table, and the code page 437
// glyphs it takes out, from small fonts made here and from the configured console font.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/cp437.h"
#include "text/font/cp437_glyphs.h"
#include "text/font/psf_font.h"

namespace font {
namespace {

constexpr int kHeight = 16;

// Glyph n of the small fonts: every line holds n + 1, so glyphs are told apart.
uint8_t small_glyph_line(int glyph) {
  return static_cast<uint8_t>(glyph + 1);
}

// Four glyphs: 'A'; U+2500 and, after the sequence mark, A + combining acute (not a single
// code point); U+263A and U+00E9; U+25B6.
const std::vector<std::vector<char32_t>> kSmallTable = {
    {U'A'}, {0x2500, 0xFFFE, U'A', 0x0301}, {0x263A, 0x00E9}, {0x25B6}};

void append_utf8(std::vector<uint8_t>& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<uint8_t>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<uint8_t>(0xC0 | c >> 6));
    out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<uint8_t>(0xE0 | c >> 12));
    out.push_back(static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  }
}

void append_le32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> small_psf2(int height = kHeight) {
  std::vector<uint8_t> b = {0x72, 0xB5, 0x4A, 0x86};
  append_le32(b, 0);       // version
  append_le32(b, 32);      // header size
  append_le32(b, 1);       // flags: Unicode table
  append_le32(b, 4);       // glyphs
  append_le32(b, height);  // bytes per glyph
  append_le32(b, height);
  append_le32(b, 8);
  for (int g = 0; g < 4; ++g) b.insert(b.end(), height, small_glyph_line(g));
  for (const auto& entry : kSmallTable) {
    for (char32_t c : entry) {
      if (c == 0xFFFE) {
        b.push_back(0xFE);
      } else {
        append_utf8(b, c);
      }
    }
    b.push_back(0xFF);
  }
  return b;
}

std::vector<uint8_t> small_psf1() {
  std::vector<uint8_t> b = {0x36, 0x04, 0x02, kHeight};  // 256 glyphs with a Unicode table
  for (int g = 0; g < 256; ++g) b.insert(b.end(), kHeight, small_glyph_line(g < 4 ? g : 99));
  for (int g = 0; g < 256; ++g) {
    if (g < 4) {
      for (char32_t c : kSmallTable[g]) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
      }
    }
    b.push_back(0xFF);
    b.push_back(0xFF);
  }
  return b;
}

TEST(Cp437Table, MapsTheCodesToDistinctCodePoints) {
  std::set<char32_t> seen(std::begin(text::kCp437ToUnicode), std::end(text::kCp437ToUnicode));
  EXPECT_EQ(seen.size(), 256u);
  for (int c = 0x20; c < 0x7F; ++c) EXPECT_EQ(text::kCp437ToUnicode[c], char32_t(c));
  EXPECT_EQ(text::kCp437ToUnicode[0xB3], 0x2502u);  // box drawings light vertical
  EXPECT_EQ(text::kCp437ToUnicode[0xDB], 0x2588u);  // full block
  EXPECT_EQ(text::kCp437ToUnicode[0xE1], 0x00DFu);  // sharp s, standing for beta
}

TEST(PsfFont, BothVersionsMapSingleCodePointsToTheirGlyphs) {
  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {{"PSF2", small_psf2()}, {"PSF1", small_psf1()}};
  for (const Case& c : cases) {
    PsfFont psf;
    std::string error;
    ASSERT_TRUE(parse_psf(c.bytes, psf, error)) << c.what << ": " << error;
    EXPECT_EQ(psf.width, 8) << c.what;
    EXPECT_EQ(psf.height, kHeight) << c.what;
    EXPECT_EQ(psf.glyph_of_code.at(U'A'), 0) << c.what;
    EXPECT_EQ(psf.glyph_of_code.at(0x2500), 1) << c.what;
    EXPECT_EQ(psf.glyph_of_code.at(0x00E9), 2) << c.what;
    EXPECT_EQ(psf.glyph_of_code.count(0x0301), 0u) << c.what << ": a sequence is not a glyph";
    EXPECT_EQ(psf.glyphs[3 * kHeight + 5], small_glyph_line(3)) << c.what;
  }
}

TEST(PsfFont, RejectsWhatItCannotRead) {
  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> truncated = small_psf2();
  truncated.resize(32 + 20);
  std::vector<uint8_t> no_table = small_psf2();
  no_table[12] = 0;
  std::vector<uint8_t> open_table = small_psf2();
  open_table.pop_back();  // the last glyph's entry never ends
  const Case cases[] = {{"not a font", {'h', 'e', 'l', 'l', 'o'}},
                        {"ends in the glyphs", truncated},
                        {"no Unicode table", no_table},
                        {"unterminated table", open_table}};
  for (const Case& c : cases) {
    PsfFont psf;
    std::string error;
    EXPECT_FALSE(parse_psf(c.bytes, psf, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(Cp437Glyphs, TakesGlyphsByCodePointWithLookAlikesDrawnBlocksAndStandIns) {
  PsfFont psf;
  std::string error;
  ASSERT_TRUE(parse_psf(small_psf2(), psf, error)) << error;
  Cp437Glyphs glyphs;
  ASSERT_TRUE(extract_cp437(psf, glyphs, error)) << error;
  struct Case {
    uint8_t code;
    int glyph;  // -1: no glyph of the font
    bool stand_in;
  };
  const Case cases[] = {{'A', 0, false},  {0xC4, 1, false}, {0x01, 2, false}, {0x82, 2, false},
                        {0x10, 3, false}, {'B', -1, true},  {0x00, -1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(glyphs.stand_in[c.code], c.stand_in) << "code " << int(c.code);
    if (c.glyph >= 0) {
      EXPECT_EQ(glyphs.rows[c.code][7], small_glyph_line(c.glyph)) << "code " << int(c.code);
    }
  }
  EXPECT_EQ(std::memcmp(glyphs.rows['B'], kStandInGlyph, kCp437GlyphHeight), 0);
  const uint8_t blank[kCp437GlyphHeight] = {};
  EXPECT_EQ(std::memcmp(glyphs.rows[0], blank, kCp437GlyphHeight), 0) << "code 0 is blank";
  // Upper half block (DFh), which the small font lacks: drawn, lines 0-7 full.
  EXPECT_FALSE(glyphs.stand_in[0xDF]);
  for (int y = 0; y < kCp437GlyphHeight; ++y) {
    EXPECT_EQ(glyphs.rows[0xDF][y], y < 8 ? 0xFF : 0x00) << "line " << y;
  }
}

TEST(Cp437Glyphs, OnlyEightBySixteenFontsWillDo) {
  PsfFont psf;
  std::string error;
  ASSERT_TRUE(parse_psf(small_psf2(14), psf, error)) << error;
  Cp437Glyphs glyphs;
  EXPECT_FALSE(extract_cp437(psf, glyphs, error));
  EXPECT_NE(error.find("8x16"), std::string::npos) << error;
}

TEST(Cp437Glyphs, TheConsoleFontCoversAll256Codes) {
  std::vector<uint8_t> bytes;
  PsfFont psf;
  Cp437Glyphs glyphs;
  std::string error;
  ASSERT_TRUE(read_font_file(TEXT_FONT_FILE, bytes, error)) << error;
  ASSERT_TRUE(parse_psf(bytes, psf, error)) << error;
  ASSERT_TRUE(extract_cp437(psf, glyphs, error)) << error;
  int stand_ins = 0;
  for (int code = 0; code < 256; ++code) {
    bool has_dots = false;
    for (uint8_t row : glyphs.rows[code]) has_dots |= row != 0;
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(has_dots, !blank) << "code " << code;
    stand_ins += glyphs.stand_in[code];
  }
  // Letters, digits, punctuation, accented letters, Greek and all the line drawing come from
  // the font (or, for block elements, are drawn); at most a few symbols need the box.
  for (int code = 0x20; code < 0x100; ++code) {
    EXPECT_FALSE(glyphs.stand_in[code]) << "code " << code;
  }
  EXPECT_LE(stand_ins, 16);
}

}  // namespace
}  // namespace font
