// The web page's front-end: the show runs on the emulated PC inside the page's worker, which
// must go on taking the page's messages (its keys), so it cannot block: at each displayed frame
// that is due later the run is suspended (the module is built with Asyncify) and the worker
// resumes it at a later display refresh; the emulated PC itself is the one that every other
// front-end runs.
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulator/pc.h"
#include "host/options/key_names.h"
#include "host/options/option_table.h"
#include "host/options/options.h"
#include "host/run/run_setup.h"
#include "host/version.h"
#include "host/run/picture_geometry.h"
#include "host/run/frame_pacer.h"
#include "machine/program_info.h"
#include "web/web_program.h"
#include "web/web_video.h"

// The page's side, in web/web_library.js.
extern "C" {
void web_frame(double number, int width, int height, const uint32_t* rgb);
void web_audio(const int16_t* samples, int count);
double web_now_ms();
double web_audio_queued_ms();       // below zero while no sound plays
void web_wait(double deadline_ms);  // suspends the run until a display refresh at or after it
void web_ended(int outcome, int exit_code, const char* message, double end_ms);
void web_failed(const char* message);
}

namespace {

// Without a yield for this long the page would stop answering, however late the run is.
constexpr double kMaxRunWithoutYieldMs = 50;

// What the page cannot do: write files, read a directory, or run without showing the run.
std::string unavailable_option(const host::Options& options) {
  using host::OptionKind;
  if (const host::OptionRow* row =
          host::first_given(options, {OptionKind::run_output, OptionKind::export_file})) {
    return std::string(row->name) + " writes a file, which the page cannot";
  }
  if (const host::OptionRow* row = host::first_given(options, {OptionKind::content})) {
    return std::string(row->name) + " reads a directory, which the page cannot";
  }
  if (const host::OptionRow* row = host::first_given(options, {OptionKind::no_window})) {
    return std::string(row->name) + ": the page always shows the run";
  }
  return "";
}

// The page's sound goes through a message queue to the audio thread and a display refresh can
// be 17 ms apart, so more is kept queued than the window keeps.
constexpr int64_t kAudioTargetNs = 100'000'000;

// Paces the run to the page's clocks, hands frames and sound to the page and takes its keys.
class WebRun final : public emulator::PcObserver {
 public:
  explicit WebRun(emulator::Pc& pc) : pc_(pc) {}

  void on_frame(const emulator::DisplayFrame& frame) override {
    web_frame(static_cast<double>(frame.number), frame.width, frame.height, frame.rgb);
    const double queued_ms = web_audio_queued_ms();
    std::optional<int64_t> queued_ns;
    if (queued_ms >= 0) queued_ns = static_cast<int64_t>(queued_ms * 1e6);
    const double now_ms = web_now_ms();
    const int64_t deadline_ns =
        pacer_.deadline_ns(frame.t_ns, static_cast<int64_t>(now_ms * 1e6), queued_ns);
    const double deadline_ms = static_cast<double>(deadline_ns) / 1e6;
    if (deadline_ms > now_ms || now_ms - last_yield_ms_ > kMaxRunWithoutYieldMs) {
      web_wait(deadline_ms);
      last_yield_ms_ = web_now_ms();
    }
  }

  void on_audio(const int16_t* samples, size_t count) override {
    web_audio(samples, static_cast<int>(count));
  }

  void key(const char* name, bool down) {
    if (!keys_to_pc_) return;
    const std::optional<emulator::PcKey> key = host::key_by_name(name);
    if (!key) return;
    if (down) {
      pc_.press_key(*key, pc_.now_ns());
    } else {
      pc_.release_key(*key, pc_.now_ns());
    }
  }

  // After the program's end the screen goes on as the DOS prompt shows it; keys go nowhere.
  void hold_final_screen() { keys_to_pc_ = false; }

  int restarts() const { return pacer_.restarts(); }
  double slowed_ms() const { return static_cast<double>(pacer_.slowed_ns()) / 1e6; }

