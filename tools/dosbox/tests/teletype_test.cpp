/*
 * Runs a table of strings through cursor_after and compares the cursor each one leaves, starting
 * from row 0, column 0 of a screen with 80 columns and 25 rows.
 */
#include "tools/dosbox/teletype.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dosbox_compare {
namespace {

TEST(CursorAfter, ControlCharactersWrapAndScroll) {
  struct Case {
    const char* name;
    std::string text;
    Cursor cursor;
  };
  const std::vector<Case> cases = {
      {"nothing", "", {0, 0}},
      {"characters", "abc", {0, 3}},
      {"line feed keeps the column", "ab\n", {1, 2}},
      {"carriage return and line feed", "ab\r\n", {1, 0}},
      {"backspace, not past column 0", "a\b\b", {0, 0}},
      {"bell moves nothing", "\a", {0, 0}},
      {"tab to the next multiple of 8", "a\t", {0, 8}},
      {"column 80 wraps", std::string(80, 'x'), {1, 0}},
      {"row 25 scrolls", std::string(30, '\n'), {24, 0}},
      {"23 line pairs",
       [] {
         // Rows count from 0, so 23 pairs end on row 23, one above the bottom row, and nothing
         // scrolls yet.
         std::string s;
         for (int i = 0; i < 23; ++i) s += "\n\r";
         return s;
       }(),
       {23, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(cursor_after(c.text), c.cursor) << c.name;
}

}  // namespace
}  // namespace dosbox_compare
