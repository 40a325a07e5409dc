// Colour cycling: ranges of the WorkingPalette that rotate, kept in the CycleTable as a stack.
#pragma once

#include <cstdint>

namespace scrollshow {

// The n bytes of the WorkingPalette from byte start to the DAC, from colour on.
void send_colours(uint8_t colour, uint16_t n, uint16_t start);

void add_cycle(uint8_t first, uint8_t end, uint8_t delay);
void drop_cycle_restore();
void drop_cycle();
void copy_palette_range(uint8_t first, uint8_t end, uint8_t dest);

// Once per frame: rotates the rows that are due; sends nothing.
void step_cycles();
// Right after the strip copy: every row in use to the DAC.
void upload_cycles();

}  // namespace scrollshow
