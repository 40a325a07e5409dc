// The whole run: the dispatchers, the frame loop and its key test, the end screen and the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "emulator/pc.h"
#include "scrollshow/show_image.h"
#include "scrollshow/show_sequence.h"
#include "scrollshow/tests/show_pc.h"

namespace scrollshow_test {
namespace {

using emulator::PcKey;
using emulator::TraceEvent;
using emulator::TraceKind;
using scrollshow::ShowImage;

constexpr int64_t kMs = 1000000;
constexpr PcKey kEsc{0x01, false, false};
constexpr PcKey kEnter{0x1C, false, false};
constexpr PcKey kKeypadPlus{0x4E, false, false};

struct ShowRun {
  std::unique_ptr<ShowPc> pc;
  emulator::RunResult result;
};

// Runs the whole program with keys pressed (and released 50 ms later) at the given times.
ShowRun run_show(const ShowImage& show, const std::vector<std::pair<PcKey, int64_t>>& keys) {
  ShowRun run{std::make_unique<ShowPc>(show), {}};
  for (const auto& [key, at_ms] : keys) {
    run.pc->pc().press_key(key, at_ms * kMs);
    run.pc->pc().release_key(key, at_ms * kMs + 50 * kMs);
  }
  run.result = run.pc->pc().run(scrollshow::run_show);
  return run;
}

std::string printed(const ShowPc& pc) {
  std::string text;
  for (const TraceEvent& e : pc.trace()) {
    if (e.kind == TraceKind::soft_int && e.vector == 0x21 && (e.ax >> 8) == 0x09) text += e.text;
  }
  return text;
}

TEST(ShowSequence, RunsItsStepsInOrderAndEndsWithCodeZero) {
  auto show = basic_show();
  show->description.startup_effect = 2;
  show->description.entry_effect = 2;
  show->description.exit_effect = 2;
  for (int i = 0; i < 4000; i += 2)
    show->description.end_screen[i] = static_cast<uint8_t>('a' + i % 26);
  show->description.end_screen_count = 4000;
  const char message[] = "\n\rbye$more$";
  std::memcpy(show->description.end_message, message, sizeof message - 1);
  ShowRun run = run_show(*show, {{kEsc, 1000}});
  ASSERT_EQ(run.result.outcome, emulator::RunOutcome::exited) << run.result.message;
  EXPECT_EQ(run.result.exit_code, 0);

  // The order of the service calls that mark the steps.
  std::vector<std::string> steps;
  auto note = [&](const std::string& s) {
    if (steps.empty() || steps.back() != s) steps.push_back(s);
  };
  for (const TraceEvent& e : run.pc->trace()) {
    if (e.kind == TraceKind::soft_int && e.vector == 0x10 && e.ax == 0x1017) note("read dac");
    if (e.kind == TraceKind::soft_int && e.vector == 0x10 && e.ax == 0x1012) note("write dac");
    if (e.kind == TraceKind::soft_int && e.vector == 0x10 && e.ax == 0x0013) note("mode 13h");
    if (e.kind == TraceKind::soft_int && e.vector == 0x10 && e.ax == 0x0003) note("mode 03h");
    if (e.kind == TraceKind::soft_int && e.vector == 0x16 && e.ax == 0x0100) note("key test");
    if (e.kind == TraceKind::soft_int && e.vector == 0x16 && e.ax == 0x0000) note("take key");
    if (e.kind == TraceKind::soft_int && e.vector == 0x21 && (e.ax >> 8) == 0x09) note("print");
    if (e.kind == TraceKind::soft_int && e.vector == 0x21 && e.ax == 0x4C00) note("exit 0");
  }
  const std::vector<std::string> expected = {"read dac", "write dac", "mode 13h", "write dac",
                                             "key test", "take key",  "read dac", "write dac",
                                             "mode 03h", "print",     "exit 0"};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(run.pc->count_soft_int(0x10, 0x1012), 64 + 65 + 64);

  // One key test per frame of the loop: the frames that passed while the show ran.
  const int key_tests = run.pc->count_soft_int(0x16, 0x0100);
  EXPECT_GE(key_tests, 55);  // 1 s at 70 Hz, less the time of the fades before the loop
  EXPECT_LE(key_tests, 71);

  // The end screen, with the message printed over it from row 0, column 0: its line feed and
  // carriage return put "bye" at the start of row 1.
  const emulator::TextScreen screen = run.pc->pc().text_screen();
  const uint8_t* end_screen = run.pc->image().description.end_screen;
  for (int i = 0; i < 4000; ++i) {
    if (i == 160 || i == 162 || i == 164) continue;
    ASSERT_EQ(screen.cells[i], end_screen[i]) << i;
  }
  EXPECT_EQ(screen.cells[160], 'b');
  EXPECT_EQ(screen.cells[164], 'e');
  EXPECT_EQ(printed(*run.pc), "\n\rbye");
  EXPECT_TRUE(run.pc->pc().in_text_mode());
}

TEST(ShowSequence, AKeyWaitingBeforeTheLoopEndsItAfterOneFrame) {
  auto show = basic_show();
  show->description.entry_effect = 1;
  ShowRun run = run_show(*show, {{kEsc, 0}});
  ASSERT_EQ(run.result.outcome, emulator::RunOutcome::exited) << run.result.message;
  EXPECT_EQ(run.pc->count_soft_int(0x16, 0x0100), 1);
}

TEST(ShowSequence, OtherKeysLeaveTheShowRunningAndOnlyOneKeyIsTaken) {
  auto show = basic_show();
  show->description.exit_effect = 3;  // 160 frames, long enough to type during it
  ShowRun run = run_show(*show, {{kEnter, 200}, {kKeypadPlus, 1000}, {kEnter, 1500}});
  ASSERT_EQ(run.result.outcome, emulator::RunOutcome::exited) << run.result.message;
  // The show ran until keypad plus, about 70 frames; Enter before it was dropped by the guard,
  // Enter during the exit effect was stored, and stays.
  EXPECT_GE(run.pc->count_soft_int(0x16, 0x0100), 68);
  EXPECT_EQ(run.pc->count_soft_int(0x16, 0x0000), 1);
  EXPECT_EQ(buffered_scan_codes(run.pc->pc()), std::vector<uint8_t>{0x1C});
}

TEST(ShowSequence, EndScreenCountsCopyThatManyBytes) {
  const struct {
    uint16_t count;
    int copied;
  } cases[] = {{0, 0}, {3, 3}, {4000, 4000}, {65535, 4000}};
  for (const auto& c : cases) {
    auto show = basic_show();
    for (int i = 0; i < 4000; ++i)
      show->description.end_screen[i] = static_cast<uint8_t>(i % 2 ? 0x1E : 'x');
    show->description.end_screen_count = c.count;
    ShowRun run = run_show(*show, {{kEsc, 0}});
    ASSERT_EQ(run.result.outcome, emulator::RunOutcome::exited) << run.result.message;
    const emulator::TextScreen screen = run.pc->pc().text_screen();
    for (int i = 0; i < 4000; ++i) {
      const uint8_t cleared = i % 2 ? 0x07 : ' ';  // as the mode set leaves a cell
      ASSERT_EQ(screen.cells[i], i < c.copied ? show->description.end_screen[i] : cleared)
          << "count " << c.count << " byte " << i;
    }
  }
}

// What each effect code leaves in the trace, for the dispatch tables.
struct EffectTrace {
  int dac_reads = 0;
  int dac_writes = 0;
  int line_compares = 0;
};

EffectTrace effect_trace(uint8_t startup, uint8_t entry, uint8_t exit) {
  auto show = basic_show();
  show->description.startup_effect = startup;
  show->description.entry_effect = entry;
  show->description.exit_effect = exit;
  show->description.slide_in_step = 200;
  show->description.slide_out_step = 200;
  ShowRun run = run_show(*show, {{kEsc, 0}});
  EXPECT_EQ(run.result.outcome, emulator::RunOutcome::exited) << run.result.message;
  return EffectTrace{run.pc->count_soft_int(0x10, 0x1017), run.pc->count_soft_int(0x10, 0x1012),
                     static_cast<int>(run.pc->line_compare_values().size())};
}

TEST(ShowSequence, DispatchersRunTheEffectOfTheirCodeOrNothing) {
  const struct {
    uint8_t startup, entry, exit;
    int dac_reads, dac_writes, line_compares;
  } cases[] = {
      {1, 0, 1, 0, 0, 0},   // nothing at all
      {2, 0, 1, 1, 64, 0},  // fade_text_palette
      {9, 5, 9, 0, 0, 0},   // codes outside the tables
      {1, 1, 1, 0, 1, 0},   // show_at_once
      {1, 2, 1, 0, 65, 0},  // fade_in
      {1, 3, 1, 0, 1, 0},   // tile_reveal
      {1, 4, 1, 0, 1, 3},   // slide_in: 400, 200, 0
      {1, 0, 2, 1, 64, 0},  // fade_out
      {1, 0, 3, 0, 0, 0},   // tile_erase
      {1, 0, 4, 0, 0, 3},   // slide_out: 200, 400, 600
  };
  for (const auto& c : cases) {
    const EffectTrace t = effect_trace(c.startup, c.entry, c.exit);
    const std::string name =
        std::to_string(c.startup) + "/" + std::to_string(c.entry) + "/" + std::to_string(c.exit);
    EXPECT_EQ(t.dac_reads, c.dac_reads) << name;
    EXPECT_EQ(t.dac_writes, c.dac_writes) << name;
    EXPECT_EQ(t.line_compares, c.line_compares) << name;
  }
}

}  // namespace
}  // namespace scrollshow_test
