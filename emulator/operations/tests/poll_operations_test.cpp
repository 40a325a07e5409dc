// A poll of a port, and a watch of a flag in memory, are exactly the loops of single reads they
// stand for: the same values, counts and times, the same interrupts between the reads and the
// same trace, whether their reads run one by one (traced, or another port than Input Status #1)
// or are counted in steps.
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
constexpr uint16_t kDacState = 0x3C7;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint8_t kDisplayDisabled = 0x01;
constexpr PcKey kLetterA = key(0x1E);
constexpr PcKey kLeftShift = key(0x2A);
constexpr uint8_t kLeftShiftDown = 0x02;  // in the BIOS's shift flags
constexpr uint32_t kShiftFlags = 0x417;
constexpr FarPtr kKeyBufferTail = far_ptr(0x0040, 0x001C);

struct PollCase {
  const char* name;
  uint16_t port;
  uint8_t mask;
  uint8_t want;
  uint16_t max_reads;
  bool mode13h;         // polled in mode 13h instead of the text mode the program starts in
  bool interrupts_off;  // keys arrive while IF is clear for part of the polls
  int64_t port_read_ns;
};

const PollCase kCases[] = {
    {"retrace start", kInputStatus1, kVerticalRetrace, kVerticalRetrace, UINT16_MAX, true, false,
     1000},
    {"retrace end", kInputStatus1, kVerticalRetrace, 0, UINT16_MAX, true, false, 1000},
    {"retrace start, text mode", kInputStatus1, kVerticalRetrace, kVerticalRetrace, UINT16_MAX,
     false, false, 1000},
    {"blanking", kInputStatus1, kDisplayDisabled, kDisplayDisabled, UINT16_MAX, true, false, 1000},
    {"display", kInputStatus1, kDisplayDisabled, 0, UINT16_MAX, true, false, 1000},
    {"both bits", kInputStatus1, kVerticalRetrace | kDisplayDisabled,
     kVerticalRetrace | kDisplayDisabled, UINT16_MAX, true, false, 1000},
    {"a bit never set: every poll ends on its bound", kInputStatus1, 0x02, 0x02, 5000, true, false,
     1000},
    {"bound shorter than a frame", kInputStatus1, kVerticalRetrace, kVerticalRetrace, 3000, true,
     false, 1000},
    {"one read", kInputStatus1, kVerticalRetrace, kVerticalRetrace, 1, true, false, 1000},
    {"no read", kInputStatus1, kVerticalRetrace, kVerticalRetrace, 0, true, false, 1000},
    {"interrupts held back", kInputStatus1, kVerticalRetrace, kVerticalRetrace, UINT16_MAX, true,
     true, 1000},
    {"reads of an odd length", kInputStatus1, kVerticalRetrace, 0, UINT16_MAX, true, false, 777},
    {"reads of a nanosecond", kInputStatus1, kDisplayDisabled, kDisplayDisabled, UINT16_MAX, true,
     false, 0},
    {"another port", kDacState, 0xFF, 0x55, 4000, true, false, 1000},
};

// What the polling program saw, kept in the program image.
struct PollRecord {
  uint64_t hash = 1469598103934665603u;  // FNV-1a over (values, count, time) after every poll
  uint32_t polls = 0;
  uint32_t matched = 0;
  uint64_t reads = 0;  // or rounds
};

PollRecord& record() {
  return *static_cast<PollRecord*>(program_image());
}

void note_poll(uint16_t values, uint16_t count, bool matched) {
  PollRecord& r = record();
  const uint64_t seen =
      (uint64_t{values} << 48 | uint64_t{count} << 32) ^ static_cast<uint64_t>(current_now_ns());
  for (int i = 0; i < 8; ++i) r.hash = (r.hash ^ ((seen >> (8 * i)) & 0xFF)) * 1099511628211u;
  ++r.polls;
  r.matched += matched;
  r.reads += count;
}

// The loop that a poll stands for.
PortPoll read_one_by_one(uint16_t port, uint8_t mask, uint8_t want, uint16_t max_reads) {
  PortPoll poll;
  while (poll.reads < max_reads) {
    poll.value = in8(port);
    ++poll.reads;
    if ((poll.value & mask) == want) break;
  }
  return poll;
}

using PollFn = PortPoll (*)(uint16_t, uint8_t, uint8_t, uint16_t);
const PollCase* g_case = nullptr;
PollFn g_poll = nullptr;

