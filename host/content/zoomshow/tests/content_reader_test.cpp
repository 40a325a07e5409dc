// The content readers turn faulty files into messages that name the file, the place and the
// fault, and good files into the bytes the image holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/content/zoomshow/credits_text.h"
#include "host/content/zoomshow/stamp_places.h"

namespace zoomshow_tools {
namespace {

const std::string kBar = "│";

// Takes a string because the line characters are three bytes each in UTF-8, which the fill
// constructor of std::string cannot repeat.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A credits text in the layout: lines of 78, 78 and 42 characters around the rule.
std::vector<std::string> good_credits_lines() {
  const std::string column(24, 'a');
  const std::string middle(28, 'b');
  return {column + kBar + middle + kBar + column,
          column + kBar + middle + kBar + column,
          repeat("─", 24) + "┘" + middle + "└" + repeat("─", 24),
          "",
          std::string(24, ' ') + std::string(18, 'c'),
          ""};
}

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  // The empty sixth line gets a line end too; without it the reader would count five lines.
  for (const auto& l : lines) text += l + "\n";
  return text;
}

std::vector<uint8_t> credits_of(const std::string& text) {
  std::vector<uint8_t> credits;
  content_tools::ContentFaults faults;
  EXPECT_TRUE(credits_from_utf8("credits.txt", text, credits, faults))
      << (faults.empty() ? "" : faults[0].message());
  return credits;
}

std::string fault_of(const std::vector<std::string>& lines) {
  std::vector<uint8_t> credits;
  content_tools::ContentFaults faults;
  // An empty result means that the text was accepted. It cannot start with an expected message, so
  // a case that should fail but does not is still caught.
  if (credits_from_utf8("credits.txt", join(lines), credits, faults)) return "";
  return faults.at(0).message();
}

TEST(CreditsText, TheLayoutBecomesTheDollarText) {
  const std::vector<uint8_t> bytes = credits_of(join(good_credits_lines()));
  ASSERT_EQ(bytes.size(), 289u);
  EXPECT_EQ(bytes[24], 0xB3);
  EXPECT_EQ(bytes[53], 0xB3);
  EXPECT_EQ(bytes[78], '\r');
  EXPECT_EQ(bytes[79], '\n');
  EXPECT_EQ(bytes[80 + 24], 0xB3);
  // The two lines before the rule take 78 + 2 bytes each, so it starts at 160. Its corners stand
  // at 24 and 53 from there.
  const size_t rule = 160;
  EXPECT_EQ(bytes[rule], 0xC4);
  EXPECT_EQ(bytes[rule + 24], 0xD9);
  EXPECT_EQ(bytes[rule + 53], 0xC0);
  EXPECT_EQ(bytes[rule + 77], 0xC4);
  EXPECT_EQ(bytes[rule + 78], '\r');
  EXPECT_EQ(bytes[288], '$');
  // Windows line ends read the same.
  std::string crlf = join(good_credits_lines());
  // The insertion pushes the line feed to at + 1, so the search goes on from at + 2. Starting any
  // earlier would find the same line feed again without end.
  for (size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) {
    crlf.insert(at, "\r");
  }
  EXPECT_EQ(credits_of(crlf), bytes);
}

// Any character that the print service shows may stand in the text, as its usual Unicode form.
TEST(CreditsText, TheCharactersOfCodePage437AreTheirUnicodeForms) {
  std::vector<std::string> lines = good_credits_lines();
  // Position 30 lies among the 18 letters after the spaces, where a character is still one byte.
  // Four letters give way to four characters, so the encoded size stays 289 although the UTF-8
  // text grows.
  lines[4].replace(30, 4, "é☺⌂▼");
  const std::vector<uint8_t> bytes = credits_of(join(lines));
  const size_t line5 = 80 + 80 + 80 + 2;
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + line5 + 30, bytes.begin() + line5 + 34),
            (std::vector<uint8_t>{0x82, 0x01, 0x7F, 0x1F}));
}

