// Displayed frames as PNG files. Mode 13h frames are 320 x 200, each pixel row as its first scan
// line shows it, or the 320 x 400 scan lines; text frames are 720 x 400.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emulator/pc.h"

struct libdeflate_compressor;

namespace host {

// Screenshots are packed tightly; recordings are written fast enough to keep up with a
// headless run.
enum class PngPacking : uint8_t { small, fast };

// Which scan lines of a frame its picture shows: every line_step-th from the first, height of
// them. Mode 13h double-scans: a pixel row is shown by two scan lines, the first of which stands
// for it; text frames, and mode 13h with scanlines, are shown line for line.
struct PictureRows {
  int line_step = 1;
  int height = 0;
};
PictureRows picture_rows(const emulator::DisplayFrame& frame, bool scanlines);

class PngWriter {
 public:
  explicit PngWriter(PngPacking packing);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Writes frame to path, which shows either the whole file or nothing (see whole_file.h);
  // false (with error() saying why) when the file could not be written.
  bool write(const std::string& path, const emulator::DisplayFrame& frame, bool scanlines);
  // The PNG file of the rows of a picture, one after another (as picture_rows chose them),
  // valid until the next call.
  const std::vector<uint8_t>& pack_rows(const uint32_t* rgb, int width, int height);
  // The PNG file of rows of palette indices, each row a filter byte (0) and width indices, with
  // the 256 colours of palette (0x00RRGGBB), of which the file keeps those up to the highest
  // index used; valid until the next call. Indices of the same colour are made the first of
  // them in rows, which packs tighter.
  const std::vector<uint8_t>& pack_indexed_rows(uint8_t* rows, int width, int height,
                                                const uint32_t* palette);
  const std::string& error() const { return error_; }

 private:
  // Turns the frame into rows of palette indices when it shows at most 256 colours (almost
  // every frame of mode 13h); false when it shows more.
  bool index_colours(const uint32_t* rgb, int width, int height, int line_step);
  void pack_rgb(const uint32_t* rgb, int width, int height, int line_step);
  void pack_picture(const uint32_t* rgb, int width, int height, int line_step);
  // Makes the indices of each repeated colour of palette the first of them in rows; returns
  // the highest index left in rows.
  int merge_equal_colours(uint8_t* rows, int width, int height, const uint32_t* palette);
  // The PNG file of rows (each with its filter byte) into file_; a palette of `colours` RGB
  // triples when indexed.
  void encode(const uint8_t* rows, size_t size, int width, int height, bool indexed);
  void add_chunk(const char (&type)[5], const uint8_t* data, size_t size);

  libdeflate_compressor* compressor_ = nullptr;
  std::vector<uint8_t> rows_;      // each a filter byte, then indices or RGB triples
  std::vector<uint8_t> palette_;   // RGB triples of the indexed colours
  std::vector<uint32_t> slots_;    // open-addressed colour -> index table
  std::vector<uint8_t> deflated_;  // the rows compressed
  std::vector<uint8_t> file_;      // the encoded file
  std::string error_;
};

}  // namespace host
