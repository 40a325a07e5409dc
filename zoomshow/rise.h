// The rising picture: 175 x 150 pixels rise from the bottom edge of the screen, one row a step,
// drawn with transparency over the region's top strip as it was when the rise began.
#pragma once

#include <cstdint>

namespace zoomshow {

// The 149 steps of the rise.
void raise_picture();

// The parts of the rise: the region's top rows into SavedStrip, once; then step k (1 to 149),
// which shows the picture's top k rows on the screen's bottom k rows.
void save_strip();
void rise_step(uint16_t step);

}  // namespace zoomshow
