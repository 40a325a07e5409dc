// The shipped show and the demo show, as the packer reads them from their directories.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scrollshow/scroll_text.h"
#include "scrollshow/show_image.h"
#include "host/content/scrollshow/scrollshow_content.h"
#include "host/content/scrollshow/tests/content_loading.h"

namespace {

using scrollshow_tools_test::load_dir;
using scrollshow_tools_test::text_of;

using scrollshow::ScriptOp;
using scrollshow::ShowImage;

// Gives each test its own image to read. Both expectations here are non-fatal, so the copy still
// runs after a failed load; clamping it to the smaller of the two sizes keeps it from reading past
// the end of bytes or writing more than kInitialisedBytes. With fewer bytes, the rest of the image
// stays as make_unique left it.
std::unique_ptr<ShowImage> load(const char* dir) {
  std::vector<uint8_t> bytes;
  content_tools::ContentFaults faults;
  EXPECT_TRUE(load_dir(dir, bytes, faults)) << text_of(faults);
  auto image = std::make_unique<ShowImage>();
  EXPECT_EQ(bytes.size(), scrollshow::kInitialisedBytes);
  std::memcpy(static_cast<void*>(image.get()), bytes.data(),
              std::min(bytes.size(), scrollshow::kInitialisedBytes));
  return image;
}

// Offset of pixel (x, y) in a picture stored row by row, 320 bytes a row: at(213, 17) is 17 * 320
// + 213 = 5653. The result fits 16 bits for every x in rows 0 to 203.
uint16_t at(int x, int y) {
  return static_cast<uint16_t>(y * 320 + x);
}

TEST(ShippedContent, DescriptionHoldsTheShippedValues) {
  const auto image = load(SCROLLSHOW_SHIPPED_CONTENT_DIR);
  const scrollshow::ShowDescription& d = image->description;
  EXPECT_EQ(d.startup_effect, 2);
  EXPECT_EQ(d.entry_effect, 2);
  EXPECT_EQ(d.exit_effect, 2);
  EXPECT_EQ(d.slide_in_step, 1);
  EXPECT_EQ(d.slide_out_step, 1);
  EXPECT_EQ(d.glyph_height, 10);
  EXPECT_EQ(d.glyph_width, 9);
  EXPECT_EQ(d.strip_offset, 19200);
  EXPECT_EQ(d.initial_speed, 1);
  EXPECT_EQ(d.end_screen_count, 4000);
  // ASSERT stops at the first wrong entry, so a shifted table gives one message with its index,
  // not hundreds.
  for (int i = 0; i < 160; ++i) {
    ASSERT_EQ(d.reveal_order[i], 0) << i;
    ASSERT_EQ(d.erase_order[i], 0) << i;
  }
  for (int i = 0; i < 4000; ++i) {
    // Bytes 0 to 265 are spaces, byte 266 is the 0xE7 at which commands_read stops, and bytes 267
    // to 3999 are zero.
    const uint8_t expected = i < 266 ? 0x20 : i == 266 ? 0xE7 : 0;
    ASSERT_EQ(d.script[i], expected) << "script byte " << i;
  }
  for (int i = 0; i < 50; ++i) {
    // Twenty-three pairs with the line feed before the carriage return (even index 0x0A, odd
    // 0x0D), then '$' in bytes 46 to 49.
    const uint8_t expected = i < 46 ? (i % 2 ? 0x0D : 0x0A) : '$';
    ASSERT_EQ(d.end_message[i], expected) << "end message byte " << i;
  }
  // The run-time state's starting values travel with the content.
  EXPECT_EQ(image->script_pos, -1);
  EXPECT_EQ(image->last_cycle, -1);
  EXPECT_EQ(image->darken_steps, 64);
  EXPECT_EQ(image->fade_in_steps, 64);
}

TEST(ShippedContent, GlyphTableHoldsTheShippedPositions) {
  const auto image = load(SCROLLSHOW_SHIPPED_CONTENT_DIR);
  uint16_t expected[256];
  // Bytes given no position below must be 0 in the table, which points them at the top-left cell;
  // PicturesKeepToTheirColours checks that this cell is blank.
  for (auto& e : expected) e = 0;
  expected[0x20] = at(213, 17);
  expected['!'] = at(9, 0);
  // These are '#' to the apostrophe, 0x23 to 0x27. The double quote, 0x22, is left at 0.
  const int punctuation_x[] = {24, 32, 40, 48, 56};
  for (int i = 0; i < 5; ++i) expected[0x23 + i] = at(punctuation_x[i], 0);
  // '(' to '/', 0x28 to 0x2F. Their spacing is uneven, from 6 to 10 pixels, so each x is listed.
  const int bracket_x[] = {64, 71, 78, 87, 97, 103, 112, 120};
  for (int i = 0; i < 8; ++i) expected[0x28 + i] = at(bracket_x[i], 0);
  for (int n = 0; n < 10; ++n) expected['0' + n] = at(128 + 8 * n, 0);
  expected[':'] = at(207, 0);
  expected[';'] = at(218, 0);
  expected['?'] = at(15, 0);
  for (int n = 0; n < 26; ++n) {
    // Letters stand 8 pixels apart, but B starts at 7 instead of 8 and F at 39 instead of 40. Both
    // cases of a letter share one glyph.
    const int x = n == 1 ? 7 : n == 5 ? 39 : 8 * n;
    expected['A' + n] = at(x, 10);
    expected['a' + n] = at(x, 10);
  }
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(image->description.glyph_table[b], expected[b]) << "byte " << b;
  }
}

