// Frames as PNG files, reduced to what the VGA's DAC holds: 6 bits per colour channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dosbox_compare {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb6;  // red, green, blue of each pixel, each 0..63, rows top to bottom
};

// Reads a PNG of any format; throws std::runtime_error naming the file when it cannot.
Picture read_picture(const std::string& path);

// Both our recordings and DOSBox widen a DAC value v to 8 bits with v in the top six bits
// ((v << 2) | (v >> 4), or v * 255 / 63 rounded): the top six bits give v back.
Picture reduce_to_dac(int width, int height, const uint8_t* rgb8);

// The precision that both sides of a comparison keep.
enum class Precision : uint8_t {
  dac,     // 6 bits a channel: svga_s3's captures, our frames
  rgb565,  // red and blue without the DAC's lowest bit, as vgaonly's RGB565 captures keep them
};

// Drops what precision does not keep (in place).
void round_to(Picture& picture, Precision precision);

// Every other pixel of each row: vgaonly's captures draw each mode 13h pixel twice in width.
Picture halve_width(const Picture& picture);

// Every other line, from the first: a 400-line mode 13h frame as its 200 pixel rows.
Picture halve_height(const Picture& picture);

// Each line twice: 200 pixel rows as the 400 lines a VGA draws of them.
Picture double_height(const Picture& picture);

// A hash of each row of the picture.
std::vector<uint64_t> row_hashes(const Picture& picture);

// A hash of the rows from row first on, of their row_hashes: pictures equal from that row on
// have equal hashes; different ones practically never do.
uint64_t rows_hash(const std::vector<uint64_t>& rows, size_t first);

// rows_hash of every row: equal pictures have equal hashes.
uint64_t picture_hash(const Picture& picture);

}  // namespace dosbox_compare
