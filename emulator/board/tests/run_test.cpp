// Whole runs: how they end, keys typed before the start, determinism, and the memory and port
// operations of the machine interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "emulator/board/tests/pc_fixture.h"
#include "emulator/devices/vga/render/vga_render.h"
#include "machine/bios.h"
#include "machine/block.h"
#include "machine/cpu.h"
#include "machine/dos.h"
#include "machine/interrupts.h"
#include "machine/memory.h"
#include "machine/ports.h"

namespace emulator::testing {
namespace {

constexpr int64_t kMs = 1'000'000;

// This never returns by itself. Each read costs virtual time, so the run ends when a port read
// throws RunEnd at the time limit or after a stop request.
void spin_on_status() {
  for (;;) in8(0x3DA);
}

TEST(Run, TimeLimitEndsASpinningProgram) {
  TestPc t;
  // At 70 frames a second, 250 ms is 17.5 frame periods, so 17 whole frames are expected.
  t.pc.set_time_limit_ns(250 * kMs);
  const RunResult result = t.pc.run(spin_on_status);
  EXPECT_EQ(result.outcome, RunOutcome::time_limit);
  EXPECT_EQ(result.message, "time limit of 250 ms reached");
  EXPECT_GE(result.end_ns, 250 * kMs);
  // The limit is checked between operations, so the clock may pass it by the cost of the read
  // under way; 10 us leaves room for that.
  EXPECT_LT(result.end_ns, 250 * kMs + 10'000);
  // 70 frames a second.
  EXPECT_EQ(t.trace.frames.size(), 17u);
}

class StopAfterFrames : public TraceRecorder {
 public:
  explicit StopAfterFrames(Pc& pc) : pc_(pc) {}
  void on_frame(const DisplayFrame& frame) override {
    TraceRecorder::on_frame(frame);
    // The test for exactly 3 makes the request once. It is made from inside a port read, so it
    // must end the run before a fourth frame is delivered.
    if (frames.size() == 3) pc_.request_stop();
  }

 private:
  Pc& pc_;
};

TEST(Run, RequestStopEndsTheRunAtTheNextOperation) {
  Pc pc(test_config());
  StopAfterFrames observer(pc);
  pc.set_observer(&observer);
  const RunResult result = pc.run(spin_on_status);
  EXPECT_EQ(result.outcome, RunOutcome::stopped);
  EXPECT_EQ(observer.frames.size(), 3u);
}

TEST(Run, ReturningFromTheProgramEndsItWithCodeZero) {
  TestPc t;
  // An empty program falls through to the DOS terminate call that run() makes for it, which is why
  // an exit event is still traced.
  const RunResult result = t.pc.run([] {});
  EXPECT_EQ(result.outcome, RunOutcome::exited);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(t.trace.of(TraceKind::exit).size(), 1u);
}

TEST(Run, ImageThatDoesNotFitIsAFaultBeforeTheProgramStarts) {
  TestPc t;
  // Static because run() takes a plain function pointer, which only a lambda without captures
  // converts to.
  static bool started = false;
  std::vector<uint8_t> bytes(16, 1);
  // An image of A0000h bytes ends above A000:0000 for any load segment other than 0. load_image
  // only records the failure, and run() reports it.
  t.pc.load_image(bytes.data(), bytes.size(), 0xA0000);
  const RunResult result = t.pc.run([] { started = true; });
  EXPECT_EQ(result.outcome, RunOutcome::fault);
  EXPECT_FALSE(started);
  EXPECT_NE(result.message.find("does not fit"), std::string::npos) << result.message;
}

TEST(Run, SoundBlasterOnALineThePicLacksIsAFaultBeforeTheProgramStarts) {
  PcConfig config = test_config();
  config.sound_blaster.irq = 10;
  TestPc t(config);
  static bool started = false;
  const RunResult result = t.pc.run([] { started = true; });
  EXPECT_EQ(result.outcome, RunOutcome::fault);
  EXPECT_FALSE(started);
  EXPECT_NE(result.message.find("IRQ 10"), std::string::npos) << result.message;
}

uint16_t g_keys[4];
// Starts at -1 so that a 0 afterwards proves the program ran and saw the clock at 0.
int64_t g_started_ns = -1;

TEST(Run, KeysAtTimeZeroWaitInTheBufferInOrderWhenTheProgramStarts) {
  TestPc t;
  // Each expected word is the scan code in the high byte and the ASCII code in the low byte: Shift
  // with 1Eh gives 1E41h ("A"), and 30h after Shift is released gives 3062h ("b"). Shift itself
  // and the releases leave nothing in the buffer.
  t.pc.press_key(key(0x2A), 0);
  t.pc.press_key(key(0x1E), 0);
  t.pc.release_key(key(0x1E), 0);
  t.pc.release_key(key(0x2A), 0);
  t.pc.press_key(key(0x30), 0);  // b
  t.pc.release_key(key(0x30), 0);
  t.pc.press_key(key(0x01), 0);  // Esc, held on into the run
  const RunResult result = t.pc.run([] {
    g_started_ns = current_now_ns();
    // Asking key_waiting() first stores 0 once the buffer is empty, so the fourth slot shows that
    // three keys and no more were queued.
    for (uint16_t& k : g_keys) k = key_waiting() ? read_key() : 0;
  });
  EXPECT_EQ(result.outcome, RunOutcome::exited) << result.message;
  EXPECT_EQ(g_started_ns, 0);
  EXPECT_EQ(g_keys[0], 0x1E41);
  EXPECT_EQ(g_keys[1], 0x3062);
  EXPECT_EQ(g_keys[2], 0x011B);
  EXPECT_EQ(g_keys[3], 0);
  for (const TraceEvent& e : t.trace.of(TraceKind::key)) EXPECT_EQ(e.t_ns, 0);
}

TEST(Ports, Out16WritesLowByteThenHighByteToTheNextPortAndIsTracedOnce) {
  TestPc t;
  t.call([] {
    out16(0x3D4, 0x340C);  // CRTC Start Address High = 34h
    // Selects the index again, so the read from 3D5h shows that the high byte of the word reached
    // the register.
    out8(0x3D4, 0x0C);
    EXPECT_EQ(in8(0x3D5), 0x34);
  });
  const auto outs = t.trace.of(TraceKind::port_out);
  // Three bytes went out, but the 16-bit write counts as one event of width 16.
  ASSERT_EQ(outs.size(), 2u);
  EXPECT_EQ(outs[0].port, 0x3D4);
  EXPECT_EQ(outs[0].value, 0x340C);
  EXPECT_EQ(outs[0].width, 16);
  EXPECT_EQ(outs[1].width, 8);
  const auto ins = t.trace.of(TraceKind::port_in);
  ASSERT_EQ(ins.size(), 1u);
  EXPECT_EQ(ins[0].value, 0x34);
}

TEST(Ports, AccessesCostTheirTimeAndUnmappedPortsReadFF) {
  TestPc t;
  // The expected costs are those of a default TimingModel, so the test relies on the fixture's
  // configuration keeping them.
  const TimingModel timing;
  t.call([&] {
    int64_t before = t.pc.now_ns();
    EXPECT_EQ(in8(0x300), 0xFF);
    EXPECT_EQ(t.pc.now_ns() - before, timing.port_read_ns) << "unmapped read";
    before = t.pc.now_ns();
    in8(0x3DA);
    EXPECT_EQ(t.pc.now_ns() - before, timing.port_read_ns) << "status read";
    before = t.pc.now_ns();
    out8(0x300, 1);
    EXPECT_EQ(t.pc.now_ns() - before, timing.port_write_ns) << "write";
    before = t.pc.now_ns();
    out16(0x3D4, 0x000C);
    // The word goes out as two byte writes, and each is charged.
    EXPECT_EQ(t.pc.now_ns() - before, 2 * timing.port_write_ns) << "16-bit write";
  });
}

TEST(Trace, PortReadsAreLeftOutUnlessAsked) {
  PcConfig config = test_config();
  // Replaces the fixture's own mask, under which the port tests above do see reads.
  config.trace_mask = kTraceDefault;
  TestPc t(config);
  t.call([] {
    in8(0x3DA);
    out8(0x3C8, 0);
  });
  EXPECT_TRUE(t.trace.of(TraceKind::port_in).empty());
  EXPECT_EQ(t.trace.of(TraceKind::port_out).size(), 1u);
}

TEST(Memory, PokeAndPeekReachMainGraphicsAndTextMemory) {
  TestPc t;
  t.call([&] {
    set_video_mode(kMode13h);
    // 2000:0010 and 2001:0000 are both linear 20010h, and the low byte EFh is stored first.
    poke16(far_ptr(0x2000, 0x0010), 0xBEEF);
    EXPECT_EQ(peek8(far_ptr(0x2001, 0x0000)), 0xEF) << "the same byte by another segment";
    EXPECT_EQ(peek16(far_ptr(0x2000, 0x0010)), 0xBEEF);
    // Offset 64000 is the first byte after the 320x200 picture, still inside the 64 KiB window.
    poke8(far_ptr(0xA000, 64000), 9);
    EXPECT_EQ(t.pc.impl().vga().graphics_window()[64000], 9);
    poke8(far_ptr(0xB800, 1), 0x1F);
    EXPECT_EQ(t.pc.impl().vga().text_memory()[1], 0x1F);
    EXPECT_EQ(peek8(far_ptr(0xB000, 0)), 0xFF) << "nothing there";
  });
  EXPECT_EQ(t.pc.memory()[0x20010], 0xEF);
  // FFFF:0010 is FFFF0h + 10h = 100000h, one past the last address, so the peek ends the call with
  // a fault.
  const auto end = t.call([] { peek8(far_ptr(0xFFFF, 0x0010)); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->message, "peek at FFFF:0010 lies beyond the 1 MiB address space");
}

// Each run, and each restart of a watched show, builds a new PC: nothing that the PC before it
// left in its memory or the VGA's shows through.
TEST(Memory, ANewPcStartsFromTheSameMemoryWhateverThePcBeforeItLeft) {
  std::vector<uint8_t> first_memory;
  std::vector<uint8_t> first_video;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("PC " + std::to_string(round + 1));
    TestPc t;
    uint8_t* video = t.pc.impl().vga().video_memory();
    // Copies are needed because the PC and its memory are gone when the round ends.
    const std::vector<uint8_t> memory(t.pc.memory(), t.pc.memory() + kMemoryBytes);
    const std::vector<uint8_t> video_memory(video, video + kVideoMemoryBytes);
    if (round == 0) {
      first_memory = memory;
      first_video = video_memory;
      EXPECT_EQ(std::count(video_memory.begin(), video_memory.end(), 0), kVideoMemoryBytes);
      EXPECT_EQ(memory[0x9FFFF], 0) << "the top of conventional memory";
    } else {
      EXPECT_TRUE(memory == first_memory);
      EXPECT_TRUE(video_memory == first_video);
    }
    // Dirties both memories just before this PC is destroyed, so storage reused by the next round
    // would show up in its comparison.
    std::memset(t.pc.memory(), 0xA5, kMemoryBytes);
    std::memset(video, 0x5A, kVideoMemoryBytes);
  }
}

TEST(Memory, FarAddressOfImageObjectsIsNormalised) {
  TestPc t;
  t.call([&] {
    uint8_t* image = static_cast<uint8_t*>(program_image());
    EXPECT_EQ(image, t.image_bytes());
    const FarPtr start = far_address(image);
    EXPECT_EQ(start.segment, PcConfig{}.load_segment);
    EXPECT_EQ(start.offset, 0);
    const FarPtr inside = far_address(image + 0x1234);
    // 1234h splits into 123h paragraphs of 16 bytes and an offset of 4.
    EXPECT_EQ(inside.segment, PcConfig{}.load_segment + 0x123);
    EXPECT_EQ(inside.offset, 4);
  });
  // A host variable lies outside the PC's memory, so it has no far address and asking for one is a
  // fault.
  int outside = 0;
  const auto end = t.call([&] { far_address(&outside); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->outcome, RunOutcome::fault);
}

TEST(Memory, PollSeesWhatAnInterruptHandlerStores) {
  TestPc t;
  static volatile uint8_t* flag = nullptr;
  flag = t.image_bytes() + 0x80;
  t.pc.press_key(key(0x01), 40 * kMs);
  t.call([&] {
    // The handler reads the scan code and then sends end-of-interrupt to port 20h, without which
    // the PIC would hold back further interrupts on that line.
    register_handler(t.image(0x100), [] {
      in8(0x60);
      *flag = 1;
      out8(0x20, 0x20);
    });
    set_vector(9, t.image(0x100));
    // poll8 spends virtual time on each look. A plain read of the flag would leave the clock
    // still, and the key due at 40 ms would never arrive.
    while (poll8(*flag) == 0) {
    }
    EXPECT_GE(t.pc.now_ns(), 40 * kMs);
    EXPECT_LT(t.pc.now_ns(), 41 * kMs);
  });
}

// A small program that uses every kind of machine operation.
void busy_program() {
  // The text at image offset 200h must be in place before the run; run_busy_program copies it
  // there.
  print_dollar(far_address(static_cast<uint8_t*>(program_image()) + 0x200));
  set_video_mode(kMode13h);
  for (int frame = 0; frame < 20; ++frame) {
    while (!(in8(0x3DA) & 0x08)) {
    }
    block_fill(kGraphicsMemory, static_cast<uint8_t>(frame), 32000);
    // Writing the index each frame restarts the DAC at entry 0, so the single data byte that
    // follows is always its red component.
    out8(0x3C8, 0);
    out8(0x3C9, static_cast<uint8_t>(frame));
    if (key_waiting()) read_key();
  }
  set_video_mode(kMode03h);
  exit_program(3);
}

// Writes the result and the events out as text, so one string comparison covers times, order and
// values.
std::string run_busy_program() {
  TestPc t;
  std::memcpy(t.image_bytes() + 0x200, "go\r\n$", 5);
  t.pc.press_key(key(0x39), 0);
  t.pc.release_key(key(0x39), 0);
  t.pc.press_key(key(0x1E), 100 * kMs);
  t.pc.release_key(key(0x1E), 700 * kMs);  // repeats on the way
  const RunResult result = t.pc.run(busy_program);
  std::ostringstream out;
  out << static_cast<int>(result.outcome) << " " << result.exit_code << " " << result.end_ns
      << "\n";
  for (const TraceEvent& e : t.trace.events) {
    // The casts to int make enums printable and keep byte-sized fields from being printed as
    // characters.
    out << static_cast<int>(e.kind) << " " << e.t_ns << " " << e.port << " " << e.value << " "
        << int{e.width} << " " << int{e.vector} << " " << e.ax << " " << e.text << " "
        << int{e.line} << " " << e.frame << " " << int{e.scan} << " " << e.exit_code << "\n";
  }
  return out.str();
}

TEST(Run, TheSameRunTwiceGivesTheSameTrace) {
  const std::string first = run_busy_program();
  // The first field is the outcome. Checking it keeps two runs that fail in the same way from
  // passing as equal.
  EXPECT_EQ(first.substr(0, 2), "0 ") << first.substr(0, 200);
  EXPECT_EQ(first, run_busy_program());
}

}  // namespace
}  // namespace emulator::testing
