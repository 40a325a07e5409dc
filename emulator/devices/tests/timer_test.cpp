// The 8254 timer through its ports, IRQ 0 at the rate counter 0 is set to, port 61h, and the
// BIOS's tick count at 0040:006Ch with its midnight roll-over, INT 1Ch and INT 1Ah.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "emulator/board/tests/pc_fixture.h"
#include "machine/cpu.h"
#include "machine/dos.h"
#include "machine/interrupts.h"
#include "machine/memory.h"
#include "machine/ports.h"

namespace emulator::testing {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr double kTimerHz = 1193182.0;
constexpr double kTickNs = 65536 / kTimerHz * 1e9;  // 54.925 ms
constexpr uint32_t kBootTicks = 589890;             // nine in the morning
constexpr uint32_t kTicksPerDay = 0x1800B0;
// Linear address 40h * 16 + 6Ch = 46Ch, the one tick_count reads from outside the program.
constexpr FarPtr kTickCount = far_ptr(0x0040, 0x006C);
constexpr FarPtr kMidnightFlag = far_ptr(0x0040, 0x0070);

// Virtual time moves because each port read costs some, and due interrupts are taken along the
// way. The loop can therefore end slightly after t_ns, by a read or a handler's run.
void pass_time_until(int64_t t_ns) {
  while (current_now_ns() < t_ns) in8(0x80);
}

// Copies the count straight out of the emulated memory, so it costs no virtual time and also works
// when no program is running.
uint32_t tick_count(Pc& pc) {
  uint32_t ticks;
  std::memcpy(&ticks, pc.memory() + 0x46C, 4);
  return ticks;
}

std::vector<int64_t> timer_irq_times(const TraceRecorder& trace) {
  std::vector<int64_t> out;
  for (const TraceEvent& e : trace.of(TraceKind::irq)) {
    if (e.line == 0) out.push_back(e.t_ns);
  }
  return out;
}

// Latching freezes the count, so the two byte reads belong to the same moment. The low byte comes
// first and is read in its own statement to fix the order.
uint16_t read_counter0_latched() {
  out8(0x43, 0x00);  // latch counter 0
  const uint8_t low = in8(0x40);
  return static_cast<uint16_t>(low | in8(0x40) << 8);
}

TEST(BiosTick, CountsEighteenPointTwoTicksASecondFromTheBootValue) {
  TestPc t;
  EXPECT_EQ(tick_count(t.pc), kBootTicks);
  t.call([] { pass_time_until(1000 * kMs); });
  const std::vector<int64_t> irqs = timer_irq_times(t.trace);
  // 1000 ms / 54.925 ms is 18.2, so the eighteenth tick falls at about 989 ms and the nineteenth
  // is still to come.
  ASSERT_EQ(irqs.size(), 18u);
  for (size_t k = 0; k < irqs.size(); ++k) {
    EXPECT_NEAR(static_cast<double>(irqs[k]), (k + 1) * kTickNs, 2000) << "tick " << k + 1;
  }
  EXPECT_EQ(tick_count(t.pc), kBootTicks + 18);
  EXPECT_EQ(t.pc.memory()[0x470], 0) << "no midnight";
}

TEST(BiosTick, RollsOverAtMidnightAndIntOneAhReportsIt) {
  TestPc t;
  // Static, so that the lambda can fill them without capturing and the checks can read them after
  // the call.
  static Regs first, second;
  t.call([] {
    // Sets the last count of the day, 1800AFh. The single tick within the next 60 ms must then
    // wrap it to 0 rather than reach 1800B0h.
    poke16(kTickCount, static_cast<uint16_t>((kTicksPerDay - 1) & 0xFFFF));
    poke16(kTickCount + 2, static_cast<uint16_t>((kTicksPerDay - 1) >> 16));
    pass_time_until(60 * kMs);
    first.set_ax(0x00, 0);
    int86(0x1A, first);
    second.set_ax(0x00, 0);
    int86(0x1A, second);
  });
  EXPECT_EQ(first.cx, 0);
  EXPECT_EQ(first.dx, 0);
  EXPECT_EQ(first.al(), 1) << "midnight passed";
  EXPECT_EQ(second.al(), 0) << "the read clears the flag";
  EXPECT_EQ(t.pc.memory()[0x470], 0);
}

TEST(BiosTick, IntOneAhSetsTheCount) {
  TestPc t;
  static Regs read;
  t.call([] {
    Regs set;
    set.set_ax(0x01, 0);
    set.cx = 0x0012;
    set.dx = 0x3456;
    int86(0x1A, set);
    // Long enough for exactly one tick, hence the low word read back is 3457h.
    pass_time_until(60 * kMs);
    read.set_ax(0x00, 0);
    int86(0x1A, read);
  });
  EXPECT_EQ(read.cx, 0x0012);
  EXPECT_EQ(read.dx, 0x3457);
}

struct TickHook {
  int calls = 0;
  uint32_t ticks_seen = 0;
  uint8_t in_service = 0;
};
TickHook g_hook;

// Runs inside the BIOS's timer interrupt and reports through g_hook, being a plain function. It
// sends no end of interrupt, and it finishes by selecting the request register again for reads of
// port 20h.
void tick_hook() {
  ++g_hook.calls;
  g_hook.ticks_seen = static_cast<uint32_t>(peek16(kTickCount) | peek16(kTickCount + 2) << 16);
  out8(0x20, 0x0B);  // OCW3: read the in-service register
  g_hook.in_service = in8(0x20);
  out8(0x20, 0x0A);
}

TEST(BiosTick, CallsIntOneChAfterCountingAndBeforeTheEndOfInterrupt) {
  TestPc t;
  g_hook = TickHook{};
  t.call([&] {
    register_handler(t.image(0x100), tick_hook);
    set_vector(0x1C, t.image(0x100));
    pass_time_until(120 * kMs);
  });
  EXPECT_EQ(g_hook.calls, 2);
  // The hook's second call already sees the second tick counted, so the BIOS increments before it
  // calls INT 1Ch.
  EXPECT_EQ(g_hook.ticks_seen, kBootTicks + 2);
  EXPECT_EQ(g_hook.in_service & 0x01, 0x01) << "IRQ 0 still in service";
}

FarPtr g_saved_timer_vector;
int g_own_ticks = 0;

// Leaves the end of interrupt to the BIOS handler it chains to. The old vector must be saved
// before this handler is installed, or it would chain to itself.
void own_timer_handler() {
  ++g_own_ticks;
  chain_to(g_saved_timer_vector);
}

// A program that hooks vector 8 and passes each tick on keeps the BIOS's count going.
TEST(BiosTick, AProgramsHookOnVectorEightChainsToTheBios) {
  TestPc t;
  g_own_ticks = 0;
  static uint8_t in_service;
  t.call([&] {
    g_saved_timer_vector = get_vector(8);
    register_handler(t.image(0x100), own_timer_handler);
    set_vector(8, t.image(0x100));
    pass_time_until(120 * kMs);
    out8(0x20, 0x0B);  // OCW3: read the in-service register
    in_service = in8(0x20);
  });
  EXPECT_EQ(g_own_ticks, 2);
  EXPECT_EQ(tick_count(t.pc), kBootTicks + 2);
  EXPECT_EQ(in_service, 0) << "the BIOS ended each interrupt";
}

TEST(BiosTick, TicksWhileInterruptsAreDisabledAreLostButOne) {
  TestPc t;
  t.call([] {
    cli();
    // Five ticks fall due in 300 ms, but a request line holds a single pending request, so one is
    // served after sti().
    pass_time_until(300 * kMs);
    sti();
  });
  EXPECT_EQ(tick_count(t.pc), kBootTicks + 1) << "the controller holds one request";
}

TEST(BiosTick, TheHandlerTakesItsTime) {
  PcConfig config = test_config();
  config.timing.bios_tick_ns = 400'000;
  TestPc t(config);
  t.call([] { pass_time_until(60 * kMs); });
  const std::vector<int64_t> irqs = timer_irq_times(t.trace);
  ASSERT_EQ(irqs.size(), 1u);
  // The program's next port read comes after the entry, the handler and its end of interrupt.
  int64_t next_read_ns = -1;
  for (const TraceEvent& e : t.trace.of(TraceKind::port_in)) {
    if (e.t_ns > irqs[0]) {
      next_read_ns = e.t_ns;
      break;
    }
  }
  const TimingModel& timing = config.timing;
  // The lower bound is the interrupt's entry, the configured handler time and the port write that
  // ends the interrupt. The upper bound grants one port read more.
  EXPECT_GE(next_read_ns - irqs[0], timing.irq_entry_ns + 400'000 + timing.port_write_ns);
  EXPECT_LT(next_read_ns - irqs[0],
            timing.irq_entry_ns + 400'000 + timing.port_write_ns + timing.port_read_ns + 1);
}

TEST(Timer, CounterZeroReprogrammedSetsTheRateOfIrqZero) {
  struct Case {
    const char* name;
    uint8_t control;
    uint16_t count;
    size_t irqs_in_100ms;
  };
  // The control byte selects the counter, the access order low then high, the mode and BCD. In BCD
  // 1193h stands for decimal 1193, which gives the same 1 kHz as the first case.
  const Case cases[] = {
      {"mode 2, 1 kHz", 0x34, 1193, 100},          {"mode 3, 100 Hz", 0x36, 11932, 10},
      {"mode 3 as 111b, 100 Hz", 0x3E, 11932, 10}, {"mode 0, once after 10 ms", 0x30, 11932, 1},
      {"mode 2 in BCD, 1 kHz", 0x35, 0x1193, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc t;
    static const Case* current;
    current = &c;
    static int64_t programmed_ns;
    t.call([] {
      out8(0x43, current->control);
      out8(0x40, static_cast<uint8_t>(current->count & 0xFF));
      out8(0x40, static_cast<uint8_t>(current->count >> 8));
      programmed_ns = current_now_ns();
      // Ten periods of 11,932 clocks take slightly over 100 ms, so the extra half millisecond lets
      // the last interrupt in. It is too short for a further one at 1 kHz.
      pass_time_until(programmed_ns + 100 * kMs + kMs / 2);
    });
    const std::vector<int64_t> irqs = timer_irq_times(t.trace);
    EXPECT_EQ(irqs.size(), c.irqs_in_100ms);
    if (!irqs.empty()) {
      // For the one-shot case this would give 100 ms, which is why the check below uses 10 ms when
      // a single interrupt is expected.
      const double period_ns = 100.0 * kMs / static_cast<double>(c.irqs_in_100ms);
      EXPECT_NEAR(static_cast<double>(irqs[0] - programmed_ns),
                  c.irqs_in_100ms == 1 ? 10.0 * kMs : period_ns, 3000);
    }
    EXPECT_EQ(tick_count(t.pc), kBootTicks + c.irqs_in_100ms) << "the BIOS counts each one";
  }
}

TEST(Timer, LatchedCountHoldsUntilReadAndFallsAsTimePasses) {
  TestPc t;
  static uint16_t latched_low_first, held, later;
  t.call([] {
    pass_time_until(10 * kMs);
    out8(0x43, 0x00);
    pass_time_until(20 * kMs);  // the latch holds the count of 10 ms
    const uint8_t low = in8(0x40);
    held = static_cast<uint16_t>(low | in8(0x40) << 8);
    latched_low_first = low;
    // Both latched bytes have been read by now; an 8254 ignores a new latch command while an
    // earlier one is still unread.
    later = read_counter0_latched();
  });
  // Mode 3 counts down by two each clock, twice in each period of 65,536 clocks.
  const auto expected = [](double ns) {
    // At 10 ms 11,931 clocks have passed, so the count is 65536 - 2 * 11931 = 41674. A remainder
    // of 0 gives 65536, which the cast turns into 0, the way a 16-bit counter shows its full
    // count.
    const auto clocks = static_cast<uint32_t>(ns * kTimerHz / 1e9);
    return static_cast<uint16_t>(65536 - 2 * (clocks % 32768));
  };
  EXPECT_NEAR(held, expected(10.0 * kMs), 8);
  EXPECT_EQ(latched_low_first, held & 0xFF);
  // The 4 us added stand for the port accesses between reaching 20 ms and the second latch. The
  // tolerance of 8 counts is 4 clocks, about 3.4 us.
  EXPECT_NEAR(later, expected(20.0 * kMs + 4000), 8);
}

TEST(Timer, ReadBackGivesStatusAndCount) {
  TestPc t;
  static uint8_t status0, status1, status_after_control;
  static uint16_t count0;
  t.call([] {
    pass_time_until(kMs);
    // In a read-back command, bits 5 and 4 latch count and status when clear, and bits 1 to 3
    // choose the counter. The status byte is delivered before the count.
    out8(0x43, 0xC2);  // read-back: count and status of counter 0
    status0 = in8(0x40);
    count0 = static_cast<uint16_t>(in8(0x40) | in8(0x40) << 8);
    out8(0x43, 0xE4);  // read-back: status of counter 1
    status1 = in8(0x41);
    out8(0x43, 0xB0);  // counter 2: mode 0, no count yet
    out8(0x43, 0xE8);
    status_after_control = in8(0x42);
  });
  EXPECT_EQ(status0 & 0x7F, 0x36) << "low then high byte, mode 3, binary";
  EXPECT_EQ(status0 & 0x80, 0x80) << "output high in the first half of the period";
  EXPECT_NEAR(count0, 65536 - 2 * 1193, 8) << "1 ms into the first period";
  EXPECT_EQ(status1 & 0x3F, 0x14) << "counter 1: low byte only, mode 2";
  // 70h has bit 6 set because the control word was written without a count; bits 4 and 5 show low
  // then high byte access.
  EXPECT_EQ(status_after_control, 0x70) << "output low, null count, mode 0";
}

TEST(Timer, RefreshCounterReadsItsLowByteOnly) {
  TestPc t;
  static std::vector<uint8_t> values;
  values.clear();
  t.call([] {
    // One read gives a whole value because this counter is set to low byte only; a second read
    // would be a new count, not a high byte.
    for (int i = 0; i < 40; ++i) values.push_back(in8(0x41));
  });
  for (const uint8_t v : values) {
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 18);
  }
}

TEST(SystemControlPort, ReadsTheGateBackAndShowsRefreshAndCounterTwo) {
  TestPc t;
  static std::vector<uint8_t> idle, counting;
  static uint8_t before_end, after_end, paused, written_back;
  idle.clear();
  counting.clear();
  t.call([] {
    for (int i = 0; i < 100; ++i) idle.push_back(in8(0x61));
    out8(0x43, 0xB0);  // counter 2: mode 0
    out8(0x42, 0xA9);  // 1193 clocks: 1 ms
    out8(0x42, 0x04);
    out8(0x61, 0x03);  // gate up, speaker data on
    const int64_t start_ns = current_now_ns();
    before_end = in8(0x61);
    // The 5 ms pause is longer than the 1 ms count, so the output would be high by the next read
    // if counting went on.
    out8(0x61, 0x02);  // gate down: counting holds
    pass_time_until(start_ns + 5 * kMs);
    paused = in8(0x61);
    out8(0x61, 0x03);
    // The count had already run briefly before the pause, so one more millisecond is enough to
    // finish it.
    pass_time_until(current_now_ns() + kMs);
    after_end = in8(0x61);
    out8(0x61, 0x8C);
    written_back = in8(0x61);
  });
  bool toggle_seen[2] = {};
  for (const uint8_t v : idle) {
    EXPECT_EQ(v & 0xEF, 0x20) << "nothing written; counter 2's output high";
    // Bit 4 picks the slot, so both slots become true only if the bit was seen at 0 and at 1.
    toggle_seen[(v >> 4) & 1] = true;
  }
  EXPECT_TRUE(toggle_seen[0] && toggle_seen[1]) << "bit 4 toggles with the refresh";
  EXPECT_EQ(before_end & 0x2F, 0x03) << "output low while counting";
  EXPECT_EQ(paused & 0x2F, 0x02) << "the gate held the count";
  EXPECT_EQ(after_end & 0x2F, 0x23) << "terminal count reached";
  // Of the 8Ch written, bits 2 and 3 read back and bit 7 does not. The mask leaves out bits 4 and
  // 5, the refresh toggle and counter 2's output.
  EXPECT_EQ(written_back & 0xCF, 0x0C) << "bits 6 and 7 report no memory errors";
}

}  // namespace
}  // namespace emulator::testing
