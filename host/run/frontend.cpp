#include "host/run/frontend.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emulator/pc.h"
#include "host/loading/content_option.h"
#include "host/loading/content_watch.h"
#include "host/exports/dos_export.h"
#include "host/options/option_table.h"
#include "host/options/options.h"
#include "host/outputs/run_outputs.h"
#include "host/outputs/whole_file.h"
#include "host/run/run_setup.h"
#include "host/run/stop_signals.h"
#include "host/version.h"
#include "host/exports/web_export.h"
#include "text/text_dump.h"
#include "host/window/window.h"
#include "host/window/window_call.h"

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

// The command line's answer when it is all there is to do: the usage after a fault in the
// options, --help or --version; nothing for a run or an export.
std::optional<int> answer(const ParsedOptions& parsed, const char* name) {
  const std::string error = parsed.ok ? conflicting_options(parsed.options) : parsed.error;
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", name, error.c_str(), usage_text(name).c_str());
    return kStatusBadOptions;
  }
  if (parsed.options.help) {
    std::fputs(usage_text(name).c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("%s %s\n", name, kVersion);
    return 0;
  }
  return std::nullopt;
}

// The show to run or export: the built-in one, that of --content (into loaded), or with --watch
// the first that the directory gives; nothing, when that cannot be, after saying why. A copy: a
// watched show's later content replaces the image that the first run loads.
std::optional<machine::ProgramInfo> load_show(const Options& options, const ShowExecutable& show,
                                              ContentWatch& watch, LoadedProgram& loaded) {
  if (options.watch) {
    std::string watch_error;
    if (!watch.watch(watch_error)) {
      std::fprintf(stderr, "%s: %s\n", show.program.name, watch_error.c_str());
      return std::nullopt;
    }
    return watch.load();
  }
  if (options.content_dir.empty()) return show.program;
  if (!load_content(show.program, show.content_format, options.content_dir, loaded)) {
    for (const std::string& error : loaded.errors) std::fprintf(stderr, "%s\n", error.c_str());
    return std::nullopt;
  }
  // The show runs, or is exported, all the same.
  for (const std::string& warning : loaded.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  return loaded.program;
}

// The loaded show as a web site, one HTML file or a DOS executable: the status. What was
// written is said on stderr as a fault is: stdout may be the file (/dev/stdout).
int write_exports(const Options& options, const machine::ProgramInfo& program,
                  const ShowExecutable& show) {
  // Two exports on one file would leave only the later: checked before either is written.
  std::vector<std::pair<std::string, std::string>> files;  // option and file
  if (!options.export_web_dir.empty()) {
    for (const std::string& name : web_site_file_names(program, show.web_module)) {
      files.emplace_back("--export-web", options.export_web_dir + "/" + name);
    }
  }
  if (!options.export_html_file.empty()) files.emplace_back("--export-html", options.export_html_file);
  if (!options.export_dos_file.empty()) files.emplace_back("--export-dos", options.export_dos_file);
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (files[i].first != files[j].first && names_same_file(files[i].second, files[j].second)) {
        std::fprintf(stderr, "%s: %s %s and %s %s name the same file\n", program.name,
                     files[j].first.c_str(), files[j].second.c_str(), files[i].first.c_str(),
                     files[i].second.c_str());
        return kStatusBadOptions;
      }
    }
  }
  int status = 0;
  auto report = [&](const std::string& line, bool written) {
    std::fprintf(stderr, "%s: %s\n", program.name, line.c_str());
    if (!written) status = kStatusOutputFailed;
  };
  bool written = false;
  // The site first: it makes its directory, where the DOS program may go as well.
  if (!options.export_web_dir.empty()) {
    const std::string line = export_web(options.export_web_dir, program, show.web_module,
                                        options.force_export_web, written);
    report(line, written);
  }
  if (!options.export_html_file.empty()) {
    const std::string line =
        export_html(options.export_html_file, program, show.web_module, written);
    report(line, written);
  }
  if (!options.export_dos_file.empty()) {
    const std::string line =
        export_dos(options.export_dos_file, program, show.dos_program_file, written);
    report(line, written);
    const std::string warning = dos_name_warning(options.export_dos_file);
    if (written && !warning.empty()) {
      std::fprintf(stderr, "%s: %s\n", program.name, warning.c_str());
    }
  }
  return status;
}

