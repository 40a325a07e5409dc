// Displayed frames as PNG files. Mode 13h frames are 320 x 200, each pixel row as its first scan
// line shows it, or the 320 x 400 scan lines; text frames are 720 x 400.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emulator/pc.h"

namespace host {

// Screenshots are packed tightly; recordings are written fast enough to keep up with a
// headless run.
enum class PngPacking : uint8_t { small, fast };

class PngWriter {
 public:
  explicit PngWriter(PngPacking packing) : packing_(packing) {}

  // Writes frame to path, which shows either the whole file or nothing (see whole_file.h);
  // false (with error() saying why) when the file could not be written.
  bool write(const std::string& path, const machine::DisplayFrame& frame, bool scanlines);
  const std::string& error() const { return error_; }

 private:
  // Turns the frame into palette indices when it shows at most 256 colours (almost every frame
  // of mode 13h); false when it shows more.
  bool index_colours(const uint32_t* rgb, int width, int height, int line_step);
  void pack_rgb(const uint32_t* rgb, int width, int height, int line_step);
  // The PNG file into file_.
  bool encode(const std::string& path, int width, int height, bool indexed);

  PngPacking packing_ = PngPacking::small;
  std::vector<uint8_t> pixels_;   // rows of indices or of RGB triples
  std::vector<uint8_t> palette_;  // RGB triples of the indexed colours
  std::vector<uint32_t> slots_;   // open-addressed colour -> index table
  std::vector<uint8_t> file_;     // the encoded file
  std::string error_;
};

}  // namespace host
