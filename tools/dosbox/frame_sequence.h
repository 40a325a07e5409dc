// The frames of a recording directory (ours, or one of DOSBox's decoded video files).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dosbox_compare {

struct FrameSequence {
  std::vector<std::string> paths;  // in name order, which is display order
  std::vector<uint64_t> hashes;    // picture_hash of each, at DAC precision
};

// The PNG files of dir of the given size, in name order; frames of other sizes (another video
// mode) are left out. Throws std::runtime_error when dir cannot be read.
FrameSequence read_frame_sequence(const std::string& dir, int width, int height);

}  // namespace dosbox_compare
