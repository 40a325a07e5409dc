/*
 * Keeps a copy of the last frame and compares each new one with it line by line, copying over and
 * flagging the lines that differ.
 */
#include "host/window/frame_changes.h"

#include <algorithm>
#include <cstring>

namespace host {

bool FrameChanges::take(const uint32_t* rgb, int width, int height) {
  // A frame refused here leaves the kept copy and its flags as they were.
  if (!rgb || width <= 0 || height <= 0) return false;
  const size_t line_pixels = static_cast<size_t>(width);
  // Without a copy of the same size there is nothing to compare with.
  if (!known_ || width != width_ || height != height_) {
    pixels_.assign(rgb, rgb + line_pixels * height);
    changed_.assign(height, 1);
    width_ = width;
    height_ = height;
    known_ = true;
    return true;
  }
  bool any = false;
  for (int y = 0; y < height; ++y) {
    const uint32_t* line = rgb + line_pixels * y;
    uint32_t* kept = pixels_.data() + line_pixels * y;
    const bool changed = std::memcmp(line, kept, line_pixels * sizeof(uint32_t)) != 0;
    if (changed) std::copy(line, line + line_pixels, kept);
    changed_[y] = changed;
    any = any || changed;
  }
  return any;
}

}  // namespace host
