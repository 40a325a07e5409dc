/*
 * Pins down the edge cases of splitting, trimming and number parsing, mostly as tables of inputs
 * and expected results that print the input on a failure.
 */
#include "text/parsing.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace text {
namespace {

TEST(Split, KeepsEveryPartBetweenSeparators) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> parts;
  };
  const Case cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"", {""}},
      {"a,", {"a", ""}},
      {",,", {"", "", ""}},
      {"no separator", {"no separator"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.text, ','), c.parts) << c.text;
}

// "\n" splits into two empty parts, of which the last is dropped, leaving one empty line. A final
// CR goes even when no LF follows it.
TEST(SplitLines, TakesLfAndCrLfLineEnds) {
  struct Case {
    std::string_view text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\n\nthree", {"one", "", "three"}},
      {"\n", {""}},
      {"cr only\r", {"cr only"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(Trim, RemovesBlanksAndTabsAtTheEnds) {
  EXPECT_EQ(trim("  a b\t"), "a b");
  EXPECT_EQ(trim("\t \t"), "");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim("x"), "x");
  EXPECT_EQ(quoted("x y"), "\"x y\"");
}

// from_chars takes a minus sign for signed types only and never a plus. It stops at the blank in
// "12 ", short of the end, which makes the whole text malformed.
TEST(ParseNumber, WholeNumbersThatFit) {
  EXPECT_EQ(parse_number<uint16_t>("65535"), 65535);
  EXPECT_EQ(parse_number<uint16_t>("65536"), std::nullopt);
  EXPECT_EQ(parse_number<uint16_t>("3DA", 16), 0x3DA);
  EXPECT_EQ(parse_number<int>("-5"), -5);
  EXPECT_EQ(parse_number<unsigned>("-5"), std::nullopt);
  EXPECT_EQ(parse_number<int>(""), std::nullopt);
  EXPECT_EQ(parse_number<int>("12 "), std::nullopt);
  EXPECT_EQ(parse_number<int>("+3"), std::nullopt);
}

// Taking the h off a lone "h" leaves an empty text, which parse_number refuses. Without the h,
// "12x" is read as decimal and fails at the x.
TEST(ParseNumberH, DecimalOrHexWithAnH) {
  struct Case {
    std::string_view text;
    std::optional<long> value;
  };
  const Case cases[] = {
      {"10", 10},   {"0Ah", 10},          {"E7h", 0xE7},       {"ffH", 0xFF},
      {"h", std::nullopt}, {"12x", std::nullopt}, {"G0h", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_number_h<long>(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace text
