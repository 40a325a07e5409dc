/*
 * Turns argv into an Options value and produces the text of the usage. parse_options looks each
 * argument up in option_table() and hands its value to the row's handle, which changes the Options
 * or returns a fault. Rules about single options therefore sit in the table, while
 * conflicting_options judges options together and needs a finished Options, so it is called after
 * a successful parse. usage_text walks the same table, so a new row shows up in the parser and in
 * the usage at once.
 */
#include "host/options/options.h"

#include <cstdint>
#include <limits>

#include "host/options/key_names.h"
#include "host/options/option_table.h"
#include "host/options/timing_names.h"
#include "text/parsing.h"

namespace host {
namespace {

using text::quoted;

// A usage test checks lines against its own literal 92, so the two numbers change together.
constexpr size_t kUsageWidth = 92;
constexpr size_t kHelpColumn = 29;  // where an option's help starts in the usage

// Returns a pointer into the table, or nullptr for an unknown name. The name is a copy, so after
// "-h" the caller's messages still show what was typed.
const OptionRow* option_named(std::string_view name) {
  // The short form that people type by habit.
  if (name == "-h") name = "--help";
  for (const OptionRow& row : option_table()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Words of text after `out`'s last line, which stands at column; lines of at most width
// columns, each further one after indent.
void append_wrapped(std::string& out, size_t column, std::string_view text, size_t indent,
                    size_t width) {
  bool first_word = true;
  for (std::string_view word : text::split(text, ' ')) {
    // The 1 is the space before the word. At width 92, a 2-letter word after column 89 ends
    // exactly at 92 and stays; a 3-letter word moves to the next line. A word longer than a line
    // is never split.
    if (!first_word && column + 1 + word.size() > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
    } else if (!first_word) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first_word = false;
  }
  out += '\n';
}

std::string wrapped_list(const std::string& words) {
  std::string out = "  ";
  // The 2 is the width of the two spaces already in out; column has to match what the line holds
  // or the wrapping drifts.
  append_wrapped(out, 2, words, 2, kUsageWidth);
  return out;
}

std::string option_lines(const OptionRow& row) {
  std::string out = "  " + std::string(row.name);
  if (!row.value.empty()) out += " " + std::string(row.value);
  // At least one space must part the head from its help: a head of 28 characters still shares the
  // line, one of 29 puts the help on a line of its own.
  if (out.size() + 1 > kHelpColumn) {
    out += '\n';
    out.append(kHelpColumn, ' ');
  } else {
    out.append(kHelpColumn - out.size(), ' ');
  }
  append_wrapped(out, kHelpColumn, row.help, kHelpColumn, kUsageWidth);
  // Examples are not wrapped, so the table has to keep them short enough for the width. A test
  // looks for them after exactly 31 spaces, which is kHelpColumn + 2.
  if (!row.example.empty()) out += std::string(kHelpColumn + 2, ' ') + std::string(row.example) + '\n';
  return out;
}

// The first option that writes an output of a run, or nullptr.
const char* run_output_option(const Options& options) {
  const OptionRow* row =
      first_given(options, {OptionKind::run_output, OptionKind::terminal_output});
  // The caller appends this pointer as a C string, so a row's name must be followed by a
  // terminating null, as a string literal is.
  return row ? row->name.data() : nullptr;
}

}  // namespace

std::optional<int64_t> parse_time_ns(std::string_view text) {
  int64_t unit_ns = 1'000'000;
  if (text.ends_with('s')) {
    unit_ns = 1'000'000'000;
    text.remove_suffix(1);
  }
  const size_t point = text.find('.');
  const std::optional<uint64_t> whole = text::parse_number<uint64_t>(text.substr(0, point));
  // Half the int64_t range stays free, so neither the fraction nor a later small addition can
  // overflow. For seconds the largest whole part is 4611686018.
  const uint64_t max_whole = std::numeric_limits<int64_t>::max() / unit_ns / 2;
  if (!whole || *whole > max_whole) return std::nullopt;
  int64_t time_ns = static_cast<int64_t>(*whole) * unit_ns;
  if (point != std::string_view::npos) {
    const std::string_view fraction = text.substr(point + 1);
    if (fraction.empty()) return std::nullopt;
    int64_t digit_ns = unit_ns;
    for (char c : fraction) {
      if (c < '0' || c > '9') return std::nullopt;
      // "1.5s" starts at 1'000'000'000, digit_ns drops to 100'000'000, and the 5 adds 500'000'000.
      // Digits finer than a nanosecond add 0 but must still be digits.
      digit_ns /= 10;
      time_ns += (c - '0') * digit_ns;
    }
  }
  return time_ns;
}

int64_t time_limit_ns(const Options& options) {
  // max_time_ns holds the default even when nobody asked for a bound, so only max_time_given can
  // tell the two apart.
  return options.headless || options.max_time_given ? options.max_time_ns : emulator::kNever;
}

// Stops at the first fault and then returns default Options, not the half-filled ones.
ParsedOptions parse_options(int argc, const char* const* argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!argument.starts_with('-')) {
      return {false, "unexpected argument " + quoted(argument) + " (the program takes none)", {}};
    }
    // Only the first '=' splits, so "--timing=port_read_ns=500" gives the value
    // "port_read_ns=500".
    const size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const OptionRow* row = option_named(name);
    if (!row) return {false, std::string(name) + ": unknown option", {}};
    std::string_view value;
    if (row->value.empty()) {
      if (equals != std::string_view::npos) return {false, std::string(name) + ": takes no value", {}};
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like, even with a leading dash or empty; the
      // row's handle decides whether it will do.
      value = argv[++i];
    } else {
      return {false, std::string(name) + ": needs a value", {}};
    }
    const std::string fault = row->handle(options, value);
    if (!fault.empty()) return {false, std::string(name) + ": " + fault, {}};
  }
  return {true, "", options};
}

std::string conflicting_options(const Options& options) {
  if (options.watch && options.content_dir.empty()) {
    return "--watch: needs --content DIR, the directory to watch";
  }
  if (options.watch && options.headless) {
    return "--watch: starts the show again in its window, so not with --headless";
  }
  if (options.force_export_web && options.export_web_dir.empty()) {
    return "--force: writes the site of --export-web into a directory that holds other files, "
           "so only with --export-web";
  }
  // An export ends without running the show, so neither a watch nor an output of the run has
  // a run to work on.
  const char* output = run_output_option(options);
  for (const OptionRow& row : option_table()) {
    // The kind is checked before given is called, because rows of other kinds need not have that
    // function.
    if (row.kind != OptionKind::export_file || !row.given(options)) continue;
    if (options.watch) {
      return "--watch: starts the show again in its window, so not with " + std::string(row.name);
    }
    if (output) {
      return std::string(row.name) + " writes " + std::string(row.writes) +
             " instead of running the show, so " + output + " has nothing to record";
    }
  }
  return "";
}

std::string run_description(std::string_view program_name) {
  const std::string name(program_name);
  return "Runs " + name +
         " on an emulated DOS PC with a VGA card and a Sound Blaster: in a window,\n"
         "or with --headless at full speed on virtual time. Times are milliseconds, "
         "or seconds\nwith an s suffix (1500, 1.5s).\n";
}

std::string_view exit_status_text() {
  // usage_text puts the 13 characters of "Exit status: " before this text, so its first line has
  // to leave room for them.
  return "the program's own exit code; 2 bad options, refused content, an output\n"
         "that cannot be created, or no window; 3 the --max-time bound was reached; 4 machine\n"
         "fault; 5 window closed during the show (but 0 with --watch, which ends so); 6 an\n"
         "output could not be written (this wins over 3 and 5); 130 or 143 interrupted by\n"
         "SIGINT or SIGTERM (which end the run with every output complete; a second signal\n"
         "ends it at once).\n";
}

std::string usage_text(std::string_view program_name) {
  const std::string name(program_name);
  std::string usage = "usage: " + name + " [options]\n" + run_description(name) + "\n";
  for (const OptionRow& row : option_table()) usage += option_lines(row);
  usage += "\nKey names for --keys:\n" + wrapped_list(all_key_names()) +
           "\nFigures for --timing:\n" + wrapped_list(all_timing_names()) + "\nExit status: " +
           std::string(exit_status_text());
  return usage;
}

}  // namespace host
