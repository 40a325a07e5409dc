// Sample playback through the emulated Sound Blaster: the DMA and DSP programming of each block,
// the interrupts, the vector and mask put back, a restart, and the paths of a card that does not
// answer.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "machine/bios.h"
#include "zoomshow/playback.h"
#include "zoomshow/retrace.h"
#include "zoomshow/tests/zoom_pc.h"

namespace zoomshow {
namespace {

using testing::ZoomPc;
using PortWrite = std::pair<uint16_t, uint8_t>;

// Plays the sample on an emulated card at port 220h, IRQ 7, and checks the recorded port writes,
// DOS calls and interrupts. Each test builds a machine with card_config, most fill in the
// dialogue's answers before the run, and the program's part then runs inside the emulator. The
// expected DMA and DSP bytes are worked out from a block's page, offset and length. Vector and
// mask are compared with their state before the first start, since the program must leave them as
// it found them.
constexpr uint16_t kBase = 0x220;
constexpr uint8_t kIrq = 7;
// The first interrupt controller's IRQs 0 to 7 arrive at vectors 08h to 0Fh, so IRQ 7 uses 0Fh.
constexpr uint8_t kVector = kIrq + 8;
// The DSP plays one sample every 256 - 103 = 153 microseconds.
constexpr int64_t kSamplePeriodNs = 153000;  // time constant 103: 1,000,000 / 153 Hz

// The load segment decides where the sample lies in physical memory, and so whether it crosses a
// 64 KB DMA page.
emulator::PcConfig card_config(uint16_t load_segment = 0x0A00,
                              emulator::SoundBlasterFault fault = emulator::SoundBlasterFault::none,
                              bool present = true) {
  emulator::PcConfig config = ZoomPc::default_config();
  config.load_segment = load_segment;
  config.sound_blaster.present = present;
  config.sound_blaster.base_port = kBase;
  config.sound_blaster.irq = kIrq;
  config.sound_blaster.fault = fault;
  return config;
}

// Takes the place of ask_sound_card. It must come before run(), because start_playback does
// nothing while sound is off.
void answer_the_dialogue(ZoomPc& pc) {
  pc.image().sound_enabled = 1;
  pc.image().sb_port = kBase;
  pc.image().sb_irq = kIrq;
}

// The DMA controller's mask, mode and flip-flop ports, channel 1's address and count, and its page
// register.
bool is_dma_port(uint16_t port) {
  return port == 0x0A || port == 0x0B || port == 0x0C || port == 0x02 || port == 0x03 ||
         port == 0x83;
}

std::vector<PortWrite> dma_writes(const testing::Recorder& r) {
  std::vector<PortWrite> out;
  for (const auto& e : r.events) {
    if (e.kind == emulator::TraceKind::port_out && is_dma_port(e.port)) {
      out.emplace_back(e.port, static_cast<uint8_t>(e.value));
    }
  }
  return out;
}

// One DMA transfer. The controller does not carry from the offset into the page, so offset +
// length may not exceed 10000h. The length must be at least 1, because length - 1 is what gets
// programmed.
struct Block {
  uint8_t page;
  uint16_t offset;
  uint16_t length;
};

// The order matters: channel 1 is masked while its registers change and let through last. Clearing
// the flip-flop makes the next byte to port 02h the low one. The count is one less than the
// length: 9152 bytes give 9151 = 23BFh, sent as BFh, then 23h.
std::vector<PortWrite> dma_programming(const Block& b) {
  const auto count = static_cast<uint16_t>(b.length - 1);
  return {{0x0A, 0x05},
          {0x0C, 0x00},
          {0x0B, 0x49},
          {0x83, b.page},
          {0x02, static_cast<uint8_t>(b.offset)},
          {0x02, static_cast<uint8_t>(b.offset >> 8)},
          {0x03, static_cast<uint8_t>(count)},
          {0x03, static_cast<uint8_t>(count >> 8)},
          {0x0A, 0x01}};
}

// 48h sets the block size and 14h starts the output; both take length - 1, low byte first. For
// 4096 bytes that is FFh, 0Fh.
std::vector<uint8_t> dsp_programming(const Block& b) {
  const auto count = static_cast<uint16_t>(b.length - 1);
  const auto lo = static_cast<uint8_t>(count), hi = static_cast<uint8_t>(count >> 8);
  return {0x48, lo, hi, 0x14, lo, hi};
}

size_t count_kind(const testing::Recorder& r, emulator::TraceKind kind) {
  size_t n = 0;
  for (const auto& e : r.events) n += e.kind == kind;
  return n;
}

// Indices in the event list of the DOS set-vector calls and of the card's interrupts.
std::vector<size_t> set_vector_calls(const testing::Recorder& r) {
  std::vector<size_t> out;
  for (size_t i = 0; i < r.events.size(); ++i) {
    const auto& e = r.events[i];
    // AH, the high half of AX, selects the DOS function; 25h sets an interrupt vector.
    if (e.kind == emulator::TraceKind::soft_int && e.vector == 0x21 && (e.ax >> 8) == 0x25) {
      out.push_back(i);
    }
  }
  return out;
}
// These are positions in the same list that set_vector_calls indexes, so the two results can be
// compared to see which came first.
std::vector<size_t> interrupts(const testing::Recorder& r) {
  std::vector<size_t> out;
  for (size_t i = 0; i < r.events.size(); ++i) {
    const auto& e = r.events[i];
    if (e.kind == emulator::TraceKind::irq && e.line == kIrq) out.push_back(i);
  }
  return out;
}

TEST(StartPlayback, WithSoundOffTouchesNothing) {
  ZoomPc pc(card_config());
  pc.run([] { start_playback(); });
  EXPECT_TRUE(pc.recorder.port_reads.empty());
  EXPECT_EQ(count_kind(pc.recorder, emulator::TraceKind::port_out), 0u);
  EXPECT_EQ(count_kind(pc.recorder, emulator::TraceKind::soft_int), 1u) << "only the exit";
  EXPECT_EQ(pc.image().playback_finished, 1);
}

TEST(StartPlayback, PlaysTheSampleInOneBlockOrTwoAcrossAPage) {
  struct Case {
    const char* name;
    uint16_t load_segment;
    std::vector<Block> blocks;
  };
  // The sample lies 13C40h bytes into the image.
  static_assert(offsetof(ZoomImage, sample) == 0x13C40);
  // The sample's physical address is load segment * 16 + 13C40h. Segment 0B3Ch gives 1F000h, which
  // leaves 4096 bytes up to the page end at 20000h and 25538 - 4096 = 21442 for the next page.
  // Segment 0A00h gives 1DC40h, which splits the sample into 9152 and 16386.
  const Case cases[] = {
      {"at offset F000h", 0x0B3C, {{1, 0xF000, 4096}, {2, 0x0000, 21442}}},
      {"on a page boundary", 0x0C3C, {{2, 0x0000, 25538}}},
      {"inside one page", 0x0500, {{1, 0x8C40, 25538}}},
      {"at the default place", 0x0A00, {{1, 0xDC40, 9152}, {2, 0x0000, 16386}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomPc pc(card_config(c.load_segment));
    answer_the_dialogue(pc);
    // Read before the run, while the vector still holds what the program has to put back.
    const uint16_t old_offset = pc.vector_offset(kVector);
    const uint16_t old_segment = pc.vector_segment(kVector);
    pc.run([] {
      start_playback();
      wait_for_playback_end();
    });
    const testing::Recorder& r = pc.recorder;

    std::vector<PortWrite> dma;
    // The time constant (40h, 103) and the speaker-on command (D1h) are sent once, before the
    // first block; a second block repeats neither.
    std::vector<uint8_t> dsp = {0x40, 103, 0xD1};
    for (const Block& b : c.blocks) {
      const auto d = dma_programming(b);
      dma.insert(dma.end(), d.begin(), d.end());
      const auto s = dsp_programming(b);
      dsp.insert(dsp.end(), s.begin(), s.end());
    }
    EXPECT_EQ(dma_writes(r), dma);
    EXPECT_EQ(r.writes_to(kBase + 0x0C), dsp);
    EXPECT_EQ(r.writes_to(kBase + 0x06), (std::vector<uint8_t>{1, 0})) << "one reset";

    // One interrupt per block; only the last one puts back the vector and the mask.
    const std::vector<size_t> irqs = interrupts(r);
    const std::vector<size_t> set_vectors = set_vector_calls(r);
    ASSERT_EQ(irqs.size(), c.blocks.size());
    // One call installs the handler and one restores the old vector, however many blocks are
    // played.
    ASSERT_EQ(set_vectors.size(), 2u);
    EXPECT_LT(set_vectors[0], irqs.front());
    EXPECT_GT(set_vectors[1], irqs.back());
    // Each interrupt needs its own end-of-interrupt command, 20h to port 20h; without it the
    // controller would hold back the next one.
    EXPECT_EQ(r.writes_to(0x20), std::vector<uint8_t>(c.blocks.size(), 0x20));
    EXPECT_EQ(r.reads_of(kBase + 0x0E), c.blocks.size()) << "each interrupt acknowledged";

    const std::vector<uint8_t> masks = r.writes_to(0x21);
    ASSERT_EQ(masks.size(), 2u);
    // A cleared bit lets the IRQ through, and IRQ 7 is bit 80h: an old mask of BCh would become
    // 3Ch while playing.
    EXPECT_EQ(masks[0], static_cast<uint8_t>(masks[1] & ~(1u << kIrq))) << "IRQ 7 let through";
    EXPECT_EQ(masks[1], pc.image().saved_irq_mask);
    EXPECT_EQ(pc.vector_offset(kVector), old_offset);
    EXPECT_EQ(pc.vector_segment(kVector), old_segment);
    EXPECT_EQ(pc.image().playback_finished, 1);
    EXPECT_EQ(+pc.image().pending_block_length, 0);
    EXPECT_EQ(pc.image().sound_enabled, 1);

    // The sample lasts its 25,538 periods, from the start command to the last interrupt.
    int64_t start_ns = -1;
    // Takes the first 14h on the DSP port as the start command. This works because no byte sent
    // before it is 14h: the low and high count bytes are FFh 0Fh, C1h 63h or BFh 23h. A new case
    // whose first length - 1 contains 14h would break the measurement.
    for (const auto& e : r.events) {
      if (e.kind == emulator::TraceKind::port_out && e.port == kBase + 0x0C && e.value == 0x14) {
        start_ns = e.t_ns;
        break;
      }
    }
    const int64_t played_ns = r.events[irqs.back()].t_ns - start_ns;
    // 25538 * 153 microseconds is about 3.907 s. The 5 ms of tolerance, some 32 samples, also has
    // to cover the gap between two blocks.
    EXPECT_NEAR(static_cast<double>(played_ns), 25538.0 * kSamplePeriodNs, 5e6);
  }
}

TEST(StartPlayback, RestartWhilePlayingPutsBackWhatWasThereBeforeTheFirst) {
  ZoomPc pc(card_config());
  answer_the_dialogue(pc);
  const uint16_t old_offset = pc.vector_offset(kVector);
  const uint16_t old_segment = pc.vector_segment(kVector);
  pc.run([] {
    start_playback();
    // The first block's 9152 samples last about 1.4 s, so no interrupt has come yet when the
    // second start follows.
    retrace_pause();  // about 0.7 s: the first block still plays
    start_playback();
    wait_for_playback_end();
  });
  const testing::Recorder& r = pc.recorder;
  EXPECT_EQ(r.writes_to(kBase + 0x06), (std::vector<uint8_t>{1, 0, 1, 0})) << "two resets";
  EXPECT_EQ(interrupts(r).size(), 2u) << "only the restarted playback ends, in two blocks";
  EXPECT_EQ(pc.vector_offset(kVector), old_offset);
  EXPECT_EQ(pc.vector_segment(kVector), old_segment);
  const std::vector<uint8_t> masks = r.writes_to(0x21);
  // One write for each start and one at the end. Had the restart saved the state afresh, the end
  // would put back the program's own handler and a mask with IRQ 7 open.
  ASSERT_EQ(masks.size(), 3u);
  EXPECT_EQ(masks[0], masks[1]) << "the restart lets the IRQ through again";
  EXPECT_EQ(masks[2] & (1u << kIrq), 1u << kIrq) << "the mask from before: IRQ 7 masked";
  EXPECT_EQ(masks[2], static_cast<uint8_t>(masks[0] | (1u << kIrq)));
  EXPECT_EQ(pc.image().playback_finished, 1);
}

// Carries the return value out of the captureless lambda; each case sets it again before it is
// read.
bool g_result = false;

TEST(DspRoutines, GiveUpAfterTheirReads) {
  struct Case {
    const char* name;
    emulator::SoundBlasterFault fault;
    bool present;
    bool write;  // dsp_write, or dsp_reset
    bool result;
    size_t reads;  // of base+0Ch (write) or base+0Ah (reset); 0: fewer than the limit
    size_t written;
  };
  using emulator::SoundBlasterFault;
  const Case cases[] = {
      {"write, busy stuck", SoundBlasterFault::busy_stuck, true, true, false, 512, 0},
      {"write, no card", SoundBlasterFault::none, false, true, false, 512, 0},
      {"write, working card", SoundBlasterFault::none, true, true, true, 0, 1},
      {"reset, no answer", SoundBlasterFault::no_reset_answer, true, false, false, 100, 0},
      {"reset, no card", SoundBlasterFault::none, false, false, false, 100, 0},
      {"reset, working card", SoundBlasterFault::none, true, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomPc pc(card_config(0x0A00, c.fault, c.present));
    // The DSP routines are called directly here, without start_playback, so the port is the only
    // answer they are given.
    pc.image().sb_port = kBase;
    if (c.write) {
      pc.run([] { g_result = dsp_write(0xD1); });
    } else {
      pc.run([] { g_result = dsp_reset(); });
    }
    EXPECT_EQ(g_result, c.result);
    // dsp_write polls base+0Ch until the card is ready for a byte, dsp_reset looks for the answer
    // at base+0Ah; the number of reads shows where each gives up.
    const size_t reads = pc.recorder.reads_of(c.write ? kBase + 0x0C : kBase + 0x0A);
    if (c.reads != 0) {
      EXPECT_EQ(reads, c.reads);
    } else {
      EXPECT_GE(reads, 1u);
      EXPECT_LT(reads, c.write ? 512u : 100u);
    }
    if (c.write) {
      // A write that gives up must not send its byte: 512 busy reads leave 0 writes, while a
      // working card gets exactly 1.
      EXPECT_EQ(pc.recorder.writes_to(kBase + 0x0C).size(), c.written);
    }
  }
}

// A card that never signals the end: after about twice the sample's length the program puts
// back the vector and the mask, resets the card and goes on without sound. The bound is kept in
// BIOS ticks, so it holds across midnight, when the tick count starts again from 0.
TEST(WaitForPlaybackEnd, GivesUpOnACardThatDoesNotAnswer) {
  struct Case {
    const char* name;
    emulator::SoundBlasterFault fault;
    bool present;
    uint32_t ticks_at_start;  // 0 leaves the count the PC starts with
  };
  const Case cases[] = {
      {"no interrupt", emulator::SoundBlasterFault::no_interrupt, true, 0},
      {"no card", emulator::SoundBlasterFault::none, false, 0},
      {"no card, across midnight", emulator::SoundBlasterFault::none, false, 0x1800B0 - 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomPc pc(card_config(0x0A00, c.fault, c.present));
    answer_the_dialogue(pc);
    // The BIOS keeps its tick count as four bytes at 46Ch. Starting 20 ticks before the daily
    // limit of 1800B0h puts midnight about 1.1 s ahead, well inside the wait.
    if (c.ticks_at_start != 0) std::memcpy(pc.pc().memory() + 0x46C, &c.ticks_at_start, 4);
    const uint16_t old_offset = pc.vector_offset(kVector);
    const uint16_t old_segment = pc.vector_segment(kVector);
    static int64_t waited_ns;
    pc.run([] {
      start_playback();
      // The clock is read after start_playback returns, so time spent on a missing card's resets
      // and writes is not counted.
      const int64_t start_ns = testing::g_now_ns();
      wait_for_playback_end();
      waited_ns = testing::g_now_ns() - start_ns;
    });
    // Sound is now off, so a later start_playback leaves the card alone.
    EXPECT_EQ(pc.image().sound_enabled, 0);
    EXPECT_EQ(pc.image().playback_finished, 1);
    EXPECT_EQ(pc.vector_offset(kVector), old_offset);
    EXPECT_EQ(pc.vector_segment(kVector), old_segment);
    const std::vector<uint8_t> masks = pc.recorder.writes_to(0x21);
    // One write from the start and one from giving up, which sets the bit for IRQ 7 again although
    // no interrupt came to do it.
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks[1], static_cast<uint8_t>(masks[0] | (1u << kIrq)));
    EXPECT_EQ(pc.recorder.writes_to(kBase + 0x06), (std::vector<uint8_t>{1, 0, 1, 0}))
        << "the card is reset when the program gives up";
    // 141 to 142 tick periods of 54.9 ms, as the wait begins somewhere in one.
    EXPECT_GT(waited_ns, 7'740'000'000);
    // 141 ticks are about 7,745 ms and 142 about 7,799 ms, so both limits leave only a few
    // milliseconds. Twice the sample's 3.907 s is 7.815 s.
    EXPECT_LT(waited_ns, 7'810'000'000);
  }
}

// A working card plays its two blocks to the end whatever the display's rate: the wait counts
// no retraces.
TEST(WaitForPlaybackEnd, WaitsForAWorkingCardAtAnyDisplayRate) {
  // The first clock gives the usual 70 Hz; 60 MHz is 2.4 times as fast, about 167 retraces a
  // second, so a limit counted in retraces would run out that much sooner.
  for (const int64_t dot_clock_hz : {int64_t{25'175'000}, int64_t{60'000'000}}) {
    SCOPED_TRACE(::testing::Message() << "dot clock " << dot_clock_hz << " Hz");
    emulator::PcConfig config = card_config();
    config.timing.mode13h_dot_clock_hz = dot_clock_hz;
    ZoomPc pc(config);
    answer_the_dialogue(pc);
    pc.run([] {
      // The clock under test belongs to mode 13h, so the mode has to be set for it to take effect.
      machine::set_video_mode(machine::kMode13h);
      start_playback();
      wait_for_playback_end();
    });
    EXPECT_EQ(interrupts(pc.recorder).size(), 2u) << "both blocks ended";
    // Still 1, which shows that the wait ended with the card's last interrupt and not by giving
    // up.
    EXPECT_EQ(pc.image().sound_enabled, 1);
    EXPECT_EQ(pc.image().playback_finished, 1);
  }
}

}  // namespace
}  // namespace zoomshow
