// The 80 x 25 text screen: what the emulated PC's text memory holds and what the front-ends and
// tools print or compare.
#pragma once

#include <cstdint>

namespace text {

// Character and attribute bytes as in text memory, row by row.
struct TextScreen {
  uint8_t cells[80 * 25 * 2] = {};
};

}  // namespace text
