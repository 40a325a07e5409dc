// Where printing moves the text cursor: the DOS console's output on the BIOS teletype of an
// 80 x 25 screen, to check the cursor that DOSBox leaves against the text our run printed.
#pragma once

#include <string>

namespace dosbox_compare {

struct Cursor {
  int row = 0;
  int column = 0;
  bool operator==(const Cursor&) const = default;
};

// The cursor after text is printed from the top-left corner (where a mode set leaves it): CR
// to column 0, LF a row down, BS a column back, BEL nothing, TAB to the next multiple of 8,
// any other byte a column on; past column 79 the next row, past row 24 the screen scrolls.
Cursor cursor_after(const std::string& text);

}  // namespace dosbox_compare
