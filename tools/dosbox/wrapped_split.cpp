#include "tools/dosbox/wrapped_split.h"

#include <algorithm>
#include <cstring>

namespace dosbox_compare {

Picture wrapped_split(const Picture& screen, const uint8_t colour0[3], int first_lower_row,
                      int lines_per_row) {
  constexpr long kWrapShift = 4;  // bytes FFFCh..FFFFh come first
  Picture shown{screen.width, screen.height, std::vector<uint8_t>(screen.rgb6.size())};
  const int split_row = std::clamp(first_lower_row, 0, screen.height);
  const size_t row_bytes = size_t(screen.width) * 3;
  for (int y = 0; y < screen.height; ++y) {
    uint8_t* row = shown.rgb6.data() + size_t(y) * row_bytes;
    if (y < split_row) {
      // Memory from 4 bytes before the start of this row's pixel row; a byte of the pixel row
      // before is drawn on the same line of it.
      const long pixel_row = y / lines_per_row, line = y % lines_per_row;
      for (int x = 0; x < screen.width; ++x) {
        const long offset = pixel_row * screen.width + x - kWrapShift;
        const long from_row = offset < 0 ? 0 : (offset / screen.width) * lines_per_row + line;
        const uint8_t* from = offset < 0 ? colour0
                                         : screen.rgb6.data() + size_t(from_row) * row_bytes +
                                               size_t(offset % screen.width) * 3;
        std::memcpy(row + size_t(x) * 3, from, 3);
      }
    } else {
      std::memcpy(row, screen.rgb6.data() + size_t(y - split_row) * row_bytes, row_bytes);
    }
  }
  return shown;
}

}  // namespace dosbox_compare
