// PngFile::decode without libpng, for the web page's build (Emscripten has no libpng offline):
// the image data is inflated by stb_image's zlib decoder (Debian's libstb-dev) and unfiltered
// here. Faults are named at the chunk and in the words libpng uses for them, so that a page
// lists what the native --content prints.
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>

#include "host/content/formats/png_file.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_ZLIB
#define STBI_SUPPORT_ZLIB
#define STBI_NO_STDIO
// Its unused parts are not this project's to tidy.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace content_tools {
namespace {

using png_bytes::be32;

// The CRC-32 that PNG chunks carry, worked low bit first with one table lookup a byte. The table
// is built at the first call and kept; its entry 1, for example, comes out as 0x77073096. No bytes
// at all give 0.
uint32_t crc32_of(const uint8_t* bytes, size_t count) {
  static const auto table = [] {
    std::unique_ptr<uint32_t[]> t(new uint32_t[256]);
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Picks whichever of left (a), up (b) and up-left (c) lies nearest to a + b - c, with ties going
// to a, then b. For 10, 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and the result
// is 20. The sum needs int: it can be negative or above 255.
uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes the filter of each row in place (one byte a pixel at most, so the left neighbour is
// the byte before); false for a filter type PNG does not have.
bool unfilter(uint8_t* data, size_t rows, size_t row_bytes) {
  // Null for the first row, whose upper neighbours count as 0. Each call starts afresh, which is
  // why decode calls this once for each pass of an interlaced picture.
  const uint8_t* previous = nullptr;
  for (size_t y = 0; y < rows; ++y) {
    uint8_t* row = data + y * (row_bytes + 1);
    const uint8_t type = row[0];
    uint8_t* p = row + 1;
    for (size_t x = 0; x < row_bytes; ++x) {
      // Already unfiltered, since the row is rewritten from left to right; the sums below wrap at
      // 256. With left 200 and up 101, type 3 adds 150, so a stored 120 becomes 270 - 256 = 14.
      const int left = x > 0 ? p[x - 1] : 0;
      const int up = previous ? previous[x] : 0;
      const int up_left = previous && x > 0 ? previous[x - 1] : 0;
      switch (type) {
        case 0: break;
        case 1: p[x] = static_cast<uint8_t>(p[x] + left); break;
        case 2: p[x] = static_cast<uint8_t>(p[x] + up); break;
        case 3: p[x] = static_cast<uint8_t>(p[x] + (left + up) / 2); break;
        case 4: p[x] = static_cast<uint8_t>(p[x] + paeth(left, up, up_left)); break;
        default: return false;
      }
    }
    previous = p;
  }
  return true;
}

// The seven passes of Adam7: first column and row, column and row steps.
struct Pass {
  uint32_t x0, y0, dx, dy;
};
// In the order in which the passes follow each other in the image data; decode walks the inflated
// bytes in this order.
constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
// A picture that is not interlaced is one pass over every pixel, so both kinds share the same
// loops.
constexpr Pass kWhole[] = {{0, 0, 1, 1}};

}  // namespace

// Needs a successful open() first, for the header and the chunk list. The order is: check the
// chunks and join the image data, work out the size it must inflate to, inflate, then unfilter and
// unpack pass by pass. After a failure picture may be partly filled.
bool PngFile::decode(IndexedPicture& picture, ContentFault& fault) {
  picture = IndexedPicture{};
  auto fail = [&](const std::string& place, const std::string& what) {
    fault.place = place;
    fault.fault = what;
    return false;
  };
  if (!decodable(fault)) return false;
  const int depth = header_.bit_depth;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8) {
    return fail("chunk IHDR at byte 8", "Invalid bit depth in IHDR");
  }
  std::string compressed;
  std::string first_image_place;
  std::string after_image_place;
  bool have_palette = false;
  for (const Chunk& chunk : chunks_) {
    const std::string place = "chunk " + chunk.type + " at byte " + std::to_string(chunk.start);
    const auto* start = reinterpret_cast<const uint8_t*>(bytes_.data()) + chunk.start;
    // Takes off the 12 bytes of length, type and CRC: an IHDR from byte 8 to 33 has 13 bytes of
    // data.
    const size_t length = chunk.end - chunk.start - 12;
    const bool critical = chunk.type[0] >= 'A' && chunk.type[0] <= 'Z';
    // The CRC covers the type and the data but not the length field. A chunk whose type starts
    // with a small letter is optional in PNG, and its CRC is not checked.
    if (critical && crc32_of(start + 4, length + 4) != be32(start + 8 + length)) {
      return fail(place, "CRC error");
    }
    if (chunk.type == "PLTE") {
      have_palette = true;
      picture.palette_rgb8.assign(start + 8, start + 8 + length / 3 * 3);
    } else if (chunk.type == "IDAT") {
      if (!have_palette) return fail(place, "Missing PLTE before IDAT");
      if (first_image_place.empty()) first_image_place = place;
      // The IDAT chunks hold one zlib stream cut at arbitrary bytes, so they are joined before
      // inflating.
      compressed.append(reinterpret_cast<const char*>(start + 8), length);
    } else if (!first_image_place.empty() && after_image_place.empty()) {
      after_image_place = place;
    }
  }
  if (first_image_place.empty()) return fail("chunks", "Not enough image data");

  // The filtered rows of every pass, each after its filter byte.
  const std::span<const Pass> passes = header_.interlaced ? std::span<const Pass>(kAdam7)
                                                          : std::span<const Pass>(kWhole);
  uint64_t expected = 0;
  for (const Pass& pass : passes) {
    const uint64_t columns = (header_.width + pass.dx - 1 - pass.x0) / pass.dx;
    const uint64_t rows = (header_.height + pass.dy - 1 - pass.y0) / pass.dy;
    // A pass without pixels has no filter bytes either. At width 1 the second pass has 0 columns,
    // but without this test its rows would still add a byte each.
    if (header_.width > pass.x0 && header_.height > pass.y0) {
      expected += rows * (1 + (columns * depth + 7) / 8);
    }
  }
  // stb_image counts in int; content pictures are far smaller.
  constexpr uint64_t kLargest = std::numeric_limits<int>::max();
  // The bound is >= so that expected + 1 below still fits an int.
  if (expected >= kLargest || compressed.size() >= kLargest ||
      uint64_t{header_.width} * header_.height >= kLargest) {
    return fail("header", "too large to decode");
  }
  int inflated_size = 0;
  std::unique_ptr<char, decltype(&free)> inflated(
      stbi_zlib_decode_malloc_guesssize_headerflag(compressed.data(),
                                                   static_cast<int>(compressed.size()),
                                                   static_cast<int>(expected) + 1,
                                                   &inflated_size, 1),
      &free);
  if (!inflated) return fail(first_image_place, stbi_failure_reason());
  // The passes below consume exactly expected bytes, so this test keeps them inside the inflated
  // buffer.
  if (static_cast<uint64_t>(inflated_size) < expected) {
    return fail(after_image_place.empty() ? first_image_place : after_image_place,
                "Not enough image data");
  }

  picture.width = static_cast<int>(header_.width);
  picture.height = static_cast<int>(header_.height);
  picture.pixels.resize(static_cast<size_t>(header_.width) * header_.height);
  auto* data = reinterpret_cast<uint8_t*>(inflated.get());
  const uint8_t mask = static_cast<uint8_t>((1 << depth) - 1);
  for (const Pass& pass : passes) {
    // Must skip the same passes as the sum above, or data would no longer point at the next pass.
    if (header_.width <= pass.x0 || header_.height <= pass.y0) continue;
    const size_t columns = (header_.width + pass.dx - 1 - pass.x0) / pass.dx;
    const size_t rows = (header_.height + pass.dy - 1 - pass.y0) / pass.dy;
    const size_t row_bytes = (columns * depth + 7) / 8;
    if (!unfilter(data, rows, row_bytes)) return fail(first_image_place, "bad adaptive filter value");
    for (size_t r = 0; r < rows; ++r) {
      const uint8_t* row = data + r * (row_bytes + 1) + 1;
      uint8_t* out = picture.pixels.data() + (pass.y0 + r * pass.dy) * header_.width;
      for (size_t c = 0; c < columns; ++c) {
        const size_t bit = c * depth;
        // The leftmost pixel sits in the highest bits. At depth 2, pixel 5 starts at bit 10, so it
        // is in byte 1, shifted down by 4.
        const int shift = 8 - depth - static_cast<int>(bit % 8);
        // Spreads the pass over the full picture: with x0 2 and dx 4, its second pixel lands in
        // column 6.
        out[pass.x0 + c * pass.dx] = static_cast<uint8_t>(row[bit / 8] >> shift) & mask;
      }
    }
    data += rows * (row_bytes + 1);
  }
  return true;
}

}  // namespace content_tools
