/*
 * Turns the command line into an Options value and holds the help text that goes with it.
 * parse_options walks the arguments once: Parser::flag gets the first try at each name, then the
 * name is looked up in kValueOptions and goes with its value to Parser::option, which picks the
 * handler. Handlers write straight into Parser::options; for a bad value they leave one line in
 * Parser::error and return false, which ends the walk and drops the options gathered so far. An
 * option with a value therefore needs an entry in kValueOptions, a branch in Parser::option and
 * its lines in usage_text, kept in step by hand.
 */
#include "host/options.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "host/key_names.h"
#include "host/timing_names.h"

namespace host {
namespace {

using machine::TraceKind;

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Keeps empty parts: "a,,b" gives three and an empty text gives one empty part. The result thus
// holds at least one part, which lets keys() call back() on it, and an empty list reaches the
// handlers as one bad entry. The parts point into text, so they must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Takes text only as a whole number of the given base. std::from_chars skips no blanks, takes no
// plus sign and no 0x prefix, and takes a minus sign only for a signed Number, so callers strip
// prefixes first and choose an unsigned type to rule out negatives.
template <typename Number>
std::optional<Number> parse_number(std::string_view text, int base) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // A number too large for Number sets error, as 70000 does for uint16_t; trailing characters
  // leave stop short of end, as in "12x".
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Decimal, or hexadecimal with a 0x prefix or an h suffix.
std::optional<uint16_t> parse_port(std::string_view text) {
  // The prefix is tested before the suffix, so "0x3DAh" fails at its h instead of being read with
  // both marks. Without a mark the text is decimal: "220" is port 220 here, while parse_hex reads
  // the same text as 220h.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    return parse_number<uint16_t>(text.substr(2), 16);
  }
  if (text.ends_with('h') || text.ends_with('H')) {
    return parse_number<uint16_t>(text.substr(0, text.size() - 1), 16);
  }
  return parse_number<uint16_t>(text, 10);
}

// Hexadecimal, with or without a 0x prefix.
std::optional<uint16_t> parse_hex(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  return parse_number<uint16_t>(text, 16);
}

// The names that parse_options lets through to Parser::option, and for which it may take the next
// argument as the value. A name missing here is refused as unknown even if Parser::option has a
// branch for it.
constexpr std::string_view kValueOptions[] = {
    "--max-time",     "--keys",         "--screenshot", "--record", "--trace",
    "--trace-events", "--trace-ports",  "--text-dump",  "--timing", "--sb",
    "--sb-fault",     "--load-segment", "--wav",        "--scale",  "--content",
};

bool takes_value(std::string_view name) {
  for (std::string_view known : kValueOptions) {
    if (name == known) return true;
  }
  return false;
}

// Everything an option's value can be wrong about ends up here as one line.
struct Parser {
  // Filled as the arguments are read, so after a failure it may hold part of a list. parse_options
  // hands it out only when every argument was good.
  Options options;
  std::string error;

  // Returns false so that a handler can set the error and leave in one statement.
  bool fail(std::string_view option, std::string message) {
    error = std::string(option) + ": " + message;
    return false;
  }

  // Adds to the events of an earlier --keys instead of replacing them. Events stand in the order
  // of the list, not of time: "0:y,0:2" gives press y at 0, release y after the hold, then press 2
  // at 0, so whoever reads options.keys cannot take it as sorted.
  bool keys(std::string_view option, std::string_view list) {
    // split would turn an empty list into one empty entry, which is refused below; "--keys=" means
    // no keys instead.
    if (list.empty()) return true;
    for (std::string_view entry : split(list, ',')) {
      const std::vector<std::string_view> parts = split(entry, ':');
      if (parts.size() != 2 && parts.size() != 3) {
        return fail(option, quoted(entry) + " is not MS:KEY, MS:down:KEY or MS:up:KEY");
      }
      const std::optional<int64_t> at_ns = parse_time_ns(parts[0]);
      if (!at_ns) return fail(option, quoted(parts[0]) + " in " + quoted(entry) + " is not a time");
      const std::optional<machine::PcKey> key = key_by_name(parts.back());
      if (!key) return fail(option, "unknown key name " + quoted(parts.back()));
      if (parts.size() == 2) {
        options.keys.push_back({*at_ns, *key, KeyAction::press});
        // The sum cannot overflow for a hold of ordinary length, because parse_time_ns keeps times
        // to about half the range of int64_t.
        options.keys.push_back({*at_ns + kKeyHoldNs, *key, KeyAction::release});
      } else if (parts[1] == "down") {
        options.keys.push_back({*at_ns, *key, KeyAction::press});
      } else if (parts[1] == "up") {
        options.keys.push_back({*at_ns, *key, KeyAction::release});
      } else {
        return fail(option, quoted(parts[1]) + " in " + quoted(entry) + " is neither down nor up");
      }
    }
    return true;
  }

