// docs/cli.md and the option table tell the same options: each row of the table has its row in
// the docs' tables, and the docs name no option that the command line would refuse.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "host/options/option_table.h"
#include "host/options/options.h"
#include "text/parsing.h"

namespace host {
namespace {

std::string cli_docs() {
  std::ifstream in(CLI_DOCS_FILE);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first cells of the docs' table rows: "`--max-time T`" for "| `--max-time T` | ... |".
std::set<std::string> documented_forms(const std::string& docs) {
  std::set<std::string> forms;
  for (const std::string& line : text::split_lines(docs)) {
    if (!line.starts_with("| `")) continue;
    const size_t end = line.find('`', 3);
    if (end != std::string::npos) forms.insert(line.substr(3, end - 3));
  }
  return forms;
}

TEST(OptionDocs, EveryOptionHasItsRowWithItsValue) {
  const std::set<std::string> forms = documented_forms(cli_docs());
  ASSERT_FALSE(forms.empty()) << "no option rows in " << CLI_DOCS_FILE;
  for (const OptionRow& row : option_table()) {
    const std::string name(row.name);
    const std::string value(row.value);
    const bool documented = value.empty() ? forms.contains(name)
                                          : forms.contains(name + " " + value) ||
                                                forms.contains(name + "=" + value);
    EXPECT_TRUE(documented) << CLI_DOCS_FILE << " has no row | `" << name
                            << (value.empty() ? "" : " " + value) << "` |";
  }
}

TEST(OptionDocs, NamesNoOptionTheCommandLineLacks) {
  const std::string docs = cli_docs();
  const std::regex option_name("--[a-z][a-z0-9-]*");
  int named = 0;
  for (auto it = std::sregex_iterator(docs.begin(), docs.end(), option_name);
       it != std::sregex_iterator(); ++it) {
    const std::string name = it->str();
    ++named;
    bool known = false;
    for (const OptionRow& row : option_table()) known = known || row.name == name;
    EXPECT_TRUE(known) << CLI_DOCS_FILE << " names " << name << ", which is no option";
  }
  EXPECT_GT(named, 0);
}

// Every option of the table is one the parser takes, with or without a value as its row says.
TEST(OptionTable, ParserTakesEveryRow) {
  for (const OptionRow& row : option_table()) {
    const std::string name(row.name);
    const char* argv_flag[] = {"show", name.c_str()};
    const ParsedOptions parsed = parse_options(2, argv_flag);
    if (row.value.empty()) {
      EXPECT_TRUE(parsed.ok) << name << ": " << parsed.error;
      const std::string with_value = name + "=1";
      const char* argv_value[] = {"show", with_value.c_str()};
      EXPECT_EQ(parse_options(2, argv_value).error, name + ": takes no value");
    } else {
      EXPECT_EQ(parsed.error, name + ": needs a value");
    }
  }
}

// What others ask of an option by its kind (an export's conflicts, the run's outputs, the page's
// refusals) is whether it was given: each such row says so, true for its example (or the flag
// alone) and false without it; an export says what it writes.
TEST(OptionTable, RowsAskedAboutTellWhetherTheyWereGiven) {
  const Options defaults;
  int asked = 0;
  for (const OptionRow& row : option_table()) {
    const bool asked_about = row.kind == OptionKind::run_output ||
                             row.kind == OptionKind::export_file ||
                             row.kind == OptionKind::terminal_output ||
                             row.kind == OptionKind::content || row.kind == OptionKind::no_window;
    if (!asked_about) continue;
    ++asked;
    const std::string name(row.name);
    ASSERT_NE(row.given, nullptr) << name;
    EXPECT_FALSE(row.given(defaults)) << name;
    std::vector<std::string> words{"show"};
    for (std::string_view word : text::split(row.example.empty() ? row.name : row.example, ' ')) {
      words.emplace_back(word);
    }
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    const ParsedOptions parsed = parse_options(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(parsed.ok) << name << ": " << parsed.error;
    EXPECT_TRUE(row.given(parsed.options)) << name << " from " << row.example;
    if (row.kind == OptionKind::export_file) {
      EXPECT_FALSE(row.writes.empty()) << name;
    }
  }
  EXPECT_GT(asked, 0);
}

TEST(Usage, EachRowWithItsHelpAndExampleWithinTheWidth) {
  const std::string usage = usage_text("scrollshow");
  for (const OptionRow& row : option_table()) {
    const std::string head =
        "\n  " + std::string(row.name) + (row.value.empty() ? "" : " " + std::string(row.value));
    const size_t at = usage.find(head + " ");
    ASSERT_NE(at, std::string::npos) << head;
    const std::string first_word(row.help.substr(0, row.help.find(' ')));
    EXPECT_NE(usage.find(first_word, at + head.size()), std::string::npos) << row.name;
    if (!row.example.empty()) {
      EXPECT_NE(usage.find("\n" + std::string(31, ' ') + std::string(row.example) + "\n"),
                std::string::npos)
          << row.example;
    }
  }
  for (const std::string& line : text::split_lines(usage)) {
    EXPECT_LE(line.size(), 92u) << line;
  }
}

}  // namespace
}  // namespace host
