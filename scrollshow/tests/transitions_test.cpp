// The picture transitions: the fades' steps and results, the tile orders, and the Line Compare
// sequences of the slides, with the step values that the content should not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine/bios.h"
#include "machine/block.h"
#include "scrollshow/colour_cycles.h"
#include "scrollshow/show_image.h"
#include "scrollshow/tests/show_pc.h"
#include "scrollshow/transitions.h"

namespace scrollshow_test {
namespace {

using scrollshow::ShowImage;

void to_mode13h() {
  machine::set_video_mode(machine::kMode13h);
}

// After k steps a byte that began at b must be max(0, b - k): 63 is 62 in the first write, 0 in
// the 63rd and still 0 in the 64th. DAC components stop at 63, so 64 steps reach black from every
// colour.
TEST(Fades, TextPaletteFadeLowersEveryByteOncePerStep) {
  ShowPc pc(*basic_show());
  const std::vector<uint8_t> start = pc.dac();
  pc.clear_trace();
  pc.run(scrollshow::fade_text_palette);
  EXPECT_EQ(pc.count_soft_int(0x10, 0x1017), 1);
  ASSERT_EQ(pc.dac_block_writes().size(), 64u);
  for (size_t k = 1; k <= 64; ++k) {
    for (int i = 0; i < 768; ++i) {
      ASSERT_EQ(pc.dac_block_writes()[k - 1][i], std::max(0, start[i] - static_cast<int>(k)))
          << "step " << k << " byte " << i;
    }
  }
  for (uint8_t b : pc.dac()) ASSERT_EQ(b, 0);
  EXPECT_EQ(pc.image().darken_steps, 0);
}

// Write k must hold min(k, target): a component of 10 climbs from 0 to 10, then holds while
// brighter ones go on. The recorded writes show only the fade's buffer, so the DAC itself is read
// back too.
TEST(Fades, FadeInRaisesTowardsThePictureAndEndsOnIt) {
  ShowPc pc(*basic_show());
  pc.run(to_mode13h);
  pc.clear_trace();
  pc.run(scrollshow::fade_in);
  const auto& writes = pc.dac_block_writes();
  ASSERT_EQ(writes.size(), 65u);  // all black first, then 64 steps
  const uint8_t* target = pc.image().picture.palette;
  for (size_t k = 0; k <= 64; ++k) {
    for (int i = 0; i < 768; ++i) {
      ASSERT_EQ(writes[k][i], std::min<int>(static_cast<int>(k), target[i])) << k << " " << i;
    }
  }
  const std::vector<uint8_t> dac = pc.dac();
  EXPECT_TRUE(std::equal(dac.begin(), dac.end(), target));
  const std::vector<uint8_t> vram = pc.graphics_memory();
  EXPECT_TRUE(std::equal(vram.begin(), vram.begin() + 64000, pc.image().picture.pixels));
}

TEST(Fades, FadeOutMakesItsOwnSixtyFourStepsFromTheColoursOnScreen) {
  auto show = basic_show();
  for (int i = 0; i < 768; ++i) show->working_palette[i] = show->picture.palette[i];
  show->cycle_table[0] = scrollshow::CycleEntry{30, 90, 99, 9, 0, 0};
  show->last_cycle = 0;
  ShowPc pc(*show);
  pc.run([] {
    // Leaves darken_steps at 0, so that fade_out cannot lean on a count left from before.
    scrollshow::fade_text_palette();
    machine::set_video_mode(machine::kMode13h);
    scrollshow::set_picture_palette();
    scrollshow::step_cycles();
    scrollshow::upload_cycles();  // colours 30 to 32 as rotated
  });
  const std::vector<uint8_t> on_screen = pc.dac();
  // Byte 90 is the red of colour 30. Colours 30, 31 and 32 start with reds 30, 31 and 32, so a
  // rotation among them must change it. Without that difference, a fade from the picture's own
  // palette would pass the check below.
  EXPECT_NE(on_screen[90], pc.image().picture.palette[90]);
  pc.clear_trace();
  pc.run(scrollshow::fade_out);
  ASSERT_EQ(pc.dac_block_writes().size(), 64u);
  for (int i = 0; i < 768; ++i) {
    ASSERT_EQ(pc.dac_block_writes()[0][i], std::max(0, on_screen[i] - 1)) << i;
  }
  for (uint8_t b : pc.dac()) ASSERT_EQ(b, 0);
}

// Graphics memory after a tile effect, and how many frames it took.
struct TileRun {
  std::vector<uint8_t> vram;
  int frames;
};

// A null picture asks for a tile of zeros. Tile (1, 2) starts at 20 * 320 + 40 = 6440. Row must be
// under 10 and column under 16 to stay within the picture.
bool tile_is(const std::vector<uint8_t>& vram, const ShowImage* picture, int row, int column) {
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const int at = (20 * row + y) * 320 + 20 * column + x;
      if (vram[at] != (picture ? picture->picture.pixels[at] : 0)) return false;
    }
  }
  return true;
}

