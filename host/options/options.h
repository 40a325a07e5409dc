// The command line of a show executable. The options belong to the emulated PC and its
// front-end; the program itself reads none. Each option is a row of host/options/option_table.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/pc.h"
#include "emulator/core/timing_model.h"
#include "emulator/core/trace_event.h"
#include "host/options/video_options.h"

namespace host {

constexpr int64_t kKeyHoldNs = 50'000'000;  // how long a --keys entry holds its key down
constexpr int64_t kDefaultMaxTimeNs = 600'000'000'000;
constexpr int64_t kDefaultVideoTailNs = 3'000'000'000;

enum class KeyAction : uint8_t { press, release };

struct ScheduledKey {
  int64_t at_ns = 0;
  emulator::PcKey key;
  KeyAction action = KeyAction::press;
};

struct ScreenshotRequest {
  uint64_t frame = 0;
  std::string file;
};

enum class TextDumpMode : uint8_t { automatic, ansi, plain, none };

struct WindowOptions {
  int scale = 3;  // window size as a multiple of 320 x 240 (the 4:3 picture)
  bool fullscreen = false;
  bool close_at_end = false;  // close as soon as the program ends instead of waiting for a key
};

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  int64_t max_time_ns = kDefaultMaxTimeNs;
  bool max_time_given = false;
  std::vector<ScheduledKey> keys;  // in the order given; a plain entry gives a press and release
  std::vector<ScreenshotRequest> screenshots;
  std::string record_dir;
  bool scanlines = false;
  std::string trace_file;
  uint32_t trace_mask = emulator::kTraceDefault;
  std::vector<uint16_t> trace_ports;  // empty: every port
  TextDumpMode text_dump = TextDumpMode::automatic;
  emulator::TimingModel timing;
  emulator::SoundBlasterConfig sound_blaster;
  std::optional<uint16_t> load_segment;
  std::string wav_file;
  std::string video_file;
  int video_height = kDefaultVideoHeight;
  int64_t video_tail_ns = kDefaultVideoTailNs;  // the end screen held after the program's end
  VideoRate video_rate = VideoRate::emulated;
  VideoSpeed video_speed = VideoSpeed::good;
  std::string content_dir;  // empty: the built-in show
  bool watch = false;       // start the show again on every save to content_dir
  std::string export_dos_file;  // write the show's DOS executable there instead of running it
  std::string export_html_file;  // write the show as one HTML file there instead of running it
  std::string export_web_dir;   // write the show's web site there instead of running it
  bool force_export_web = false;  // into a directory that holds files and no earlier site
  WindowOptions window;
};

struct ParsedOptions {
  bool ok = false;
  std::string error;  // one line, for a bad command line
  Options options;
};

ParsedOptions parse_options(int argc, const char* const* argv);

// What options given together cannot do, in one line; "" when they can.
std::string conflicting_options(const Options& options);

// The bound of a run: a headless run always has one, so that a forgotten key never hangs it; a
// person watching a window ends the show themselves, so a window run has one only when asked.
int64_t time_limit_ns(const Options& options);

// The usage and every option with an example, for --help and after a bad option.
std::string usage_text(std::string_view program_name);

// The paragraphs that the usage shares with the manual page: what a run is and how times are
// written; what the exit statuses mean. Lines broken for the usage.
std::string run_description(std::string_view program_name);
std::string_view exit_status_text();

// A time as the options take it: milliseconds, or seconds with an "s" suffix, with an optional
// decimal fraction ("250", "1.5s"). Nothing for a malformed time.
std::optional<int64_t> parse_time_ns(std::string_view text);

}  // namespace host