  // Cuts at the first colon only, so the file name may hold colons itself. Each use adds one more
  // screenshot.
  bool screenshot(std::string_view option, std::string_view value) {
    const size_t colon = value.find(':');
    const std::optional<uint64_t> frame = colon == std::string_view::npos
                                              ? std::nullopt
                                              : parse_number<uint64_t>(value.substr(0, colon), 10);
    // Without a colon, frame is empty and the test stops there; colon + 1 would wrap round to 0.
    // With one, colon + 1 equal to the size means that no file name follows.
    if (!frame || colon + 1 == value.size()) {
      return fail(option, quoted(value) + " is not FRAME:FILE.png");
    }
    options.screenshots.push_back({*frame, std::string(value.substr(colon + 1))});
    return true;
  }

  bool trace_events(std::string_view option, std::string_view list) {
    // "all" counts only as the entire value; within a list, as in "out,all", it is refused as an
    // unknown kind.
    if (list == "all") {
      options.trace_mask = machine::kTraceAll;
      return true;
    }
    struct NamedKind {
      const char* name;
      TraceKind kind;
    };
    static constexpr NamedKind kKinds[] = {
        {"out", TraceKind::port_out}, {"in", TraceKind::port_in},  {"int", TraceKind::soft_int},
        {"irq", TraceKind::irq},      {"frame", TraceKind::frame}, {"key", TraceKind::key},
        {"exit", TraceKind::exit},
    };
    // Built apart from options and stored only once every name is known. It replaces the mask that
    // was there, so "--trace-events in" traces that kind alone and adds nothing to the default.
    uint32_t mask = 0;
    for (std::string_view name : split(list, ',')) {
      bool known = false;
      for (const NamedKind& k : kKinds) {
        if (name == k.name) {
          mask |= machine::trace_bit(k.kind);
          known = true;
        }
      }
      if (!known) {
        return fail(option, "unknown event kind " + quoted(name) +
                                " (out, in, int, irq, frame, key, exit or all)");
      }
    }
    options.trace_mask = mask;
    return true;
  }

  bool trace_ports(std::string_view option, std::string_view list) {
    // A second --trace-ports replaces the first list, unlike --keys and --screenshot, which add to
    // theirs.
    options.trace_ports.clear();
    for (std::string_view text : split(list, ',')) {
      const std::optional<uint16_t> port = parse_port(text);
      if (!port) {
        return fail(option, quoted(text) + " is not a port (decimal, or hex as 0x3DA or 3DAh)");
      }
      options.trace_ports.push_back(*port);
    }
    return true;
  }

  // Sets the figures one by one in options.timing, so figures from several --timing options add
  // up. A bad entry leaves those before it set, which does no harm because parse_options then
  // drops all the options.
  bool timing(std::string_view option, std::string_view list) {
    for (std::string_view entry : split(list, ',')) {
      const size_t equals = entry.find('=');
      if (equals == std::string_view::npos)
        return fail(option, quoted(entry) + " is not NAME=VALUE");
      const std::string_view name = entry.substr(0, equals);
      // The type is signed, so a minus sign gets through here; whether the value suits the figure
      // is left to set_timing_figure.
      const std::optional<int64_t> value = parse_number<int64_t>(entry.substr(equals + 1), 10);
      if (!value) return fail(option, quoted(entry.substr(equals + 1)) + " is not a whole number");
      switch (set_timing_figure(options.timing, name, *value)) {
        case TimingFigureResult::set:
          break;
        case TimingFigureResult::unknown_name:
          return fail(option,
                      "unknown figure " + quoted(name) + " (known: " + all_timing_names() + ")");
        case TimingFigureResult::out_of_range:
          return fail(option, quoted(entry) + " is out of range");
      }
    }
    return true;
  }

