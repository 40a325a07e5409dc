// The text picture: 9 x 16 cells from B800h, attribute colours through the attribute
// controller's palette, the 9th column, blinking characters and the cursor.
#include <cstdint>

#include <gtest/gtest.h>

#include "emulator/devices/vga/tests/vga_rig.h"
#include "text/font/cp437_font.h"

namespace emulator::testing {
namespace {

// Checks the text picture dot by dot. A test sets mode 03h on a fresh rig, stores character and
// attribute bytes in text memory, lets frames finish and compares captured pixels with colours
// worked out from the expected palette or font. The first frame after the cells are stored is
// discarded, because its top scan line may already have been drawn from the old contents. The last
// test looks at memory, cost and cursor registers instead of pixels.
constexpr uint8_t kFullBlock = 0xDB;

// A cell is two bytes, character then attribute: row 2, column 3 starts at (2 * 80 + 3) * 2 = 326.
// Row and column are not range-checked.
void put_cell(VgaRig& rig, int row, int column, uint8_t code, uint8_t attribute) {
  // Storing through the pointer draws nothing by itself, so the lines the beam has passed must be
  // drawn first, with the old contents.
  rig.vga.catch_up();
  rig.vga.text_memory()[(row * 80 + column) * 2] = code;
  rig.vga.text_memory()[(row * 80 + column) * 2 + 1] = attribute;
}

// The 16 text colours as the mode set leaves them: the EGA colours that the attribute
// controller's palette picks (colour 6 is brown, 8-15 the bright ones).
constexpr uint8_t kTextColours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F},
};

// n indexes the table directly and must be 0-15.
uint32_t text_colour(int n) {
  return host_colour(kTextColours[n][0], kTextColours[n][1], kTextColours[n][2]);
}

TEST(VgaText, AttributesPickTheSixteenTextColours) {
  VgaRig rig;
  rig.set_mode(0x03);
  for (int n = 0; n < 16; ++n) put_cell(rig, 0, n, kFullBlock, static_cast<uint8_t>(n));
  // Only eight backgrounds are tried because attribute bit 7 selects blinking; n = 3 gives 3Fh,
  // white on cyan.
  for (int n = 0; n < 8; ++n) put_cell(rig, 1, n, ' ', static_cast<uint8_t>(n << 4 | 0x0F));
  rig.next_frame();
  const CapturedFrame& frame = rig.next_frame();
  ASSERT_TRUE(frame.text_mode);
  ASSERT_EQ(frame.width, 720);
  for (int n = 0; n < 16; ++n) {
    // Samples the middle of the cell, clear of the cursor that the mode set leaves on the last two
    // lines of cell 0.
    EXPECT_EQ(frame.at(n * 9 + 4, 8), text_colour(n)) << "foreground " << n;
  }
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(frame.at(n * 9 + 4, 16 + 8), text_colour(n)) << "background " << n;
  }
}

TEST(VgaText, CellDotsFollowTheGlyphAndTheNinthColumnRule) {
  // White on blue. Line-drawing characters C0h-DFh repeat their 8th column in the 9th; all
  // others show the background there.
  const uint8_t codes[] = {0xC0, 0xC4, 0xC5, 0xC9, 0xCD, 0xDA, 0xDB,
                           0xDC, 0xDE, 0xDF, 0xB1, 0xB2, 'M',  'A'};
  for (uint8_t code : codes) {
    VgaRig rig;
    rig.set_mode(0x03);
    put_cell(rig, 2, 3, code, 0x1F);
    rig.next_frame();
    const CapturedFrame& frame = rig.next_frame();
    const uint32_t fg = text_colour(15), bg = text_colour(1);
    bool eighth_column_used = false;
    for (int y = 0; y < 16; ++y) {
      const uint8_t dots = text::kCp437Font[code][y];
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(frame.at(27 + x, 32 + y), (dots & (0x80 >> x)) ? fg : bg)
            << "code " << int(code) << " dot " << x << " line " << y;
      }
      const bool repeats = code >= 0xC0 && code <= 0xDF && (dots & 0x01);
      EXPECT_EQ(frame.at(27 + 8, 32 + y), repeats ? fg : bg)
          << "code " << int(code) << " 9th dot, line " << y;
      eighth_column_used |= (dots & 0x01) != 0;
    }
    // A glyph with an empty 8th column would pass with or without the repeat, so every code but
    // the two letters must have a dot there.
    if (code != 'A' && code != 'M') {
      EXPECT_TRUE(eighth_column_used) << "code " << int(code) << " does not test the rule";
    }
  }
}