TEST(CreditsText, FaultsNameTheLineAndColumn) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*change)(std::vector<std::string>&);
    // The start of the expected message, not always the whole of it.
    const char* message;
  };
  const Case cases[] = {
      {"a line missing", [](auto& l) { l.pop_back(); }, "credits.txt: 5 lines, expected 6"},
      {"bar moved", [](auto& l) { l[1] = " " + l[1].substr(0, l[1].size() - 1); },
       "credits.txt:2: column 25: expected the vertical line"},
      {"corner wrong", [](auto& l) { l[2].replace(l[2].find("┘"), 3, "-"); },
       "credits.txt:3: column 25: expected the corner"},
      {"line 4 not empty", [](auto& l) { l[3] = "x"; }, "credits.txt:4: column 1: the line"},
      {"no spaces on line 5", [](auto& l) { l[4][3] = 'x'; },
       "credits.txt:5: column 4: expected a space"},
      {"a dollar sign", [](auto& l) { l[0][2] = '$'; }, "credits.txt:1: column 3: \"$\""},
      {"a character not on the PC", [](auto& l) { l[4].replace(30, 1, "€"); },
       "credits.txt:5: column 31: character U+20AC is not in code page 437"},
      {"the bell", [](auto& l) { l[4].replace(30, 1, "•"); },
       "credits.txt:5: column 31: character U+2022 is byte 07h, which the DOS print "
       "service does not show: it rings the bell"},
      {"a tab", [](auto& l) { l[4].replace(30, 1, "\t"); },
       "credits.txt:5: column 31: character U+0009 is not in code page 437"},
      {"a cut sequence", [](auto& l) { l[4].replace(30, 3, "\xE2@\""); },
       "credits.txt:5: column 31: not valid UTF-8"},
      {"too long", [](auto& l) { l[4] += "d"; },
       "credits.txt: 290 bytes with CR LF and \"$\", expected 289"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that one change does not carry over into the next.
    std::vector<std::string> lines = good_credits_lines();
    c.change(lines);
    const std::string fault = fault_of(lines);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(fault.rfind(c.message, 0), 0u) << c.name << ": " << fault;
  }
}

struct PlacesCase {
  const char* name;
  const char* text;
  const char* message;  // "" for places that are read
};

TEST(StampPlaces, FivePlacesAreReadAndEveryOtherTextNamesItsLine) {
  // The good text mixes what must be accepted: a comment, a blank line, CR LF, leading spaces, a
  // tab and a trailing space. Its 277 is the greatest x that fits, as the case with 278 shows.
  // With four places no single line is at fault, so that message has no line number; a sixth place
  // is reported on its own line.
  const PlacesCase cases[] = {
      {"five places", "# x y\n0 0\n277 165\n\n10 61\r\n  20\t30 \n1 2\n", ""},
      {"a word after the place", "0 0\n10 61 garbage\n", "places.txt:2: \"garbage\" after"},
      {"a third number", "0 0\n1 1\n10 61 7\n", "places.txt:3: \"7\" after \"x y\""},
      {"a number run into a word", "10abc 5\n", "places.txt:1: expected \"x y\""},
      {"one number", "10\n", "places.txt:1: expected \"x y\""},
      {"off the right", "278 0\n", "places.txt:1: the stamp at (278, 0) leaves the screen"},
      {"off the top", "0 -1\n", "places.txt:1: the stamp at (0, -1) leaves the screen"},
      {"four places", "0 0\n1 1\n2 2\n3 3\n", "places.txt: 4 places, expected five"},
      {"six places", "0 0\n1 1\n2 2\n3 3\n4 4\n5 5\n", "places.txt:6: more than five"},
  };
  for (const PlacesCase& c : cases) {
    uint16_t offsets[zoomshow::kStampCount] = {};
    content_tools::ContentFaults faults;
    const bool read = parse_stamp_places("places.txt", c.text, offsets, faults);
    if (*c.message == 0) {
      EXPECT_TRUE(read) << c.name << ": " << (faults.empty() ? "" : faults[0].message());
      // 165 * 320 + 277 = 53077, more than a signed 16-bit number holds. The blank line after this
      // place must not use up an offset, so 10 61 is next.
      EXPECT_EQ(offsets[1], 165 * 320 + 277) << c.name;
      EXPECT_EQ(offsets[2], 61 * 320 + 10) << c.name;
      EXPECT_EQ(offsets[3], 30 * 320 + 20) << c.name;
      continue;
    }
    ASSERT_FALSE(read) << c.name;
    // One fault exactly: the reader stops at the first.
    ASSERT_EQ(faults.size(), 1u) << c.name;
    EXPECT_EQ(faults[0].message().rfind(c.message, 0), 0u) << c.name << ": " << faults[0].message();
  }
}

}  // namespace
}  // namespace zoomshow_tools
