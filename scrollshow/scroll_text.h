// The scroll-text engine: the script drives glyphs from the FontSheet through the ScrollBuffer,
// and the buffer's visible part is drawn as the strip.
#pragma once

#include <cstdint>

namespace scrollshow {

// Script byte codes; every other byte value is a glyph code.
enum class ScriptOp : uint8_t {
  OP_RESTART = 0xE7,
  OP_FASTER = 0xF2,
  OP_SLOWER = 0xF3,
  OP_CYCLE_ADD = 0xFA,
  OP_CYCLE_DROP_RESTORE = 0xFB,
  OP_CYCLE_DROP = 0xFC,
  OP_PALETTE_COPY = 0xFD,
};

// Whether a script byte is one of the seven commands rather than a glyph code.
constexpr bool is_command(uint8_t byte) {
  switch (static_cast<ScriptOp>(byte)) {
    case ScriptOp::OP_RESTART:
    case ScriptOp::OP_FASTER:
    case ScriptOp::OP_SLOWER:
    case ScriptOp::OP_CYCLE_ADD:
    case ScriptOp::OP_CYCLE_DROP_RESTORE:
    case ScriptOp::OP_CYCLE_DROP:
    case ScriptOp::OP_PALETTE_COPY:
      return true;
  }
  return false;
}

// First step of a frame: fetch when due, append the glyph, shift the buffer.
void advance_strip();
// Third step of a frame: wait for the retrace, draw the strip, send the cycling colours.
void present_frame();

}  // namespace scrollshow
