// The rising picture: 175 x 150 pixels rise from the bottom edge of the screen, one row a step,
// drawn with transparency over the region's top strip as it was when the rise began.
#pragma once

namespace zoomshow {

// The 149 steps of the rise.
void raise_picture();

}  // namespace zoomshow
