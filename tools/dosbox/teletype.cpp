/*
 * Steps a cursor through the text byte by byte, keeping it within 80 columns and 25 rows after
 * each one.
 */
#include "tools/dosbox/teletype.h"

namespace dosbox_compare {

Cursor cursor_after(const std::string& text) {
  constexpr int kColumns = 80, kRows = 25;
  Cursor cursor;
  const auto next_row = [&cursor] {
    if (cursor.row < kRows - 1) ++cursor.row;
  };
  for (const char c : text) {
    switch (c) {
      case '\r':
        cursor.column = 0;
        break;
      case '\n':
        next_row();
        break;
      case '\b':
        if (cursor.column > 0) --cursor.column;
        break;
      case '\a':
        break;
      default:
        // A tab can wrap too: from column 75 it reaches 80, which becomes column 0 of the next
        // row.
        cursor.column = c == '\t' ? (cursor.column / 8 + 1) * 8 : cursor.column + 1;
        if (cursor.column >= kColumns) {
          cursor.column = 0;
          next_row();
        }
        break;
    }
  }
  return cursor;
}

}  // namespace dosbox_compare
