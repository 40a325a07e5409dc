// The CRT and attribute controllers through their ports, and what a mode set leaves in them.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "emulator/devices/vga/tests/vga_rig.h"

namespace emulator::testing {
namespace {

constexpr uint16_t kAttribute = 0x3C0;
constexpr uint16_t kAttributeRead = 0x3C1;
constexpr uint16_t kInputStatus1 = 0x3DA;

// Bit 5 of the index keeps the display on; with it clear the palette is cut off from the picture.
// The index write leaves the flip-flop waiting for data, so each call has to reset it first.
uint8_t attribute_register(VgaRig& rig, uint8_t index) {
  rig.in(kInputStatus1);  // the flip-flop to the index
  rig.out(kAttribute, index | 0x20);
  return rig.in(kAttributeRead);
}

TEST(VgaRegisters, ModeSetsLeaveTheBiosValues) {
  struct Case {
    uint8_t mode;
    uint8_t crtc_index;
    uint8_t value;
    std::string what;
  };
  const Case cases[] = {
      {0x13, 0x09, 0x41, "double scan, Line Compare bit 9"},
      {0x13, 0x07, 0x1F, "overflow with Line Compare bit 8"},
      {0x13, 0x18, 0xFF, "Line Compare low bits"},
      {0x13, 0x0C, 0x00, "Start Address high"},
      {0x13, 0x0D, 0x00, "Start Address low"},
      {0x13, 0x10, 0x9C, "vertical retrace start"},
      {0x13, 0x13, 0x28, "offset"},
      {0x03, 0x09, 0x4F, "16 scan lines a row"},
      {0x03, 0x18, 0xFF, "Line Compare low bits"},
      {0x03, 0x0C, 0x00, "Start Address high"},
      {0x03, 0x0D, 0x00, "Start Address low"},
  };
  for (const Case& c : cases) {
    VgaRig rig;
    // Starts from the other mode with the registers disturbed, so the expected values must come
    // from the last mode set. A Line Compare of 100 (64h) clears bits 8 and 9, held in 07h bit 4
    // and 09h bit 6, and leaves 64h in 18h.
    rig.set_mode(c.mode == 0x13 ? 0x03 : 0x13);
    rig.set_start_address(0x1234);
    rig.set_line_compare(100);
    rig.set_mode(c.mode);
    EXPECT_EQ(rig.crtc_read(c.crtc_index), c.value) << "mode " << int(c.mode) << " " << c.what;
  }
}

// The mode set returns its cost in nanoseconds: 65,536 byte writes, although 262,144 bytes are
// cleared, so four bytes go for the price of one.
TEST(VgaRegisters, Mode13hClearsAll256KBAtVideoMemoryCost) {
  VgaRig rig;
  for (int i = 0; i < 256 * 1024; ++i) rig.vga.video_memory()[i] = 0x5A;
  EXPECT_EQ(rig.vga.set_mode(0x13), 64 * 1024 * rig.timing.vram_write_ns_per_byte);
  EXPECT_EQ(rig.vga.graphics_window(), rig.vga.video_memory());
  for (int i = 0; i < 256 * 1024; ++i) ASSERT_EQ(rig.vga.video_memory()[i], 0) << "byte " << i;
}

// These entries are DAC colour numbers: attribute colour 6 goes to 14h (20), brown in the text
// palette, and colour 8 to 38h (56), dark grey.
TEST(VgaRegisters, TextModeAttributePaletteMapsSixToBrownAndEightOnToTheBrightColours) {
  const uint8_t expected[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  VgaRig rig;
  rig.set_mode(0x13);
  rig.set_mode(0x03);
  for (uint8_t i = 0; i < 16; ++i) {
    EXPECT_EQ(attribute_register(rig, i), expected[i]) << "palette register " << int(i);
  }
  EXPECT_EQ(attribute_register(rig, 0x10) & 0x08, 0x08) << "blink enabled";
}

// Without the reset, 21h would be stored as the data of register 6 and 3Fh taken as an index.
// Register 6 still holding 14h and register 1 holding 3Fh rule that out.
TEST(VgaRegisters, ReadingInputStatusSendsTheAttributeFlipFlopBackToTheIndex) {
  VgaRig rig;
  rig.set_mode(0x03);
  rig.in(kInputStatus1);
  rig.out(kAttribute, 0x26);  // index 6, then a read of 3DAh instead of its data
  rig.in(kInputStatus1);
  rig.out(kAttribute, 0x21);  // taken as an index again
  rig.out(kAttribute, 0x3F);  // the data of register 1
  EXPECT_EQ(attribute_register(rig, 0x06), 0x14);
  EXPECT_EQ(attribute_register(rig, 0x01), 0x3F);
}

// Writing 0 to register 07h turns 1Fh into 0Fh, as only bit 4 gets through. Writing 0Eh to 11h
// clears its bit 7, after which the same write to register 00h is kept.
TEST(VgaRegisters, ProtectedTimingRegistersKeepOnlyLineCompareBit8Writable) {
  VgaRig rig;
  rig.set_mode(0x13);
  rig.crtc(0x00, 0x12);  // horizontal total, protected by 11h bit 7
  EXPECT_EQ(rig.crtc_read(0x00), 0x5F);
  rig.crtc(0x07, 0x00);
  EXPECT_EQ(rig.crtc_read(0x07), 0x0F) << "only bit 4 changes";
  rig.crtc(0x11, 0x0E);  // protection off
  rig.crtc(0x00, 0x12);
  EXPECT_EQ(rig.crtc_read(0x00), 0x12);
}

}  // namespace
}  // namespace emulator::testing
