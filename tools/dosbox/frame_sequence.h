// The frames of a recording directory (ours, or one of DOSBox's decoded video files).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/dosbox/picture.h"

namespace dosbox_compare {

// Which files of a directory are frames to compare, and how they are reduced.
struct FrameFormat {
  int width = 320;  // the files' size; files of another size (another video mode) are left out
  int height = 200;
  bool halve_width = false;   // keep every other pixel of a row
  bool halve_height = false;  // keep every other line (a 400-line frame as 200 rows)
  Precision precision = Precision::dac;
};

// A frame file reduced as format says, or nothing when the file has another size. Throws
// std::runtime_error when it cannot be read.
std::optional<Picture> read_frame(const std::string& path, const FrameFormat& format);

struct FrameSequence {
  std::vector<std::string> paths;           // in name order, which is display order
  std::vector<uint64_t> hashes;             // picture_hash of each, at DAC precision
  std::vector<std::vector<uint64_t>> rows;  // row_hashes of each
};

// The PNG files of dir in format, in name order. Throws std::runtime_error when dir cannot be
// read.
FrameSequence read_frame_sequence(const std::string& dir, const FrameFormat& format);

}  // namespace dosbox_compare
