#include "host/run/frontend.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "emulator/pc.h"
#include "host/loading/content_option.h"
#include "host/loading/content_watch.h"
#include "host/exports/dos_export.h"
#include "host/options/options.h"
#include "host/outputs/run_outputs.h"
#include "host/run/run_setup.h"
#include "host/run/stop_signals.h"
#include "host/version.h"
#include "host/exports/web_export.h"
#include "text/text_dump.h"
#include "host/window/window.h"

namespace host {
namespace {

// The exit statuses besides the program's own exit code (docs/cli.md).
constexpr int kStatusBadOptions = 2;
constexpr int kStatusTimeBound = 3;
constexpr int kStatusMachineFault = 4;
constexpr int kStatusWindowClosed = 5;
constexpr int kStatusOutputFailed = 6;
constexpr int kStatusSignalBase = 128;  // the shell's convention: 130 for SIGINT, 143 for SIGTERM

void print_text_screen(const emulator::TextScreen& screen, TextDumpMode mode) {
  if (mode == TextDumpMode::automatic) {
    mode = isatty(STDOUT_FILENO) ? TextDumpMode::ansi : TextDumpMode::plain;
  }
  if (mode == TextDumpMode::none) return;
  const std::string text =
      mode == TextDumpMode::ansi ? text_screen_ansi(screen) : text_screen_plain(screen);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string seconds_text(int64_t time_ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(time_ns) / 1e9);
  return text;
}

}  // namespace

int run_frontend(int argc, char** argv, const machine::ProgramInfo& built_in,
                 const content_tools::ShowFormat* content_format) {
  // Before anything else: a signal in the first milliseconds still ends the run with whole
  // outputs and a message.
  StopSignals stop_signals;
  const ParsedOptions parsed = parse_options(argc, argv);
  const std::string error = parsed.ok ? conflicting_options(parsed.options) : parsed.error;
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", built_in.name, error.c_str(),
                 usage_text(built_in.name).c_str());
    return kStatusBadOptions;
  }
  const Options& options = parsed.options;
  if (options.help) {
    std::fputs(usage_text(built_in.name).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s %s\n", built_in.name, kVersion);
    return 0;
  }

  // With --watch, refused content is shown in the window until a save mends it.
  ContentWatch watch(options, built_in, content_format, stop_signals);
  LoadedProgram loaded;
  if (options.watch) {
    std::string watch_error;
    if (!watch.watch(watch_error)) {
      std::fprintf(stderr, "%s: %s\n", built_in.name, watch_error.c_str());
      return kStatusBadOptions;
    }
  } else if (!options.content_dir.empty() &&
             !load_content(built_in, content_format, options.content_dir, loaded)) {
    for (const std::string& error : loaded.errors) std::fprintf(stderr, "%s\n", error.c_str());
    return kStatusBadOptions;
  }
  // A copy: a watched show's later content replaces the image that the first run loads.
  const machine::ProgramInfo program = options.watch                ? watch.load()
                                       : options.content_dir.empty() ? built_in
                                                                     : loaded.program;

  // The loaded show, the built-in one or that of --content, as a DOS executable or a web site.
  // What was written is said on stderr as a fault is: stdout may be the file (/dev/stdout).
  if (!options.export_dos_file.empty() || !options.export_web_dir.empty() ||
      !options.export_html_file.empty()) {
    int status = 0;
    auto report = [&](const std::string& line, bool written) {
      std::fprintf(stderr, "%s: %s\n", program.name, line.c_str());
      if (!written) status = kStatusOutputFailed;
    };
    bool written = false;
    // The site first: it makes its directory, where the DOS program may go as well.
    if (!options.export_web_dir.empty()) {
      const std::string line = export_web(options.export_web_dir, program, written);
      report(line, written);
    }
    if (!options.export_html_file.empty()) {
      const std::string line = export_html(options.export_html_file, program, written);
      report(line, written);
    }
    if (!options.export_dos_file.empty()) {
      const std::string line = export_dos(options.export_dos_file, program, written);
      report(line, written);
      const std::string warning = dos_name_warning(options.export_dos_file);
      if (written && !warning.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.name, warning.c_str());
      }
    }
    return status;
  }

  emulator::PcConfig config = pc_config(options, program);
  if (!image_fits(config, program)) {
    std::fprintf(stderr,
                 "%s: --load-segment: an image of %zu bytes at %X does not fit below A000\n",
                 program.name, program.image_size, config.load_segment);
    return kStatusBadOptions;
  }
  RunOutputs outputs(options);
  if (!outputs.open()) {
    std::fprintf(stderr, "%s: %s\n", program.name, outputs.errors().front().c_str());
    return kStatusBadOptions;
  }
  config.compose_frames = !options.headless || outputs.needs_frames();
  config.produce_sound = !options.headless || outputs.needs_sound();

  emulator::Pc pc(config);
  pc.load_image(program.image, program.image_bytes, program.image_size);
  schedule_keys(pc, options.keys);
  pc.set_time_limit_ns(time_limit_ns(options));
  pc.set_observer(&outputs);
  outputs.stop_on_error(&pc);
  stop_signals.stop(&pc);

  emulator::RunResult result;
  if (options.headless) {
    result = pc.run(program.entry);
  } else {
    const std::optional<emulator::RunResult> window_result =
        run_window(pc, program, options.window, &outputs, outputs.held_screen(),
                   options.watch ? &watch : nullptr);
    if (!window_result) return kStatusBadOptions;
    result = *window_result;
  }
  if (result.outcome == emulator::RunOutcome::exited && stop_signals.received() == 0) {
    outputs.hold_end_screen(pc);
  }
  pc.set_observer(nullptr);
  stop_signals.stop(nullptr);
  const bool outputs_written = outputs.close();

  // A watched show's last screen belongs to another run than the outputs.
  if (pc.in_text_mode() && !options.watch) print_text_screen(pc.text_screen(), options.text_dump);

  // Every reason the run did not end well is printed; the status is the first of: a signal, a
  // machine fault, an output error, the time bound or a closed window (docs/cli.md).
  const int signal = stop_signals.received();
  const bool interrupted = signal != 0 && result.outcome == emulator::RunOutcome::stopped;
  int status = result.exit_code;
  switch (result.outcome) {
    case emulator::RunOutcome::fault:
      std::fprintf(stderr, "%s: machine fault at %s: %s\n", program.name,
                   seconds_text(result.end_ns).c_str(), result.message.c_str());
      status = kStatusMachineFault;
      break;
    case emulator::RunOutcome::time_limit:
      std::fprintf(stderr, "%s: time bound of %s reached (--max-time)\n", program.name,
                   seconds_text(options.max_time_ns).c_str());
      status = kStatusTimeBound;
      break;
    case emulator::RunOutcome::stopped:
      if (interrupted) {
        std::fprintf(stderr, "%s: interrupted by %s at %s\n", program.name, signal_name(signal),
                     seconds_text(result.end_ns).c_str());
        status = kStatusSignalBase + signal;
      } else if (outputs.stopped_run()) {
        std::fprintf(stderr, "%s: stopped at %s: an output could not be written\n", program.name,
                     seconds_text(result.end_ns).c_str());
        status = kStatusOutputFailed;
      } else if (options.watch) {
        status = 0;  // closing the window is how a watched show ends
      } else {
        // Closed, destroyed from outside, or its display gone: the window says which.
        std::fprintf(stderr, "%s: %s\n", program.name, result.message.c_str());
        status = kStatusWindowClosed;
      }
      break;
    case emulator::RunOutcome::exited:
      break;
  }
  for (const std::string& error : outputs.errors()) {
    std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
  }
  if (interrupted || result.outcome == emulator::RunOutcome::fault) return status;
  return outputs_written ? status : kStatusOutputFailed;
}

}  // namespace host