void polling_program() {
  const PollCase& c = *g_case;
  record() = PollRecord{};
  if (c.mode13h) set_video_mode(kMode13h);
  for (int i = 0; i < 150; ++i) {
    if (c.interrupts_off && i == 20) cli();
    if (c.interrupts_off && i == 60) sti();
    // Other bus accesses between polls: the next poll must start from what they changed.
    if (i % 7 == 3) out8(kAttributeWrite, 0x30);
    // Every other poll waits for the opposite bits, so that the waits go through whole frames.
    const uint8_t want = i % 2 == 0 ? c.want : static_cast<uint8_t>(c.want ^ c.mask);
    const PortPoll poll = g_poll(c.port, c.mask, want, c.max_reads);
    note_poll(poll.value, poll.reads, poll.reads > 0 && (poll.value & c.mask) == want);
  }
}

// Every trace event folded into a hash, the port reads apart from the rest.
class TraceHash : public PcObserver {
 public:
  void on_trace(const TraceEvent& e) override {
    uint64_t& h = e.kind == TraceKind::port_in ? reads : others;
    for (const uint64_t v :
         {uint64_t{static_cast<uint8_t>(e.kind)}, static_cast<uint64_t>(e.t_ns), uint64_t{e.port},
          uint64_t{e.value}, uint64_t{e.width}, uint64_t{e.vector}, uint64_t{e.ax},
          uint64_t{e.line}, e.frame, uint64_t{e.scan}}) {
      h = (h ^ v) * 1099511628211u;
    }
    (e.kind == TraceKind::port_in ? read_events : other_events)++;
  }
  uint64_t reads = 0, others = 0;
  uint64_t read_events = 0, other_events = 0;
};

struct Outcome {
  PollRecord record;
  TraceHash trace;
  int64_t end_ns = 0;
};

// Runs program with keys that interrupt it: letters, and the left shift key held now and then.
Outcome run_with_keys(PcConfig config, void (*program)()) {
  Pc pc(config);
  Outcome out;
  pc.set_observer(&out.trace);
  pc.set_time_limit_ns(kTestTimeLimitNs);
  const uint8_t none = 0;
  pc.load_image(&none, 0, kTestImageBytes);
  for (int k = 0; k < 8; ++k) {
    pc.press_key(kLetterA, 3'000'000 + k * 170'000'000);
    pc.release_key(kLetterA, 45'000'000 + k * 170'000'000);
    pc.press_key(kLeftShift, 90'000'000 + k * 170'000'000);
    pc.release_key(kLeftShift, 130'000'000 + k * 170'000'000);
  }
  const RunResult result = pc.run(program);
  EXPECT_EQ(result.outcome, RunOutcome::exited) << result.message;
  out.end_ns = result.end_ns;
  out.record = *reinterpret_cast<const PollRecord*>(pc.memory() + PcConfig{}.load_segment * 16u);
  return out;
}

Outcome run_polls(const PollCase& c, PollFn poll, uint32_t trace_mask) {
  PcConfig config = test_config();
  config.trace_mask = trace_mask;
  config.timing.port_read_ns = c.port_read_ns;
  g_case = &c;
  g_poll = poll;
  return run_with_keys(config, polling_program);
}

TEST(PortPoll, IsTheLoopOfReadsItStandsFor) {
  for (const PollCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome loop = run_polls(c, read_one_by_one, kTraceAll);
    const Outcome traced = run_polls(c, poll_port, kTraceAll);
    const Outcome untraced = run_polls(c, poll_port, kTraceDefault);
    // The polls waited through frames, keys and interrupts, so the comparisons say something.
    EXPECT_EQ(loop.record.polls, 150u);
    if (c.max_reads > 1) {
      EXPECT_GT(loop.trace.read_events, 150u);
      EXPECT_GT(loop.trace.other_events, 20u);
    }
    for (const Outcome* poll : {&traced, &untraced}) {
      EXPECT_EQ(poll->record.hash, loop.record.hash);
      EXPECT_EQ(poll->record.reads, loop.record.reads);
      EXPECT_EQ(poll->record.matched, loop.record.matched);
      EXPECT_EQ(poll->end_ns, loop.end_ns);
      EXPECT_EQ(poll->trace.others, loop.trace.others);
      EXPECT_EQ(poll->trace.other_events, loop.trace.other_events);
    }
    EXPECT_EQ(traced.trace.reads, loop.trace.reads);
    EXPECT_EQ(traced.trace.read_events, loop.trace.read_events);
    EXPECT_EQ(untraced.trace.read_events, 0u);
  }
}

struct WatchCase {
  const char* name;
  FarPtr watched;
  uint16_t max_rounds;
  bool interrupts_off;  // keys arrive while IF is clear for part of the watches
  int64_t memory_access_ns;
  bool spans_keys;  // the watches last long enough to see keys and shift changes
};