 private:
  emulator::Pc& pc_;
  host::FramePacer pacer_{host::PacerSettings{.audio_target_ns = kAudioTargetNs}};
  double last_yield_ms_ = 0;
  bool keys_to_pc_ = true;
};

WebRun* current_run = nullptr;

std::vector<std::string> split_arguments(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The page's command line: its options, or why the page cannot run them.
struct PageOptions {
  std::string error;
  host::Options options;
};

PageOptions page_options(const char* arguments) {
  std::vector<std::string> words = split_arguments(arguments);
  words.insert(words.begin(), web::program().name);
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  const host::ParsedOptions parsed =
      host::parse_options(static_cast<int>(argv.size()), argv.data());
  if (!parsed.ok) return {parsed.error, {}};
  if (std::string refusal = unavailable_option(parsed.options); !refusal.empty()) {
    return {refusal, {}};
  }
  if (!host::image_fits(host::pc_config(parsed.options, web::program()), web::program())) {
    return {"--load-segment: the image does not fit below A000", {}};
  }
  return {"", parsed.options};
}

}  // namespace

// The video's run takes the page's command line as the page does (web/web_video.cpp).
std::string web::video_options(const char* arguments, host::Options& options) {
  PageOptions checked = page_options(arguments);
  options = checked.options;
  return checked.error;
}

extern "C" {

// Checks the page's command line before the start: 0 when the show can run with it, 1 for
// --help or --version, 2 when it cannot; web_checked_text then holds the options, the version
// or the reason.
static std::string checked_text;

EMSCRIPTEN_KEEPALIVE int web_check(const char* arguments) {
  const PageOptions checked = page_options(arguments);
  if (!checked.error.empty()) {
    checked_text = checked.error;
    return 2;
  }
  if (checked.options.help) {
    checked_text = host::usage_text(web::program().name);
    return 1;
  }
  if (checked.options.version) {
    checked_text = std::string(web::program().name) + " " + host::kVersion;
    return 1;
  }
  checked_text = "";
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* web_checked_text() {
  return checked_text.c_str();
}

// Runs the show with the options of the command line (docs/cli.md), separated by spaces, then
// holds its last screen for as long as the page stays open.
EMSCRIPTEN_KEEPALIVE void web_start(const char* arguments) {
  const PageOptions checked = page_options(arguments);
  if (!checked.error.empty()) return web_failed(checked.error.c_str());
  const host::Options& options = checked.options;

  // The image and the name the page gave (web/web_content.cpp).
  const machine::ProgramInfo& program = web::program();
  const emulator::PcConfig config = host::pc_config(options, program);
  emulator::Pc pc(config);
  pc.load_image(program.image, program.image_bytes, program.image_size);
  host::schedule_keys(pc, options.keys);
  pc.set_time_limit_ns(host::time_limit_ns(options));

  WebRun run(pc);
  current_run = &run;
  pc.set_observer(&run);
  const emulator::RunResult result = pc.run(program.entry);
  web_ended(static_cast<int>(result.outcome), result.exit_code, result.message.c_str(),
            static_cast<double>(result.end_ns) / 1e6);
  run.hold_final_screen();
  pc.set_time_limit_ns(emulator::kNever);
  pc.run(host::wait_at_prompt);
  current_run = nullptr;
}

// A key of the page by its --keys name, pressed or let go now. Keys come while the run is
// suspended, when the module's stack must stay as it is, so the page writes the name into
// key_name instead of passing a string on the stack.
static char key_name[16];

EMSCRIPTEN_KEEPALIVE char* web_key_name() {
  return key_name;
}

EMSCRIPTEN_KEEPALIVE void web_key(int down) {
  key_name[sizeof key_name - 1] = '\0';
  if (current_run) current_run->key(key_name, down != 0);
}

// How much sound the page keeps queued ahead of the audio thread.
EMSCRIPTEN_KEEPALIVE double web_audio_target_ms() {
  return kAudioTargetNs / 1e6;
}

EMSCRIPTEN_KEEPALIVE int web_pacing_restarts() {
  return current_run ? current_run->restarts() : 0;
}

// The wall time by which the pacing has slowed the frames to follow the sound queue, in all.
EMSCRIPTEN_KEEPALIVE double web_pacing_slowed_ms() {
  return current_run ? current_run->slowed_ms() : 0;
}

// Where a frame goes in an area of the page, and its whole-number enlargement, as the window
// scales: x, y, width, height, x factor, y factor.
EMSCRIPTEN_KEEPALIVE const int* web_layout(int area_width, int area_height, int frame_width,
                                           int frame_height) {
  static int layout[6];
  const host::PictureRect rect = host::picture_rect(area_width, area_height);
  const host::Prescale prescale = host::prescale_for(frame_width, frame_height, rect);
  layout[0] = rect.x;
  layout[1] = rect.y;
  layout[2] = rect.width;
  layout[3] = rect.height;
  layout[4] = prescale.x_factor;
  layout[5] = prescale.y_factor;
  return layout;
}
}
