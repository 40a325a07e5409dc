// The DAC through its ports and the video BIOS, and the palettes that the mode sets load.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "emulator/devices/vga/tests/vga_rig.h"

namespace emulator::testing {
namespace {

constexpr uint16_t kReadIndex = 0x3C7;
constexpr uint16_t kWriteIndex = 0x3C8;
constexpr uint16_t kData = 0x3C9;

// Reads through the block call instead of the data port, so a check of port writes does not rest
// on port reads. The result is red, green, blue in six-bit DAC units.
std::array<uint8_t, 3> colour_of(VgaRig& rig, int colour) {
  std::array<uint8_t, 3> rgb{};
  rig.vga.read_dac_block(static_cast<uint16_t>(colour), 1, rgb.data());
  return rgb;
}

// Nine bytes fill exactly three colours, 100 to 102. Colours 99 and 103 must stay black, which
// shows that the writes neither start early nor spill over.
TEST(VgaDac, DataWritesAdvanceToTheNextColourAfterEveryThirdByte) {
  VgaRig rig;
  rig.out(kWriteIndex, 100);  // colours 64-255 are black at power-on
  for (uint8_t v = 1; v <= 9; ++v) rig.out(kData, v);
  EXPECT_EQ(colour_of(rig, 99), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(colour_of(rig, 100), (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(colour_of(rig, 101), (std::array<uint8_t, 3>{4, 5, 6}));
  EXPECT_EQ(colour_of(rig, 102), (std::array<uint8_t, 3>{7, 8, 9}));
  EXPECT_EQ(colour_of(rig, 103), (std::array<uint8_t, 3>{0, 0, 0}));
}

// The block fills colours 40 to 42, but the read starts at 41, so the six bytes must be those of
// the second and third colours. Starting past the first one shows that the index written is the
// one used.
TEST(VgaDac, ReadIndexStartsAReadThatAdvancesLikeTheWrites) {
  VgaRig rig;
  const uint8_t block[9] = {0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23};
  rig.vga.write_dac_block(40, 3, block);
  rig.out(kReadIndex, 41);
  // Only the low two bits of this port carry the DAC state, so the others are masked off before
  // comparing.
  EXPECT_EQ(rig.in(kReadIndex)&0x03, 0x03) << "DAC state after a read index: read";
  std::vector<uint8_t> read;
  for (int i = 0; i < 6; ++i) read.push_back(rig.in(kData));
  EXPECT_EQ(read, (std::vector<uint8_t>{0x11, 0x12, 0x13, 0x21, 0x22, 0x23}));
  rig.out(kWriteIndex, 7);
  EXPECT_EQ(rig.in(kReadIndex)&0x03, 0x00) << "DAC state after a write index: write";
  EXPECT_EQ(rig.in(kWriteIndex), 7);
}

// The values tell masking from scaling: FFh and 7Fh both keep 3Fh, while 40h has only bit 6 set
// and must become 0, where a shift right by two would give 10h.
TEST(VgaDac, KeepsSixBitsAndStoresAColourOnlyWhenItsBlueArrives) {
  VgaRig rig;
  rig.out(kWriteIndex, 200);
  rig.out(kData, 0xFF);
  rig.out(kData, 0x40);
  EXPECT_EQ(colour_of(rig, 200), (std::array<uint8_t, 3>{0, 0, 0})) << "red and green wait";
  rig.out(kData, 0x7F);
  EXPECT_EQ(colour_of(rig, 200), (std::array<uint8_t, 3>{0x3F, 0x00, 0x3F}));
}

// A two-colour block from 255 has its second colour land in 0, not past the end of the table.
TEST(VgaDac, IndexWrapsFrom255To0) {
  VgaRig rig;
  const uint8_t block[6] = {1, 2, 3, 4, 5, 6};
  rig.vga.write_dac_block(255, 2, block);
  EXPECT_EQ(colour_of(rig, 255), (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(colour_of(rig, 0), (std::array<uint8_t, 3>{4, 5, 6}));
}

// Two colours from index 30 leave 32 in the write index, so a program that goes on writing to the
// data port after a block continues at colour 32.
TEST(VgaDac, BlockWriteGoesThroughTheDacIndexAsTheBiosDoes) {
  VgaRig rig;
  const uint8_t block[6] = {10, 11, 12, 13, 14, 15};
  rig.vga.write_dac_block(30, 2, block);
  EXPECT_EQ(rig.in(kWriteIndex), 32) << "the write index is left after the block";
}

struct PaletteCase {
  int colour;
  std::array<uint8_t, 3> rgb;
};

TEST(VgaDefaultPalette, Mode13hLoadsTheBiosPalette) {
  const PaletteCase cases[] = {
      {0, {0x00, 0x00, 0x00}},   {1, {0x00, 0x00, 0x2A}},   {6, {0x2A, 0x15, 0x00}},
      {8, {0x15, 0x15, 0x15}},   {15, {0x3F, 0x3F, 0x3F}},  {16, {0x00, 0x00, 0x00}},
      {17, {0x05, 0x05, 0x05}},  {23, {0x18, 0x18, 0x18}},  {31, {0x3F, 0x3F, 0x3F}},
      {32, {0x00, 0x00, 0x3F}},  {33, {0x10, 0x00, 0x3F}},  {55, {0x00, 0x10, 0x3F}},
      {56, {0x1F, 0x1F, 0x3F}},  {104, {0x00, 0x00, 0x1C}}, {176, {0x00, 0x00, 0x10}},
      {200, {0x08, 0x08, 0x10}}, {247, {0x0B, 0x0C, 0x10}}, {248, {0x00, 0x00, 0x00}},
      {255, {0x00, 0x00, 0x00}},
  };
  VgaRig rig;
  // Colour 248 is black at power-on as well as in the mode 13h palette. Giving it another colour
  // first means that the black found later must have been loaded by the mode set.
  rig.vga.write_dac_block(248, 1, std::array<uint8_t, 3>{9, 9, 9}.data());
  rig.set_mode(0x13);
  for (const PaletteCase& c : cases) {
    EXPECT_EQ(colour_of(rig, c.colour), c.rgb) << "colour " << c.colour;
  }
}

TEST(VgaDefaultPalette, Mode03hLoadsTheEgaColoursAndLeavesTheRest) {
  const PaletteCase cases[] = {
      {0, {0x00, 0x00, 0x00}},  {1, {0x00, 0x00, 0x2A}},  {2, {0x00, 0x2A, 0x00}},
      {4, {0x2A, 0x00, 0x00}},  {7, {0x2A, 0x2A, 0x2A}},  {8, {0x00, 0x00, 0x15}},
      {20, {0x2A, 0x15, 0x00}}, {32, {0x15, 0x00, 0x00}}, {56, {0x15, 0x15, 0x15}},
      {57, {0x15, 0x15, 0x3F}}, {62, {0x3F, 0x3F, 0x15}}, {63, {0x3F, 0x3F, 0x3F}},
  };
  VgaRig rig;
  // Mode 13h comes first because it gives colours from 64 up values other than black, such as 1Ch
  // of blue in colour 104. A text mode set that cleared them would then be noticed.
  rig.set_mode(0x13);
  uint8_t graphics_palette[256 * 3];
  rig.vga.read_dac_block(0, 256, graphics_palette);
  rig.set_mode(0x03);
  for (const PaletteCase& c : cases) {
    EXPECT_EQ(colour_of(rig, c.colour), c.rgb) << "colour " << c.colour;
  }
  uint8_t text_palette[256 * 3];
  rig.vga.read_dac_block(0, 256, text_palette);
  // Starts at byte 192, the red of colour 64, since each colour takes three bytes; i / 3 turns the
  // byte back into its colour number for the message.
  for (int i = 64 * 3; i < 256 * 3; ++i) {
    ASSERT_EQ(text_palette[i], graphics_palette[i]) << "colour " << i / 3 << " was changed";
  }
}

// No mode is set here, so this checks what constructing the card leaves behind. Colour 20 being
// brown shows that the text palette is loaded, not just that the upper colours are black.
TEST(VgaDefaultPalette, PowerOnIsTextModeWithColours64To255Black) {
  VgaRig rig;
  EXPECT_EQ(rig.vga.mode(), 0x03);
  EXPECT_EQ(colour_of(rig, 20), (std::array<uint8_t, 3>{0x2A, 0x15, 0x00}));
  uint8_t palette[256 * 3];
  rig.vga.read_dac_block(0, 256, palette);
  for (int i = 64 * 3; i < 256 * 3; ++i) ASSERT_EQ(palette[i], 0) << "colour " << i / 3;
}

}  // namespace
}  // namespace emulator::testing