  // Reads "220,7" as port 220h and IRQ 7: the port is hexadecimal even without a prefix, the IRQ
  // decimal. "none" only clears present and leaves port and IRQ as they were; a later --sb with a
  // port sets present again.
  bool sound_blaster(std::string_view option, std::string_view value) {
    if (value == "none") {
      options.sound_blaster.present = false;
      return true;
    }
    const std::vector<std::string_view> parts = split(value, ',');
    // Any count of parts other than two leaves both values empty, so one message covers a wrong
    // shape and a bad number alike.
    const std::optional<uint16_t> port = parts.size() == 2 ? parse_hex(parts[0]) : std::nullopt;
    const std::optional<uint8_t> irq =
        parts.size() == 2 ? parse_number<uint8_t>(parts[1], 10) : std::nullopt;
    if (!port || !irq) return fail(option, quoted(value) + " is not PORT,IRQ (as 220,7) or none");
    // The remainder keeps only multiples of 10h: 220h passes, 225h leaves 5 and is refused.
    if (*port < 0x210 || *port > 0x260 || *port % 0x10 != 0) {
      return fail(option, "port " + quoted(parts[0]) + " is not one of 210 220 230 240 250 260");
    }
    if (*irq != 3 && *irq != 5 && *irq != 7) {
      return fail(option, "IRQ " + quoted(parts[1]) + " is not 3, 5 or 7");
    }
    options.sound_blaster.present = true;
    options.sound_blaster.base_port = *port;
    options.sound_blaster.irq = *irq;
    return true;
  }

  // Touches only the fault, so --sb and --sb-fault may come in either order.
  bool sound_blaster_fault(std::string_view option, std::string_view value) {
    using machine::SoundBlasterFault;
    if (value == "none") {
      options.sound_blaster.fault = SoundBlasterFault::none;
    } else if (value == "no-reset") {
      options.sound_blaster.fault = SoundBlasterFault::no_reset_answer;
    } else if (value == "busy") {
      options.sound_blaster.fault = SoundBlasterFault::busy_stuck;
    } else if (value == "no-irq") {
      options.sound_blaster.fault = SoundBlasterFault::no_interrupt;
    } else {
      return fail(option, quoted(value) + " is not none, no-reset, busy or no-irq");
    }
    return true;
  }

  bool load_segment(std::string_view option, std::string_view value) {
    const std::optional<uint16_t> segment = parse_hex(value);
    // Below 60h lie the vector table, the BIOS data area and DOS's own; from A000h video memory.
    if (!segment || *segment < 0x60 || *segment >= 0xA000) {
      return fail(option, quoted(value) + " is not a hex segment from 60 to 9FFF");
    }
    options.load_segment = *segment;
    return true;
  }

  bool text_dump(std::string_view option, std::string_view value) {
    if (value == "ansi") {
      options.text_dump = TextDumpMode::ansi;
    } else if (value == "plain") {
      options.text_dump = TextDumpMode::plain;
    } else if (value == "none") {
      options.text_dump = TextDumpMode::none;
    } else {
      return fail(option, quoted(value) + " is not ansi, plain or none");
    }
    return true;
  }

  bool scale(std::string_view option, std::string_view value) {
    const std::optional<int> scale = parse_number<int>(value, 10);
    if (!scale || *scale < 1 || *scale > 16) return fail(option, quoted(value) + " is not 1 to 16");
    options.window.scale = *scale;
    return true;
  }

  // parse_time_ns gives no negative time, so the test against 0 refuses just zero itself, such as
  // "0" or "0.0s".
  bool max_time(std::string_view option, std::string_view value) {
    const std::optional<int64_t> time_ns = parse_time_ns(value);
    if (!time_ns || *time_ns <= 0) {
      return fail(option, quoted(value) + " is not a time above 0 (ms, or seconds as 20s)");
    }
    options.max_time_ns = *time_ns;
    // Remembered apart from the time because time_limit_ns must tell a bound the user gave from
    // the default one, which does not hold for a window run.
    options.max_time_given = true;
    return true;
  }

  // Shared by the options that name a file or a directory; into is the member of options that
  // receives it. Only an empty name, as from "--wav=", is refused: nothing is opened or looked up
  // here.
  bool file(std::string_view option, std::string_view value, std::string& into) {
    if (value.empty()) return fail(option, "needs a file name");
    into = std::string(value);
    return true;
  }

