// The mode 13h picture: double-scanned rows, the split screen, the start address and its latch,
// and the scan-line accuracy of DAC and CRTC changes.
#include <cstdint>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "emulator/devices/vga/tests/vga_rig.h"

namespace emulator::testing {
namespace {

constexpr uint32_t kVideoMemoryBytes = 256 * 1024;

// Gives every colour its own look, colour 0 included, so a frame can be read back as indices.
struct IndexedPicture {
  explicit IndexedPicture(VgaRig& rig) {
    uint8_t palette[256 * 3];
    for (int n = 0; n < 256; ++n) {
      palette[n * 3] = static_cast<uint8_t>(n % 64);
      palette[n * 3 + 1] = static_cast<uint8_t>(n / 64);
      palette[n * 3 + 2] = 0x3F;
      index_of[host_colour(palette[n * 3], palette[n * 3 + 1], palette[n * 3 + 2])] = n;
    }
    rig.vga.write_dac_block(0, 256, palette);
  }
  int at(const CapturedFrame& frame, int x, int line) const {
    const auto found = index_of.find(frame.at(x, line));
    return found == index_of.end() ? -1 : found->second;
  }
  std::map<uint32_t, int> index_of;
};

// A byte for every address that tells addresses and rows apart; never 0.
uint8_t pattern_at(uint32_t address) {
  return static_cast<uint8_t>((address * 7 + address / 320) % 255 + 1);
}

void fill_with_pattern(VgaRig& rig, uint32_t bytes) {
  for (uint32_t a = 0; a < bytes; ++a) rig.vga.video_memory()[a] = pattern_at(a);
}

TEST(VgaPicture, EachPixelRowIsShownOnTwoScanLines) {
  VgaRig rig;
  rig.set_mode(0x13);
  IndexedPicture picture(rig);
  fill_with_pattern(rig, 64000);
  rig.next_frame();  // its first line was drawn as the mode set ended, before the palette
  const CapturedFrame& frame = rig.next_frame();
  ASSERT_EQ(frame.width, 320);
  for (int line = 0; line < 400; ++line) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(picture.at(frame, x, line), pattern_at((line / 2) * 320 + x))
          << "x " << x << " line " << line;
    }
  }
}

// What scan line `line` shows by the rule: up to the Line Compare from the start address (four
// bytes per address step), after it from address 0 with the row count restarted.
int expected_index(uint16_t start_address, int line_compare, int line, int x) {
  const bool lower = line > line_compare;
  const uint32_t row = lower ? (line - line_compare - 1) / 2 : line / 2;
  const uint32_t base = lower ? 0 : uint32_t{start_address} * 4;
  const uint32_t address = (base + row * 320 + x) % kVideoMemoryBytes;
  return address < 64000 ? pattern_at(address) : 0;
}

TEST(VgaPicture, SplitScreenShowsMemoryFromAddressZeroAfterTheLineCompare) {
  struct Case {
    uint16_t start_address;
    uint16_t line_compare;
    std::string what;
  };
  const Case cases[] = {
      {0x0000, 0x3FF, "mode set default: no lower part"},
      {0x7FFF, 0x3FF, "start 7FFFh: colour 0 throughout"},
      {0x7FFF, 400, "400: no lower part"},
      {0x7FFF, 0, "0: all but the first scan line from address 0"},
      {0x7FFF, 1, "2k-1 with k = 1"},
      {0x7FFF, 99, "2k-1 with k = 50: the lower part starts at pixel row 50"},
      {0x7FFF, 250, "even: the lower part starts on the second scan line of a row"},
      {0x7FFF, 255, "255: bit 8 clear"},
      {0x7FFF, 256, "256: only bit 8 set"},
      {0x7FFF, 399, "399: the last scan line alone"},
      {0x7FFF, 512 + 88, "600: bit 9 set, beyond the 400 lines: no lower part"},
      {1000, 150, "a start address inside the picture above the split"},
  };
  for (const Case& c : cases) {
    VgaRig rig;
    rig.set_mode(0x13);
    IndexedPicture picture(rig);
    fill_with_pattern(rig, 64000);
    rig.set_start_address(c.start_address);
    rig.set_line_compare(c.line_compare);
    rig.next_frame();  // the start address is taken at this retrace
    const CapturedFrame& frame = rig.next_frame();
    for (int line = 0; line < 400; ++line) {
      for (int x = 0; x < 320; x += 7) {
        ASSERT_EQ(picture.at(frame, x, line),
                  expected_index(c.start_address, c.line_compare, line, x))
            << c.what << ": x " << x << " line " << line;
      }
    }
  }
}

