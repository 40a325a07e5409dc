/*
 * Rebuilds graphics memory for each frame of a stretch and passes it to wrapped_split. Rows come
 * from the frame itself, then from later frames, then from past, which carries the rows shown so
 * far from one frame to the next.
 */
#include "tools/dosbox/slide_view.h"

#include <algorithm>

#include "tools/dosbox/wrapped_split.h"

namespace dosbox_compare {

std::vector<Picture> dosbox_views(const std::vector<SlideFrame>& stretch, const Picture& before,
                                  int lines_per_row) {
  constexpr int kRows = 200, kLines = 400;
  std::vector<Picture> views;
  if (stretch.empty()) return views;
  const int width = stretch.front().lines.width;
  const size_t row_bytes = size_t(width) * 3;
  auto shown_row = [&](size_t k, int m) -> const uint8_t* {
    const int line = stretch[k].line_compare + 1 + 2 * m;
    return line < kLines ? stretch[k].lines.rgb6.data() + size_t(line) * row_bytes : nullptr;
  };
  // A before of another size, such as an empty picture, counts as all zero bytes.
  std::vector<uint8_t> past = before.rgb6.size() == row_bytes * kRows
                                  ? before.rgb6
                                  : std::vector<uint8_t>(row_bytes * kRows);
  for (size_t k = 0; k < stretch.size(); ++k) {
    Picture memory{width, kRows, past};
    for (int m = 0; m < kRows; ++m) {
      const uint8_t* row = nullptr;
      for (size_t later = k; later < stretch.size() && !row; ++later) row = shown_row(later, m);
      if (row) std::copy(row, row + row_bytes, memory.rgb6.begin() + long(size_t(m) * row_bytes));
      // Only the frame's own rows enter past; rows borrowed from later frames stay out of it.
      if (const uint8_t* own = shown_row(k, m))
        std::copy(own, own + row_bytes, past.begin() + long(size_t(m) * row_bytes));
    }
    if (lines_per_row == 2) memory = double_height(memory);
    const int line_compare = stretch[k].line_compare;
    // Counted in rows of memory as it now is: Line Compare 99 gives 50 for 200 rows and 100 for
    // 400 lines.
    const int first_lower_row = lines_per_row == 1 ? (line_compare + 1) / 2 : line_compare + 1;
    // Scan line 0 lies above any split: colour 0, which DOSBox shows for bytes FFFCh-FFFFh.
    views.push_back(
        wrapped_split(memory, stretch[k].lines.rgb6.data(), first_lower_row, lines_per_row));
  }
  return views;
}

}  // namespace dosbox_compare