  // One option that takes_value, and its value; false with error set for a bad one.
  bool option(std::string_view name, std::string_view value) {
    if (name == "--max-time") return max_time(name, value);
    if (name == "--keys") return keys(name, value);
    if (name == "--screenshot") return screenshot(name, value);
    if (name == "--record") return file(name, value, options.record_dir);
    if (name == "--trace") return file(name, value, options.trace_file);
    if (name == "--trace-events") return trace_events(name, value);
    if (name == "--trace-ports") return trace_ports(name, value);
    if (name == "--text-dump") return text_dump(name, value);
    if (name == "--timing") return timing(name, value);
    if (name == "--sb") return sound_blaster(name, value);
    if (name == "--sb-fault") return sound_blaster_fault(name, value);
    if (name == "--load-segment") return load_segment(name, value);
    if (name == "--wav") return file(name, value, options.wav_file);
    if (name == "--scale") return scale(name, value);
    if (name == "--content") return file(name, value, options.content_dir);
    // Reached only if a name stands in kValueOptions without a branch above.
    return fail(name, "unknown option");
  }

  // Returns false for any name that is not a flag and sets no error, since the name may still be
  // an option with a value; parse_options decides that next.
  bool flag(std::string_view name) {
    if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--headless") {
      options.headless = true;
    } else if (name == "--scanlines") {
      options.scanlines = true;
    } else if (name == "--fullscreen") {
      options.window.fullscreen = true;
    } else if (name == "--close-at-end") {
      options.window.close_at_end = true;

    } else {
      return false;
    }
    return true;
  }
};

// Words of text in lines of at most width columns, each after indent.
std::string wrapped(const std::string& text, const std::string& indent, size_t width) {
  std::string out;
  size_t column = 0;
  for (std::string_view word : split(text, ' ')) {
    // Column 0 means that the line has no indent or word yet, which keeps a newline from coming
    // before the first word. The 1 is the blank before the word: at column 85 a word of 6 still
    // fits in 92, one of 7 starts a new line.
    if (column > 0 && column + 1 + word.size() > width) {
      out += '\n';
      column = 0;
    }
    if (column == 0) {
      out += indent;
      column = indent.size();
    } else {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
  }
  return out + '\n';
}

}  // namespace

// Reads milliseconds, or seconds with an s suffix, without floating point: "1.5s" is 1 x
// 1,000,000,000 plus 5 x 100,000,000 ns, the same as "1500". Digits are needed on both sides of a
// point, so ".5" and "5." are refused, and so is "20ms", whose "20m" is left after the s is cut.
std::optional<int64_t> parse_time_ns(std::string_view text) {
  int64_t unit_ns = 1'000'000;
  if (text.ends_with('s')) {
    unit_ns = 1'000'000'000;
    text.remove_suffix(1);
  }
  const size_t point = text.find('.');
  // The unsigned type refuses a minus sign, so the result is never below zero.
  const std::optional<uint64_t> whole = parse_number<uint64_t>(text.substr(0, point), 10);
  // Half of what int64_t can hold, 4,611,686,018 for seconds. The multiplication below then cannot
  // overflow, and there is room for the fraction and for the hold time that keys() adds.
  const uint64_t max_whole = std::numeric_limits<int64_t>::max() / unit_ns / 2;
  if (!whole || *whole > max_whole) return std::nullopt;
  int64_t time_ns = static_cast<int64_t>(*whole) * unit_ns;
  if (point != std::string_view::npos) {
    const std::string_view fraction = text.substr(point + 1);
    if (fraction.empty()) return std::nullopt;
    int64_t digit_ns = unit_ns;
    for (char c : fraction) {
      if (c < '0' || c > '9') return std::nullopt;
      // Each digit is worth a tenth of the one before. After six digits of a millisecond or nine
      // of a second this reaches 0, so further digits add nothing but must still be digits.
      digit_ns /= 10;
      time_ns += (c - '0') * digit_ns;
    }
  }
  return time_ns;
}

// A window run without --max-time has no limit; a headless run falls back on the default in
// max_time_ns, so that a program that does not end by itself still stops.
int64_t time_limit_ns(const Options& options) {
  return options.headless || options.max_time_given ? options.max_time_ns : machine::kNever;
}

// Starts after the program's own name and stops at the first error, returning it with default
// options. --help does not end the walk, so a bad argument after it is still an error. Where an
// option sets a single value, the last use wins.
ParsedOptions parse_options(int argc, const char* const* argv) {
  Parser parser;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (!argument.starts_with('-')) {
      return {false, "unexpected argument " + quoted(argument) + " (the program takes none)", {}};
    }
    // Only the first equals sign divides name from value, so "--timing=port_read_ns=500" passes
    // "port_read_ns=500" on whole.
    const size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (equals == std::string_view::npos && parser.flag(name)) continue;
    // The flag has already been set in parser.options by this call, but the options returned with
    // the error are fresh ones.
    if (equals != std::string_view::npos && parser.flag(name)) {
      return {false, std::string(name) + ": takes no value", {}};
    }
    if (!takes_value(name)) return {false, std::string(name) + ": unknown option", {}};
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      // Takes the next argument whatever it looks like and steps over it: in "--wav --headless"
      // the file is named "--headless" and the flag is not set. A value that starts with a dash
      // can thus be given in either form.
      value = argv[++i];
    } else {
      return {false, std::string(name) + ": needs a value", {}};
    }
    if (!parser.option(name, value)) return {false, parser.error, {}};
  }
  return {true, "", parser.options};
}

