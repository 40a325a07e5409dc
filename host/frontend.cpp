/*
 * Runs a program from command line to exit status. Options are parsed and checked, the outputs
 * opened, the machine set up and run headless or in a window; then the outputs are closed, a text
 * screen is printed and the outcome is turned into a status. The outputs observe the machine
 * during the run, so they are attached before it and detached before they close.
 */
#include "host/frontend.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "emulator/pc.h"
#include "host/options.h"
#include "host/run_outputs.h"
#include "host/run_setup.h"
#include "host/text_dump.h"
#include "host/window.h"

namespace host {
namespace {

// The exit statuses besides the program's own exit code (docs/cli.md).
constexpr int kStatusBadOptions = 2;
constexpr int kStatusTimeBound = 3;
constexpr int kStatusMachineFault = 4;
constexpr int kStatusWindowClosed = 5;
constexpr int kStatusOutputFailed = 6;

void print_text_screen(const machine::TextScreen& screen, TextDumpMode mode) {
  // A terminal gets the ANSI form, a pipe or file the plain one.
  if (mode == TextDumpMode::automatic) {
    mode = isatty(STDOUT_FILENO) ? TextDumpMode::ansi : TextDumpMode::plain;
  }
  if (mode == TextDumpMode::none) return;
  const std::string text =
      mode == TextDumpMode::ansi ? text_screen_ansi(screen) : text_screen_plain(screen);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushed so that the screen comes out ahead of the messages that run_frontend then writes to
  // stderr.
  std::fflush(stdout);
}

std::string seconds_text(int64_t time_ns) {
  char text[32];
  // 1500000000 ns gives "1.500 s".
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(time_ns) / 1e9);
  return text;
}

}  // namespace

int run_frontend(int argc, char** argv, const machine::ProgramInfo& program) {
  const ParsedOptions parsed = parse_options(argc, argv);
  if (!parsed.ok) {
    std::fprintf(stderr, "%s: %s\n%s", program.name, parsed.error.c_str(),
                 usage_text(program.name).c_str());
    return kStatusBadOptions;
  }
  const Options& options = parsed.options;
  if (options.help) {
    std::fputs(usage_text(program.name).c_str(), stdout);
    return 0;
  }

  machine::PcConfig config = pc_config(options, program);
  // Checked before the outputs are opened, so an image that does not fit creates no output files.
  if (!image_fits(config, program)) {
    std::fprintf(stderr,
                 "%s: --load-segment: an image of %zu bytes at %X does not fit below A000\n",
                 program.name, program.image_size, config.load_segment);
    return kStatusBadOptions;
  }
  RunOutputs outputs(options);
  if (!outputs.open()) {
    std::fprintf(stderr, "%s: %s\n", program.name, outputs.error().c_str());
    return kStatusBadOptions;
  }
  // A window needs composed frames in any case, a headless run only when an output asks for them.
  config.compose_frames = !options.headless || outputs.needs_frames();

  machine::Pc pc(config);
  // image_bytes counts the bytes stored at program.image; image_size is the size that the fit
  // check above reports.
  pc.load_image(program.image, program.image_bytes, program.image_size);
  schedule_keys(pc, options.keys);
  pc.set_time_limit_ns(time_limit_ns(options));
  pc.set_observer(&outputs);

  machine::RunResult result;
  if (options.headless) {
    result = pc.run(program.entry);
  } else {
    const std::optional<machine::RunResult> window_result =
        run_window(pc, program, options.window, &outputs);
    // An empty result means that the window run gave no outcome, which ends with the same status
    // as bad options.
    if (!window_result) return kStatusBadOptions;
    result = *window_result;
  }
  pc.set_observer(nullptr);
  // Closed before the outcome is looked at, so a run that ended in a fault or at the time bound
  // has its outputs finished too.
  const bool outputs_written = outputs.close();

  if (pc.in_text_mode()) print_text_screen(pc.text_screen(), options.text_dump);

  switch (result.outcome) {
    case machine::RunOutcome::fault:
      std::fprintf(stderr, "%s: machine fault at %s: %s\n", program.name,
                   seconds_text(result.end_ns).c_str(), result.message.c_str());
      return kStatusMachineFault;
    case machine::RunOutcome::time_limit:
      std::fprintf(stderr, "%s: time bound of %s reached (--max-time)\n", program.name,
                   seconds_text(options.max_time_ns).c_str());
      return kStatusTimeBound;
    case machine::RunOutcome::stopped:
      std::fprintf(stderr, "%s: window closed during the show\n", program.name);
      return kStatusWindowClosed;
    case machine::RunOutcome::exited:
      break;
  }
  // Reached only when the program exited by itself: the other outcomes have returned their own
  // status, which takes precedence over a failed output.
  if (!outputs_written) {
    std::fprintf(stderr, "%s: %s\n", program.name, outputs.error().c_str());
    return kStatusOutputFailed;
  }
  return result.exit_code;
}

}  // namespace host
