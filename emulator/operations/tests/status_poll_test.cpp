// A program that polls Input Status #1 sees the same values at the same times whether or not
// port reads are traced: tracing them makes every read take the full path through the bus and
// the VGA, while untraced repeated reads may be answered by the PC's shortcut. Other operations
// between the reads (attribute writes, memory polls, cli/sti, keyboard interrupts, a mode set)
// must end the shortcut where they could change what a read gives.
#include <gtest/gtest.h>

#include <cstdint>

#include "emulator/board/tests/pc_fixture.h"
#include "machine/bios.h"
#include "machine/cpu.h"
#include "machine/memory.h"
#include "machine/ports.h"

namespace emulator::testing {
namespace {

constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint16_t kAttributeWrite = 0x3C0;
constexpr uint16_t kAttributeRead = 0x3C1;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint8_t kDisplayDisabled = 0x01;

// What the poller saw, kept in the program image.
struct PollRecord {
  uint64_t hash = 1469598103934665603u;  // FNV-1a over (time, value) of every read
  uint32_t reads = 0;
  uint32_t retrace_reads = 0;
  uint32_t blank_reads = 0;
  uint32_t attribute_hash = 0;
};

PollRecord& record() {
  return *static_cast<PollRecord*>(program_image());
}

void mix(uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    record().hash = (record().hash ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211u;
  }
}

void poll_with_interruptions() {
  PollRecord& r = record();
  r = PollRecord{};
  for (uint32_t i = 0; i < 200000; ++i) {
    const uint8_t value = in8(kInputStatus1);
    mix(static_cast<uint64_t>(current_now_ns()) << 8 | value);
    ++r.reads;
    r.retrace_reads += (value & kVerticalRetrace) != 0;
    r.blank_reads += (value & kDisplayDisabled) != 0;
    if (i % 997 == 0) {
      // Index 10h with the palette address source bit sets the flip-flop to data; the status
      // read right after must reset it, or the second write would land in the register.
      out8(kAttributeWrite, 0x30);
      mix(in8(kInputStatus1));
      out8(kAttributeWrite, 0x30);
      r.attribute_hash = r.attribute_hash * 31 + in8(kAttributeRead);
      mix(in8(kInputStatus1));
    }
    if (i % 613 == 0) (void)poll8(*static_cast<const volatile uint8_t*>(program_image()));
    if (i % 4099 == 0) {
      cli();
      sti();
    }
    if (i == 120000) set_video_mode(kMode13h);
  }
}

PollRecord run_poller(uint32_t trace_mask) {
  PcConfig config = test_config();
  config.trace_mask = trace_mask;
  TestPc test(config);
  // Keys, so that keyboard interrupts fall between reads.
  for (int k = 0; k < 5; ++k) {
    test.pc.press_key(key(0x1E), 10'000'000 + k * 30'000'000);
    test.pc.release_key(key(0x1E), 20'000'000 + k * 30'000'000);
  }
  const RunResult result = test.pc.run(poll_with_interruptions);
  EXPECT_EQ(result.outcome, RunOutcome::exited) << result.message;
  return *reinterpret_cast<const PollRecord*>(test.image_bytes());
}

TEST(StatusPoll, ReadsGiveTheSameValuesAtTheSameTimesWithAndWithoutTheShortcut) {
  const PollRecord full_path = run_poller(kTraceAll);
  const PollRecord shortcut = run_poller(kTraceDefault);
  // The poll covers several frames: it saw retraces and blanking, so the hash says something.
  EXPECT_EQ(full_path.reads, 200000u);
  EXPECT_GT(full_path.retrace_reads, 0u);
  EXPECT_GT(full_path.blank_reads, full_path.retrace_reads);
  EXPECT_EQ(shortcut.hash, full_path.hash);
  EXPECT_EQ(shortcut.retrace_reads, full_path.retrace_reads);
  EXPECT_EQ(shortcut.blank_reads, full_path.blank_reads);
  EXPECT_EQ(shortcut.attribute_hash, full_path.attribute_hash);
}

}  // namespace
}  // namespace emulator::testing
