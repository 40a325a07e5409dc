// DOS printing onto the text screen: control characters, the wrap at column 80, scrolling, the
// cursor, and the screen the PC starts with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "emulator/board/tests/pc_fixture.h"
#include "machine/bios.h"
#include "machine/dos.h"

namespace emulator::testing {
namespace {

// Takes the character byte of each two-byte cell and drops trailing blanks, so an empty row
// compares as "" and spaces printed at a row's end can't be told from blank cells.
std::string row_text(const TextScreen& s, int row) {
  std::string text;
  for (int c = 0; c < 80; ++c) text.push_back(static_cast<char>(s.cells[(row * 80 + c) * 2]));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Holds ints, so a failed expectation prints numbers where uint8_t would print characters.
struct Cursor {
  int row;
  int column;
};
// Reads the BIOS data area, where set_text_cursor stores the column at 0450h and the row at 0451h.
// The position set in the VGA is not checked here.
Cursor cursor(Pc& pc) {
  return {pc.memory()[0x451], pc.memory()[0x450]};
}

// Prints text (a "$" is appended) from the program image on a cleared text screen.
void print(TestPc& t, const std::string& text) {
  // A "$" within text would end the printing early, since the service stops at the first one.
  std::string dollar = text + "$";
  std::memcpy(t.image_bytes() + 0x1000, dollar.data(), dollar.size());
  const auto end = t.call([&] { print_dollar(t.image(0x1000)); });
  // A failed ASSERT returns from this helper only, so the calling test goes on to its own
  // expectations.
  ASSERT_FALSE(end.has_value()) << end->message;
}

struct PrintCase {
  const char* name;
  std::string text;
  int row;  // where the text's first row ends up, and what it and the next row hold
  std::string first_row;
  std::string second_row;
  Cursor cursor;
};

// Each case runs on a fresh PC, so neither cursor nor screen carries over from one case to the
// next.
class Printing : public ::testing::TestWithParam<PrintCase> {};

TEST_P(Printing, MovesTheCursorAsTheConsoleDoes) {
  const PrintCase& c = GetParam();
  TestPc t;
  // The PC starts with an earlier session on the screen. The mode set blanks it and homes the
  // cursor, which the rows and columns in the table count on.
  t.call([] { set_video_mode(kMode03h); });
  print(t, c.text);
  const TextScreen s = t.pc.text_screen();
  EXPECT_EQ(row_text(s, c.row), c.first_row);
  EXPECT_EQ(row_text(s, c.row + 1), c.second_row);
  EXPECT_EQ(cursor(t.pc).row, c.cursor.row);
  EXPECT_EQ(cursor(t.pc).column, c.cursor.column);
}

const std::string k80(80, 'x');

// For the tab case, "a" leaves the cursor in column 1, the tab writes spaces in columns 1 to 7,
// and "b" lands in column 8 with the cursor at 9. The bell text is two literals because "\x07b"
// would be read as one hex escape. The case names become test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Console, Printing,
    ::testing::Values(PrintCase{"plain", "Hello", 0, "Hello", "", {0, 5}},
                      PrintCase{"cr_lf", "ab\r\ncd", 0, "ab", "cd", {1, 2}},
                      PrintCase{"lf_keeps_the_column", "ab\ncd", 0, "ab", "  cd", {1, 4}},
                      PrintCase{"cr_overwrites", "abc\rX", 0, "Xbc", "", {0, 1}},
                      PrintCase{"backspace_moves_back", "abc\b\bX", 0, "aXc", "", {0, 2}},
                      PrintCase{"backspace_stops_at_column_0", "\bA", 0, "A", "", {0, 1}},
                      PrintCase{"tab_to_the_next_stop", "a\tb", 0, "a       b", "", {0, 9}},
                      PrintCase{"bell_prints_nothing",
                                "a\x07"
                                "b",
                                0,
                                "ab",
                                "",
                                {0, 2}},
                      PrintCase{"wrap_at_column_80", k80 + "yz", 0, k80, "yz", {1, 2}},
                      PrintCase{"exactly_80_leaves_the_cursor_below", k80, 0, k80, "", {1, 0}},
                      PrintCase{
                          "box_drawing_bytes_are_glyphs", "\xB3\xC4", 0, "\xB3\xC4", "", {0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Printing, ScrollsUpFromTheBottomLineWithABlankLineOfAttribute07) {
  TestPc t;
  t.call([] { set_video_mode(kMode03h); });
  std::string text;
  for (int i = 0; i < 26; ++i) text += "line " + std::to_string(i) + "\r\n";
  // A coloured cell that scrolls up keeps its attribute.
  t.pc.impl().vga().text_memory()[2 * 160 + 1] = 0x1E;
  print(t, text);
  const TextScreen s = t.pc.text_screen();
  EXPECT_EQ(row_text(s, 0), "line 2");
  EXPECT_EQ(row_text(s, 23), "line 25");
  EXPECT_EQ(row_text(s, 24), "");
  EXPECT_EQ(s.cells[1], 0x1E) << "row 2 moved to row 0 with its attribute";
  for (int c = 0; c < 80; ++c) EXPECT_EQ(s.cells[(24 * 80 + c) * 2 + 1], 0x07) << c;
  EXPECT_EQ(cursor(t.pc).row, 24);
  EXPECT_EQ(cursor(t.pc).column, 0);
}

TEST(Printing, CharactersKeepTheAttributeOfTheirCell) {
  TestPc t;
  t.call([] { set_video_mode(kMode03h); });
  // Byte 1 is the attribute of the top left cell, where "A" lands after the mode set has homed the
  // cursor.
  t.pc.impl().vga().text_memory()[1] = 0x4F;
  print(t, "A");
  EXPECT_EQ(t.pc.text_screen().cells[0], 'A');
  EXPECT_EQ(t.pc.text_screen().cells[1], 0x4F);
}

TEST(Printing, EachCharacterTakesItsTime) {
  TestPc t;
  const int64_t before = t.pc.now_ns();
  print(t, "abcd");
  const TimingModel timing;
  // The "$" ends the text without being printed, so four characters are charged, plus one INT
  // call. The sum holds only while the test PC runs on the default TimingModel.
  EXPECT_EQ(t.pc.now_ns() - before, timing.int_call_ns + 4 * timing.dos_print_char_ns);
}

TEST(StartScreen, ShowsTheDosPromptWithTheProgramNameAndTheCursorBelow) {
  TestPc t;
  const TextScreen s = t.pc.text_screen();
  const Cursor c = cursor(t.pc);
  // Guards the row - 1 below, which would otherwise index before the screen.
  ASSERT_GT(c.row, 0);
  EXPECT_EQ(row_text(s, c.row - 1), "C:\\SHOWS>TESTPROG");
  EXPECT_EQ(c.column, 0);
  EXPECT_EQ(row_text(s, c.row), "");
  EXPECT_TRUE(t.pc.in_text_mode());
  // Printing goes on from there.
  print(t, "hi");
  EXPECT_EQ(row_text(t.pc.text_screen(), c.row), "hi");
}

}  // namespace
}  // namespace emulator::testing
