/*
 * Checks the plain and ANSI dumps of a text screen and the UTF-8 form of single code page 437
 * bytes. The screen tests write cells with put, dump the whole screen and compare single lines
 * after lines_of has cut the result.
 */
#include "text/text_dump.h"

#include <gtest/gtest.h>

#include <set>

namespace text {
namespace {

class TextScreenTest : public ::testing::Test {
 protected:
  // A fresh TextScreen is all zero; this makes it spaces in light grey on black, so rows a test
  // leaves alone come out empty.
  TextScreenTest() {
    for (int i = 0; i < 80 * 25; ++i) {
      screen.cells[2 * i] = ' ';
      screen.cells[2 * i + 1] = 0x07;
    }
  }
  // Nothing is clipped: text running past column 79 continues in the next row. Row 2, column 4 is
  // cell 164, so its character is byte 328 and its attribute byte 329.
  void put(int row, int column, const std::string& text, uint8_t attribute = 0x07) {
    for (size_t i = 0; i < text.size(); ++i) {
      screen.cells[(row * 80 + column + static_cast<int>(i)) * 2] = static_cast<uint8_t>(text[i]);
      screen.cells[(row * 80 + column + static_cast<int>(i)) * 2 + 1] = attribute;
    }
  }
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    // start is now just past the last newline, so this holds only when the dump ends with one.
    EXPECT_EQ(start, text.size()) << "text after the last newline";
    return lines;
  }

  TextScreen screen;
};

TEST_F(TextScreenTest, PlainIsTwentyFiveLinesWithoutTrailingBlanks) {
  put(0, 0, "C:\\>SCROLLSHOW");
  put(2, 4, "two  words   ");
  put(5, 79, "x");
  screen.cells[(7 * 80 + 3) * 2] = 0x00;  // a NUL cell shows blank, like a space
  put(7, 0, "ab");
  put(24, 0, "\xC9\xCD\xBB", 0x1F);
  const std::vector<std::string> lines = lines_of(text_screen_plain(screen));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "C:\\>SCROLLSHOW");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "    two  words");
  EXPECT_EQ(lines[5], std::string(79, ' ') + "x");
  EXPECT_EQ(lines[7], "ab");
  EXPECT_EQ(lines[24], "\u2554\u2550\u2557");
}

// With column 79 filled there is nothing to trim, and the line keeps all 80 characters, each three
// bytes long in UTF-8.
TEST_F(TextScreenTest, FullLineOfNonBlankCharacters) {
  put(3, 0, std::string(80, '\xDB'));
  const std::vector<std::string> lines = lines_of(text_screen_plain(screen));
  ASSERT_EQ(lines.size(), 25u);
  std::string expected;
  for (int i = 0; i < 80; ++i) expected += "\u2588";
  EXPECT_EQ(lines[3], expected);
}

TEST(Cp437, CharactersAsUtf8) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x0D, "\u266A"}, {0x1F, "\u25BC"}, {0x41, "A"},
      {0x7E, "~"},      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9E, "\u20A7"}, {0xA8, "\u00BF"},
      {0xB0, "\u2591"}, {0xB3, "\u2502"}, {0xC4, "\u2500"}, {0xCE, "\u256C"}, {0xDB, "\u2588"},
      {0xE0, "\u03B1"}, {0xE1, "\u00DF"}, {0xEE, "\u03B5"}, {0xF9, "\u2219"}, {0xFA, "\u00B7"},
      {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_cp437(out, c.byte);
    EXPECT_EQ(out, c.utf8) << static_cast<int>(c.byte);
  }
}

// Byte 0 is left out because it shows as a space and would repeat byte 20h.
TEST(Cp437, EveryByteButNulShowsItsOwnCharacter) {
  std::set<std::string> seen;
  for (int byte = 1; byte < 256; ++byte) {
    std::string out;
    append_cp437(out, static_cast<uint8_t>(byte));
    EXPECT_TRUE(seen.insert(out).second) << "byte " << byte << " repeats " << out;
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(out, std::string(1, static_cast<char>(byte)));
    } else {
      // Outside 20h-7Eh the characters lie beyond ASCII, where UTF-8 needs at least two bytes.
      EXPECT_GE(out.size(), 2u) << byte;
    }
  }
}

TEST_F(TextScreenTest, AnsiColoursFromTheAttributes) {
  put(0, 0, "Hi", 0x1F);  // bright white on blue
  put(0, 2, "!", 0x8C);   // blinking bright red on black
  put(1, 0, "ok", 0x07);
  put(1, 5, "  ", 0x40);  // blanks on red are visible and stay
  put(2, 0, "x ", 0x02);  // a blank on black at the end goes
  const std::vector<std::string> lines = lines_of(text_screen_ansi(screen));
  ASSERT_EQ(lines.size(), 25u);
  // 1Fh is foreground 15, giving 90 + 7, on background 1, which becomes ANSI 4 and so 44. In 8Ch
  // bit 7 adds the 5 for blinking, and red, 4 on the VGA, is ANSI 1.
  EXPECT_EQ(lines[0], "\x1b[0;97;44mHi\x1b[0;5;91;40m!\x1b[0m");
  // The three default blanks before the red ones stay, since trimming stops at the first visible
  // cell from the right.
  EXPECT_EQ(lines[1], "\x1b[0;37;40mok   \x1b[0;30;41m  \x1b[0m");
  EXPECT_EQ(lines[2], "\x1b[0;32;40mx\x1b[0m");
  // An empty line has set no colours, so it carries no reset either.
  EXPECT_EQ(lines[3], "");
}

}  // namespace
}  // namespace text
