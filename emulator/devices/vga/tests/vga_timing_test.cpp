// Display timing: frame and retrace lengths from the dot clock, Input Status #1 over the frame,
// and frames ending at their retrace whether or not they are composed.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "emulator/devices/vga/tests/vga_rig.h"

namespace emulator::testing {
namespace {

constexpr uint16_t kInputStatus1 = 0x3DA;

struct ModeTiming {
  uint8_t mode;
  int64_t dot_clock_hz;
  int dots_per_line;
  int dots_shown;
};
constexpr ModeTiming kGraphics{0x13, 25175000, 800, 640};
constexpr ModeTiming kText{0x03, 28322000, 900, 720};

// The middle of a dot, counted from the start of the frame the mode set began.
int64_t dot_time_ns(const ModeTiming& m, int64_t origin_ns, int line, int dot) {
  const double dots = double(line) * m.dots_per_line + dot + 0.5;
  return origin_ns + std::llround(dots * 1e9 / double(m.dot_clock_hz));
}

TEST(VgaTiming, FramesLastTheirDotsAtTheDotClock) {
  struct Case {
    ModeTiming mode;
    int64_t min_frame_ns, max_frame_ns;
  };
  // 800 x 449 dots at 25.175 MHz = 14.268123 ms; 900 x 449 at 28.322 MHz = 14.268060 ms.
  const Case cases[] = {{kGraphics, 14268123, 14268124}, {kText, 14268060, 14268061}};
  for (const Case& c : cases) {
    VgaRig rig;
    rig.set_mode(c.mode.mode);
    const int64_t origin_ns = rig.clock.now_ns();
    const CapturedFrame first = rig.next_frame();
    // The first frame ends at line 412 of the frame that the mode set began.
    EXPECT_NEAR(double(first.t_ns - origin_ns),
                412.0 * c.mode.dots_per_line * 1e9 / double(c.mode.dot_clock_hz), 1.0);
    int64_t previous_ns = first.t_ns;
    for (int i = 0; i < 5; ++i) {
      const int64_t t_ns = rig.next_frame().t_ns;
      EXPECT_GE(t_ns - previous_ns, c.min_frame_ns) << "mode " << int(c.mode.mode);
      EXPECT_LE(t_ns - previous_ns, c.max_frame_ns) << "mode " << int(c.mode.mode);
      previous_ns = t_ns;
    }
  }
}

TEST(VgaTiming, NoDriftOverHalfAnHour) {
  // 125,875 frames of 359,200 dots at 25.175 MHz are exactly 1796 seconds.
  VgaRig rig;
  rig.set_mode(0x13);
  rig.vga.set_compose(false);
  const int64_t first_ns = rig.next_frame().t_ns;
  rig.wait_until(first_ns + 1796LL * 1000000000);
  ASSERT_EQ(rig.frames.size(), 125876u);
  EXPECT_EQ(rig.frames.back().t_ns - first_ns, 1796LL * 1000000000);
  EXPECT_EQ(rig.frames.back().number, rig.frames.front().number + 125875);
}

TEST(VgaTiming, InputStatusFollowsTheBeam) {
  struct Case {
    int line, dot;
    uint8_t bits;  // bit 0 not drawing, bit 3 vertical retrace
  };
  const Case cases[] = {
      {0, 0, 0x00},      {0, -1, 0x00},  {0, -2, 0x01},   {199, 300, 0x00}, {399, -1, 0x00},
      {399, -2, 0x01},   {400, 0, 0x01}, {411, 10, 0x01}, {412, 0, 0x09},   {413, 0, 0x09},
      {413, 9999, 0x09}, {414, 0, 0x01}, {448, 0, 0x01},  {449, 0, 0x00},
  };
  for (const ModeTiming& mode : {kGraphics, kText}) {
    for (const Case& c : cases) {
      VgaRig rig;
      rig.set_mode(mode.mode);
      const int64_t origin_ns = rig.clock.now_ns();
      // dot -1: the last dot shown; -2: the first dot of horizontal blanking; 9999: the last.
      const int dot = c.dot == -1     ? mode.dots_shown - 1
                      : c.dot == -2   ? mode.dots_shown
                      : c.dot == 9999 ? mode.dots_per_line - 1
                                      : c.dot;
      rig.wait_until(dot_time_ns(mode, origin_ns, c.line, dot));
      EXPECT_EQ(rig.in(kInputStatus1)&0x09, c.bits)
          << "mode " << int(mode.mode) << " line " << c.line << " dot " << dot;
    }
  }
}

// A card read again after a wait of any length answers as a card read first at that time: the
// status follows the beam line by line, over a jump of lines and after a long run alike.
TEST(VgaTiming, InputStatusAfterAnyWaitIsTheBeamsAtThatTime) {
  const int64_t waits_ns[] = {1,       700,      31777,    31778,       63555,
                              5000000, 14268123, 42804370, 33000000000, 1};
  for (const ModeTiming& mode : {kGraphics, kText}) {
    for (const int64_t start_ns : {int64_t{0}, int64_t{400} * 1000000000}) {
      VgaRig reading;
      reading.set_mode(mode.mode);
      reading.clock.advance(start_ns);
      reading.vga.read_input_status();
      for (const int64_t wait_ns : waits_ns) {
        for (int step = 0; step < 3; ++step) {
          reading.clock.advance(wait_ns + step * 9973);
          VgaRig fresh;
          fresh.set_mode(mode.mode);
          fresh.clock.advance(reading.clock.now_ns() - fresh.clock.now_ns());
          SCOPED_TRACE(::testing::Message()
                       << "mode " << int(mode.mode) << " at " << reading.clock.now_ns() << " ns");
          EXPECT_EQ(reading.vga.read_input_status(), fresh.vga.read_input_status());
          EXPECT_EQ(reading.vga.input_status_steady_until_ns(),
                    fresh.vga.input_status_steady_until_ns());
          for (const uint8_t mask : {0x01, 0x08, 0x09}) {
            EXPECT_EQ(reading.vga.input_status_bits_steady_until_ns(mask),
                      fresh.vga.input_status_bits_steady_until_ns(mask));
          }
        }
      }
    }
  }
}

TEST(VgaTiming, RetracePulseLastsTwoLines) {
  VgaRig rig;
  rig.set_mode(0x13);
  rig.next_frame();  // now at a retrace start
  const int64_t start_ns = rig.clock.now_ns();
  EXPECT_NE(rig.vga.read_input_status() & 0x08, 0);
  while (rig.vga.read_input_status() & 0x08) rig.clock.advance(10);
  // 2 x 800 dots at 25.175 MHz: 63.555 us.
  EXPECT_NEAR(double(rig.clock.now_ns() - start_ns), 63555.0, 10.0);
}

TEST(VgaTiming, ModeSetStartsANewFrameAndKeepsCountingFrames) {
  VgaRig rig;
  rig.set_mode(0x13);
  rig.next_frame();
  const uint64_t last_number = rig.next_frame().number;
  rig.wait_until(rig.clock.now_ns() + 5000000);  // in the middle of the next frame
  rig.set_mode(0x03);
  const int64_t origin_ns = rig.clock.now_ns();
  const CapturedFrame& text = rig.next_frame();
  EXPECT_EQ(text.number, last_number + 1) << "the partly drawn graphics frame is dropped";
  EXPECT_TRUE(text.text_mode);
  EXPECT_EQ(text.width, 720);
  EXPECT_NEAR(double(text.t_ns - origin_ns), 412.0 * 900 * 1e9 / 28322000.0, 1.0);
}

TEST(VgaTiming, FramesEndOnTimeWithoutComposing) {
  VgaRig composed, bare;
  bare.vga.set_compose(false);
  for (VgaRig* rig : {&composed, &bare}) {
    rig->set_mode(0x13);
    rig->wait_until(200000000);
  }
  ASSERT_EQ(composed.frames.size(), bare.frames.size());
  ASSERT_GT(bare.frames.size(), 10u);
  for (size_t i = 0; i < bare.frames.size(); ++i) {
    EXPECT_EQ(bare.frames[i].t_ns, composed.frames[i].t_ns);
    EXPECT_EQ(bare.frames[i].number, composed.frames[i].number);
    EXPECT_TRUE(bare.frames[i].rgb.empty());
    EXPECT_EQ(composed.frames[i].rgb.size(), 320u * 400);
  }
}

}  // namespace
}  // namespace emulator::testing
