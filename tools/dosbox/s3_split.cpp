#include "tools/dosbox/s3_split.h"

#include <algorithm>
#include <cstring>

namespace dosbox_compare {

Picture s3_wrapped_split(const Picture& screen, const uint8_t colour0[3], int line_compare) {
  constexpr int kWrapShift = 4;  // bytes FFFCh..FFFFh come first
  Picture shown{screen.width, screen.height, std::vector<uint8_t>(screen.rgb6.size())};
  const int split_row = std::min((line_compare + 1) / 2, screen.height);
  const size_t row_bytes = size_t(screen.width) * 3;
  for (int y = 0; y < screen.height; ++y) {
    uint8_t* row = shown.rgb6.data() + size_t(y) * row_bytes;
    if (y < split_row) {
      // Memory from y * 320 - 4 on: the screen's bytes, one pixel row back from the row start.
      for (int x = 0; x < screen.width; ++x) {
        const long offset = long(y) * screen.width + x - kWrapShift;
        const uint8_t* from = offset < 0 ? colour0 : screen.rgb6.data() + size_t(offset) * 3;
        std::memcpy(row + size_t(x) * 3, from, 3);
      }
    } else {
      std::memcpy(row, screen.rgb6.data() + size_t(y - split_row) * row_bytes, row_bytes);
    }
  }
  return shown;
}

}  // namespace dosbox_compare