TEST(Tiles, RevealDrawsTheListedTilesOnePerFrame) {
  auto show = basic_show();
  // No pixel is 0, so a drawn tile cannot be mistaken for cleared screen.
  for (int i = 0; i < 64000; ++i) show->picture.pixels[i] = static_cast<uint8_t>(1 + i % 200);
  // Tile (1, 2) twice, (9, 15) once, a row of 10 (below the screen) once, the rest (0, 0).
  std::fill(std::begin(show->description.reveal_order), std::end(show->description.reveal_order),
            0);
  show->description.reveal_order[10] = 0x12;
  show->description.reveal_order[11] = 0x12;
  show->description.reveal_order[100] = 0x9F;
  show->description.reveal_order[101] = 0xA3;
  ShowPc pc(*show);
  pc.run(to_mode13h);
  // Marks the 1536 bytes after the picture. Entry A3h is row 10, column 3, and would start at 10 *
  // 6400 + 60 = 64060, so drawing it would overwrite marks that are checked at the end.
  pc.run([] { machine::block_fill(machine::kGraphicsMemory + 64000, 0xEE, 1536); });
  pc.clear_trace();
  pc.run(scrollshow::tile_reveal);
  // Repeated entries and the one below the screen take their frame too, so the count is the length
  // of the list.
  EXPECT_EQ(pc.count_frames(), 160);
  EXPECT_EQ(pc.count_soft_int(0x10, 0x1012), 1);
  const std::vector<uint8_t> vram = pc.graphics_memory();
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 16; ++column) {
      const bool listed =
          (row == 0 && column == 0) || (row == 1 && column == 2) || (row == 9 && column == 15);
      EXPECT_TRUE(tile_is(vram, listed ? &pc.image() : nullptr, row, column))
          << row << " " << column;
    }
  }
  for (int i = 64000; i < 65536; ++i) ASSERT_EQ(vram[i], 0xEE) << i;
}

TEST(Tiles, EraseClearsOnlyTheListedTilesAndLeavesTheDac) {
  auto show = basic_show();
  for (int i = 0; i < 64000; ++i) show->picture.pixels[i] = static_cast<uint8_t>(1 + i % 200);
  std::fill(std::begin(show->description.erase_order), std::end(show->description.erase_order),
            0x35);
  // Row 15 would start at 96000, which wraps in 16 bits to 30464, inside the visible picture. If
  // draw_tile() did not return early, tiles that must stay would lose pixels.
  show->description.erase_order[159] = 0xF0;  // row 15: nothing, and still a frame
  ShowPc pc(*show);
  pc.run([] {
    machine::set_video_mode(machine::kMode13h);
    scrollshow::copy_picture();
  });
  pc.clear_trace();
  pc.run(scrollshow::tile_erase);
  EXPECT_EQ(pc.count_frames(), 160);
  EXPECT_TRUE(pc.dac_port_writes().empty());
  EXPECT_EQ(pc.count_soft_int(0x10, 0x1012), 0);
  const std::vector<uint8_t> vram = pc.graphics_memory();
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 16; ++column) {
      const bool listed = row == 3 && column == 5;
      EXPECT_TRUE(tile_is(vram, listed ? nullptr : &pc.image(), row, column))
          << row << " " << column;
    }
  }
}

// Includes last when a step lands on it: from_to(3, 402, 3) ends with 402. Step must not be 0, or
// the loop may never end.
std::vector<int> from_to(int first, int last, int step) {
  std::vector<int> v;
  for (int x = first; step > 0 ? x <= last : x >= last; x += step) v.push_back(x);
  return v;
}

