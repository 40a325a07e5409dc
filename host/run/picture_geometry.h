// Where the picture goes in the window and how it is scaled there, apart from SDL so the
// arithmetic can be checked on its own.
#pragma once

#include <vector>

namespace host {

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The largest 4:3 area that fits in a window of the given size, centred. A VGA monitor shows
// both 320 x 200 (as 320 x 400 scan lines) and 720 x 400 on the same 4:3 tube, so every mode
// fills this area.
PictureRect picture_rect(int window_width, int window_height);

// Sharp scaling in two steps: the frame is first enlarged by a whole factor on each axis with
// nearest-pixel sampling, to the smallest size at least as large as the area, and that is then
// reduced to the area with linear filtering. Pixel edges stay sharp (only the one output pixel
// where two source pixels meet is blended), and a whole-number scale comes out exact.
struct Prescale {
  int x_factor = 1;
  int y_factor = 1;
};

Prescale prescale_for(int frame_width, int frame_height, const PictureRect& area);

// Where one output column (or row) of the sharp scaling takes its colour from: source line
// `from`, blended with `weight` 256ths of line `to`; weight 0 is line `from` alone. This is the
// frame enlarged by a whole factor, then sampled linearly at the output pixel's centre.
struct ScaleStep {
  int from = 0;
  int to = 0;
  int weight = 0;
};

// The steps for source lines enlarged by factor and reduced to target output lines.
std::vector<ScaleStep> sharp_steps(int source, int factor, int target);

}  // namespace host