TEST(VgaText, BlinkingCharactersShowTheirForegroundForSixteenFramesThenTheBackground) {
  VgaRig rig;
  rig.set_mode(0x03);
  put_cell(rig, 0, 0, kFullBlock, 0x9E);  // blinking yellow on blue
  put_cell(rig, 0, 1, kFullBlock, 0x1E);  // the same without blinking
  rig.next_frame();
  // 64 frames span two full 32-frame blink periods; the phase comes from the frame's own number,
  // not from i.
  for (int i = 0; i < 64; ++i) {
    const CapturedFrame& frame = rig.next_frame();
    const bool shown = (frame.number / 16) % 2 == 0;
    ASSERT_EQ(frame.at(4, 8), shown ? text_colour(14) : text_colour(1)) << "frame " << frame.number;
    ASSERT_EQ(frame.at(9 + 4, 8), text_colour(14)) << "frame " << frame.number;
  }
}

TEST(VgaText, CursorIsABlinkingUnderlineOnTheCellsLastTwoLines) {
  VgaRig rig;
  rig.set_mode(0x03);
  rig.vga.set_cursor(3, 5);
  put_cell(rig, 3, 5, ' ', 0x1E);
  put_cell(rig, 3, 6, ' ', 0x1E);
  rig.next_frame();
  int frames_with_cursor = 0;
  for (int i = 0; i < 32; ++i) {
    const CapturedFrame& frame = rig.next_frame();
    const bool on = (frame.number / 8) % 2 == 0;
    frames_with_cursor += on;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 9; ++x) {
        const bool underline = on && y >= 14;
        ASSERT_EQ(frame.at(45 + x, 48 + y), underline ? text_colour(14) : text_colour(1))
            << "frame " << frame.number << " dot " << x << " line " << y;
        ASSERT_EQ(frame.at(54 + x, 48 + y), text_colour(1)) << "no cursor in the next cell";
      }
    }
  }
  // The cursor is on for 8 frames in 16, so any 32 consecutive frames show it 16 times.
  EXPECT_EQ(frames_with_cursor, 16);
}

TEST(VgaText, ModeSetClearsTheScreenAndPutsTheCursorHome) {
  VgaRig rig;
  for (int i = 0; i < 32 * 1024; ++i) rig.vga.text_memory()[i] = 0xAA;
  // Location 10 * 80 + 10 = 810 = 032Ah makes both cursor bytes non-zero, so the zeros read at the
  // end prove that each was reset.
  rig.vga.set_cursor(10, 10);
  const int64_t cost_ns = rig.vga.set_mode(0x03);
  EXPECT_EQ(cost_ns, 32 * 1024 * rig.timing.vram_write_ns_per_byte);
  for (int i = 0; i < 32 * 1024; i += 2) {
    ASSERT_EQ(rig.vga.text_memory()[i], ' ') << "byte " << i;
    ASSERT_EQ(rig.vga.text_memory()[i + 1], 0x07) << "byte " << i + 1;
  }
  EXPECT_EQ(rig.crtc_read(0x0E), 0);
  EXPECT_EQ(rig.crtc_read(0x0F), 0);
}

}  // namespace
}  // namespace emulator::testing