TEST(ShippedContent, PicturesKeepToTheirColours) {
  const auto image = load(SCROLLSHOW_SHIPPED_CONTENT_DIR);
  EXPECT_EQ(image->picture.palette[0], 0);
  EXPECT_EQ(image->picture.palette[1], 0);
  EXPECT_EQ(image->picture.palette[2], 0);
  const std::set<uint8_t> glyph_colours = {0, 58, 60, 63, 69};
  std::set<uint8_t> used;
  for (uint8_t p : image->font_sheet.pixels) used.insert(p);
  // Comparing whole sets works both ways: a stray colour fails, and so does a listed colour that
  // no pixel uses.
  EXPECT_EQ(used, glyph_colours);
  // The two empty places of the table: the top-left cell and the space.
  for (uint16_t start : {at(0, 0), at(213, 17)}) {
    for (int r = 0; r < 10; ++r) {
      for (int c = 0; c < 9; ++c) {
        ASSERT_EQ(image->font_sheet.pixels[start + 320 * r + c], 0)
            << start << " " << r << " " << c;
      }
    }
  }
  // Every listed character has pixels in the columns that a glyph shows at speed 1.
  for (const char ch : std::string("!#$%&'()*+,-./0123456789:;?ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
    const uint16_t start = image->description.glyph_table[static_cast<uint8_t>(ch)];
    int drawn = 0;
    for (int r = 0; r < 10; ++r) {
      // Eight of the nine columns of glyph_width are counted, so pixels found only in the last
      // column do not make a character pass.
      for (int c = 0; c < 8; ++c) drawn += image->font_sheet.pixels[start + 320 * r + c] != 0;
    }
    // At least three coloured pixels. A character whose table entry fell back to 0 would count
    // none, because that cell is blank.
    EXPECT_GT(drawn, 2) << ch;
  }
}

TEST(ShippedContent, EndScreenHasItsBoxAndTextInPlace) {
  const auto image = load(SCROLLSHOW_SHIPPED_CONTENT_DIR);
  const uint8_t* cells = image->description.end_screen;
  const std::set<uint8_t> box = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
  for (int row = 0; row < 25; ++row) {
    bool text = false, line = false;
    for (int column = 0; column < 80; ++column) {
      // Each cell is two bytes, character then attribute: row 6, column 0 starts at byte 960.
      const uint8_t ch = cells[(row * 80 + column) * 2];
      const uint8_t attr = cells[(row * 80 + column) * 2 + 1];
      EXPECT_TRUE(attr == 0x07 || attr == 0x08 || attr == 0x0F) << row << " " << column;
      text = text || ch != ' ';
      line = line || box.count(ch);
    }
    // A row counts as text if one cell is not 0x20, so blank rows must hold real spaces; zero
    // bytes would count as text. Row 11 has text but no box character, so it lies below the box.
    EXPECT_EQ(text, row >= 6 && row <= 11) << "row " << row;
    EXPECT_EQ(line, row >= 6 && row <= 10) << "row " << row;
  }
}

// The script as the engine reads it from byte 0 to its OP_RESTART.
std::set<uint8_t> commands_read(const uint8_t* script) {
  std::set<uint8_t> seen;
  for (int pos = 0; pos < 4000;) {
    const uint8_t b = script[pos];
    if (b == 0xE7 || b == 0xF2 || b == 0xF3 || b == 0xFB || b == 0xFC) {
      seen.insert(b);
      // Commands after the first 0xE7 are not counted. A script without one is walked to byte
      // 4000.
      if (b == 0xE7) break;
      ++pos;
    } else if (b == 0xFA || b == 0xFD) {
      seen.insert(b);
      // Steps over the command and the three bytes after it, so that one of those with a value
      // such as 0xF2 is not taken for a command: 0xFA at 10 continues at 14.
      pos += 4;
    } else {
      ++pos;
    }
  }
  return seen;
}

TEST(DemoContent, UsesEveryCommandAndEffect) {
  const auto image = load(SCROLLSHOW_DEMO_CONTENT_DIR);
  const scrollshow::ShowDescription& d = image->description;
  const std::set<uint8_t> all = {0xE7, 0xF2, 0xF3, 0xFA, 0xFB, 0xFC, 0xFD};
  // Holds only if all seven commands come before the restart.
  EXPECT_EQ(commands_read(d.script), all);
  EXPECT_EQ(d.entry_effect, 3);
  EXPECT_EQ(d.exit_effect, 4);
  EXPECT_NE(d.slide_out_step, 1);
  const std::set<uint8_t> tiles(d.reveal_order, d.reveal_order + 160);
  EXPECT_EQ(tiles.size(), 160u);  // every tile, once each
}

}  // namespace