// The names of figures and keys come from the tables' own lists and follow them; the rest, with
// its defaults and ranges, is plain text that must be changed along with the handlers above.
std::string usage_text(std::string_view program_name) {
  const std::string name(program_name);
  return "usage: " + name +
         " [options]\n"
         "Runs " +
         name +
         " on an emulated DOS PC with a VGA card and a Sound Blaster: in a window,\n"
         "or with --headless at full speed on virtual time. Times are milliseconds, or seconds\n"
         "with an s suffix (1500, 1.5s).\n"
         "\n"
         "  --headless                 run without a window, as fast as the host allows\n"
         "  --max-time T               end the run after T of virtual time (default 600s\n"
         "                             headless; a window run has no bound of its own)\n"
         "                               --max-time 30s\n"
         "  --keys LIST                press keys at virtual times, each held 50 ms; MS:down:KEY\n"
         "                             and MS:up:KEY press or release alone\n"
         "                               --keys 0:y,0:2,0:7,20000:space,21s:down:lshift\n"
         "  --screenshot FRAME:FILE    write displayed frame FRAME (from 0) as PNG; repeatable\n"
         "                               --screenshot 140:title.png\n"
         "  --record DIR               write every displayed frame as DIR/NNNNNN.png\n"
         "                               --record frames\n"
         "  --scanlines                mode 13h frames as 320x400 scan lines, not 320x200\n"
         "  --trace FILE               write machine events as JSON Lines\n"
         "                               --trace run.jsonl\n"
         "  --trace-events LIST        event kinds to trace: out,in,int,irq,frame,key,exit or\n"
         "                             all (default: all but in)\n"
         "                               --trace-events int,frame,exit\n"
         "  --trace-ports LIST         trace only these ports' in and out events (decimal, or\n"
         "                             hex as 0x3DA or 3DAh)\n"
         "                               --trace-ports 3C8h,3C9h\n"
         "  --text-dump=MODE           the final text screen on stdout: ansi, plain or none\n"
         "                             (default: ansi on a terminal, plain otherwise)\n"
         "                               --text-dump=plain\n"
         "  --timing NAME=VALUE,...    change figures of the timing model\n"
         "                               --timing port_read_ns=500,vram_write_ns_per_byte=100\n"
         "                             figures:\n" +
         wrapped(all_timing_names(), std::string(31, ' '), 92) +
         "  --sb PORT,IRQ | none       the Sound Blaster's hex port (210-260) and IRQ (3, 5, 7),\n"
         "                             or no card (default 220,7)\n"
         "                               --sb 240,5\n"
         "  --sb-fault FAULT           a faulty card: none, no-reset, busy or no-irq\n"
         "                               --sb-fault no-irq\n"
         "  --load-segment SEG         hex segment the program image is loaded at\n"
         "                               --load-segment 1000\n"
         "  --wav FILE                 write the sound card's output (16-bit mono, 48,000 Hz)\n"
         "                               --wav sound.wav\n"
         "  --scale N                  window size as N times 320x240 (default 3)\n"
         "                               --scale 2\n"
         "  --fullscreen               open the window full screen (Alt+Enter toggles)\n"
         "  --close-at-end             close the window when the program ends\n"
         "  --content DIR              run the show of the content directory DIR instead of the\n"
         "                             built-in one (checked as the build checks it)\n"
         "                               --content content/scrollshow-demo\n"

         "  --help                     this text\n"
         "\n"
         "Key names for --keys:\n" +
         wrapped(all_key_names(), "  ", 92) +
         "\n"
         "Exit status: the program's own exit code; 2 bad options, bad content, an output that\n"
         "cannot be created, or no window; 3 the --max-time bound was reached; 4 machine fault;\n"
         "5 window closed during the show; 6 an output could not be written (this wins over 3\n"
         "and 5); 130 or 143 interrupted by SIGINT or SIGTERM (which end the run with every\n"
         "output complete; a second signal ends it at once).\n";
}

}  // namespace host