// Every reason the run did not end well, printed; the status is the first of: a signal, a
// machine fault, an output error, the time bound or a closed window (docs/cli.md).
int exit_status(const emulator::RunResult& result, const Options& options,
                const RunOutputs& outputs, bool outputs_written, int signal, const char* name) {
  const bool interrupted = signal != 0 && result.outcome == emulator::RunOutcome::stopped;
  int status = result.exit_code;
  switch (result.outcome) {
    case emulator::RunOutcome::fault:
      std::fprintf(stderr, "%s: machine fault at %s: %s\n", name,
                   seconds_text(result.end_ns).c_str(), result.message.c_str());
      status = kStatusMachineFault;
      break;
    case emulator::RunOutcome::time_limit:
      std::fprintf(stderr, "%s: time bound of %s reached (--max-time)\n", name,
                   seconds_text(options.max_time_ns).c_str());
      status = kStatusTimeBound;
      break;
    case emulator::RunOutcome::stopped:
      if (interrupted) {
        std::fprintf(stderr, "%s: interrupted by %s at %s\n", name, signal_name(signal),
                     seconds_text(result.end_ns).c_str());
        status = kStatusSignalBase + signal;
      } else if (outputs.stopped_run()) {
        std::fprintf(stderr, "%s: stopped at %s: an output could not be written\n", name,
                     seconds_text(result.end_ns).c_str());
        status = kStatusOutputFailed;
      } else if (options.watch && result.message == kWindowClosedMessage) {
        status = 0;  // closing the window is how a watched show ends; a lost one is told
      } else {
        // Closed, destroyed from outside, or its display gone: the window says which.
        std::fprintf(stderr, "%s: %s\n", name, result.message.c_str());
        status = kStatusWindowClosed;
      }
      break;
    case emulator::RunOutcome::exited:
      break;
  }
  for (const std::string& error : outputs.errors()) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
  }
  if (interrupted || result.outcome == emulator::RunOutcome::fault) return status;
  return outputs_written ? status : kStatusOutputFailed;
}

// The run of the loaded show, headless or in the window (watch with --watch), with its outputs:
// the exit status.
int run_show(const Options& options, const machine::ProgramInfo& program, ContentWatch* watch,
             StopSignals& stop_signals) {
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
  config.compose_colours = !options.headless || outputs.needs_colours();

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
        run_window(pc, program, options.window, &outputs, outputs.held_screen(), watch);
    if (!window_result) return kStatusBadOptions;
    result = *window_result;
  }
  if (result.outcome == emulator::RunOutcome::exited && stop_signals.received() == 0) {
    // A signal in the tail interrupts the run as one before it does; so does an output that
    // fails there.
    if (const auto tail = outputs.hold_end_screen(pc)) result = *tail;
  }
  pc.set_observer(nullptr);
  stop_signals.stop(nullptr);
  const bool outputs_written = outputs.close();

  // A watched show's last screen belongs to another run than the outputs.
  if (pc.in_text_mode() && !options.watch) print_text_screen(pc.text_screen(), options.text_dump);
  return exit_status(result, options, outputs, outputs_written, stop_signals.received(),
                     program.name);
}

}  // namespace

int run_frontend(int argc, char** argv, const ShowExecutable& show) {
  // Before anything else: a signal in the first milliseconds still ends the run with whole
  // outputs and a message.
  StopSignals stop_signals;
  const ParsedOptions parsed = parse_options(argc, argv);
  if (const std::optional<int> status = answer(parsed, show.program.name)) return *status;
  const Options& options = parsed.options;

  // With --watch, refused content is shown in the window until a save mends it.
  ContentWatch watch(options, show.program, show.content_format, stop_signals);
  LoadedProgram loaded;
  const std::optional<machine::ProgramInfo> program = load_show(options, show, watch, loaded);
  if (!program) return kStatusBadOptions;

  if (first_given(options, {OptionKind::export_file})) {
    return write_exports(options, *program, show);
  }
  return run_show(options, *program, options.watch ? &watch : nullptr, stop_signals);
}

}  // namespace host