// Each value is the one before less the step, and a result below 0 becomes 0: with 150, 100 is
// followed by 0. Mode 13h has 400 scan lines, so the first value, 400, keeps the split off the
// screen.
TEST(Slides, SlideInSetsOneLineCompareAFrameDownToZero) {
  const struct {
    uint16_t step;
    std::vector<int> values;
  } cases[] = {
      {1, from_to(400, 0, -1)},
      {400, {400, 0}},
      {80, {400, 320, 240, 160, 80, 0}},
      // Steps the content should not hold: the slide still ends on 0.
      {150, {400, 250, 100, 0}},
      {0, {400, 0}},
      {1000, {400, 0}},
  };
  for (const auto& c : cases) {
    auto show = basic_show();
    show->description.slide_in_step = c.step;
    ShowPc pc(*show);
    pc.run(to_mode13h);
    pc.clear_trace();
    pc.run(scrollshow::slide_in);
    EXPECT_EQ(pc.line_compare_values(), c.values) << "step " << c.step;
    // Two frames before the slide (the Start Address switch, the copy), then one a value.
    EXPECT_EQ(pc.count_frames(), static_cast<int>(c.values.size()) + 2) << "step " << c.step;
    EXPECT_EQ(pc.image().split_position, 0);
  }
}

// The slide adds the step until the value passes 401, so 401 itself is followed by 802.
// line_compare_values() returns nine bits, hence the % 512: 600 reads as 88, 802 as 290 and 40000
// as 64.
TEST(Slides, SlideOutSetsValuesUpToTheFirstPastFourHundredAndOne) {
  std::vector<int> by_200 = {200, 400, 600 % 512};
  const struct {
    uint16_t step;
    std::vector<int> values;
  } cases[] = {
      {1, from_to(1, 402, 1)},
      {3, from_to(3, 402, 3)},
      {200, by_200},
      {401, {401, 802 % 512}},
      // Steps the content should not hold: 0 leaves in one frame, a huge step does not wrap.
      {0, {402}},
      {40000, {40000 % 512}},
  };
  for (const auto& c : cases) {
    auto show = basic_show();
    show->description.slide_out_step = c.step;
    ShowPc pc(*show);
    pc.run(to_mode13h);
    pc.clear_trace();
    pc.run(scrollshow::slide_out);
    EXPECT_EQ(pc.line_compare_values(), c.values) << "step " << c.step;
    EXPECT_EQ(pc.count_frames(), static_cast<int>(c.values.size()) + 1) << "step " << c.step;
  }
}

TEST(Slides, TheSplitRegistersKeepTheirOtherBitsAndTheStartAddressMoves) {
  ShowPc pc(*basic_show());
  pc.run(to_mode13h);
  pc.clear_trace();
  pc.run(scrollshow::slide_in);
  std::vector<uint16_t> writes;
  for (const auto& e : pc.trace()) {
    if (e.kind == emulator::TraceKind::port_out && e.port == 0x3D4 && e.width == 16) {
      writes.push_back(e.value);
    }
  }
  ASSERT_GE(writes.size(), 5u);
  // Together these two writes set the Start Address to 7FFFh.
  EXPECT_EQ(writes[0], 0x7F0C);
  EXPECT_EQ(writes[1], 0xFF0D);
  // 400 = 190h: Line Compare 90h, Overflow bit 4 set, Maximum Scan Line 41h with bit 6 cleared.
  EXPECT_EQ(writes[2], 0x9018);
  EXPECT_EQ(writes[3] & 0xFF, 0x07);
  // The register value is the high byte of the word, so 1000h tests Overflow bit 4, and EF00h
  // below covers the other seven bits.
  EXPECT_EQ(writes[3] & 0x1000, 0x1000);
  EXPECT_EQ(writes[4], 0x0109);
  // 0: the Overflow bit cleared again, the register's other bits as they were.
  const uint16_t last_overflow = writes[writes.size() - 2];
  // Each Line Compare value writes registers 18h, 07h and 09h in that order, which puts the last
  // Overflow write second from the end.
  EXPECT_EQ(last_overflow & 0xFF, 0x07);
  EXPECT_EQ(last_overflow & 0xEF00, writes[3] & 0xEF00);
  EXPECT_EQ(last_overflow & 0x1000, 0);
}

}  // namespace
}  // namespace scrollshow_test