const WatchCase kWatchCases[] = {
    {"the key buffer", kKeyBufferTail, UINT16_MAX, false, 100, true},
    {"a byte in graphics memory", far_ptr(0xA000, 0x0100), UINT16_MAX, false, 100, true},
    {"bound shorter than a key's wait", kKeyBufferTail, 3000, false, 100, false},
    {"one round", kKeyBufferTail, 1, false, 100, false},
    {"no round", kKeyBufferTail, 0, false, 100, false},
    {"interrupts held back", kKeyBufferTail, UINT16_MAX, true, 100, true},
    {"accesses of an odd length", kKeyBufferTail, UINT16_MAX, false, 37, true},
    {"accesses of a nanosecond", kKeyBufferTail, UINT16_MAX, false, 0, false},
};

// The loop that a watch stands for.
FlagWatch watch_one_by_one(const volatile uint8_t& flag, uint8_t want, FarPtr watched,
                           uint8_t unchanged, uint16_t max_rounds) {
  FlagWatch watch;
  while (watch.rounds < max_rounds) {
    ++watch.rounds;
    watch.flag = poll8(flag);
    if (watch.flag == want) break;
    watch.watched = peek8(watched);
    if (watch.watched != unchanged) break;
  }
  return watch;
}

using WatchFn = FlagWatch (*)(const volatile uint8_t&, uint8_t, FarPtr, uint8_t, uint16_t);
const WatchCase* g_watch_case = nullptr;
WatchFn g_watch = nullptr;

// Waits for the left shift key to go down or up, watching the key buffer (or another byte).
void watching_program() {
  const WatchCase& c = *g_watch_case;
  record() = PollRecord{};
  const volatile uint8_t& shift_flags = current_pc().memory()[kShiftFlags];
  const auto others = static_cast<uint8_t>(shift_flags & ~kLeftShiftDown);
  for (int i = 0; i < 150; ++i) {
    if (c.interrupts_off && i == 10) cli();
    if (c.interrupts_off && i == 40) sti();
    const uint8_t want = i % 2 == 0 ? others | kLeftShiftDown : others;
    const FlagWatch watch = g_watch(shift_flags, want, c.watched, peek8(c.watched), c.max_rounds);
    note_poll(static_cast<uint16_t>(watch.flag << 8 | watch.watched), watch.rounds,
              watch.rounds > 0 && watch.flag == want);
  }
}

Outcome run_watches(const WatchCase& c, WatchFn watch, uint32_t trace_mask) {
  PcConfig config = test_config();
  config.trace_mask = trace_mask;
  config.timing.memory_access_ns = c.memory_access_ns;
  g_watch_case = &c;
  g_watch = watch;
  return run_with_keys(config, watching_program);
}

TEST(FlagWatch, IsTheLoopOfReadsItStandsFor) {
  for (const WatchCase& c : kWatchCases) {
    SCOPED_TRACE(c.name);
    const Outcome loop = run_watches(c, watch_one_by_one, kTraceAll);
    const Outcome watched = run_watches(c, poll8_watching, kTraceAll);
    // The watches waited through keys, shift changes and the bound, so the comparison says
    // something.
    EXPECT_EQ(loop.record.polls, 150u);
    if (c.spans_keys) {
      EXPECT_GT(loop.record.matched, 10u);
      EXPECT_LT(loop.record.matched, 150u);
      EXPECT_GT(loop.record.reads, 150u * 100);
      EXPECT_GT(loop.trace.other_events, 20u);
    }
    EXPECT_EQ(watched.record.hash, loop.record.hash);
    EXPECT_EQ(watched.record.reads, loop.record.reads);
    EXPECT_EQ(watched.record.matched, loop.record.matched);
    EXPECT_EQ(watched.end_ns, loop.end_ns);
    EXPECT_EQ(watched.trace.others, loop.trace.others);
    EXPECT_EQ(watched.trace.other_events, loop.trace.other_events);
  }
}

TEST(FlagWatch, ReachesTheWatchedByteOnlyWhereTheLoopWould) {
  // Beyond the 1 MiB address space a peek faults: not while the flag ends every round first.
  constexpr FarPtr kBeyondMemory = far_ptr(0xFFFF, 0x00F0);
  TestPc test;
  const volatile uint8_t& flag = test.image_bytes()[0];
  FlagWatch watch;
  EXPECT_FALSE(test.call([&] { watch = poll8_watching(flag, 0, kBeyondMemory, 0, 100); }));
  EXPECT_EQ(watch.rounds, 1u);
  EXPECT_EQ(watch.flag, 0u);
  const std::optional<RunEnd> end =
      test.call([&] { watch = poll8_watching(flag, 1, kBeyondMemory, 0, 100); });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->outcome, RunOutcome::fault);
}

}  // namespace
}  // namespace emulator::testing
