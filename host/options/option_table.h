// The options of a show executable, one row each: the parser, the usage text and the check of
// docs/cli.md all read this table, and so do what sorts options by kind (an export's conflicts,
// the run's outputs, what the web page refuses), so an option is added as one row (and its line
// in the docs).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "host/options/options.h"

namespace host {

// Takes an option's value into options (a flag gets an empty value): empty when taken, else
// the fault in a few words, which the parser puts after the option's name.
using OptionHandler = std::string (*)(Options& options, std::string_view value);
// Whether the option was given, as the options hold it.
using OptionGiven = bool (*)(const Options& options);

// What an option is for, which says where it acts and what it goes with.
enum class OptionKind : uint8_t {
  run,              // shapes the emulated PC or the run (the page takes it too)
  run_output,       // writes a file as the run goes: one of RunOutputs' outputs
  output_setting,   // how an output is written
  terminal_output,  // what the terminal gets when the program ends
  export_file,      // writes a show's file instead of running it
  content,          // reads the show from a directory
  no_window,        // runs without showing the run
  window,           // the window's own
  info,             // prints a text and ends
};

struct OptionRow {
  std::string_view name;     // "--max-time"
  std::string_view value;    // the value's placeholder in the usage ("T"); empty for a flag
  std::string_view help;     // what it does, one sentence that the usage wraps
  std::string_view example;  // a use of it for the usage, or empty
  OptionHandler handle;
  OptionKind kind = OptionKind::run;
  OptionGiven given = nullptr;  // for the kinds that others ask about: outputs, exports, ...
  std::string_view writes = {};  // for an export: what it writes ("the DOS program")
};

// Every option, in the order the usage lists them.
std::span<const OptionRow> option_table();

// The first row that options give of the first of kinds that has one (rows in the table's
// order), or null.
const OptionRow* first_given(const Options& options, std::initializer_list<OptionKind> kinds);

}  // namespace host
