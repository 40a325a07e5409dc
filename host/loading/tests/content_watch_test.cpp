// --watch in a real window (under Xvfb in CI): the demo show runs, a save starts it again, a
// save that breaks the content puts the faults on the screen, and the next good save brings the
// show back. Each save is made as editors make it: a temporary file renamed over the old one.
#include "host/loading/content_watch.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/run/run_setup.h"
#include "text/text_dump.h"
#include "host/content/scrollshow/scrollshow_content.h"
#include "host/window/window_call.h"

extern const machine::ProgramInfo kProgram;

namespace host {
namespace {

// The window runs in this process, from the library the test links, not from the module.
const bool kWindowInProcess = (host::use_window_runner(&host::run_window_call), true);

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void save(const fs::path& file, const std::string& text) {
  const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".swp");
  std::ofstream(temporary, std::ios::binary) << text;
  fs::rename(temporary, file);
}

// What the window shows of a PC: its text screen as plain text, or "" in a graphics mode.
std::string screen_text(const emulator::Pc& pc) {
  return pc.in_text_mode() ? text::text_screen_plain(pc.text_screen()) : "";
}

// Plays the user: after a number of frames of each run it looks at the screen and saves.
class ScriptedUser final : public WindowRestarts {
 public:
  ScriptedUser(ContentWatch& watch, emulator::Pc& first, const fs::path& show_file)
      : watch_(watch), pc_(&first), show_file_(show_file), good_(read_file(show_file)) {}

  bool restart_due() override {
    if (++frames_ == kFramesLookedAt) look_and_save();
    return watch_.restart_due();
  }

  emulator::Pc* next_run(void (*&entry)()) override {
    pc_ = watch_.next_run(entry);
    frames_ = 0;
    ++runs_;
    return pc_;
  }

  int runs() const { return runs_; }

 private:
  // Long enough that the demo has left its text screen for the picture (mode 13h).
  static constexpr int kFramesLookedAt = 90;

  void look_and_save() {
    const std::string screen = screen_text(*pc_);
    switch (runs_) {
      case 1:  // the first run, then the same show saved again
      case 2:  // started again: still the show; now a save that breaks it
        EXPECT_EQ(screen, "") << "run " << runs_ << " is not the show";
        save(show_file_, runs_ == 1 ? good_ : broken());
        break;
      case 3:  // the faults on the screen, until the file is mended
        EXPECT_NE(screen.find("is refused"), std::string::npos) << screen;
        EXPECT_NE(screen.find("\nshow.txt:10: slide_in_step must divide 400"), std::string::npos)
            << screen;
        save(show_file_, good_);
        break;
      default: {  // the show again; the test ends by closing the window
        EXPECT_EQ(screen, "") << "the show did not come back:\n" << screen;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    }
  }

  std::string broken() const {
    std::string text = good_;
    const size_t at = text.find("slide_in_step = ");
    text.replace(at, text.find('\n', at) - at, "slide_in_step = 3");
    return text;
  }

  ContentWatch& watch_;
  emulator::Pc* pc_;
  fs::path show_file_;
  std::string good_;
  int frames_ = 0;
  int runs_ = 1;
};

TEST(ContentWatch, ASaveStartsTheShowAgainAndRefusedContentIsShownUntilMended) {
  const fs::path dir =
      fs::temp_directory_path() / ("content_watch_demo_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(SCROLLSHOW_DEMO_CONTENT_DIR, dir);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  Options options;
  options.content_dir = dir.string();
  options.watch = true;
  options.window.scale = 1;
  StopSignals stop_signals;
  ContentWatch watch(options, kProgram, &scrollshow_tools::kShowFormat, stop_signals);
  std::string error;
  ASSERT_TRUE(watch.watch(error)) << error;
  const machine::ProgramInfo program = watch.load();
  emulator::Pc pc(pc_config(options, program));
  pc.load_image(program.image, program.image_bytes, program.image_size);
  ScriptedUser user(watch, pc, dir / "show.txt");

  const auto result = run_window(pc, program, options.window, nullptr, nullptr, &user);
  stop_signals.stop(nullptr);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->outcome, emulator::RunOutcome::stopped);
  EXPECT_EQ(user.runs(), 4);
  fs::remove_all(dir);
}

// Each start of a watched show says what its content holds that the program only guards, as
// --content does, and runs it.
TEST(ContentWatch, EachLoadTellsTheWarningsOfItsContent) {
  const fs::path dir =
      fs::temp_directory_path() / ("content_watch_warned_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(SCROLLSHOW_DEMO_CONTENT_DIR, dir);
  std::string text = read_file(dir / "show.txt");
  const size_t at = text.find("[script]\n") + 9;
  text.insert(at, "{drop}");
  save(dir / "show.txt", text);
  const std::string line = std::to_string(1 + std::count(text.begin(), text.begin() + at, '\n'));

  Options options;
  options.content_dir = dir.string();
  options.watch = true;
  StopSignals stop_signals;
  ContentWatch watch(options, kProgram, &scrollshow_tools::kShowFormat, stop_signals);
  for (int start = 1; start <= 2; ++start) {
    testing::internal::CaptureStderr();
    const machine::ProgramInfo program = watch.load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "scrollshow content: warning: " + (dir / "show.txt").string() + ":" + line +
                  ": {drop}: no cycle is running, so the program does nothing\n")
        << "start " << start;
    EXPECT_EQ(program.entry, kProgram.entry) << "start " << start << ": not the show";
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace host
