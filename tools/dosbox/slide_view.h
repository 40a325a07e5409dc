// What DOSBox shows of our frames at Start Address 7FFFh (wrapped_split.h), from our 400-line
// frames alone: memory row m is scan line LC + 1 + 2m of a frame, below the split. A row that a
// frame does not show is taken from the next frame of the stretch that shows it (a slide in
// copies the picture first and uncovers it after), or else from the frames before (a slide out
// covers memory that stays as it was; before the stretch, the picture shown without a split).
#pragma once

#include <vector>

#include "tools/dosbox/picture.h"

namespace dosbox_compare {

struct SlideFrame {
  Picture lines;     // our frame, 400 lines
  int line_compare;  // the Line Compare it was drawn with
};

// One picture per frame of the stretch, as DOSBox's machine type shows it: lines_per_row 1 for
// svga_s3 (200 rows, the lower part from pixel row (LC + 1) / 2), 2 for vgaonly (400 lines,
// from scan line LC + 1). before: memory as shown before the stretch (200 rows), or an empty
// picture when nothing was.
std::vector<Picture> dosbox_views(const std::vector<SlideFrame>& stretch, const Picture& before,
                                  int lines_per_row);

}  // namespace dosbox_compare
