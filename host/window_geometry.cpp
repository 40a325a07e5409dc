/*
 * Fits the largest centred 4:3 picture into a window, then finds the whole factors that enlarge a
 * frame to at least that picture's size.
 */
#include "host/window_geometry.h"

#include <cstdint>

namespace host {

PictureRect picture_rect(int window_width, int window_height) {
  if (window_width <= 0 || window_height <= 0) return PictureRect{};
  PictureRect rect;
  // Width-limited when the window is wider than 4:3 allows; products in 64 bits for huge sizes.
  if (int64_t{window_width} * 3 >= int64_t{window_height} * 4) {
    rect.height = window_height;
    // Rounds to the nearest pixel: a 1920 x 1080 window gives 1440 x 1080 at x = 240.
    rect.width = static_cast<int>((int64_t{window_height} * 4 + 1) / 3);
  } else {
    rect.width = window_width;
    rect.height = static_cast<int>((int64_t{window_width} * 3 + 2) / 4);
  }
  rect.x = (window_width - rect.width) / 2;
  rect.y = (window_height - rect.height) / 2;
  return rect;
}

namespace {

// Rounds up, so that the later resize only shrinks: 320 to 1440 gives 5.
int whole_factor(int source, int target) {
  if (source <= 0 || target <= source) return 1;
  return (target + source - 1) / source;
}

}  // namespace

Prescale prescale_for(int frame_width, int frame_height, const PictureRect& area) {
  return Prescale{whole_factor(frame_width, area.width), whole_factor(frame_height, area.height)};
}

}  // namespace host
