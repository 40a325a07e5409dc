// The closing fade: one DAC level darker per step, in the palette asset itself.
#pragma once

namespace zoomshow {

// Darkens the palette asset by one level and uploads it; true once fade_counter reaches 0.
bool fade_step();

}  // namespace zoomshow
