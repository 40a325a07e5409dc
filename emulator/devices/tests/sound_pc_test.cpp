// The sound devices inside the emulated PC: the card's IRQ reaching vector IRQ + 8 through the
// interrupt controller's mask, and the card's output reaching the observer as a gapless stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "emulator/board/tests/pc_fixture.h"
#include "machine/cpu.h"
#include "machine/dos.h"
#include "machine/interrupts.h"
#include "machine/ports.h"

namespace emulator::testing {
namespace {

constexpr int64_t kMs = 1'000'000;

// What the block-end handler saw; handlers are plain functions, so they report here.
struct BlockEndLog {
  uint16_t base = 0;
  int calls = 0;
  int64_t last_ns = 0;
};
BlockEndLog g_log;

void block_end_handler() {
  ++g_log.calls;
  g_log.last_ns = current_pc().now_ns();
  out8(0x20, 0x20);
  in8(g_log.base + 0xE);
}

class AudioRecorder : public TraceRecorder {
 public:
  void on_audio(const int16_t* s, size_t n) override { audio.insert(audio.end(), s, s + n); }
  std::vector<int16_t> audio;
};

void pass_time_until(int64_t t_ns) {
  while (current_pc().now_ns() < t_ns) in8(0x80);
}

bool dsp_write(uint16_t base, uint8_t value) {
  for (int i = 0; i < 512; ++i) {
    if (!(in8(base + 0xC) & 0x80)) {
      out8(base + 0xC, value);
      return true;
    }
  }
  return false;
}

// 100 bytes of 200 from image offset 0x200 at 20,000 samples a second: 5 ms.
void play_block(TestPc& t, uint16_t base) {
  const uint32_t address = linear(t.image(0x200));
  for (int i = 0; i < 100; ++i) t.image_bytes()[0x200 + i] = 200;
  out8(0x0A, 0x05);
  out8(0x0C, 0x00);
  out8(0x0B, 0x49);
  out8(0x83, static_cast<uint8_t>(address >> 16));
  out8(0x02, address & 0xFF);
  out8(0x02, (address >> 8) & 0xFF);
  out8(0x03, 99);
  out8(0x03, 0);
  out8(0x0A, 0x01);
  out8(base + 6, 1);
  in8(base + 6);
  in8(base + 6);
  in8(base + 6);
  out8(base + 6, 0);
  for (int i = 0; i < 100 && in8(base + 0xA) != 0xAA; ++i) {
  }
  for (uint8_t b : {0x40, 206, 0xD1, 0x14, 99, 0}) dsp_write(base, b);
}

TEST(SoundInThePc, BlockEndArrivesOnVectorIrqPlus8OnlyWhileUnmasked) {
  struct Case {
    uint16_t base;
    uint8_t irq;
  };
  const Case cases[] = {{0x220, 7}, {0x210, 3}, {0x260, 5}, {0x240, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "base " << c.base << " irq " << int{c.irq});
    PcConfig config = test_config();
    config.sound_blaster.base_port = c.base;
    config.sound_blaster.irq = c.irq;
    TestPc t(config);
    g_log = BlockEndLog{c.base};
    t.call([&] {
      register_handler(t.image(0x100), block_end_handler);
      set_vector(c.irq + 8, t.image(0x100));
      out8(0x21, in8(0x21) | (1 << c.irq));  // masked
      sti();
      play_block(t, c.base);
      pass_time_until(current_pc().now_ns() + 20 * kMs);
      EXPECT_EQ(g_log.calls, 0) << "masked";
      const int64_t unmask_ns = current_pc().now_ns();
      out8(0x21, in8(0x21) & ~(1 << c.irq));
      EXPECT_EQ(g_log.calls, 1) << "the request waited in the controller";
      EXPECT_GE(g_log.last_ns, unmask_ns);

      play_block(t, c.base);
      const int64_t started_ns = current_pc().now_ns();
      pass_time_until(started_ns + 20 * kMs);
      EXPECT_EQ(g_log.calls, 2) << "unmasked: one interrupt per block";
      EXPECT_GT(g_log.last_ns, started_ns + 5 * kMs - 100000);
      EXPECT_LT(g_log.last_ns, started_ns + 5 * kMs + 100000);
    });
    const auto irqs = t.trace.of(TraceKind::irq);
    ASSERT_EQ(irqs.size(), 2u);
    EXPECT_EQ(irqs[0].line, c.irq);
  }
}

TestPc* g_test_pc = nullptr;

void playing_program() {
  play_block(*g_test_pc, 0x220);
  pass_time_until(current_pc().now_ns() + 20 * kMs);
}

TEST(SoundInThePc, ObserverHearsTheBlockInAStreamAsLongAsTheRun) {
  TestPc t;
  AudioRecorder recorder;
  t.pc.set_observer(&recorder);
  g_test_pc = &t;
  const RunResult result = t.pc.run(playing_program);
  ASSERT_EQ(result.outcome, RunOutcome::exited) << result.message;

  // Every output sample that starts within the run, none missing at the end.
  EXPECT_EQ(recorder.audio.size(), static_cast<size_t>((result.end_ns * 48 + 999999) / 1000000));
  // The block: 100 samples of 50 us, 5 ms, at 48 kHz 240 output samples of the byte's level.
  const auto loud = std::count(recorder.audio.begin(), recorder.audio.end(), (200 - 128) * 256);
  EXPECT_NEAR(loud, 240, 1);
  EXPECT_EQ(std::count(recorder.audio.begin(), recorder.audio.end(), 0) + loud,
            static_cast<std::ptrdiff_t>(recorder.audio.size()))
      << "silence besides";
}

// What the program reads of the DMA channel while a block plays, and when the block ends.
struct ChannelReadings {
  std::vector<int> counts;  // channel 1's count, read at each step
  std::vector<int> status;  // the status register, read at each step
  int64_t end_ns = 0;       // the block's interrupt, from the block's start
  bool operator==(const ChannelReadings&) const = default;
};

// A run that nothing hears lets the card's fetches wait until the program looks; what the
// program sees of the channel, and the block's end, must be those of a run that is heard,
// also when the channel is masked for a while in the middle of the block.
TEST(SoundInThePc, TheChannelReadsTheSameWhetherTheSoundIsHeardOrNot) {
  ChannelReadings readings[2];
  for (const bool heard : {true, false}) {
    SCOPED_TRACE(heard ? "heard" : "not heard");
    PcConfig config = test_config();
    config.produce_sound = heard;
    TestPc t(config);
    g_log = BlockEndLog{0x220};
    ChannelReadings& r = readings[heard ? 0 : 1];
    t.call([&] {
      register_handler(t.image(0x100), block_end_handler);
      set_vector(7 + 8, t.image(0x100));
      out8(0x21, in8(0x21) & ~(1 << 7));
      sti();
      play_block(t, 0x220);
      const int64_t start_ns = current_pc().now_ns();
      auto look = [&] {
        out8(0x0C, 0);
        const int low = in8(0x03);
        r.counts.push_back(low | in8(0x03) << 8);
        r.status.push_back(in8(0x08));
      };
      pass_time_until(start_ns + 1 * kMs);
      look();
      pass_time_until(start_ns + 2 * kMs);
      out8(0x0A, 0x05);  // masked: the card waits for its bytes
      look();
      pass_time_until(start_ns + 7 * kMs);
      look();
      out8(0x0A, 0x01);
      pass_time_until(start_ns + 30 * kMs);
      look();
      r.end_ns = g_log.last_ns - start_ns;
    });
    EXPECT_EQ(g_log.calls, 1);
    ASSERT_EQ(r.counts.size(), 4u);
    EXPECT_LT(r.counts[0], 99) << "bytes fetched in the first millisecond";
    EXPECT_LT(r.counts[1], r.counts[0]);
    EXPECT_EQ(r.counts[2], r.counts[1]) << "nothing fetched while masked";
    EXPECT_EQ(r.counts[3], 0xFFFF) << "terminal count";
    EXPECT_EQ(r.status[3] & 0x02, 0x02) << "channel 1 reached terminal count";
    // 5 ms of bytes, and the 5 ms the channel was masked.
    EXPECT_GT(r.end_ns, 10 * kMs - 100000);
    EXPECT_LT(r.end_ns, 10 * kMs + 100000);
  }
  EXPECT_TRUE(readings[0] == readings[1]);
}

}  // namespace
}  // namespace emulator::testing
