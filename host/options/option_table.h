// The options of a show executable, one row each: the parser, the usage text and the check of
// docs/cli.md all read this table, so an option is added as one row (and its line in the docs).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/options/options.h"

namespace host {

// Takes an option's value into options (a flag gets an empty value): empty when taken, else
// the fault in a few words, which the parser puts after the option's name.
using OptionHandler = std::string (*)(Options& options, std::string_view value);

struct OptionRow {
  std::string_view name;     // "--max-time"
  std::string_view value;    // the value's placeholder in the usage ("T"); empty for a flag
  std::string_view help;     // what it does, one sentence that the usage wraps
  std::string_view example;  // a use of it for the usage, or empty
  OptionHandler handle;
};

// Every option, in the order the usage lists them.
std::span<const OptionRow> option_table();

}  // namespace host