TEST(VgaPicture, DisplayAddressRunsOverAll256KBAndWraps) {
  VgaRig rig;
  rig.set_mode(0x13);
  IndexedPicture picture(rig);
  fill_with_pattern(rig, kVideoMemoryBytes);
  rig.set_start_address(0xFFF0);  // byte address 3FFC0h: 64 bytes before the end
  rig.next_frame();
  const CapturedFrame& frame = rig.next_frame();
  EXPECT_EQ(picture.at(frame, 0, 0), pattern_at(0x3FFC0));
  EXPECT_EQ(picture.at(frame, 63, 0), pattern_at(0x3FFFF));
  EXPECT_EQ(picture.at(frame, 64, 0), pattern_at(0));
  EXPECT_EQ(picture.at(frame, 0, 2), pattern_at((0x3FFC0 + 320) % kVideoMemoryBytes));
}

TEST(VgaPicture, StartAddressTakesEffectFromTheFrameAfterTheNextRetrace) {
  VgaRig rig;
  rig.set_mode(0x13);
  IndexedPicture picture(rig);
  fill_with_pattern(rig, 64000);
  const uint16_t ten_rows = 10 * 80;
  rig.next_frame();
  rig.wait_until(rig.clock.now_ns() + 7000000);  // halfway down the next frame
  rig.set_start_address(ten_rows);
  const CapturedFrame& during = rig.next_frame();
  EXPECT_EQ(picture.at(during, 5, 399), pattern_at(199 * 320 + 5)) << "this frame keeps 0";
  // Written inside the retrace: too late for the frame that follows it.
  rig.set_start_address(0);
  const CapturedFrame& next = rig.next_frame();
  EXPECT_EQ(picture.at(next, 5, 0), pattern_at(10 * 320 + 5)) << "latched at the last retrace";
  const CapturedFrame& after = rig.next_frame();
  EXPECT_EQ(picture.at(after, 5, 0), pattern_at(5)) << "0 latched in turn";
}

TEST(VgaPicture, ChangesInMidFrameReachOnlyTheLinesDrawnAfterThem) {
  struct Case {
    std::string what;
    void (*change)(VgaRig& rig);  // turns the whole screen from black to `red`
    uint32_t red;
  };
  const Case cases[] = {
      {"DAC ports",
       [](VgaRig& rig) {
         rig.out(0x3C8, 0);
         rig.out(0x3C9, 0x3F);
         rig.out(0x3C9, 0x00);
         rig.out(0x3C9, 0x00);
       },
       host_colour(0x3F, 0, 0)},
      {"DAC block through the BIOS",
       [](VgaRig& rig) {
         const uint8_t red[3] = {0x3F, 0x00, 0x00};
         rig.vga.write_dac_block(0, 1, red);
       },
       host_colour(0x3F, 0, 0)},
      {"video memory after a catch-up",
       [](VgaRig& rig) {
         rig.vga.catch_up();
         for (int i = 0; i < 64000; ++i) rig.vga.graphics_window()[i] = 4;
       },
       host_colour(0x2A, 0, 0)},
  };
  for (const Case& c : cases) {
    VgaRig rig;
    rig.set_mode(0x13);  // memory all colour 0: black
    const uint32_t black = host_colour(0, 0, 0);
    rig.next_frame();
    const int64_t line_ns = 31778;
    const int64_t frame_start_ns = rig.clock.now_ns() + 37 * line_ns;  // line 449 - 412 = 37 on
    rig.wait_until(frame_start_ns + 200 * line_ns + 4000);             // line 200, 4 us in
    c.change(rig);
    const CapturedFrame& frame = rig.next_frame();
    for (int line = 0; line < 400; ++line) {
      ASSERT_EQ(frame.at(160, line), line <= 200 ? black : c.red) << c.what << ", line " << line;
    }
    EXPECT_EQ(rig.next_frame().at(160, 0), c.red) << c.what;
  }
}

TEST(VgaPicture, LineCompareWrittenInMidFrameSplitsFromTheNextLineOn) {
  VgaRig rig;
  rig.set_mode(0x13);
  IndexedPicture picture(rig);
  fill_with_pattern(rig, 64000);
  rig.set_start_address(0x7FFF);
  rig.next_frame();
  const int64_t frame_start_ns = rig.clock.now_ns() + 37 * 31778;
  rig.wait_until(frame_start_ns + 300 * 31778 + 2000);  // on line 300
  rig.set_line_compare(100);  // lines after 100 are past: the split line was missed
  const CapturedFrame& missed = rig.next_frame();
  EXPECT_EQ(picture.at(missed, 0, 399), 0);
  const CapturedFrame& split = rig.next_frame();
  EXPECT_EQ(picture.at(split, 0, 100), 0);
  EXPECT_EQ(picture.at(split, 0, 101), pattern_at(0));
}

}  // namespace
}  // namespace emulator::testing
