// Block operations: what rep movsw and rep stosw do (a word at a time, the odd last byte alone).
// Programs reach video memory only through these, and each charges time per byte by where it
// reads and where it writes.
#pragma once

#include <cstdint>

#include "machine/far_ptr.h"

namespace machine {

// Copies count bytes in increasing address order, one after the other, so an overlapping copy
// towards lower addresses moves a block down (byte i takes byte i + distance).
void block_copy(FarPtr destination, FarPtr source, uint16_t count);

void block_fill(FarPtr destination, uint8_t value, uint16_t count);

// Like block_copy, but a source byte of 0 leaves its destination byte unchanged: byte by byte,
// as a loop that tests each source byte and writes only the others.
void block_copy_transparent(FarPtr destination, FarPtr source, uint16_t count);

}  // namespace machine
