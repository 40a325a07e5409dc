/*
 * Turns the text of command-line options into fields of Options, and holds the table that ties
 * each option's name and help to its handler. A caller takes the rows from option_table and calls
 * a row's handle with the options and the value; the handler checks the value, stores it and
 * returns an empty string, or returns the fault as text. Some handlers of lists store entry by
 * entry, so a refused entry can leave earlier ones in place. The rows' given functions read the
 * same fields back, and first_given uses them to find which option of certain kinds was used.
 */
#include "host/options/option_table.h"

#include <cstdint>

#include "host/options/key_names.h"
#include "host/options/timing_names.h"
#include "text/parsing.h"

namespace host {
namespace {

using emulator::TraceKind;
using text::parse_number;
using text::quoted;
using text::split;

// Default-constructed and so empty, which is what OptionHandler defines as "taken". A handler that
// returns any other text reports a fault.
const std::string kTaken;

// Decimal, or hexadecimal with a 0x prefix or an h suffix.
std::optional<uint16_t> parse_port(std::string_view text) {
  // The prefix decides the base before the suffix is looked at: 0x3DA is read here as hexadecimal,
  // while 986 and 3DAh go on to parse_number_h and name the same port.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    return parse_number<uint16_t>(text.substr(2), 16);
  }
  return text::parse_number_h<uint16_t>(text);
}

// Hexadecimal, with or without a 0x prefix.
std::optional<uint16_t> parse_hex(std::string_view text) {
  // Shortens only the local view. Without a prefix the digits are still hexadecimal, so 220 means
  // 0x220 (544) here but decimal 220 in parse_port.
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  return parse_number<uint16_t>(text, 16);
}

// As a flag it ignores its value and only records the request; printing the text is left to
// whoever reads options.help.
std::string help(Options& options, std::string_view) {
  options.help = true;
  return kTaken;
}

std::string version(Options& options, std::string_view) {
  options.version = true;
  return kTaken;
}

std::string headless(Options& options, std::string_view) {
  options.headless = true;
  return kTaken;
}

// Takes a time above zero, stored in nanoseconds: 1500 is milliseconds and becomes 1,500,000,000,
// and 30s becomes 30,000,000,000.
std::string max_time(Options& options, std::string_view value) {
  const std::optional<int64_t> time_ns = parse_time_ns(value);
  if (!time_ns) return quoted(value) + " is not a time (milliseconds as 1500, or seconds as 20s)";
  if (*time_ns <= 0) return quoted(value) + " is not a time above 0";
  options.max_time_ns = *time_ns;
  // Kept apart from the time itself because the default depends on the kind of run, so the value
  // alone would not show whether the user chose it.
  options.max_time_given = true;
  return kTaken;
}

// Appends to options.keys, so a repeated --keys adds to the earlier ones. Entries are pushed as
// they are read, and a fault in a later entry leaves the earlier ones in the list.
std::string keys(Options& options, std::string_view list) {
  // An empty list is taken and adds no keys, rather than being reported as a malformed entry.
  if (list.empty()) return kTaken;
  for (std::string_view entry : split(list, ',')) {
    const std::vector<std::string_view> parts = split(entry, ':');
    if (parts.size() != 2 && parts.size() != 3) {
      return quoted(entry) + " is not MS:KEY, MS:down:KEY or MS:up:KEY";
    }
    const std::optional<int64_t> at_ns = parse_time_ns(parts[0]);
    if (!at_ns) return quoted(parts[0]) + " in " + quoted(entry) + " is not a time";
    // The key is the last part in both forms, second in 0:y and third in 21s:down:lshift, so one
    // lookup serves both.
    const std::optional<emulator::PcKey> key = key_by_name(parts.back());
    if (!key) return "unknown key name " + quoted(parts.back());
    // The short form makes two events: 20000:space presses at 20,000 ms and releases kKeyHoldNs
    // later. The list is therefore not in time order, since 0:y,0:2 puts the release of y before
    // the press of 2 although it happens later. Code that reads options.keys must not take it as
    // sorted from here.
    if (parts.size() == 2) {
      options.keys.push_back({*at_ns, *key, KeyAction::press});
      options.keys.push_back({*at_ns + kKeyHoldNs, *key, KeyAction::release});
    } else if (parts[1] == "down") {
      // A lone press gets no release of its own; the key stays down until a separate MS:up:KEY
      // entry lets it go.
      options.keys.push_back({*at_ns, *key, KeyAction::press});
    } else if (parts[1] == "up") {
      options.keys.push_back({*at_ns, *key, KeyAction::release});
    } else {
      return quoted(parts[1]) + " in " + quoted(entry) + " is neither down nor up";
    }
  }
  return kTaken;
}

// Splits at the first colon only, so the file name may hold colons itself: 140:title.png gives
// frame 140 and title.png. Each use appends, which is what makes the option repeatable.
std::string screenshot(Options& options, std::string_view value) {
  const size_t colon = value.find(':');
  const std::optional<uint64_t> frame =
      colon == std::string_view::npos ? std::nullopt : parse_number<uint64_t>(value.substr(0, colon));
  // The test of frame must come first: without a colon, frame is empty and the sum colon + 1 would
  // wrap round to 0. The second test refuses an empty file name, as in "140:".
  if (!frame || colon + 1 == value.size()) return quoted(value) + " is not FRAME:FILE.png";
  options.screenshots.push_back({*frame, std::string(value.substr(colon + 1))});
  return kTaken;
}

// Shared by the handlers that store a path; into is the field of Options to fill. An empty value
// is refused because the given functions of the rows read an empty field as the option not being
// used. The text is copied, since value is only a view, and a repeated option replaces the earlier
// path.
std::string file_name(std::string_view value, std::string& into) {
  if (value.empty()) return "needs a file name";
  into = std::string(value);
  return kTaken;
}

std::string record(Options& options, std::string_view value) {
  return file_name(value, options.record_dir);
}

std::string scanlines(Options& options, std::string_view) {
  options.scanlines = true;
  return kTaken;
}

std::string trace(Options& options, std::string_view value) {
  return file_name(value, options.trace_file);
}

// Builds the mask in a local variable and stores it only once every name is known, so a refused
// list leaves the earlier mask untouched. The new mask replaces the old one rather than adding to
// it.
std::string trace_events(Options& options, std::string_view list) {
  // Taken only as the whole value. Inside a list, as in out,all, it is looked up as a kind and
  // refused.
  if (list == "all") {
    options.trace_mask = emulator::kTraceAll;
    return kTaken;
  }
  // A new kind needs a row here to be selectable by name, and its name belongs in the help of
  // --trace-events too. Names are compared with their case, unlike key names.
  struct NamedKind {
    const char* name;
    TraceKind kind;
  };
  static constexpr NamedKind kKinds[] = {
      {"out", TraceKind::port_out}, {"in", TraceKind::port_in},  {"int", TraceKind::soft_int},
      {"irq", TraceKind::irq},      {"frame", TraceKind::frame}, {"key", TraceKind::key},
      {"exit", TraceKind::exit},    {"video", TraceKind::video_write},
  };
  uint32_t mask = 0;
  for (std::string_view name : split(list, ',')) {
    bool known = false;
    for (const NamedKind& k : kKinds) {
      if (name == k.name) {
        // Kinds are joined by OR, so their order and repeats do not matter: int,frame,int gives
        // the same mask as int,frame.
        mask |= emulator::trace_bit(k.kind);
        known = true;
      }
    }
    if (!known) {
      return "unknown event kind " + quoted(name) + " (out, in, int, irq, frame, key, exit or all)";
    }
  }
  options.trace_mask = mask;
  return kTaken;
}

std::string trace_ports(Options& options, std::string_view list) {
  // Clearing first makes a repeated --trace-ports replace the earlier list, where --keys and
  // --screenshot add to theirs. The old list is gone even when an entry of the new one is then
  // refused.
  options.trace_ports.clear();
  for (std::string_view text : split(list, ',')) {
    const std::optional<uint16_t> port = parse_port(text);
    if (!port) return quoted(text) + " is not a port (decimal, or hex as 0x3DA or 3DAh)";
    options.trace_ports.push_back(*port);
  }
  return kTaken;
}

std::string text_dump(Options& options, std::string_view value) {
  if (value == "ansi") {
    options.text_dump = TextDumpMode::ansi;
  } else if (value == "plain") {
    options.text_dump = TextDumpMode::plain;
  } else if (value == "none") {
    options.text_dump = TextDumpMode::none;
  } else {
    return quoted(value) + " is not ansi, plain or none";
  }
  return kTaken;
}

// Applies each NAME=VALUE to options.timing as it is read, so figures that are not named keep
// their values, and those before a refused entry stay changed. When a name is repeated, the later
// entry is applied over the earlier one.
std::string timing(Options& options, std::string_view list) {
  for (std::string_view entry : split(list, ',')) {
    // The first equals sign divides the entry; anything after it, a second one included, belongs
    // to the value and must parse as a whole number.
    const size_t equals = entry.find('=');
    if (equals == std::string_view::npos) return quoted(entry) + " is not NAME=VALUE";
    const std::string_view name = entry.substr(0, equals);
    const std::optional<int64_t> value = parse_number<int64_t>(entry.substr(equals + 1));
    if (!value) return quoted(entry.substr(equals + 1)) + " is not a whole number";
    // set_timing_figure both checks and stores; the switch only turns its result into a fault
    // text. The range is asked for only in the out_of_range case, where the name is already known
    // to be a figure.
    switch (set_timing_figure(options.timing, name, *value)) {
      case TimingFigureResult::set:
        break;
      case TimingFigureResult::unknown_name:
        return "unknown figure " + quoted(name) + " (known: " + all_timing_names() + ")";
      case TimingFigureResult::out_of_range: {
        const TimingFigureRange range = timing_figure_range(name);
        return quoted(entry) + " is out of range: " + std::string(name) + " is " +
               std::to_string(range.least) + " to " + std::to_string(range.most);
      }
    }
  }
  return kTaken;
}

// Checks both parts before storing anything, so a refused value leaves the card as it was. The
// port is hexadecimal and the IRQ decimal: 240,5 gives port 0x240 and IRQ 5.
std::string sound_blaster(Options& options, std::string_view value) {
  if (value == "none") {
    // Only the presence changes; the port, the IRQ and the fault keep their values. A later
    // PORT,IRQ puts the card back.
    options.sound_blaster.present = false;
    return kTaken;
  }
  const std::vector<std::string_view> parts = split(value, ',');
  // The size is tested before parts is indexed, here and for the IRQ. A wrong number of parts
  // leaves both empty, so one message covers bad shape and bad numbers.
  const std::optional<uint16_t> port = parts.size() == 2 ? parse_hex(parts[0]) : std::nullopt;
  const std::optional<uint8_t> irq =
      parts.size() == 2 ? parse_number<uint8_t>(parts[1]) : std::nullopt;
  if (!port || !irq) return quoted(value) + " is not PORT,IRQ (as 220,7) or none";
  // The bounds and the step of 0x10 together leave exactly the six ports of the message; 225 is
  // refused because 0x225 leaves a remainder of 5.
  if (*port < 0x210 || *port > 0x260 || *port % 0x10 != 0) {
    return "port " + quoted(parts[0]) + " is not one of 210 220 230 240 250 260";
  }
  if (*irq != 3 && *irq != 5 && *irq != 7) return "IRQ " + quoted(parts[1]) + " is not 3, 5 or 7";
  options.sound_blaster.present = true;
  options.sound_blaster.base_port = *port;
  options.sound_blaster.irq = *irq;
  return kTaken;
}

// Sets the fault alone and leaves the port, the IRQ and the presence as they are, so --sb and
// --sb-fault can come in either order.
std::string sound_blaster_fault(Options& options, std::string_view value) {
  using emulator::SoundBlasterFault;
  if (value == "none") {
    options.sound_blaster.fault = SoundBlasterFault::none;
  } else if (value == "no-reset") {
    options.sound_blaster.fault = SoundBlasterFault::no_reset_answer;
  } else if (value == "busy") {
    options.sound_blaster.fault = SoundBlasterFault::busy_stuck;
  } else if (value == "no-irq") {
    options.sound_blaster.fault = SoundBlasterFault::no_interrupt;
  } else {
    return quoted(value) + " is not none, no-reset, busy or no-irq";
  }
  return kTaken;
}

std::string load_segment(Options& options, std::string_view value) {
  const std::optional<uint16_t> segment = parse_hex(value);
  // Below 60h lie the vector table, the BIOS data area and DOS's own; from A000h video memory.
  if (!segment || *segment < 0x60 || *segment >= 0xA000) {
    return quoted(value) + " is not a hex segment from 60 to 9FFF";
  }
  options.load_segment = *segment;
  return kTaken;
}

std::string wav(Options& options, std::string_view value) {
  return file_name(value, options.wav_file);
}

std::string video(Options& options, std::string_view value) {
  return file_name(value, options.video_file);
}

std::string video_height(Options& options, std::string_view value) {
  // The word is tested before the number, so the constant for native is stored without passing the
  // range and evenness checks below.
  if (value == "native") {
    options.video_height = kNativeVideoHeight;
    return kTaken;
  }
  const std::optional<int> height = parse_number<int>(value);
  // Both limits are allowed, and odd heights are refused: 720 passes, 721 does not. The message is
  // built from the same constants, so it follows a change of the limits.
  if (!height || *height < kMinVideoHeight || *height > kMaxVideoHeight || *height % 2 != 0) {
    return quoted(value) + " is not native or an even number from " +
           std::to_string(kMinVideoHeight) + " to " + std::to_string(kMaxVideoHeight);
  }
  options.video_height = *height;
  return kTaken;
}

// Unlike max_time this has no check for a time above zero, so a tail of 0 is taken and the end
// screen is not held.
std::string video_tail(Options& options, std::string_view value) {
  const std::optional<int64_t> time_ns = parse_time_ns(value);
  if (!time_ns) return quoted(value) + " is not a time (milliseconds as 1500, or seconds as 3s)";
  options.video_tail_ns = *time_ns;
  return kTaken;
}

std::string video_speed(Options& options, std::string_view value) {
  if (value == "good") {
    options.video_speed = VideoSpeed::good;
  } else if (value == "fast") {
    options.video_speed = VideoSpeed::fast;
  } else {
    return quoted(value) + " is not good or fast";
  }
  return kTaken;
}

std::string video_rate(Options& options, std::string_view value) {
  if (value == "emulated") {
    options.video_rate = VideoRate::emulated;
  } else if (value == "constant") {
    options.video_rate = VideoRate::constant;
  } else {
    return quoted(value) + " is not emulated or constant";
  }
  return kTaken;
}

std::string export_dos(Options& options, std::string_view value) {
  return file_name(value, options.export_dos_file);
}

// Has its own check instead of using file_name so that the fault asks for a directory; the empty
// value is refused for the same reason, as an empty export_web_dir means no web export.
std::string export_web(Options& options, std::string_view value) {
  if (value.empty()) return "needs a directory name";
  options.export_web_dir = std::string(value);
  return kTaken;
}

// Only records the flag, whether or not --export-web is given, so the two options can come in
// either order.
std::string force(Options& options, std::string_view) {
  options.force_export_web = true;
  return kTaken;
}

std::string export_html(Options& options, std::string_view value) {
  return file_name(value, options.export_html_file);
}

std::string scale(Options& options, std::string_view value) {
  const std::optional<int> scale = parse_number<int>(value);
  // Both ends are allowed. The scale multiplies 320x240, so 2 gives a window of 640x480 and 16 one
  // of 5120x3840.
  if (!scale || *scale < 1 || *scale > 16) return quoted(value) + " is not 1 to 16";
  options.window.scale = *scale;
  return kTaken;
}

std::string fullscreen(Options& options, std::string_view) {
  options.window.fullscreen = true;
  return kTaken;
}

std::string close_at_end(Options& options, std::string_view) {
  options.window.close_at_end = true;
  return kTaken;
}

std::string content(Options& options, std::string_view value) {
  return file_name(value, options.content_dir);
}

std::string watch(Options& options, std::string_view) {
  options.watch = true;
  return kTaken;
}

// name, value, help, example, handler, kind; for the kinds asked about, whether it was given;
// for an export, what it writes
constexpr OptionRow kOptions[] = {
    {"--headless", "", "run without a window, as fast as the host allows", "", headless,
     OptionKind::no_window, [](const Options& o) { return o.headless; }},
    {"--max-time", "T",
     "end the run after T of virtual time (default 600s headless; a window run has no bound of "
     "its own)",
     "--max-time 30s", max_time},
    {"--keys", "LIST",
     "press keys at virtual times, each held 50 ms; MS:down:KEY and MS:up:KEY press or release "
     "alone (key names below)",
     "--keys 0:y,0:2,0:7,20000:space,21s:down:lshift", keys},
    {"--screenshot", "FRAME:FILE", "write displayed frame FRAME (from 0) as PNG; repeatable",
     "--screenshot 140:title.png", screenshot, OptionKind::run_output,
     [](const Options& o) { return !o.screenshots.empty(); }},
    {"--record", "DIR", "write every displayed frame as DIR/NNNNNN.png", "--record frames", record,
     OptionKind::run_output, [](const Options& o) { return !o.record_dir.empty(); }},
    {"--scanlines", "", "mode 13h frames as 320x400 scan lines, not 320x200", "", scanlines,
     OptionKind::output_setting},
    {"--trace", "FILE", "write machine events as JSON Lines", "--trace run.jsonl", trace,
     OptionKind::run_output, [](const Options& o) { return !o.trace_file.empty(); }},
    {"--trace-events", "LIST",
     "event kinds to trace: out,in,int,irq,frame,key,exit,video or all (default: all but in, video)",
     "--trace-events int,frame,exit", trace_events, OptionKind::output_setting},
    {"--trace-ports", "LIST",
     "trace only these ports' in and out events (decimal, or hex as 0x3DA or 3DAh)",
     "--trace-ports 3C8h,3C9h", trace_ports, OptionKind::output_setting},
    {"--text-dump", "MODE",
     "the final text screen on stdout: ansi, plain or none (default: ansi on a terminal, plain "
     "otherwise)",
     "--text-dump=plain", text_dump, OptionKind::terminal_output,
     [](const Options& o) {
       // Only the modes that print a screen count as given; an explicit --text-dump none does not,
       // so first_given passes over this row for it.
       return o.text_dump == TextDumpMode::ansi || o.text_dump == TextDumpMode::plain;
     }},
    {"--timing", "NAME=VALUE,...", "change figures of the timing model (figures below)",
     "--timing port_read_ns=500,vram_write_ns_per_byte=100", timing},
    {"--sb", "PORT,IRQ",
     "the Sound Blaster's hex port (210-260) and IRQ (3, 5, 7), or none for no card (default "
     "220,7)",
     "--sb 240,5", sound_blaster},
    {"--sb-fault", "FAULT", "a faulty card: none, no-reset, busy or no-irq", "--sb-fault no-irq",
     sound_blaster_fault},
    {"--load-segment", "SEG", "hex segment the program image is loaded at", "--load-segment 1000",
     load_segment},
    {"--wav", "FILE", "write the sound card's output (16-bit mono, 48,000 Hz)", "--wav sound.wav",
     wav, OptionKind::run_output, [](const Options& o) { return !o.wav_file.empty(); }},
    {"--video", "FILE",
     "the show as a video file with its sound: .mp4 (H.264, AAC), .webm (VP9, Opus) or .mkv "
     "(lossless H.264 in RGB, FLAC)",
     "--video show.mp4", video, OptionKind::run_output,
     [](const Options& o) { return !o.video_file.empty(); }},
    {"--video-height", "N",
     "the video's height, 4:3 with sharp pixels (default 1080); native: the PC's 320 x 200 "
     "pixels, shown 4:3",
     "--video-height 720", video_height, OptionKind::output_setting},
    {"--video-tail", "T", "how long the video holds the end screen after the program (default 3s)",
     "--video-tail 5s", video_tail, OptionKind::output_setting},
    {"--video-rate", "RATE",
     "emulated: each frame at its emulated time (default); constant: 70.086 frames a second, "
     "a frame repeated where the display gave none",
     "--video-rate constant", video_rate, OptionKind::output_setting},
    {"--video-speed", "SPEED",
     "good (default) or fast: an MP4 encoded about twice as fast, and about twice the size",
     "--video-speed fast", video_speed, OptionKind::output_setting},
    {"--export-dos", "FILE",
     "write the show's DOS executable to FILE instead of running it; a name that DOS cannot "
     "take as written (more than 8 characters, a dot and 3) is warned of",
     "--export-dos MYSHOW.EXE", export_dos, OptionKind::export_file,
     [](const Options& o) { return !o.export_dos_file.empty(); }, "the DOS program"},
    {"--export-web", "DIR",
     "write a static web site of the show to DIR (its page, its image, the program's module) "
     "instead of running it",
     "--export-web my-site", export_web, OptionKind::export_file,
     [](const Options& o) { return !o.export_web_dir.empty(); }, "the web site"},
    {"--force", "",
     "with --export-web: write the site's files into a directory that holds other files and "
     "no earlier site of this program, replacing files of the site's names",
     "--export-web ~/public_html --force", force, OptionKind::output_setting},
    {"--export-html", "FILE",
     "write the show as one HTML file to FILE (the page, its image and the program's module "
     "inside it, playing opened from disk) instead of running it",
     "--export-html myshow.html", export_html, OptionKind::export_file,
     [](const Options& o) { return !o.export_html_file.empty(); }, "the one-file page"},
    {"--scale", "N", "window size as N times 320x240 (default 3)", "--scale 2", scale,
     OptionKind::window},
    {"--fullscreen", "", "open the window full screen (Alt+Enter toggles)", "", fullscreen,
     OptionKind::window},
    {"--close-at-end", "", "close the window when the program ends", "", close_at_end,
     OptionKind::window},
    {"--content", "DIR",
     "run the show of the content directory DIR instead of the built-in one, checked as the "
     "build checks it",
     "--content content/scrollshow-demo", content, OptionKind::content,
     [](const Options& o) { return !o.content_dir.empty(); }},
    {"--watch", "",
     "with --content, in the window: start the show again whenever a file of DIR is saved; "
     "refused content is shown on screen until the next save",
     "--content my-show --watch", watch, OptionKind::window},
    {"--help", "", "this text (also -h)", "", help, OptionKind::info},
    {"--version", "", "print the program's version and the commit it was built from", "", version,
     OptionKind::info},
};

}  // namespace

// The span refers to a constant array that lives as long as the program, so callers may keep it
// and pointers to its rows.
std::span<const OptionRow> option_table() {
  return kOptions;
}

// The order of kinds outranks the order of the table: asked for export_file and then run_output,
// it returns --export-html even if --record, an earlier row, was given too.
const OptionRow* first_given(const Options& options, std::initializer_list<OptionKind> kinds) {
  for (OptionKind kind : kinds) {
    for (const OptionRow& row : kOptions) {
      // A row without a given function is skipped, so an option of a kind asked about here must
      // have one or it is never reported.
      if (row.kind == kind && row.given && row.given(options)) return &row;
    }
  }
  return nullptr;
}

}  // namespace host
