// A PNG content file in memory, read in two steps. Opening walks its chunks without decoding
// anything, so a truncated file or a broken chunk is named with its place, and the header's size
// is known before any memory is taken for the pixels; decoding then reads an indexed picture.
// Decoding lies in a unit of its own: png_decode_libpng.cpp, or png_decode_inflate.cpp for a
// build without libpng (the web page's).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/content/content_fault.h"

namespace content_tools {

// The fields of the IHDR chunk that decide whether a picture is read on.
struct PngHeader {
  static constexpr int kIndexedColour = 3;  // the colour type of a palette picture

  uint32_t width = 0;
  uint32_t height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  bool interlaced = false;
};

// An indexed picture: one palette index a pixel and the palette's 8-bit colours.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;        // width x height, row-major
  std::vector<uint8_t> palette_rgb8;  // red, green and blue of each palette entry
};

// What the chunk walk and the decoders share.
namespace png_bytes {
uint32_t be32(const uint8_t* p);
std::string truncated_after(uint64_t size);
bool read_at(std::string_view bytes, uint64_t offset, uint8_t* out, size_t count);
}  // namespace png_bytes

class PngFile {
 public:
  // Checks the signature and that every chunk up to IEND is whole, and reads the header. The
  // bytes must outlive the PngFile. A fault fills place and fault, not the file.
  bool open(std::string_view bytes, ContentFault& fault);

  const PngHeader& header() const { return header_; }

  // Decodes an indexed picture of up to 8 bits a pixel, one byte a pixel: width x height bytes,
  // so the caller checks the header's size first.
  bool decode(IndexedPicture& picture, ContentFault& fault);

 private:
  struct Chunk {
    std::string type;
    uint64_t start = 0;
    uint64_t end = 0;  // one past its CRC
  };

  bool walk_chunks(ContentFault& fault);
  // An indexed picture of at most 8 bits a pixel, which both decoders check first.
  bool decodable(ContentFault& fault) const;
  std::string place_of(uint64_t offset) const;

  std::string_view bytes_;
  std::vector<Chunk> chunks_;
  PngHeader header_;
};

}  // namespace content_tools
