// Writes a manual page (roff, section 1) on stdout, so that the pages are made by the build
// from what the programs themselves print and cannot drift from them:
//   make_man_page show NAME SUMMARY         a show executable, from the option table
//   make_man_page usage NAME SUMMARY < TEXT  another program, from its --help text
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "host/options/key_names.h"
#include "host/options/option_table.h"
#include "host/options/options.h"
#include "host/options/timing_names.h"
#include "host/version.h"

namespace {

// Text as roff shows it: a backslash and a hyphen written so that they print as typed (a
// plain "-" may become a hyphen that cannot be pasted into a shell), no line opening with a
// control character.
std::string roff(std::string_view text) {
  std::string out;
  bool line_start = true;
  for (char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    line_start = c == '\n';
  }
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string header(std::string_view name, std::string_view summary) {
  return ".TH " + upper(roff(name)) + " 1 \"\" \"" + roff(name) + " " + roff(host::kVersion) +
         "\" \"User Commands\"\n.nh\n.SH NAME\n" + roff(name) + " \\- " + roff(summary) + "\n";
}

std::string show_page(std::string_view name, std::string_view summary) {
  std::string page = header(name, summary);
  page += ".SH SYNOPSIS\n.B " + roff(name) + "\n[\\fIoptions\\fR]\n";
  page += ".SH DESCRIPTION\n" + roff(host::run_description(name));
  page += ".SH OPTIONS\n";
  for (const host::OptionRow& row : host::option_table()) {
    page += ".TP\n.B " + roff(row.name);
    if (!row.value.empty()) page += " \\fI" + roff(row.value) + "\\fR";
    page += "\n" + roff(row.help) + "\n";
    if (!row.example.empty()) page += ".br\nFor example: \\f(CW" + roff(row.example) + "\\fR\n";
  }
  page += ".SH KEY NAMES\nThe names that \\-\\-keys takes:\n.PP\n" + roff(host::all_key_names()) +
          "\n.SH TIMING FIGURES\nThe figures that \\-\\-timing changes:\n.PP\n" +
          roff(host::all_timing_names()) + "\n.SH EXIT STATUS\n" +
          roff(host::exit_status_text()) +
          ".SH FILES\n.TP\n.I ../share/dosshows/dos\\-programs/\n"
          "Relative to the executable's directory (/usr/share/dosshows/dos\\-programs/ in the "
          "Debian package): the DOS programs that \\-\\-export\\-dos writes the show into.\n"
          ".TP\n.I ../share/dosshows/web\\-site/\n"
          "The site template that \\-\\-export\\-web writes the show's site from, when the "
          "build made it (with ./build\\-web.sh).\n"
          ".SH SEE ALSO\n.BR scrollshow (1),\n.BR scrollshow\\-demo (1),\n.BR zoomshow (1),\n"
          ".BR show\\-import (1);\nthe documents and example content in share/doc/dosshows/ of the "
          "installation (/usr/share/doc/dosshows/ in the Debian package).\n";
  return page;
}

// The usage's first line is the synopsis; the rest is kept as it is laid out.
std::string usage_page(std::string_view name, std::string_view summary, std::string_view usage) {
  std::string page = header(name, summary);
  std::string_view synopsis = usage.substr(0, usage.find('\n'));
  std::string_view rest = synopsis.size() < usage.size() ? usage.substr(synopsis.size() + 1) : "";
  if (synopsis.starts_with("usage: ")) synopsis.remove_prefix(7);
  page += ".SH SYNOPSIS\n" + roff(synopsis) + "\n.SH DESCRIPTION\n.nf\n" + roff(rest) + ".fi\n";
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc == 4 ? argv[1] : "";
  if (kind == "show") {
    std::fputs(show_page(argv[2], argv[3]).c_str(), stdout);
  } else if (kind == "usage") {
    const std::string usage{std::istreambuf_iterator<char>(std::cin), {}};
    if (usage.empty()) {
      std::fprintf(stderr, "make_man_page: no usage text on stdin\n");
      return 2;
    }
    std::fputs(usage_page(argv[2], argv[3], usage).c_str(), stdout);
  } else {
    std::fprintf(stderr, "usage: make_man_page show|usage NAME SUMMARY\n");
    return 2;
  }
  return 0;
}
