/*
 * Drives an emulated Sound Blaster through its ports in virtual time and checks when it answers,
 * fetches, interrupts and sounds. A typical test resets the DSP, programs DMA channel 1, starts a
 * block and lets time pass. The results are then read from three places: the recorded interrupt
 * times, the DMA channel's remaining count and the output samples. Each port access costs time
 * itself, so tests that check an exact moment allow for the cost of their own reads.
 */
#include "emulator/devices/sound_blaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "emulator/devices/tests/sound_rig.h"

namespace emulator {
namespace {

using testing::SoundRig;

constexpr uint16_t kReset = 0x6, kReadData = 0xA, kWrite = 0xC, kReadStatus = 0xE;

SoundBlasterConfig card(SoundBlasterFault fault = SoundBlasterFault::none, uint16_t base = 0x220) {
  SoundBlasterConfig c;
  c.base_port = base;
  c.fault = fault;
  return c;
}

TEST(SoundBlasterReset, OffersAAhOnlyAfterTheAnswerDelay) {
  for (uint16_t base : {0x210, 0x220, 0x260}) {
    SCOPED_TRACE(::testing::Message() << std::hex << "base " << base);
    SoundRig rig(card(SoundBlasterFault::none, base));
    rig.out(base + kReset, 1);
    rig.wait_ns(3000);
    rig.out(base + kReset, 0);
    // The delay counts from the moment the 0 reached the card, which is before the time cost of
    // that write is added.
    const int64_t answer_ns = rig.last_out_ns + rig.timing.dsp_reset_answer_ns;

    // The status read takes port_read_ns, so the data read after it falls exactly 1 ns before the
    // answer is due. That read's own cost then carries the clock past the delay, and the next
    // status read finds the byte.
    rig.wait_until(answer_ns - 1 - rig.timing.port_read_ns);
    EXPECT_EQ(rig.in(base + kReadStatus) & 0x80, 0) << "nothing to read yet";
    EXPECT_NE(rig.in(base + kReadData), 0xAA) << "read just before the delay ends";
    EXPECT_EQ(rig.in(base + kReadStatus) & 0x80, 0x80);
    EXPECT_EQ(rig.in(base + kReadData), 0xAA);
    EXPECT_EQ(rig.in(base + kReadStatus) & 0x80, 0) << "the answer has been read";
  }
}

TEST(SoundBlasterReset, AnswersWithinAHundredReadsOfOneMicrosecond) {
  SoundRig rig(card());
  EXPECT_TRUE(rig.reset_dsp());
  EXPECT_TRUE(rig.reset_dsp()) << "a second reset answers again";
}

TEST(SoundBlasterReset, AStillHeldResetNeverAnswers) {
  SoundRig rig(card());
  rig.out(0x226, 1);
  rig.wait_ns(1000000);
  EXPECT_NE(rig.in(0x22A), 0xAA);
}

TEST(SoundBlasterWrite, BusyForItsTimeAfterEachByte) {
  SoundRig rig(card());
  ASSERT_TRUE(rig.reset_dsp());
  EXPECT_EQ(rig.in(0x22C) & 0x80, 0) << "idle DSP";
  rig.out(0x22C, 0xD1);
  const int64_t ready_ns = rig.last_out_ns + rig.timing.dsp_write_busy_ns;
  // The first read samples the port 1 ns early and then advances the clock by its own cost, which
  // is enough for the second read to find the DSP idle.
  rig.wait_until(ready_ns - 1);
  EXPECT_EQ(rig.in(0x22C) & 0x80, 0x80) << "just before the busy time ends";
  EXPECT_EQ(rig.in(0x22C) & 0x80, 0);
}

// A program that does not wait for bit 7 loses its byte: here the speaker-on, so the block that
// follows plays silently.
TEST(SoundBlasterWrite, AByteWrittenWhileBusyIsNotTaken) {
  for (bool wait_first : {true, false}) {
    SCOPED_TRACE(wait_first ? "waits for the busy bit" : "writes at once");
    SoundRig rig(card());
    for (uint32_t i = 0; i < 10; ++i) rig.memory[0x20000 + i] = 0xF0;
    ASSERT_TRUE(rig.reset_dsp());
    rig.program_dma(0x20000, 10);
    ASSERT_TRUE(rig.write_dsp(0x40));
    ASSERT_TRUE(rig.write_dsp(206));
    // write_dsp polls before it writes, not after, so the DSP is still busy with 206 here. The
    // bare port write below does no polling and depends on this wait.
    if (wait_first) rig.wait_ns(rig.timing.dsp_write_busy_ns);
    rig.out(0x22C, 0xD1);
    for (uint8_t b : {0x14, 0x09, 0x00}) ASSERT_TRUE(rig.write_dsp(b));
    rig.wait_ns(1000000);
    EXPECT_EQ(rig.irq_times_ns.size(), 1u) << "the block plays either way";
    const std::vector<int16_t>& s = rig.heard();
    // Ten samples of 50 us fit well inside the 1 ms waited. If the speaker-on was taken, some
    // output samples are not zero, so the zeros are fewer than the samples; if it was lost, the
    // two numbers are equal.
    EXPECT_EQ(std::count(s.begin(), s.end(), 0) < static_cast<std::ptrdiff_t>(s.size()),
              wait_first);
  }
}

// The rate, speaker and length commands observed through what the card does: how many bytes it
// fetches, when it interrupts, and what it sounds.
TEST(SoundBlasterPlayback, PlaysLengthBytesAtTheTimeConstantRateThenOneInterrupt) {
  struct Case {
    uint8_t time_constant;
    uint32_t length;
    int64_t period_ns;
  };
  // The period is 256 minus the time constant, in microseconds: 256 - 103 = 153 us, and a constant
  // of 0 gives the longest, 256 us.
  const Case cases[] = {{103, 4096, 153000}, {0, 3, 256000}, {206, 1, 50000}, {131, 300, 125000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "t " << int{c.time_constant} << " length " << c.length);
    SoundRig rig(card());
    ASSERT_TRUE(rig.reset_dsp());
    // The channel's count starts at FFFFh and drops by one per byte, so after 4,096 bytes it reads
    // EFFFh. Since it is far from its end, it is the DSP's own length that stops the block.
    rig.program_dma(0x1F000, 0x10000);  // more than the DSP asks for
    rig.play_dsp(c.time_constant, c.length);
    const int64_t start_ns = rig.last_out_ns;
    const int64_t end_ns = start_ns + c.length * c.period_ns;

    // The last byte is fetched one period before the end, at least 50 us, so by now the count is
    // final. The 10 us also leave room for the port accesses of dma_count, because wait_until
    // fails if its time has already passed.
    rig.wait_until(end_ns - 10000);
    EXPECT_EQ(rig.dma_count(), 0xFFFF - c.length) << "bytes fetched";
    rig.wait_until(end_ns - 1);
    EXPECT_TRUE(rig.irq_times_ns.empty()) << "still playing its last byte";
    rig.wait_until(end_ns);
    EXPECT_EQ(rig.irq_times_ns, std::vector<int64_t>{end_ns});
    rig.wait_ns(10 * c.period_ns);
    EXPECT_EQ(rig.irq_times_ns.size(), 1u) << "once";
    EXPECT_EQ(rig.dma_count(), 0xFFFF - c.length) << "nothing fetched after the block";
  }
}

TEST(SoundBlasterPlayback, BlockAtPageOffsetF000hPlays4096SamplesThenOneInterrupt) {
  SoundRig rig(card());
  // The odd multiplier makes neighbouring bytes differ, so output shifted by one sample would
  // show. The fill also covers the page after the block's, where a fetch running on would find
  // data.
  for (uint32_t i = 0; i < 0x20000; ++i) rig.memory[0x10000 + i] = static_cast<uint8_t>(i * 13);
  ASSERT_TRUE(rig.reset_dsp());
  rig.program_dma(0x1F000, 4096);
  rig.play_dsp(103, 4096);
  const int64_t start_ns = rig.last_out_ns;
  // The block lasts 4096 * 153 us, about 627 ms, so this also leaves some 73 ms in which the
  // output must be silent.
  rig.wait_ns(700000000);
  ASSERT_EQ(rig.irq_times_ns, std::vector<int64_t>{start_ns + 4096 * 153000});
  EXPECT_EQ(rig.in(0x08) & 0x02, 0x02) << "terminal count of channel 1";

  // What was heard: the 4,096 bytes from F000h up to the end of the page, nothing after them.
  const std::vector<int16_t>& s = rig.heard();
  for (size_t j = 0; j < s.size(); ++j) {
    const int64_t t_ns = AudioOut::sample_time_ns(static_cast<int64_t>(j));
    int16_t expected = 0;
    if (t_ns >= start_ns && t_ns < start_ns + 4096 * 153000) {
      // An output sample repeats the latest byte without interpolation: 400 us into the block,
      // 400000 / 153000 gives byte 2.
      const int64_t k = (t_ns - start_ns) / 153000;
      // Bytes are unsigned with silence at 128, while the output is signed 16-bit: 0 becomes
      // -32768 and 255 becomes 32512.
      expected = static_cast<int16_t>((rig.memory[0x1F000 + k] - 128) * 256);
    }
    ASSERT_EQ(s[j], expected) << "output sample " << j;
  }
}

// Data bytes that look like commands (D3h is speaker off) are taken as data by 40h and 48h.
TEST(SoundBlasterCommands, DataBytesAreNeverTakenForCommands) {
  SoundRig rig(card());
  for (uint32_t i = 0; i < 10; ++i) rig.memory[0x20000 + i] = 0xF0;
  ASSERT_TRUE(rig.reset_dsp());
  rig.program_dma(0x20000, 10);
  // 14h carries its own length, 0009h for ten samples, so the D3D3h handed to 48h has no effect on
  // this block.
  for (uint8_t b : {0xD1, 0x40, 0xD3, 0x48, 0xD3, 0xD3, 0x14, 0x09, 0x00}) {
    ASSERT_TRUE(rig.write_dsp(b));
  }
  const int64_t start_ns = rig.last_out_ns;
  rig.wait_ns(1000000);
  // Time constant D3h: 256 - 211 = 45 us a sample; ten samples, heard with the speaker on.
  EXPECT_EQ(rig.irq_times_ns, std::vector<int64_t>{start_ns + 10 * 45000});
  const std::vector<int16_t>& s = rig.heard();
  const auto loud = std::count(s.begin(), s.end(), (0xF0 - 128) * 256);
  // 450 us at 48 kHz are 21.6 output samples, which the integer division cuts to 21; the tolerance
  // admits 21 or 22.
  EXPECT_NEAR(loud, 450 * 48 / 1000, 1);
}

TEST(SoundBlasterPlayback, SpeakerGatesTheOutput) {
  SoundRig rig(card());
  for (uint32_t i = 0; i < 1000; ++i) rig.memory[0x20000 + i] = 200;
  ASSERT_TRUE(rig.reset_dsp());
  rig.program_dma(0x20000, 1000);
  // The block lasts 100 ms, longer than the three waits of 10 ms together, so silence in between
  // can only come from the speaker command.
  rig.play_dsp(156, 1000);  // 100 us a sample, speaker on
  rig.wait_ns(10000000);
  rig.write_dsp(0xD3);
  const int64_t off_ns = rig.last_out_ns;
  rig.wait_ns(10000000);
  rig.write_dsp(0xD1);
  const int64_t on_ns = rig.last_out_ns;
  rig.wait_ns(10000000);
  // Turns a time into an index of the 48 kHz stream: 10 ms is sample 480. The checks stay 1 ms
  // away from each switch, clear of rounding at the edge.
  auto at = [&](int64_t t_ns) { return rig.heard()[static_cast<size_t>(t_ns * 48 / 1000000)]; };
  EXPECT_EQ(at(off_ns - 1000000), (200 - 128) * 256);
  EXPECT_EQ(at(off_ns + 1000000), 0);
  EXPECT_EQ(at(on_ns + 1000000), (200 - 128) * 256);
}

TEST(SoundBlasterPlayback, InterruptNeedsAnAcknowledgeBeforeItCanRiseAgain) {
  for (bool acknowledge : {true, false}) {
    SCOPED_TRACE(acknowledge ? "acknowledged" : "not acknowledged");
    SoundRig rig(card());
    ASSERT_TRUE(rig.reset_dsp());
    // One DMA transfer serves both blocks of ten. The count reaches FFFFh only if the second block
    // was fetched too, which separates a withheld interrupt from a block that did not play.
    rig.program_dma(0x20000, 20);
    rig.play_dsp(206, 10);
    rig.wait_ns(1000000);
    ASSERT_EQ(rig.irq_times_ns.size(), 1u);
    // Reading base + Eh is the acknowledge; the value read does not matter.
    if (acknowledge) rig.in(0x22E);
    rig.play_dsp(206, 10);
    rig.wait_ns(1000000);
    EXPECT_EQ(rig.irq_times_ns.size(), acknowledge ? 2u : 1u);
    EXPECT_EQ(rig.dma_count(), 0xFFFF) << "the second block played either way";
  }
}

TEST(SoundBlasterPlayback, ResetStopsARunningBlock) {
  SoundRig rig(card());
  for (uint32_t i = 0; i < 100; ++i) rig.memory[0x20000 + i] = 255;
  ASSERT_TRUE(rig.reset_dsp());
  rig.program_dma(0x20000, 100);
  rig.play_dsp(156, 100);
  // Half of the 10 ms block has played, and the 20 ms waited after the reset would have covered
  // the rest, interrupt included.
  rig.wait_ns(5000000);
  EXPECT_NE(rig.heard().back(), 0);
  rig.out(0x226, 1);
  const uint16_t count_at_reset = rig.dma_count();
  rig.wait_ns(20000000);
  EXPECT_TRUE(rig.irq_times_ns.empty());
  EXPECT_EQ(rig.dma_count(), count_at_reset) << "no more fetches";
  EXPECT_EQ(rig.heard().back(), 0) << "silent";
}

TEST(SoundBlasterPlayback, WaitsForAMaskedChannelWithoutEndingTheBlock) {
  SoundRig rig(card());
  ASSERT_TRUE(rig.reset_dsp());
  rig.program_dma(0x20000, 5);  // five bytes for a block of ten
  rig.play_dsp(206, 10);
  rig.wait_ns(10000000);
  EXPECT_TRUE(rig.irq_times_ns.empty()) << "the block never ends";
  // The DSP still has five bytes to go. Programming the channel again ends with unmasking it, and
  // the block resumes without a new DSP command.
  rig.program_dma(0x20005, 5);
  rig.wait_ns(10000000);
  EXPECT_EQ(rig.irq_times_ns.size(), 1u) << "and goes on once the channel delivers";
}

TEST(SoundBlasterFaults, EachFaultBreaksOnlyItsOwnPart) {
  struct Case {
    SoundBlasterFault fault;
    bool answers_reset;
    bool takes_bytes;
    bool interrupts;
  };
  // With busy_stuck no command gets through, so the block is not started and its interrupt is
  // missing as a consequence.
  const Case cases[] = {
      {SoundBlasterFault::none, true, true, true},
      {SoundBlasterFault::no_reset_answer, false, true, true},
      {SoundBlasterFault::busy_stuck, true, false, false},
      {SoundBlasterFault::no_interrupt, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fault " << static_cast<int>(c.fault));
    SoundRig rig(card(c.fault));
    for (uint32_t i = 0; i < 50; ++i) rig.memory[0x20000 + i] = 250;
    EXPECT_EQ(rig.reset_dsp(), c.answers_reset);

    // Lets any ordinary busy time run out, so that a busy bit still set through 512 reads means it
    // is stuck.
    rig.wait_ns(1000000);
    int busy_reads = 0;
    while (busy_reads < 512 && (rig.in(0x22C) & 0x80)) ++busy_reads;
    EXPECT_EQ(busy_reads == 512, !c.takes_bytes);

    rig.program_dma(0x20000, 50);
    // write_dsp gives up on a stuck DSP and its result is ignored here, so nothing is fetched and
    // the DMA count stays at 49 instead of reaching FFFFh.
    rig.play_dsp(206, 50);
    rig.wait_ns(5000000);
    const bool played = rig.dma_count() == 0xFFFF;
    EXPECT_EQ(played, c.takes_bytes);
    EXPECT_EQ(!rig.irq_times_ns.empty(), c.interrupts);
  }
}

TEST(SoundBlasterAbsent, PortsReadAsAnEmptyBus) {
  SoundBlasterConfig none;
  none.present = false;
  // The rig builds no card for this configuration, so nothing answers at these ports. reset_dsp
  // then reads FFh a hundred times and gives up.
  SoundRig rig(none);
  for (uint16_t offset : {kReset, kReadData, kWrite, kReadStatus}) {
    EXPECT_EQ(rig.in(0x220 + offset), 0xFF) << "offset " << offset;
  }
  EXPECT_FALSE(rig.reset_dsp());
}

}  // namespace
}  // namespace emulator
