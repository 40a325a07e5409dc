// A poll of a port is exactly the loop of single reads it stands for: the same values, read
// counts and times, the same interrupts between the reads and the same trace, whether its reads
// are answered one by one (traced, or another port than Input Status #1) or counted in steps.
#include <gtest/gtest.h>

#include <cstdint>

#include "emulator/tests/pc_fixture.h"
#include "machine/bios.h"
#include "machine/cpu.h"
#include "machine/memory.h"
#include "machine/ports.h"

namespace machine::testing {
namespace {

constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint16_t kAttributeWrite = 0x3C0;
constexpr uint16_t kDacState = 0x3C7;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint8_t kDisplayDisabled = 0x01;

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
  uint64_t hash = 1469598103934665603u;  // FNV-1a over (value, reads, time) after every poll
  uint32_t polls = 0;
  uint32_t matched = 0;
  uint64_t reads = 0;
};

PollRecord& record() {
  return *static_cast<PollRecord*>(program_image());
}

void mix(uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    record().hash = (record().hash ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211u;
  }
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
  PollRecord& r = record();
  r = PollRecord{};
  if (c.mode13h) set_video_mode(kMode13h);
  for (int i = 0; i < 150; ++i) {
    if (c.interrupts_off && i == 20) cli();
    if (c.interrupts_off && i == 60) sti();
    // Other bus accesses between polls: the next poll must start from what they changed.
    if (i % 7 == 3) out8(kAttributeWrite, 0x30);
    // Every other poll waits for the opposite bits, so that the waits go through whole frames.
    const uint8_t want = i % 2 == 0 ? c.want : static_cast<uint8_t>(c.want ^ c.mask);
    const PortPoll poll = g_poll(c.port, c.mask, want, c.max_reads);
    mix(uint64_t{poll.value} << 56 | uint64_t{poll.reads} << 40 |
        static_cast<uint64_t>(current_now_ns()));
    ++r.polls;
    r.matched += poll.reads > 0 && (poll.value & c.mask) == want;
    r.reads += poll.reads;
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

Outcome run_polls(const PollCase& c, PollFn poll, uint32_t trace_mask) {
  PcConfig config = test_config();
  config.trace_mask = trace_mask;
  config.timing.port_read_ns = c.port_read_ns;
  Pc pc(config);
  Outcome out;
  pc.set_observer(&out.trace);
  pc.set_time_limit_ns(kTestTimeLimitNs);
  const uint8_t none = 0;
  pc.load_image(&none, 0, kTestImageBytes);
  // Keys, so that keyboard interrupts fall inside polls.
  for (int k = 0; k < 8; ++k) {
    pc.press_key(key(0x1E), 3'000'000 + k * 170'000'000);
    pc.release_key(key(0x1E), 45'000'000 + k * 170'000'000);
  }
  g_case = &c;
  g_poll = poll;
  const RunResult result = pc.run(polling_program);
  EXPECT_EQ(result.outcome, RunOutcome::exited) << result.message;
  out.end_ns = result.end_ns;
  out.record = *reinterpret_cast<const PollRecord*>(pc.memory() + PcConfig{}.load_segment * 16u);
  return out;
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

}  // namespace
}  // namespace machine::testing
