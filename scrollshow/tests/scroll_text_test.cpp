// The scroll-text engine: when glyphs are fetched, where they stand in the strip, what the
// script's commands do within one fetch, and the engine's bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/block.h"
#include "scrollshow/scroll_text.h"
#include "scrollshow/show_image.h"
#include "scrollshow/tests/show_pc.h"

namespace scrollshow_test {
namespace {

using scrollshow::ShowImage;

constexpr uint8_t kRestart = 0xE7;
constexpr uint8_t kFaster = 0xF2;
constexpr uint8_t kSlower = 0xF3;
constexpr int kRow = 329;  // 320 + glyph_width

// Glyph k ("A" + k) stands at (20 k, 0) on the sheet. Its pixels name the glyph, the column and
// whether the row is the last, so that every column found in the strip can be traced back.
uint8_t glyph_pixel(int k, int row, int column) {
  if (row != 0 && row != 9) return static_cast<uint8_t>(220 + row);
  return static_cast<uint8_t>(1 + 40 * k + (row == 9 ? 20 : 0) + column);
}

std::unique_ptr<ShowImage> lettered_show(uint16_t speed, const std::vector<uint8_t>& script) {
  auto image = basic_show();
  for (int k = 0; k < 5; ++k) {
    image->description.glyph_table['A' + k] = static_cast<uint16_t>(20 * k);
    for (int r = 0; r < 10; ++r) {
      for (int c = 0; c < 9; ++c)
        image->font_sheet.pixels[320 * r + 20 * k + c] = glyph_pixel(k, r, c);
    }
  }
  image->description.initial_speed = speed;
  set_script(*image, script);
  image->speed = speed;
  image->column_count = 9;  // as the show sequence sets it before the first frame
  return image;
}

const std::vector<uint8_t> kLetters = {'A', 'B', 'C', 'D', 'E', 'A', 'B', 'C', 'D', 'E',     'A',
                                       'B', 'C', 'D', 'E', 'A', 'B', 'C', 'D', 'E', kRestart};

TEST(AdvanceStrip, FetchesWhenTheColumnsReachOneLessThanTheWidth) {
  const struct {
    uint16_t speed;
    std::vector<int> fetch_frames;
  } cases[] = {
      {1, {1, 9, 17}},
      {2, {1, 5, 9, 13, 17}},
      {5, {1, 3, 5, 7, 9, 11, 13, 15, 17}},
      {8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
  };
  for (const auto& c : cases) {
    ShowPc pc(*lettered_show(c.speed, kLetters));
    std::vector<int> fetches;
    for (int frame = 1; frame <= 18; ++frame) {
      const int16_t before = pc.image().script_pos;
      pc.run(scrollshow::advance_strip);
      if (pc.image().script_pos != before) fetches.push_back(frame);
    }
    EXPECT_EQ(fetches, c.fetch_frames) << "speed " << c.speed;
  }
}

// The column of the visible part where glyph k's column c stands, or -1.
int column_of(const ShowImage& image, int row, int k, int c) {
  const uint8_t want = glyph_pixel(k, row, c);
  for (int x = 0; x < 320; ++x) {
    if (image.scroll_buffer[row * kRow + x] == want) return x;
  }
  return -1;
}

TEST(AdvanceStrip, AtSpeedOneGlyphsStandEightColumnsApartAndHideTheirNinth) {
  ShowPc pc(*lettered_show(1, kLetters));
  for (int frame = 1; frame <= 17; ++frame) pc.run(scrollshow::advance_strip);
  const ShowImage& image = pc.image();
  // A was appended in frame 1 and shifted 17 times, B in frame 9, C in frame 17.
  EXPECT_EQ(column_of(image, 0, 0, 0), 303);
  EXPECT_EQ(column_of(image, 0, 1, 0), 311);
  EXPECT_EQ(column_of(image, 0, 2, 0), 319);
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(image.scroll_buffer[303 + c], glyph_pixel(0, 0, c)) << c;
    EXPECT_EQ(image.scroll_buffer[311 + c], glyph_pixel(1, 0, c)) << c;
  }
  // The ninth column of A and B was written over by the glyph after them.
  EXPECT_EQ(column_of(image, 0, 0, 8), -1);
  EXPECT_EQ(column_of(image, 0, 1, 8), -1);
}

TEST(AdvanceStrip, AtSpeedFiveGlyphsStandTenColumnsApartWithACarriedColumn) {
  ShowPc pc(*lettered_show(5, kLetters));
  for (int frame = 1; frame <= 5; ++frame) pc.run(scrollshow::advance_strip);
  const ShowImage& image = pc.image();
  EXPECT_EQ(column_of(image, 0, 0, 0), 295);
  EXPECT_EQ(column_of(image, 0, 1, 0), 305);
  EXPECT_EQ(column_of(image, 0, 2, 0), 315);
  for (int c = 0; c < 9; ++c) EXPECT_EQ(image.scroll_buffer[295 + c], glyph_pixel(0, 0, c)) << c;
  // Between A and B: in the last row a copy of a column of A, kept at the end of the block.
  const uint8_t gap_last_row = image.scroll_buffer[9 * kRow + 304];
  EXPECT_EQ(gap_last_row, glyph_pixel(0, 9, 4));
  // In the first row what left the screen at the left edge of the row below: still colour 0.
  EXPECT_EQ(image.scroll_buffer[304], 0);
}

TEST(AdvanceStrip, AtSpeedZeroTheScriptAdvancesAndOnlyTheLastGlyphEnters) {
  ShowPc pc(*lettered_show(0, {'A', 'B', 'C', kFaster, 'D', 'E', kRestart}));
  for (int frame = 1; frame <= 3; ++frame) {
    pc.run(scrollshow::advance_strip);
    EXPECT_EQ(pc.image().script_pos, frame - 1);
    EXPECT_EQ(pc.image().column_count, 0);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pc.image().scroll_buffer[x], 0) << frame << " " << x;
    // The glyph of this frame lies in the append area, over the one before.
    EXPECT_EQ(pc.image().scroll_buffer[320], glyph_pixel(frame - 1, 0, 0));
  }
  pc.run(scrollshow::advance_strip);  // {faster} and D in one fetch: D moves in at once
  EXPECT_EQ(pc.image().speed, 1);
  EXPECT_EQ(column_of(pc.image(), 0, 3, 0), 319);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(column_of(pc.image(), 0, k, 0), -1) << k;
}

TEST(AdvanceStrip, CommandsBeforeAGlyphActInTheSameFrame) {
  ShowPc pc(*lettered_show(1, {kFaster, kFaster, 'A', kFaster, kRestart, 'B'}));
  pc.run(scrollshow::advance_strip);
  EXPECT_EQ(pc.image().speed, 3);
  EXPECT_EQ(column_of(pc.image(), 0, 0, 0), 317);  // shifted by the raised speed already
  EXPECT_EQ(pc.image().column_count, 3);
  // Second fetch in frame 4 (column_count 3, 6, 9): {faster}, {restart} and on at byte 0,
  // whose two {faster} come before the glyph A again, all in that one fetch.
  for (int frame = 2; frame <= 4; ++frame) pc.run(scrollshow::advance_strip);
  EXPECT_EQ(pc.image().script_pos, 2);
  EXPECT_EQ(pc.image().speed, 6);
}

TEST(AdvanceStrip, EveryByteButTheSevenCommandsIsAGlyph) {
  auto show = lettered_show(1, {});
  for (auto& entry : show->description.glyph_table) entry = 0;  // every byte draws glyph A
  ShowPc pc(*show);
  for (int b = 0; b < 256; ++b) {
    ShowImage& image = pc.image();
    std::memset(image.description.script, kRestart, 16);
    image.description.script[0] = static_cast<uint8_t>(b);
    std::memset(image.scroll_buffer, 0, sizeof image.scroll_buffer);
    image.script_pos = -1;
    image.column_count = 9;
    image.speed = 1;
    image.last_cycle = -1;
    pc.run(scrollshow::advance_strip);
    const bool command = b == 0xE7 || b == 0xF2 || b == 0xF3 || (b >= 0xFA && b <= 0xFD);
    // Followed by nothing but OP_RESTART, a command meets no glyph: the fetch gives up.
    EXPECT_EQ(pc.image().scroll_buffer[319] == glyph_pixel(0, 0, 0), !command) << "byte " << b;
  }
}

TEST(AdvanceStrip, AScriptWithoutRestartGoesOnAtItsStart) {
  auto show = lettered_show(0, {});
  std::memset(show->description.script, 'A', sizeof show->description.script);
  ShowPc pc(*show);
  pc.run([] {
    for (int i = 0; i < 4000; ++i) scrollshow::advance_strip();
  });
  EXPECT_EQ(pc.image().script_pos, 3999);
  pc.run(scrollshow::advance_strip);
  EXPECT_EQ(pc.image().script_pos, 0);
}

// Fills the work areas around the ScrollBuffer with a pattern, to see that nothing writes there.
void mark_neighbours(ShowImage& image) {
  for (auto& row : image.cycle_table) row.countdown = 0xA5A5;
  std::memset(image.fade_palette, 0x5A, sizeof image.fade_palette);
}

void expect_neighbours_kept(const ShowImage& image) {
  EXPECT_EQ(image.cycle_table[19].countdown, 0xA5A5);
  for (uint8_t b : image.fade_palette) ASSERT_EQ(b, 0x5A);
}

TEST(AdvanceStrip, AFetchThatMeetsNoGlyphEnds) {
  auto show = lettered_show(1, {kFaster, kRestart});
  mark_neighbours(*show);
  ShowPc pc(*show);
  pc.run(scrollshow::advance_strip);
  // 4000 command reads without a glyph: half of them {faster}; nothing was appended.
  EXPECT_EQ(pc.image().speed, 2001);
  for (int i = 0; i < scrollshow::kScrollBufferBytes; ++i)
    ASSERT_EQ(pc.image().scroll_buffer[i], 0);
  expect_neighbours_kept(pc.image());
}

TEST(AdvanceStrip, ASpeedOfTheWholeStripOrMoreMovesNothing) {
  for (const uint16_t speed : {uint16_t{3290}, uint16_t{65535}}) {
    auto show = lettered_show(speed, kLetters);
    show->column_count = 0;
    for (int i = 0; i < 3290; ++i) show->scroll_buffer[i] = static_cast<uint8_t>(i % 251 + 1);
    mark_neighbours(*show);
    ShowPc pc(*show);
    pc.run(scrollshow::advance_strip);
    for (int i = 0; i < 3290; ++i) ASSERT_EQ(pc.image().scroll_buffer[i], i % 251 + 1) << speed;
    EXPECT_EQ(pc.image().column_count, speed & 0xFF);
    expect_neighbours_kept(pc.image());
  }
}

TEST(AdvanceStrip, GlyphsTooTallForTheBufferUseTheRowsThatFit) {
  auto show = lettered_show(1, kLetters);
  show->description.glyph_height = 60;  // 60 x 329 bytes; 56 rows fit into 18,500
  for (int r = 0; r < 60; ++r) show->font_sheet.pixels[320 * r] = static_cast<uint8_t>(r + 1);
  mark_neighbours(*show);
  ShowPc pc(*show);
  pc.run(scrollshow::advance_strip);
  for (int r = 0; r < 56; ++r) EXPECT_EQ(pc.image().scroll_buffer[r * kRow + 319], r + 1) << r;
  expect_neighbours_kept(pc.image());
}

TEST(AdvanceStrip, AGlyphReachingPastTheSheetIsFilledWithColourZero) {
  auto show = lettered_show(1, kLetters);
  show->description.glyph_table['A'] = 63995;
  for (int i = 63990; i < 64000; ++i) show->font_sheet.pixels[i] = 77;
  ShowPc pc(*show);
  pc.run(scrollshow::advance_strip);
  const ShowImage& image = pc.image();
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(image.scroll_buffer[319 + c], c < 5 ? 77 : 0) << c;
    EXPECT_EQ(image.scroll_buffer[kRow + 319 + c], 0) << c;
  }
}

