// Window runs of small test programs on a real emulated PC, in a real SDL window (under Xvfb in
// CI). The programs put host events into SDL's queue at chosen frames, standing in for a user at
// the keyboard: the window takes them at the next frame, as it would take a real key.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/window/window.h"
#include "machine/bios.h"
#include "machine/dos.h"
#include "machine/memory.h"
#include "machine/ports.h"
#include "host/window/window_call.h"

namespace host {
namespace {

// The window runs in this process, from the library the test links, not from the module.
const bool kWindowInProcess = (host::use_window_runner(&host::run_window_call), true);

constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

void wait_frame() {
  while (machine::in8(kInputStatus1) & kVerticalRetrace) {
  }
  while (!(machine::in8(kInputStatus1) & kVerticalRetrace)) {
  }
}

void wait_frames(int count) {
  for (int i = 0; i < count; ++i) wait_frame();
}

void push_key(Uint32 type, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  SDL_PushEvent(&event);
}

void push_quit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

// What the test programs leave in their image: the scan codes of the keys the BIOS gave them.
struct KeyLog {
  uint8_t count;
  uint8_t scans[15];
};

KeyLog& key_log() {
  return *static_cast<KeyLog*>(machine::program_image());
}

// Takes every key that waits in the BIOS buffer; true once Esc came.
bool log_keys() {
  while (machine::key_waiting()) {
    const uint8_t scan = static_cast<uint8_t>(machine::read_key() >> 8);
    KeyLog& log = key_log();
    if (log.count < sizeof log.scans) log.scans[log.count++] = scan;
    if (scan == 0x01) return true;
  }
  return false;
}

// Keys as a user types them, with what the window must keep from the PC among them.
void typing_program() {
  machine::set_video_mode(machine::kMode13h);
  wait_frames(3);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_A);
  wait_frames(3);
  // The host's own repeat of the held key: the PC keyboard repeats by itself.
  push_key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1);
  push_key(SDL_KEYUP, SDL_SCANCODE_A);
  wait_frames(3);
  // The fullscreen hotkey: Enter with Alt held is the window's.
  push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
  push_key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_KP_MINUS);
  push_key(SDL_KEYUP, SDL_SCANCODE_KP_MINUS);
  wait_frames(3);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  push_key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  for (;;) {
    wait_frame();
    if (log_keys()) break;
  }
  machine::set_video_mode(machine::kMode03h);
  machine::exit_program(3);
}

// A key held down when the window loses the focus: its release goes to another window, so the
// window lets go of it itself, or the PC keyboard would repeat it for ever.
void focus_losing_program() {
  machine::set_video_mode(machine::kMode13h);
  wait_frames(3);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_A);
  wait_frames(3);
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&event);
  // Well past the typematic delay.
  wait_frames(105);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  for (;;) {
    wait_frame();
    if (log_keys()) break;
  }
  machine::exit_program(0);
}

// A show that runs until the window is closed.
void closing_program() {
  machine::set_video_mode(machine::kMode13h);
  wait_frames(5);
  push_quit();
  for (;;) wait_frame();
}

// A show that ends while the user already pressed a key to dismiss the final screen.
void ending_program() {
  wait_frames(2);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  machine::exit_program(0);
}

// Counts what reaches the outputs of a run.
struct OutputCounter : emulator::PcObserver {
  void on_frame(const emulator::DisplayFrame& frame) override {
    if (frame.number != static_cast<uint64_t>(frames)) ++out_of_turn;
    ++frames;
    last_t_ns = frame.t_ns;
  }
  void on_audio(const int16_t* samples, size_t count) override {
    (void)samples;
    this->samples += static_cast<int64_t>(count);
  }
  int frames = 0;
  int out_of_turn = 0;  // frames that came with another number than their turn
  int64_t last_t_ns = 0;
  int64_t samples = 0;
};

class WindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    emulator::PcConfig config;
    config.program_name = "TEST";
    pc_ = std::make_unique<emulator::Pc>(config);
    const KeyLog empty{};
    pc_->load_image(reinterpret_cast<const uint8_t*>(&empty), sizeof empty, sizeof empty);
    pc_->set_time_limit_ns(30'000'000'000);
  }

  std::optional<emulator::RunResult> run(void (*entry)(), bool close_at_end) {
    const machine::ProgramInfo program{"window test", entry, nullptr, 0, sizeof(KeyLog)};
    WindowOptions options;
    options.close_at_end = close_at_end;
    pc_->set_observer(&outputs_);
    return run_window(*pc_, program, options, &outputs_);
  }

  const KeyLog& log() const {
    return *reinterpret_cast<const KeyLog*>(pc_->memory() + emulator::PcConfig{}.load_segment * 16);
  }

  std::unique_ptr<emulator::Pc> pc_;
  OutputCounter outputs_;
};

TEST_F(WindowRunTest, HostKeysReachThePcButNotTheHostsRepeatsOrHotkeys) {
  const auto result = run(typing_program, true);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->outcome, emulator::RunOutcome::exited) << result->message;
  EXPECT_EQ(result->exit_code, 3);
  const std::vector<uint8_t> scans(log().scans, log().scans + log().count);
  EXPECT_EQ(scans, (std::vector<uint8_t>{0x1E, 0x4A, 0x01})) << "A, keypad minus, Esc";
  // Every frame and every sample is handed on to the outputs.
  EXPECT_GT(outputs_.frames, 12);
  EXPECT_EQ(outputs_.out_of_turn, 0);
  EXPECT_NEAR(static_cast<double>(outputs_.samples), result->end_ns * 48e-6, 512.0);
}

TEST_F(WindowRunTest, KeysHeldWhenTheFocusGoesAreReleased) {
  const auto result = run(focus_losing_program, true);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->outcome, emulator::RunOutcome::exited) << result->message;
  const std::vector<uint8_t> scans(log().scans, log().scans + log().count);
  EXPECT_EQ(scans, (std::vector<uint8_t>{0x1E, 0x01})) << "A once, no repeats, then Esc";
}

TEST_F(WindowRunTest, ClosingTheWindowStopsTheShow) {
  const auto result = run(closing_program, false);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->outcome, emulator::RunOutcome::stopped);
  EXPECT_FALSE(result->message.empty());
  EXPECT_LT(result->end_ns, 1'000'000'000) << "stopped at once, not at the time limit";
}

TEST_F(WindowRunTest, TheFinalScreenStaysUntilAKeyWithoutReachingTheOutputs) {
  const auto result = run(ending_program, false);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->outcome, emulator::RunOutcome::exited) << result->message;
  EXPECT_EQ(result->exit_code, 0);
  EXPECT_LE(outputs_.last_t_ns, result->end_ns) << "no frame after the end reached the outputs";
}

TEST(WindowRun, WithoutADisplayNoWindowOpensAndTheErrorSuggestsHeadless) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  emulator::Pc pc(emulator::PcConfig{});
  const machine::ProgramInfo program{"scrollshow", ending_program, nullptr, 0, 16};
  testing::internal::CaptureStderr();
  const auto result = run_window(pc, program, WindowOptions{}, nullptr);
  const std::string error = testing::internal::GetCapturedStderr();
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_FALSE(result.has_value());
  EXPECT_EQ(error.rfind("scrollshow: ", 0), 0u) << error;
  EXPECT_NE(error.find("--headless"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << error;
}

}  // namespace
}  // namespace host
