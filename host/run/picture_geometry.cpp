#include "host/run/picture_geometry.h"

#include <algorithm>
#include <cstdint>

namespace host {

PictureRect picture_rect(int window_width, int window_height) {
  if (window_width <= 0 || window_height <= 0) return PictureRect{};
  PictureRect rect;
  // Width-limited when the window is wider than 4:3 allows; products in 64 bits for huge sizes.
  if (int64_t{window_width} * 3 >= int64_t{window_height} * 4) {
    rect.height = window_height;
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

int whole_factor(int source, int target) {
  if (source <= 0 || target <= source) return 1;
  return (target + source - 1) / source;
}

}  // namespace

Prescale prescale_for(int frame_width, int frame_height, const PictureRect& area) {
  return Prescale{whole_factor(frame_width, area.width), whole_factor(frame_height, area.height)};
}

std::vector<ScaleStep> sharp_steps(int source, int factor, int target) {
  std::vector<ScaleStep> steps;
  if (source <= 0 || factor <= 0 || target <= 0) return steps;
  const int64_t enlarged = int64_t{source} * factor;
  // Positions in the enlarged frame in units of 1 / (2 x target): output pixel i has its centre
  // at (2i + 1) x enlarged, and linear sampling blends the two enlarged pixels around it.
  const int64_t unit = 2 * int64_t{target};
  steps.reserve(target);
  for (int i = 0; i < target; ++i) {
    const int64_t position = std::max<int64_t>(0, (2 * int64_t{i} + 1) * enlarged - target);
    int64_t first = position / unit;
    int weight = static_cast<int>(((position % unit) * 256 + target) / unit);
    if (weight == 256) {
      ++first;
      weight = 0;
    }
    first = std::min(first, enlarged - 1);
    const int from = static_cast<int>(first / factor);
    const int to = static_cast<int>(std::min(first + 1, enlarged - 1) / factor);
    if (from == to || weight == 0) {
      steps.push_back(ScaleStep{from, from, 0});
    } else {
      steps.push_back(ScaleStep{from, to, weight});
    }
  }
  return steps;
}

}  // namespace host