TEST(PresentFrame, DrawsTheVisibleRowsOpaqueAtTheStripOffset) {
  auto show = lettered_show(1, kLetters);
  show->description.strip_offset = 19200 + 100;  // x = 100: rows carry over to the next line
  for (int r = 0; r < 10; ++r) {
    for (int x = 0; x < 329; ++x)
      show->scroll_buffer[r * kRow + x] = static_cast<uint8_t>(r * 16 + x % 16);
  }
  ShowPc pc(*show);
  pc.run([] {
    machine::block_fill(machine::kGraphicsMemory, 0xEE, 65535);
    scrollshow::present_frame();
  });
  const std::vector<uint8_t> vram = pc.graphics_memory();
  EXPECT_EQ(vram[19299], 0xEE);
  for (int r = 0; r < 10; ++r) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(vram[19300 + 320 * r + x], r * 16 + x % 16) << r << " " << x;
    }
  }
  EXPECT_EQ(vram[19300 + 3200], 0xEE);
}

TEST(PresentFrame, AStripPastTheScreenIsCutAtItsEnd) {
  auto show = lettered_show(1, kLetters);
  show->description.strip_offset = 63000;
  std::memset(show->scroll_buffer, 9, sizeof show->scroll_buffer);
  ShowPc pc(*show);
  pc.run([] {
    machine::block_fill(machine::kGraphicsMemory, 0xEE, 65535);
    scrollshow::present_frame();
  });
  const std::vector<uint8_t> vram = pc.graphics_memory();
  for (int i = 63000; i < 64000; ++i) ASSERT_EQ(vram[i], 9) << i;
  for (int i = 64000; i < 65535; ++i) ASSERT_EQ(vram[i], 0xEE) << i;
}

}  // namespace
}  // namespace scrollshow_test
