// The lines of each frame that differ from the frame shown before it, so that only they are
// scaled and sent to the display: most frames of a show change a strip or nothing at all.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

class FrameChanges {
 public:
  // Takes the frame (0x00RRGGBB, width x height) as the one shown now and keeps a copy; false
  // when it shows nothing new.
  bool take(const uint32_t* rgb, int width, int height);
  // The next frame counts as new in every line.
  void forget() { known_ = false; }

  // One flag per line of the frame last taken: whether it differs from the frame before (every
  // line does after a change of size or forget()).
  const uint8_t* changed_lines() const { return changed_.data(); }
  const uint32_t* pixels() const { return pixels_.data(); }
  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }

 private:
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> changed_;
  int width_ = 0;
  int height_ = 0;
  bool known_ = false;
};

}  // namespace host
