// Whole runs of the show: in-process on the emulated PC, and through the executable headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "zoomshow/tests/zoom_pc.h"

namespace zoomshow {
namespace {

using testing::ZoomPc;

constexpr uint8_t kSpace = 0x39;
constexpr int64_t kMs = 1'000'000;

void tap(emulator::Pc& pc, uint8_t make, int64_t at_ns) {
  pc.press_key({make}, at_ns);
  pc.release_key({make}, at_ns + 50 * kMs);
}

// The credits' lines as the text screen must show them from its top-left corner.
void expect_credits_on_screen(const emulator::TextScreen& screen, const uint8_t* credits) {
  int row = 0;
  int column = 0;
  for (int i = 0; credits[i] != '$'; ++i) {
    if (credits[i] == '\r') continue;
    if (credits[i] == '\n') {
      for (; column < 80; ++column) {
        ASSERT_EQ(screen.cells[(row * 80 + column) * 2], ' ') << "row " << row << " col " << column;
      }
      ++row, column = 0;
      continue;
    }
    ASSERT_EQ(screen.cells[(row * 80 + column) * 2], credits[i])
        << "row " << row << " col " << column;
    ++column;
  }
  EXPECT_EQ(row, 6);
}

size_t keys_in_bios_buffer(emulator::Pc& pc) {
  const uint8_t* bda = pc.memory() + 0x400;
  const int head = bda[0x1A] | bda[0x1B] << 8;
  const int tail = bda[0x1C] | bda[0x1D] << 8;
  return static_cast<size_t>(((tail - head) + 32) % 32 / 2);
}

// Consecutive retrace reads, each in a displayed frame later than the one before.
void expect_own_frames(const testing::Recorder& r, size_t first, size_t count, const char* what) {
  ASSERT_LE(first + count, r.retrace_reads.size());
  for (size_t k = first + 1; k < first + count; ++k) {
    EXPECT_GT(r.retrace_reads[k].frames_before, r.retrace_reads[k - 1].frames_before)
        << what << " " << k - first << " lands in the frame of the one before";
  }
}

TEST(ZoomShow, SilentRunFadesAndPrintsTheCredits) {
  ZoomPc pc;
  tap(pc.pc(), 0x31, 0);  // "n"
  tap(pc.pc(), kSpace, 20'000 * kMs);
  tap(pc.pc(), kSpace, 20'200 * kMs);
  const emulator::RunResult result = pc.run_program();
  ASSERT_EQ(result.outcome, emulator::RunOutcome::exited) << result.message;
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(pc.pc().in_text_mode());
  expect_credits_on_screen(pc.pc().text_screen(), pc.image().CreditsText);
  EXPECT_EQ(keys_in_bios_buffer(pc.pc()), 1u) << "one key taken, the other left waiting";

  // The wait_retrace calls in order: 3000 of the pause, the palette upload, 19 + 19 zoom frames,
  // 3000, five stamps, 3000, 149 rise steps; each frame, stamp and step in a frame of its own.
  const testing::Recorder& r = pc.recorder;
  expect_own_frames(r, 3001, 38, "zoom frame");
  expect_own_frames(r, 6039, 5, "stamp");
  expect_own_frames(r, 9044, 149, "rise step");
  // Then passes of 1801 + 3000 calls, and the 64 fade steps of one call each.
  const size_t after_rise = 9193;
  ASSERT_GT(r.retrace_reads.size(), after_rise + 64);
  EXPECT_EQ((r.retrace_reads.size() - after_rise - 64) % 4801, 0u);
  EXPECT_GE((r.retrace_reads.size() - after_rise - 64) / 4801, 2u) << "passes until 20 s";

  // No sound hardware touched, and the key read only after the last fade upload.
  size_t last_dac = 0;
  size_t key_read = 0;
  for (size_t i = 0; i < r.events.size(); ++i) {
    const auto& e = r.events[i];
    ASSERT_FALSE(e.kind == emulator::TraceKind::port_out && e.port >= 0x210 && e.port < 0x270)
        << "sound card port " << e.port;
    if (e.kind == emulator::TraceKind::port_out && e.port == 0x3C9) last_dac = i;
    if (e.kind == emulator::TraceKind::soft_int && e.vector == 0x16 && (e.ax >> 8) == 0)
      key_read = i;
  }
  EXPECT_GT(key_read, last_dac);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(pc.image().palette[i], 0) << "palette byte " << i;
}

// A key pressed during the zooms waits in the buffer; the show ends after the first pass.
TEST(ZoomShow, AKeyIsLookedAtOnlyBetweenPasses) {
  ZoomPc pc;
  tap(pc.pc(), 0x31, 0);  // "n"
  tap(pc.pc(), kSpace, 1'000 * kMs);
  const emulator::RunResult result = pc.run_program();
  ASSERT_EQ(result.outcome, emulator::RunOutcome::exited) << result.message;
  const size_t after_rise = 9193;
  EXPECT_EQ(pc.recorder.retrace_reads.size(), after_rise + 4801 + 64)
      << "one pass of 1801 + 3000 waits, then the fade";
}

// F11 has no code for the older keyboard services that the key loop uses: the BIOS takes it out
// unseen, and the show goes on until a key they know.
TEST(ZoomShow, TheLoopDoesNotEndOnAKeyTheBiosDrops) {
  constexpr uint8_t kF11 = 0x57;
  size_t waits[2] = {};
  for (const bool with_f11 : {false, true}) {
    ZoomPc pc;
    tap(pc.pc(), 0x31, 0);  // "n"
    if (with_f11) tap(pc.pc(), kF11, 10'000 * kMs);
    tap(pc.pc(), kSpace, 20'000 * kMs);
    const emulator::RunResult result = pc.run_program();
    ASSERT_EQ(result.outcome, emulator::RunOutcome::exited) << result.message;
    EXPECT_GT(result.end_ns, 20'000 * kMs) << (with_f11 ? "with F11" : "without");
    waits[with_f11] = pc.recorder.retrace_reads.size();
  }
  EXPECT_EQ(waits[1], waits[0]) << "the same passes, F11 or not";
}

// Also with a display far faster than the VGA's 70 Hz: the wait for the end of a playback is
// bounded in BIOS ticks, not in retraces.
TEST(ZoomShow, RunWithSoundPlaysEveryPassToItsEnd) {
  for (const int64_t dot_clock_hz : {int64_t{25'175'000}, int64_t{60'000'000}}) {
    SCOPED_TRACE(::testing::Message() << "dot clock " << dot_clock_hz << " Hz");
    emulator::PcConfig config = ZoomPc::default_config();
    config.sound_blaster.present = true;
    config.timing.mode13h_dot_clock_hz = dot_clock_hz;
    ZoomPc pc(config);
    tap(pc.pc(), 0x15, 0);  // "y"
    tap(pc.pc(), 0x03, 0);  // "2": 220h
    tap(pc.pc(), 0x08, 0);  // "7": IRQ 7
    tap(pc.pc(), kSpace, 20'000 * kMs);
    const emulator::RunResult result = pc.run_program();
    ASSERT_EQ(result.outcome, emulator::RunOutcome::exited) << result.message;
    EXPECT_EQ(result.exit_code, 0);
    expect_credits_on_screen(pc.pc().text_screen(), pc.image().CreditsText);
    EXPECT_EQ(pc.image().sound_enabled, 1) << "the card answered throughout";
    EXPECT_EQ(pc.image().playback_finished, 1);

    // Every playback but the one cut off by the first pass ends in its two blocks.
    // A start is the time constant command: 40h, then its value (a block length byte may be 40h).
    size_t starts = 0;
    size_t irqs = 0;
    int previous_dsp_byte = -1;
    for (const auto& e : pc.recorder.events) {
      if (e.kind == emulator::TraceKind::port_out && e.port == 0x22C) {
        starts += previous_dsp_byte == 0x40 && e.value == 0x67;
        previous_dsp_byte = e.value;
      }
      irqs += e.kind == emulator::TraceKind::irq && e.line == 7;
    }
    EXPECT_GE(starts, 4u) << "before the stamps and in each pass until 20 s";
    // The first playback, cut off by the first pass, may have ended its first block.
    EXPECT_GE(irqs, 2 * (starts - 1));
    EXPECT_LE(irqs, 2 * (starts - 1) + 1);
  }
}

// The executable, headless, as a user runs it.
int run_executable(const std::string& options, std::string& output) {
  // Named by process: ctest runs the cases of this file side by side.
  const std::string out_path =
      ::testing::TempDir() + "zoomshow_output_" + std::to_string(getpid()) + ".txt";
  const std::string command =
      std::string(ZOOMSHOW_EXECUTABLE) + " " + options + " > " + out_path + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out_path);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  std::remove(out_path.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ZoomShowExecutable, HeadlessRunsEndWithTheCredits) {
  if (std::string(ZOOMSHOW_EXECUTABLE).empty()) GTEST_SKIP() << "no zoomshow executable built";
  const char* cases[] = {
      "--headless --keys 0:n,20000:space",
      "--headless --keys 0:y,0:2,0:7,20000:space",
      "--headless --sb none --keys 0:y,0:2,0:7,30000:space",
  };
  // The last line of the credits, after its 24 spaces, is plain text in any content.
  std::ifstream credits(ZOOMSHOW_CREDITS_FILE);
  std::string line;
  for (int i = 0; i < 5; ++i) std::getline(credits, line);
  const std::string last_line = line.substr(24);
  ASSERT_FALSE(last_line.empty());
  for (const char* options : cases) {
    SCOPED_TRACE(options);
    std::string output;
    EXPECT_EQ(run_executable(options, output), 0) << output;
    EXPECT_NE(output.find(last_line), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace zoomshow
