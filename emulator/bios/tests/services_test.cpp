// The BIOS and DOS services that the programs call, as a table of calls and their effects.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "emulator/board/tests/pc_fixture.h"
#include "machine/bios.h"
#include "machine/cpu.h"
#include "machine/dos.h"
#include "machine/memory.h"
#include "machine/ports.h"

namespace emulator::testing {
namespace {

constexpr int64_t kMs = 1'000'000;

// Offsets are those within segment 0040h, which begins at linear address 400h.
uint8_t bda(Pc& pc, uint16_t offset) {
  return pc.memory()[0x400 + offset];
}

// The call runs as the program on the PC and may hold expectations on what a service returns. The
// check runs after it and looks at the state left in the machine.
struct ServiceCase {
  const char* name;
  std::function<void(TestPc&)> call;
  std::function<void(TestPc&)> check;
};

class Services : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(Services, DoWhatTheProgramsRelyOn) {
  TestPc t;
  // A value here means that the run ended before the call came back, for example by a fault. The
  // check is then skipped, as the state it looks at would be half made.
  const auto end = t.call([&] { GetParam().call(t); });
  ASSERT_FALSE(end.has_value()) << end->message;
  GetParam().check(t);
}

// Each row gets its own PC, which starts at the DOS prompt in mode 03h. That is why the row for
// the unknown mode 12h can tell that the request was ignored just by finding the PC still in text
// mode.
INSTANTIATE_TEST_SUITE_P(
    Table, Services,
    ::testing::Values(ServiceCase{"mode_13h", [](TestPc&) { set_video_mode(kMode13h); },
                                  [](TestPc& t) {
                                    EXPECT_FALSE(t.pc.in_text_mode());
                                    EXPECT_EQ(bda(t.pc, 0x49), 0x13);
                                    EXPECT_EQ(bda(t.pc, 0x50), 0);
                                    EXPECT_EQ(bda(t.pc, 0x51), 0);
                                    const uint8_t* window = t.pc.impl().vga().graphics_window();
                                    // ASSERT stops at the first byte that is not zero, where
                                    // EXPECT could report up to 65,536 failures.
                                    for (int i = 0; i < 65536; ++i) ASSERT_EQ(window[i], 0) << i;
                                  }},
                      ServiceCase{"mode_03h_clears_and_homes_the_cursor",
                                  [](TestPc&) {
                                    // Passing through mode 13h first makes the second call a real
                                    // change from graphics back to text.
                                    set_video_mode(kMode13h);
                                    set_video_mode(kMode03h);
                                  },
                                  [](TestPc& t) {
                                    EXPECT_TRUE(t.pc.in_text_mode());
                                    const TextScreen s = t.pc.text_screen();
                                    // 80 x 25 is 2,000 cells, each a character followed by its
                                    // attribute.
                                    for (int i = 0; i < 2000; ++i) {
                                      ASSERT_EQ(s.cells[i * 2], ' ') << i;
                                      ASSERT_EQ(s.cells[i * 2 + 1], 0x07) << i;
                                    }
                                    EXPECT_EQ(bda(t.pc, 0x50), 0);
                                    EXPECT_EQ(bda(t.pc, 0x51), 0);
                                  }},
                      ServiceCase{"unknown_mode_is_ignored", [](TestPc&) { set_video_mode(0x12); },
                                  [](TestPc& t) { EXPECT_TRUE(t.pc.in_text_mode()); }},
                      ServiceCase{"cursor_set_and_get",
                                  [](TestPc&) {
                                    Regs r;
                                    // set_ax takes AH, the function number, before AL.
                                    r.set_ax(0x02, 0);
                                    r.dx = 0x0A05;  // row 10, column 5
                                    int86(0x10, r);
                                    // A second register set, so the DX compared below can only
                                    // come from the BIOS and not be left over from the call that
                                    // set the cursor.
                                    Regs q;
                                    q.set_ax(0x03, 0);
                                    int86(0x10, q);
                                    EXPECT_EQ(q.dx, 0x0A05);
                                  },
                                  [](TestPc& t) {
                                    // The column comes first in memory: DL = 5 is at 50h and DH =
                                    // 10 at 51h.
                                    EXPECT_EQ(bda(t.pc, 0x50), 5);
                                    EXPECT_EQ(bda(t.pc, 0x51), 10);
                                  }},
                      ServiceCase{"get_mode",
                                  [](TestPc&) {
                                    set_video_mode(kMode13h);
                                    Regs r;
                                    r.set_ax(0x0F, 0);
                                    int86(0x10, r);
                                    EXPECT_EQ(r.al(), 0x13);
                                    // AH carries the column count, which a set of mode 13h stores
                                    // as 40.
                                    EXPECT_EQ(r.ah(), 40);
                                  },
                                  [](TestPc&) {}},
                      ServiceCase{"set_and_get_vector",
                                  [](TestPc&) {
                                    set_vector(0x0F, far_ptr(0x1234, 0x5678));
                                    const FarPtr got = get_vector(0x0F);
                                    EXPECT_EQ(got.segment, 0x1234);
                                    EXPECT_EQ(got.offset, 0x5678);
                                  },
                                  [](TestPc& t) {
                                    // A vector takes four bytes, so number 0Fh is at 3Ch, with the
                                    // offset in the low word and the segment in the high word, low
                                    // byte first.
                                    const uint8_t* v = t.pc.memory() + 0x0F * 4;
                                    EXPECT_EQ(v[0] | v[1] << 8, 0x5678);
                                    EXPECT_EQ(v[2] | v[3] << 8, 0x1234);
                                  }},
                      ServiceCase{"get_vector_9_is_the_bios_keyboard_handler",
                                  [](TestPc&) {
                                    const FarPtr bios = get_vector(9);
                                    EXPECT_EQ(bios.segment, 0xF000);
                                  },
                                  [](TestPc&) {}},
                      ServiceCase{"key_waiting_on_an_empty_buffer",
                                  [](TestPc&) { EXPECT_FALSE(key_waiting()); }, [](TestPc&) {}},
                      ServiceCase{"print_dollar_text_stops_at_the_dollar",
                                  [](TestPc& t) {
                                    // Copies the eight characters without the closing zero; the
                                    // "$" alone ends the text.
                                    std::memcpy(t.image_bytes() + 0x200, "Hi$there", 8);
                                    print_dollar(t.image(0x200));
                                  },
                                  [](TestPc& t) {
                                    const auto ints = t.trace.of(TraceKind::soft_int);
                                    // ASSERT, because the lines below index the first entry.
                                    ASSERT_EQ(ints.size(), 1u);
                                    EXPECT_EQ(ints[0].vector, 0x21);
                                    EXPECT_EQ(ints[0].ax >> 8, 0x09);
                                    EXPECT_TRUE(ints[0].has_text);
                                    // The traced text leaves out the "$" and what follows it.
                                    EXPECT_EQ(ints[0].text, "Hi");
                                    EXPECT_EQ(ints[0].dx, 0x200);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Bit 7 of the mode number keeps video memory as it is (and costs no clearing); AH=0Fh reports
// it in bit 7 of the mode until a mode set clears again.
TEST(ModeSet, BitSevenKeepsVideoMemory) {
  // The window is where the bytes are poked and read back: graphics memory for mode 13h, text
  // memory for mode 03h. Bit 7 set in second goes with kept.
  struct Case {
    const char* name;
    uint8_t first, second;
    FarPtr window;
    bool kept;
  };
  const Case cases[] = {
      {"93h after 13h", 0x13, 0x93, kGraphicsMemory, true},
      {"83h after 03h", 0x03, 0x83, kTextMemory, true},
      {"13h after 13h", 0x13, 0x13, kGraphicsMemory, false},
      {"03h after 03h", 0x03, 0x03, kTextMemory, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc t;
    // The function passed to t.call captures nothing, so the case and the results travel through
    // statics. They outlive each turn of the loop, and every turn assigns them anew before they
    // are read.
    static const Case* current;
    current = &c;
    static uint8_t seen[4];
    static uint8_t reported_mode;
    static int64_t took_ns;
    t.call([] {
      set_video_mode(current->first);
      // 41h to 44h differ from everything a clearing leaves, which is 0 in graphics and 20h or 07h
      // in text, so a kept byte can't be mistaken for a cleared one.
      for (uint16_t i = 0; i < 4; ++i) poke8(current->window + i, static_cast<uint8_t>(0x41 + i));
      // The clock is read after the pokes, so only the second mode set is timed.
      const int64_t before = current_now_ns();
      set_video_mode(current->second);
      took_ns = current_now_ns() - before;
      for (uint16_t i = 0; i < 4; ++i) seen[i] = peek8(current->window + i);
      Regs r;
      r.set_ax(0x0F, 0);
      int86(0x10, r);
      reported_mode = r.al();
    });
    const TimingModel timing;
    const bool graphics = c.window == kGraphicsMemory;
    for (int i = 0; i < 4; ++i) {
      // Text memory is cleared to blank cells, so even bytes become spaces and odd bytes the
      // attribute 07h.
      const uint8_t cleared = graphics ? 0 : (i % 2 ? 0x07 : ' ');
      EXPECT_EQ(seen[i], c.kept ? 0x41 + i : cleared) << "byte " << i;
    }
    // The BIOS keeps the mode and bit 7 in separate bytes and joins them for AH=0Fh. After a
    // request for 93h, the mode byte at 0449h holds 13h, while AL reports 93h.
    EXPECT_EQ(reported_mode, c.second);
    EXPECT_EQ(t.pc.memory()[0x449], c.second & 0x7F);
    // The clearing is charged for the whole window, 65,536 bytes in graphics and 32,768 in text,
    // not only for the part that shows.
    const int64_t clear_ns = (graphics ? 65536 : 32768) * timing.vram_write_ns_per_byte;
    EXPECT_EQ(took_ns, timing.int_call_ns + timing.mode_set_ns + (c.kept ? 0 : clear_ns))
        << "besides the call and the register work, only the clearing";
  }
}

TEST(Dac, BlockWriteAndReadThroughTheBiosRoundTrip) {
  TestPc t;
  uint8_t* image = t.image_bytes();
  // The values run from 0 to 58. A DAC register holds six bits, so anything from 64 up would not
  // come back unchanged.
  for (int i = 0; i < 30; ++i) image[0x300 + i] = static_cast<uint8_t>(i * 2);
  const auto end = t.call([&] {
    set_video_mode(kMode13h);
    const int64_t before = t.pc.now_ns();
    set_dac_block(100, 10, t.image(0x300));
    const int64_t took = t.pc.now_ns() - before;
    const TimingModel timing;
    // One index write and three data writes a colour, besides the call itself.
    EXPECT_EQ(took, timing.int_call_ns + 31 * timing.port_write_ns);
    // Reads back to another place in the image, so the comparison can't pass merely because the
    // source is still there.
    get_dac_block(100, 10, t.image(0x400));
  });
  ASSERT_FALSE(end.has_value());
  EXPECT_EQ(std::memcmp(image + 0x300, image + 0x400, 30), 0);
}

// A DAC block written through the BIOS shows as the same port writes made one by one show: each
// colour from the moment its blue arrives, whichever line the beam is on, also when the block
// runs over a line's start or a frame's end.
TEST(Dac, BlockWriteShowsAsItsPortWritesOneByOne) {
  // The first four delays start the block at different points within about one scan line, which
  // lasts some 32 microseconds. The last one starts it near the end of a frame of about 14.3 ms.
  for (const int64_t delay_ns : {0, 5000, 17000, 31000, 6000000, 13900000}) {
    SCOPED_TRACE(::testing::Message() << delay_ns << " ns after a retrace began");
    // Index 0 holds the frames and time of the BIOS call, index 1 those of the single port writes.
    std::vector<std::vector<uint32_t>> seen[2];
    std::vector<uint32_t> old_picture;
    int64_t took_ns[2] = {};
    // Each way runs on a new PC set up by the same steps, so both reach the block at the same
    // moment of the beam.
    for (const bool bios : {true, false}) {
      PcConfig config = test_config();
      config.compose_frames = true;
      config.timing.int_call_ns = 0;  // the BIOS's writes alone
      Pc pc(config);
      pc.set_time_limit_ns(kTestTimeLimitNs);
      FirstColumns keeper;
      pc.set_observer(&keeper);
      PcSession session(pc);
      set_video_mode(kMode13h);
      // Row r begins with a pixel of colour r, so each of the 200 rows depends on a different DAC
      // entry, and a write that takes effect on the wrong line can show up as a changed pixel.
      for (uint16_t row = 0; row < 200; ++row) poke8(far_ptr(0xA000, row * 320), uint8_t(row));
      uint8_t* table = pc.memory() + 0x20000;
      // The modulo keeps values within the DAC's six bits. They start 3, 10, 17, so the red, green
      // and blue of a colour differ and a swapped or shifted byte would show.
      for (int i = 0; i < 768; ++i) table[i] = static_cast<uint8_t>((i * 7 + 3) % 64);
      // Bit 3 of port 3DAh is set during vertical retrace. Each read takes emulated time, which is
      // what moves the beam on and lets the loop end.
      while (!(in8(0x3DA) & 0x08)) {
      }
      pc.impl().spend(delay_ns);
      // With interrupts off, no timer tick can run its handler among the port writes and shift the
      // later ones.
      cli();
      // Frames from this index on are the ones the block can affect; the last one before it is the
      // picture with the old colours.
      const size_t first = keeper.frames.size();
      old_picture = keeper.frames.back();
      const int64_t before = pc.impl().now_ns();
      if (bios) {
        set_dac_block(0, 256, far_ptr(0x2000, 0));
      } else {
        // The index is written once. The DAC moves on to the next colour after every third data
        // byte, so 768 writes fill all 256 entries.
        out8(0x3C8, 0);
        for (int i = 0; i < 768; ++i) out8(0x3C9, table[i]);
      }
      took_ns[bios ? 0 : 1] = pc.impl().now_ns() - before;
      while (keeper.frames.size() < first + 2) in8(0x3DA);
      // At least two frames are kept, counting from the one under way when the block began.
      seen[bios ? 0 : 1].assign(keeper.frames.begin() + first, keeper.frames.end());
    }
    EXPECT_EQ(took_ns[0], took_ns[1]);
    // Compares the number of frames as well as their pixels.
    EXPECT_TRUE(seen[0] == seen[1]) << "the frames differ";
    // Without this, the test would also pass if neither way had changed a colour on the screen.
    EXPECT_FALSE(seen[0].back() == old_picture) << "the block changes the picture";
  }
}

TEST(Dos, ExitEndsTheRunWithItsCodeAndTracesIt) {
  TestPc t;
  // Uses run itself, since its result carries the outcome and the exit code that the DOS service
  // throws as a RunEnd.
  const RunResult result = t.pc.run([] { exit_program(7); });
  EXPECT_EQ(result.outcome, RunOutcome::exited);
  EXPECT_EQ(result.exit_code, 7);
  const auto exits = t.trace.of(TraceKind::exit);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].exit_code, 7);
}

TEST(Dos, TextWithoutDollarIsAFaultNotARunThroughMemory) {
  TestPc t;
  // Fills one whole segment, so the search from offset 0 passes 65,536 bytes without a "$" and
  // must stop at the segment's end.
  std::memset(t.pc.memory() + 0x20000, 'x', 0x10000);
  const auto end = t.call([] { print_dollar(far_ptr(0x2000, 0x0000)); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->outcome, RunOutcome::fault);
  // The message tells this fault from the one for text that runs into absent memory, which has the
  // same outcome.
  EXPECT_NE(end->message.find("no \"$\""), std::string::npos) << end->message;
}

}  // namespace
}  // namespace emulator::testing
