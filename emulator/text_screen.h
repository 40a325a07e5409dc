// The 80 x 25 text screen: character and attribute bytes as in text memory.
#pragma once

#include <cstdint>

namespace emulator {

struct TextScreen {
  uint8_t cells[80 * 25 * 2] = {};
};

}  // namespace emulator
